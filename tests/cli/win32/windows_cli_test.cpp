// tarnwick-cli.exe where Windows differs: the same bytes as the Linux build for every sample,
// a rebuild killed at any moment, a packed file another program holds open, drive-letter and
// UNC paths, names beyond ASCII and beyond U+FFFF, names that differ only in letter case, and
// the read-only attribute.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/cli_runner.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Every file below `root` with its bytes, by its path relative to `root` with '/'.
std::vector<std::pair<std::string, Bytes>> Tree(const fs::path& root) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        files.emplace_back(fs::relative(entry.path(), root).generic_string(), ReadFileBytes(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Starts tarnwick-cli.exe with `commandLine` in `folder`, its standard files the null device,
// with `flags` for CreateProcessW; a process of no id when it can't be started.
PROCESS_INFORMATION StartCliWithoutFiles(std::wstring commandLine, const fs::path& folder, DWORD flags) {
    const std::wstring application = Utf8ToWide(TARNWICK_CLI_PATH);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE nothing = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, OPEN_EXISTING, 0, nullptr);
    PROCESS_INFORMATION process{};
    if (nothing == INVALID_HANDLE_VALUE) return process;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nothing;
    if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                          folder.wstring().c_str(), &startup, &process)) {
        process = PROCESS_INFORMATION{};
    }
    ::CloseHandle(nothing);
    return process;
}

// The samples, each listed into FAMILY.list beside its folder, extracted and rebuilt, as
// scripts/test does with the Linux build into the folder TARNWICK_LINUX_REFERENCE names.
TEST(WindowsBuild, ListsExtractsAndRebuildsEverySampleByteForByteAsTheLinuxBuild) {
    const char* reference = std::getenv("TARNWICK_LINUX_REFERENCE");
    if (reference == nullptr || !fs::is_directory(reference)) {
        GTEST_SKIP() << "no samples worked by the Linux build: scripts/test makes them and names them in "
                        "TARNWICK_LINUX_REFERENCE";
    }
    TempFolder folder;
    const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {(folder.Path() / "samples").string()}, folder.Path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::vector<std::string> samples;
    for (std::size_t at = 0; at < made.out.size();) {
        const std::size_t end = made.out.find('\n', at);
        std::string sample = made.out.substr(at, end - at);
        // The sample maker's standard output is in text mode: its lines end in CR LF.
        if (!sample.empty() && sample.back() == '\r') sample.pop_back();
        samples.push_back(sample);
        at = end + 1;
    }
    ASSERT_FALSE(samples.empty());
    for (const std::string& sample : samples) {
        SCOPED_TRACE(sample);
        const fs::path path(sample);
        const std::string family = path.parent_path().filename().string();
        const ProcessResult list = RunCli({family, "list", sample}, folder.Path());
        ASSERT_EQ(list.exitCode, 0) << list.err;
        WriteFileText(path.parent_path().parent_path() / (path.filename().string() + ".list"), list.out);
        const ProcessResult extract = RunCli({family, "extract", sample}, folder.Path());
        ASSERT_EQ(extract.exitCode, 0) << extract.err;
        const ProcessResult rebuild = RunCli({family, "rebuild", sample}, folder.Path());
        ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    }
    const auto windows = Tree(folder.Path() / "samples");
    const auto linux = Tree(reference);
    ASSERT_EQ(windows.size(), linux.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i].first, linux[i].first);
        EXPECT_TRUE(windows[i].second == linux[i].second) << windows[i].first << " differs";
    }
}

// A folder with an old sound bank and the loose files of a new one, ready to rebuild.
class RebuildFolder : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work);
        WriteSoundBankFiles(work, 2, 4096, 1);
        ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
        old = ReadFileBytes(work / "music.sfx");
        WriteSoundBankFiles(work, 3, 4096, 7);
        names = FolderListing(work);
    }

    TempFolder folder;
    fs::path work = folder.Path() / "mod";
    Bytes old;
    std::vector<std::string> names;
};

