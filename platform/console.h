#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// What a console program such as tarnwick-cli needs of the system.
namespace tarnwick {

// Sets up the standard streams for the program's output and returns its arguments in UTF-8:
// bytes go out as they are written (no line-end translation), a pipe whose reader has gone is
// a write error rather than the end of the program, and names are UTF-8 whatever the
// console's own code page.
std::vector<std::string> StartConsoleProgram(int argc, char** argv);

// Writes `text`, UTF-8, to `stream` in one call, so that a message or a line of a list reaches
// its reader whole: to a file or a pipe as these bytes, to a Windows console as the characters
// they are, through the console's wide-character output, whatever its code page. False when
// it can't be written.
bool WriteText(std::FILE* stream, std::string_view text);

// Whether `stream` is a console or terminal that takes the escape sequences of a progress line
// (it is switched to take them where it can).
bool TakesProgressLine(std::FILE* stream);

}  // namespace tarnwick
