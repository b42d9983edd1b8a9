#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    std::vector<std::string> args(argv + 1, argv + argc);
    return tarnwick::RunCli(args, stdout, stderr);
}