// The game holds its files open while it runs, sharing them for reading only.
TEST_F(RebuildFolder, APackedFileAnotherProgramHoldsIsNamedAndLeftAsItWas) {
    const HANDLE game = ::CreateFileW((work / "music.sfx").wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(game, INVALID_HANDLE_VALUE);
    const ProcessResult held = RunCli({"sfx", "rebuild", "music.sfx"}, work);
    ::CloseHandle(game);
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_NE(held.err.find("music.sfx is in use by another program. Close the program holding it, then try again."),
              std::string::npos)
        << held.err;
    EXPECT_EQ(ReadFileBytes(work / "music.sfx"), old);
    EXPECT_EQ(FolderListing(work), names);
    // Once the program is closed, the same rebuild goes through.
    EXPECT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
    EXPECT_NE(ReadFileBytes(work / "music.sfx"), old);
}

// A program that holds the file open sharing nothing: the open itself fails, and the message
// says why, as for one that shares it for reading.
TEST_F(RebuildFolder, APackedFileAnotherProgramHoldsWithoutSharingIsNamed) {
    const HANDLE game = ::CreateFileW((work / "music.sfx").wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(game, INVALID_HANDLE_VALUE);
    const ProcessResult held = RunCli({"sfx", "rebuild", "music.sfx"}, work);
    const ProcessResult listed = RunCli({"sfx", "list", "music.sfx"}, work);
    ::CloseHandle(game);
    for (const ProcessResult& result : {held, listed}) {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("music.sfx is in use by another program. Close the program holding it, then try again."),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("Error loading SFX File"), std::string::npos) << result.err;
    }
    EXPECT_EQ(ReadFileBytes(work / "music.sfx"), old);
    EXPECT_EQ(FolderListing(work), names);
}

// The packed files a rebuild, a replace and the sample maker write are shown like any other
// file: the new file is hidden only while it is one.
TEST_F(RebuildFolder, RebuiltReplacedAndSampleFilesAreNotHidden) {
    const std::vector<std::vector<std::string>> commands = {
        {"sfx", "rebuild", "music.sfx"}, {"sfx", "replace", "music.sfx", "sound_000.wav", "sound_001.wav"}};
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[1]);
        ASSERT_EQ(RunCli(command, work).exitCode, 0);
        EXPECT_EQ(::GetFileAttributesW((work / "music.sfx").wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
        const ProcessResult attrib = RunProgram("C:\\windows\\system32\\cmd.exe", {"/c", "attrib", "music.sfx"}, work);
        EXPECT_EQ(attrib.out.find(" H "), std::string::npos) << attrib.out;
    }
    ASSERT_EQ(RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path()).exitCode, 0);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path() / "samples")) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(::GetFileAttributesW(entry.path().wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << entry.path();
    }
    EXPECT_GT(files, 0);
}

