#pragma once
#include <string>

namespace tarnwick::test {

// The full path of an executable program `name` on the search path, or empty when there is
// none. Tests use it to run the independent checkers (sox, ImageMagick) as child processes.
std::string FindProgram(const std::string& name);

// ImageMagick's convert from the search path, or empty when there is none.
std::string FindImageMagick();

}  // namespace tarnwick::test
