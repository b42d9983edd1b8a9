/*
 * Prepares the process for console use, hands over its arguments and writes text to streams.
 */
#include "platform/console.h"

#include <unistd.h>

#include <clocale>
#include <csignal>

namespace tarnwick {

std::vector<std::string> StartConsoleProgram(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    // Writing to a closed pipe now fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool WriteText(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool TakesProgressLine(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

}  // namespace tarnwick