TEST_F(RebuildFolder, AReadOnlyPackedFileIsLeftAsItWas) {
    ASSERT_TRUE(::SetFileAttributesW((work / "music.sfx").wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    const ProcessResult r = RunCli({"sfx", "rebuild", "music.sfx"}, work);
    ::SetFileAttributesW((work / "music.sfx").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(work / "music.sfx"), old);
    EXPECT_EQ(FolderListing(work), names);
}

// The packed file and the loose files named in other letter cases than on the disk: Windows
// file names ignore case, and so does every name the program looks up.
TEST_F(RebuildFolder, NamesThatDifferOnlyInLetterCaseAreTheSameFile) {
    std::string manifest = ReadFileText(work / "SFXDATA.TXT");
    std::transform(manifest.begin(), manifest.end(), manifest.begin(), [](char c) { return std::toupper(c); });
    fs::remove(work / "SFXDATA.TXT");
    WriteFileText(work / "sfxdata.txt", manifest);
    const ProcessResult r = RunCli({"sfx", "rebuild", "MUSIC.SFX"}, work);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(FolderListing(work), (std::vector<std::string>{"music.sfx", "sfxdata.txt", "sound_000.wav",
                                                              "sound_001.wav", "sound_002.wav"}));
    EXPECT_EQ(RunCli({"sfx", "list", "Music.Sfx"}, work).out, "sound_000.wav\nsound_001.wav\nsound_002.wav\n");
}

// A drive letter with '\' or '/', a path rooted on the current drive, a path on the drive's own
// current folder ("Z:mod\music.sfx"), and the "\\?\" form of a UNC path, each from a folder
// that is not the bank's.
TEST_F(RebuildFolder, DriveLetterAndUncPathsNameTheBankFromAnyFolder) {
    const std::wstring full = fs::absolute(work / "music.sfx").wstring();
    ASSERT_EQ(full.substr(1, 2), L":\\");
    std::wstring forward = full;
    std::replace(forward.begin(), forward.end(), L'\\', L'/');
    const std::wstring onTheDrive = full.substr(0, 2) + L"mod\\music.sfx";
    for (const std::wstring& path : {full, forward, full.substr(2), onTheDrive, L"\\\\?\\" + full}) {
        SCOPED_TRACE(WideToUtf8(path));
        const ProcessResult r = RunCli({"sfx", "rebuild", WideToUtf8(path)}, folder.Path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(RunCli({"sfx", "list", WideToUtf8(path)}, folder.Path()).out, "sound_000.wav\nsound_001.wav\nsound_002.wav\n");
    }
    EXPECT_EQ(FolderListing(work), names);
}

// Folder and file names beyond ASCII and beyond U+FFFF (a surrogate pair in UTF-16): the
// arguments come in as the system holds them and messages print them in UTF-8.
TEST_F(RebuildFolder, NamesBeyondAsciiAndBeyondU10000) {
    const std::string folderName = "Mod \xC3\x9F\xC3\xA9 \xE6\xA8\xA1 \xF0\x9F\x98\x80";  // "Mod ßé 模 😀"
    const std::string bankName = "M\xC3\xBCsik \xF0\x9F\x8E\xB5.sfx";                       // "Müsik 🎵.sfx"
    const fs::path other = folder.Path() / fs::path(Utf8ToWide(folderName));
    fs::create_directories(other);
    for (const std::string& name : names) fs::copy_file(work / name, other / name);
    fs::rename(other / "music.sfx", other / fs::path(Utf8ToWide(bankName)));
    const std::string bank = folderName + "\\" + bankName;
    ASSERT_EQ(RunCli({"sfx", "rebuild", bank}, folder.Path()).exitCode, 0);
    EXPECT_EQ(RunCli({"sfx", "list", bank}, folder.Path()).out, "sound_000.wav\nsound_001.wav\nsound_002.wav\n");
    ASSERT_TRUE(::SetFileAttributesW((other / fs::path(Utf8ToWide(bankName))).wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    const ProcessResult refused = RunCli({"sfx", "rebuild", bank}, folder.Path());
    ::SetFileAttributesW((other / fs::path(Utf8ToWide(bankName))).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("read-only"), std::string::npos) << refused.err;
}

// Whether `name` is a hidden new file of music.sfx that the process `pid` made.
bool IsNewFileOf(const std::string& name, DWORD pid) {
    const std::string head = ".music.sfx.new" + std::to_string(pid) + "-";
    return name.size() > head.size() && name.compare(0, head.size(), head) == 0 &&
           std::all_of(name.begin() + head.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Ends a rebuild as a kill ends it (TerminateProcess), at points spread from its start to
// past its end: the packed file is the old one or the whole new one. The new file is deleted
// on close but for two moments a couple of system calls wide (between its creation and its
// delete-on-close mark, and between clearing the mark and the rename), so a kill may leave
// that rebuild's own hidden new file, and nothing else. One kill of the twelve may land in
// such a moment, not more: were the mark not set, every kill while the new file is written
// would leave one. The next rebuild removes what a killed one left: after a whole rebuild the
// folder holds only its own files.
TEST(WindowsRebuild, AKilledRebuildLeavesTheOldFileOrTheNewOneAndTheNextLeavesNoTemporaryFile) {
    TempFolder root;
    const fs::path expected = root.Path() / "expected";
    const fs::path work = root.Path() / "work";
    fs::create_directories(expected);
    fs::create_directories(work);
    constexpr int kSounds = 12;
    constexpr std::size_t kSoundSize = 1 << 20;
    WriteSoundBankFiles(expected, kSounds, kSoundSize, 2);
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, expected).exitCode, 0);
    WriteSoundBankFiles(work, kSounds, kSoundSize, 1);
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
    const Bytes old = ReadFileBytes(work / "music.sfx");
    const Bytes fresh = ReadFileBytes(expected / "music.sfx");
    // Copied by hand: the C++ library's copy_file takes every two files on Windows for one.
    for (const auto& entry : fs::directory_iterator(expected)) {
        if (entry.path().filename() != "music.sfx") WriteFileBytes(work / entry.path().filename(), ReadFileBytes(entry.path()));
    }
    const std::vector<std::string> names = FolderListing(work);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
    const auto whole = std::chrono::steady_clock::now() - started;
    WriteFileBytes(work / "music.sfx", old);

    constexpr int kPoints = 12;
    int kept = 0;
    // The new files killed rebuilds left that are still there, and how many kills left one.
    std::vector<std::string> left;
    int leaving = 0;
    for (int point = 0; point < kPoints; ++point) {
        SCOPED_TRACE("killed at " + std::to_string(point) + "/" + std::to_string(kPoints));
        // No console of its own, its standard files the null device: a console host made for
        // the child can outlive it when it is killed early, and kept this test's output open,
        // so that whoever ran the test waited for an end that never came.
        const PROCESS_INFORMATION process = StartCliWithoutFiles(L"tarnwick-cli sfx rebuild music.sfx", work, DETACHED_PROCESS);
        ASSERT_NE(process.hProcess, nullptr);
        std::this_thread::sleep_for(whole * point / (kPoints - 3));
        ::TerminateProcess(process.hProcess, 9);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);

        std::vector<std::string> others;
        std::vector<std::string> stillLeft;
        bool leftOne = false;
        for (const std::string& name : FolderListing(work)) {
            if (std::binary_search(names.begin(), names.end(), name)) continue;
            if (std::find(left.begin(), left.end(), name) != left.end()) {
                stillLeft.push_back(name);
            } else if (IsNewFileOf(name, process.dwProcessId)) {
                stillLeft.push_back(name);
                leftOne = true;
            } else {
                others.push_back(name);
            }
        }
        EXPECT_EQ(others, std::vector<std::string>{}) << "files the rebuild did not make, or an earlier one's";
        left = stillLeft;
        if (leftOne) ++leaving;
        const Bytes now = ReadFileBytes(work / "music.sfx");
        if (now == old) {
            ++kept;
        } else {
            EXPECT_TRUE(now == fresh) << "the packed file is neither the old one nor the new one";
            WriteFileBytes(work / "music.sfx", old);
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_LE(leaving, 1) << "kills that left the new file: " << leaving << " of " << kPoints;
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
    EXPECT_EQ(FolderListing(work), names);
    EXPECT_TRUE(ReadFileBytes(work / "music.sfx") == fresh);
}

// A verify ended as a kill ends it leaves its private folder, which no handler could remove;
// the next run that needs one removes it, and keeps a live run's folder.
TEST(WindowsVerify, TheNextRunRemovesTheFolderOfAKilledOne) {
    TempFolder root;
    const fs::path work = root.Path() / "work";
    const fs::path scratch = root.Path() / "tmp";
    fs::create_directories(work);
    fs::create_directories(scratch);
    WriteSoundBankFiles(work, 12, 1 << 20, 1);
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
    for (const auto& entry : fs::directory_iterator(work)) {
        if (entry.path().filename() != "music.sfx") fs::remove(entry.path());
    }
    // The temporary folder of this test and the programs it starts, for the test's length.
    struct TemporaryFolder {
        explicit TemporaryFolder(const fs::path& folder) {
            ::SetEnvironmentVariableW(L"TMP", (folder.wstring() + L"\\").c_str());
            ::SetEnvironmentVariableW(L"TEMP", (folder.wstring() + L"\\").c_str());
        }
        ~TemporaryFolder() {
            ::SetEnvironmentVariableW(L"TMP", previousTmp.c_str());
            ::SetEnvironmentVariableW(L"TEMP", previousTemp.c_str());
        }
        static std::wstring Variable(const wchar_t* name) {
            wchar_t value[MAX_PATH + 1] = {};
            ::GetEnvironmentVariableW(name, value, MAX_PATH + 1);
            return value;
        }
        std::wstring previousTmp = Variable(L"TMP");
        std::wstring previousTemp = Variable(L"TEMP");
    } temporary(scratch);
    const auto folders = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch)) {
            if (entry.is_directory()) names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // A folder of this test's own process, which lives.
    FILETIME created{}, exited{}, kernel{}, user{};
    ASSERT_TRUE(::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user));
    const std::string live = "tarnwick-" + std::to_string(::GetCurrentProcessId()) + "." +
                             std::to_string((static_cast<std::uint64_t>(created.dwHighDateTime) << 32) |
                                            created.dwLowDateTime) +
                             "-0badcafe";
    fs::create_directories(scratch / live);

    const PROCESS_INFORMATION process = StartCliWithoutFiles(L"tarnwick-cli sfx verify music.sfx", work, DETACHED_PROCESS);
    ASSERT_NE(process.hProcess, nullptr);
    // Killed once its folder holds the copy, or let run to its end if it is quicker.
    bool killed = false;
    while (::WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT) {
        for (const std::string& name : folders()) {
            if (name != live && !fs::is_empty(scratch / name)) {
                killed = ::TerminateProcess(process.hProcess, 9) != 0;
                break;
            }
        }
        if (killed) break;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (killed) {
        EXPECT_EQ(folders().size(), 2u) << "the killed verify's folder is there";
    }

    const ProcessResult next = RunCli({"sfx", "verify", "music.sfx"}, work);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(folders(), std::vector<std::string>{live});
    EXPECT_EQ(FolderListing(work), std::vector<std::string>{"music.sfx"});
    RecordProperty("killed", killed ? 1 : 0);
}

// Ctrl-C while a verify works in its private folder removes that folder, as on POSIX: the
// program ends as Ctrl-C ends a console program, and nothing was written beside the packed
// file. The verify shares this test's console, which the Ctrl-C goes to; this test itself
// ignores it meanwhile.
TEST(WindowsVerify, CtrlCLeavesNoPrivateFolder) {
    TempFolder root;
    const fs::path work = root.Path() / "work";
    const fs::path scratch = root.Path() / "tmp";
    fs::create_directories(work);
    fs::create_directories(scratch);
    WriteSoundBankFiles(work, 64, 1 << 20, 1);
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
    for (const auto& entry : fs::directory_iterator(work)) {
        if (entry.path().filename() != "music.sfx") fs::remove(entry.path());
    }
    // A console of the test's own, which the verify shares: the one Wine gives a program started
    // without a terminal takes no console events.
    struct Console {
        Console() : made((::FreeConsole(), ::AllocConsole() != 0)) {}
        ~Console() {
            if (made) ::FreeConsole();
        }
        bool made;
    } console;
    ASSERT_TRUE(console.made);
    const ChildTemporaryFolder temporary(scratch);

    // The verify takes Ctrl-C as a program started from a console does, whatever this test was
    // started with.
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    const PROCESS_INFORMATION process = StartCliWithoutFiles(L"tarnwick-cli sfx verify music.sfx", work, 0);
    ASSERT_NE(process.hProcess, nullptr);
    // Taken here only once the verify has started, so that it reaches the verify as it is.
    const PHANDLER_ROUTINE takeIt = [](DWORD) -> BOOL { return TRUE; };
    ::SetConsoleCtrlHandler(takeIt, TRUE);
    // Interrupted once its folder holds files, or let run to its end if it is quicker.
    bool interrupted = false;
    while (::WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT && !interrupted) {
        for (const auto& entry : fs::directory_iterator(scratch)) {
            std::error_code error;
            if (entry.is_directory() && !fs::is_empty(entry.path(), error) && !error) {
                interrupted = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
                break;
            }
        }
    }
    const bool ended = ::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    if (!ended) ::TerminateProcess(process.hProcess, 9);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    ::SetConsoleCtrlHandler(takeIt, FALSE);
    ASSERT_TRUE(ended) << "the verify went on after Ctrl-C";
    if (interrupted) {
        EXPECT_EQ(exitCode, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    }
    EXPECT_TRUE(fs::is_empty(scratch)) << FolderListing(scratch).size() << " left";
    EXPECT_EQ(FolderListing(work), std::vector<std::string>{"music.sfx"});
    RecordProperty("interrupted", interrupted ? 1 : 0);
}

}  // namespace
}  // namespace tarnwick::test
