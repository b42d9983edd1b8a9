// The tests' support where it needs POSIX itself.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/support/external_program.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {

bool OnWindows() { return false; }

// The old current folder is noted before anything changes, because the destructor returns to it.
// mkdtemp writes the unique name over the XXXXXX in place, so the pattern has to be a writable
// string, and path_ is taken from it only afterwards.
TempFolder::TempFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
}

// The variable changes in this process's own environment, which programs started later inherit.
// While it is set, temp_directory_path gives this folder here too, so RunProgram puts its output
// files there.
ChildTemporaryFolder::ChildTemporaryFolder(const std::filesystem::path& folder) {
    const char* previous = std::getenv("TMPDIR");
    // The old value is copied before setenv can invalidate getenv's pointer. An unset variable is
    // kept as nullopt, apart from an empty one, so that the destructor unsets it again.
    saved_.push_back({"TMPDIR", previous != nullptr ? std::optional<std::string>(previous) : std::nullopt});
    ::setenv("TMPDIR", folder.c_str(), 1);
}

ChildTemporaryFolder::~ChildTemporaryFolder() {
    for (const Saved& saved : saved_) {
        if (saved.value) {
            ::setenv(saved.name, saved.value->c_str(), 1);
        } else {
            ::unsetenv(saved.name);
        }
    }
}

bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool FileSizeLimit::Available() { return true; }

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("getrlimit failed");
    savedCurrent_ = limit.rlim_cur;
    savedMaximum_ = limit.rlim_max;
    // Ignored before the limit drops, so no write can meet the limit while the signal still ends
    // the process. Programs started meanwhile inherit both the limit and the ignored signal.
    savedSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. An unprivileged process can't raise a hard limit again, so
    // lowering that too would keep the destructor from restoring it.
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
    const struct rlimit limit {savedCurrent_, savedMaximum_};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, savedSignal_);
}

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry in PATH stands for the current folder: ":/bin" searches "." and then
        // "/bin".
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        std::error_code error;
        // access alone would accept a folder, whose execute bit means it can be searched. With the
        // error argument, a candidate that can't be examined is passed over instead of throwing.
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& folder, const std::string& input) {
    // The names are made before the fork, so that parent and child agree on them; they hold the
    // parent's process id, which keeps test processes running side by side apart. Files, unlike
    // pipes, take output of any length without the parent reading meanwhile.
    const std::filesystem::path outPath = std::filesystem::temp_directory_path() / ("tarnwick-out-" + std::to_string(::getpid()));
    const std::filesystem::path errPath = std::filesystem::temp_directory_path() / ("tarnwick-err-" + std::to_string(::getpid()));
    int inPipe[2];
    if (::pipe(inPipe) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(inPipe[0], 0);
        ::close(inPipe[1]);
        // Opened before chdir, so a relative path still means the parent's folder. A relative
        // program path, in contrast, is looked up from the new folder by execv.
        std::FILE* out = std::fopen(outPath.c_str(), "w");
        std::FILE* err = std::fopen(errPath.c_str(), "w");
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(err), 2);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(inPipe[0]);
    if (!input.empty()) {
        [[maybe_unused]] const ssize_t ignored = ::write(inPipe[1], input.data(), input.size());
    }
    ::close(inPipe[1]);
    // Closing the write end has given the child the end of its input. The output files are read
    // only after the wait, when the child has finished writing.
    int status = 0;
    ::waitpid(child, &status, 0);
    ProcessResult result;
    // A child ended by a signal has no exit code and gives -1; 126 means the folder could not be
    // entered, 127 that the program could not be started, unless the program itself exits with
    // these.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFileText(outPath);
    result.err = ReadFileText(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

}  // namespace tarnwick::test
