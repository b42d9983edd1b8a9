#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    // Output to a pipe whose reader has gone is an output error like any other: reported, and
    // the exit status says the command failed.
    const std::vector<std::string> args = tarnwick::StartConsoleProgram(argc, argv);
    return tarnwick::RunCli(args, stdout, stderr);
}
