#pragma once
#include <cstdio>
#include <string>
#include <vector>

// What a console program such as tarnwick-cli needs of the system.
namespace tarnwick {

// Sets up the standard streams for the program's output and returns its arguments in UTF-8:
// bytes go out as they are written (no line-end translation), a pipe whose reader has gone is
// a write error rather than the end of the program, and names are UTF-8 whatever the
// console's own code page.
std::vector<std::string> StartConsoleProgram(int argc, char** argv);

// Whether `stream` is a console or terminal that takes the escape sequences of a progress line
// (it is switched to take them where it can).
bool TakesProgressLine(std::FILE* stream);

}  // namespace tarnwick
