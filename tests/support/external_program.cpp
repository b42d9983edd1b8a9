#include "tests/support/external_program.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/test_support.h"

namespace tarnwick::test {

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

std::string FindImageMagick() {
    const std::string convert = FindProgram("convert");
    if (convert.empty()) return {};
    const ProcessResult version = RunProgram(convert, {"-version"}, std::filesystem::current_path());
    return version.exitCode == 0 && version.out.find("ImageMagick") != std::string::npos ? convert : std::string();
}

}  // namespace tarnwick::test
