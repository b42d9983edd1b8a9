/*
 * Looks for a convert program and accepts it only if its version output names ImageMagick, because
 * unrelated programs can bear the same name.
 */
#include "tests/support/external_program.h"

#include <filesystem>

#include "tests/support/test_support.h"

namespace tarnwick::test {

std::string FindImageMagick() {
    const std::string convert = FindProgram("convert");
    if (convert.empty()) return {};
    const ProcessResult version = RunProgram(convert, {"-version"}, std::filesystem::current_path());
    return version.exitCode == 0 && version.out.find("ImageMagick") != std::string::npos ? convert : std::string();
}

}  // namespace tarnwick::test
