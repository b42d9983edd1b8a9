/*
 * Readies a command-line run on POSIX: UTF-8 text, broken pipes that fail the write instead of
 * killing the process, and arguments without the program name.
 */
#include "platform/console.h"

#include <unistd.h>

#include <clocale>
#include <csignal>

namespace tarnwick {

std::vector<std::string> StartConsoleProgram(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    std::signal(SIGPIPE, SIG_IGN);
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool TakesProgressLine(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

}  // namespace tarnwick
