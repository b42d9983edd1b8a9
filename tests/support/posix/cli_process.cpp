/*
 * Spawns the command-line program with its own folder, environment and output, and collects its
 * standard error through a pipe. StartCli hands the pipe's read end to the caller, and WaitForEnd
 * reads and closes it.
 */
#include "tests/support/posix/cli_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarnwick::test {

CliProcess StartCli(const std::vector<std::string>& args, const std::filesystem::path& folder,
                    const std::optional<std::filesystem::path>& temporary,
                    const std::optional<std::filesystem::path>& output) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // An inherited TMPDIR is dropped when a new one is given, so the child finds just one.
        if (!temporary || std::string(*variable).rfind("TMPDIR=", 0) != 0) environment.emplace_back(*variable);
    }
    if (temporary) environment.push_back("TMPDIR=" + temporary->string());
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {TARNWICK_CLI_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int ends[2];
    // Close-on-exec keeps these ends out of other commands started meanwhile, which would hold the
    // pipe open. The copy made as descriptor 2 doesn't carry the flag.
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const std::string outputPath = output ? output->string() : "/dev/null";
    // Runs after the change of folder, so a relative output path is taken from `folder`.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    pid_t child = -1;
    const int failed = posix_spawn(&child, TARNWICK_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
    // The parent's write end must be closed as well, or the pipe would never report its end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        return {};
    }
    return CliProcess{child, ends[0]};
}

// Call it once for a command that did start, since it closes the descriptor. `status` gets the raw
// value, to be read with WIFEXITED and its kin.
std::string WaitForEnd(const CliProcess& command, int* status) {
    int ended = 0;
    ::waitpid(command.process, &ended, 0);
    if (status != nullptr) *status = ended;
    std::string errors;
    char buffer[256];
    for (ssize_t got; (got = ::read(command.errors, buffer, sizeof buffer)) > 0;) errors.append(buffer, got);
    ::close(command.errors);
    return errors;
}

}  // namespace tarnwick::test
