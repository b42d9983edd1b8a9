#include <csignal>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    // Output to a pipe whose reader has gone is an output error like any other: reported, and
    // the exit status says the command failed.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    return tarnwick::RunCli(args, stdout, stderr);
}
