#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// tarnwick-cli running as a process of its own, for tests that kill it or run several at once
// (POSIX only).
namespace tarnwick::test {

// A command running in its folder, its output thrown away but for standard error's end: that
// comes when the command and whatever cleans up after it (a process that inherited its
// standard error) have ended.
struct CliProcess {
    pid_t process = -1;
    int errors = -1;  // the read end of a pipe that is the command's standard error
};

// Starts tarnwick-cli with `args` in `folder`, with TMPDIR `temporary` where one is given and
// its standard output written to the file `output` where one is given. A process of -1 when
// it could not be started.
CliProcess StartCli(const std::vector<std::string>& args, const std::filesystem::path& folder,
                    const std::optional<std::filesystem::path>& temporary = std::nullopt,
                    const std::optional<std::filesystem::path>& output = std::nullopt);

// Waits for the command and for what cleans up after it; its standard error, and in `status`
// what waitpid gave.
std::string WaitForEnd(const CliProcess& command, int* status = nullptr);

}  // namespace tarnwick::test
