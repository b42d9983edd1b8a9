// The tests' support where it needs Windows itself.
#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "platform/text.h"
#include "tests/support/external_program.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {

namespace {

// One argument as the C runtime's command-line parser takes it back.
std::wstring Quoted(const std::wstring& arg) {
    // An empty argument has to be quoted too: written bare it would vanish from the command line,
    // so it goes out as a pair of quotes.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special to the parser only in front of a quote, so a run of them is held
        // back until the next character is known. Before a quote the run is doubled and one more
        // escapes the quote: a single backslash and a quote go out as three backslashes and a
        // quote. Before another character the run goes out as counted.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

HANDLE InheritableFile(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool OnWindows() { return true; }

// Windows hands a new process the environment of this one, where the system's temporary
// folder comes from TMP, else TEMP.
ChildTemporaryFolder::ChildTemporaryFolder(const std::filesystem::path& folder) {
    for (const char* name : {"TMP", "TEMP"}) {
        const std::wstring wideName = Utf8ToWide(name);
        wchar_t value[32768];
        const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value, 32768);
        // A variable without a value is kept as nullopt, apart from its text, so that the
        // destructor can remove it again instead of setting it.
        saved_.push_back({name, length > 0 && length < 32768
                                    ? std::optional<std::string>(WideToUtf8(std::wstring(value, length)))
                                    : std::nullopt});
        ::SetEnvironmentVariableW(wideName.c_str(), folder.wstring().c_str());
    }
}

ChildTemporaryFolder::~ChildTemporaryFolder() {
    for (const Saved& saved : saved_) {
        const std::wstring value = saved.value ? Utf8ToWide(*saved.value) : std::wstring();
        ::SetEnvironmentVariableW(Utf8ToWide(saved.name).c_str(), saved.value ? value.c_str() : nullptr);
    }
}

TempFolder::TempFolder() : previous_(std::filesystem::current_path()) {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // CreateDirectoryW fails on a name that exists, so success means the folder is new and this
    // object's own. A taken name leads to the next attempt number; another error, or too many
    // attempts, ends the loop with an exception.
    for (unsigned attempt = 0;; ++attempt) {
        const std::filesystem::path candidate =
            base / ("tarnwick-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                    std::to_string(::GetTickCount64() % 100000) + "-" + std::to_string(attempt));
        if (::CreateDirectoryW(candidate.wstring().c_str(), nullptr)) {
            path_ = candidate;
            break;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS || attempt > 1000) throw std::runtime_error("no temporary folder");
    }
    std::filesystem::current_path(path_);
}

bool MakeFifo(const std::filesystem::path&) { return false; }

// Tests ask this before they construct a limit, because the constructor throws here.
bool FileSizeLimit::Available() { return false; }

FileSizeLimit::FileSizeLimit(std::uint64_t) { throw std::runtime_error("Windows has no limit on the size of files"); }

FileSizeLimit::~FileSizeLimit() = default;

// ImageMagick and sox are Linux programs: a program running under Wine can't start them.
std::string FindProgram(const std::string&) { return {}; }

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& folder, const std::string& input) {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::GetCurrentProcessId());
    // The names hold the process id but no counter, so two calls in one process must not overlap.
    // They lie in the temporary folder in force now, which a living ChildTemporaryFolder has
    // changed.
    const std::filesystem::path outPath = temp / ("tarnwick-out-" + tag);
    const std::filesystem::path errPath = temp / ("tarnwick-err-" + tag);
    HANDLE out = InheritableFile(outPath);
    HANDLE err = InheritableFile(errPath);
    // Both ends of the pipe are created inheritable and the write end is then taken back: a child
    // with its own copy of that end would never see its input end.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inRead = nullptr;
    HANDLE inWrite = nullptr;
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE || !::CreatePipe(&inRead, &inWrite, &inherit, 0)) {
        throw std::runtime_error("no files for the program's output");
    }
    ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

    const std::wstring application = Utf8ToWide(program);
    std::wstring commandLine = Quoted(application);
    for (const std::string& arg : args) commandLine += L" " + Quoted(Utf8ToWide(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const std::wstring workFolder = folder.wstring();
    // CreateProcessW may write into the command line, hence the mutable buffer. The parent then
    // closes its copies of the child's three handles, whether or not the start succeeded.
    const BOOL started = ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          workFolder.c_str(), &startup, &process);
    ::CloseHandle(inRead);
    ::CloseHandle(out);
    ::CloseHandle(err);
    ProcessResult result;
    if (started) {
        DWORD written = 0;
        // Output goes to files, not pipes, so a child that prints a lot before it has read its
        // input can't block against this write.
        if (!input.empty()) ::WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
        ::CloseHandle(inWrite);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(process.hProcess, &code);
        // Codes above the range of int turn negative: 0xC0000005, an access violation, comes out
        // as -1073741819.
        result.exitCode = static_cast<int>(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    } else {
        ::CloseHandle(inWrite);
        // The code a Unix shell gives for a command it can't find; the output files are then
        // empty.
        result.exitCode = 127;
    }
    result.out = ReadFileText(outPath);
    result.err = ReadFileText(errPath);
    std::error_code ignored;
    std::filesystem::remove(outPath, ignored);
    std::filesystem::remove(errPath, ignored);
    return result;
}

}  // namespace tarnwick::test
