#pragma once
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tarnwick::test {

// Runs tarnwick-cli with `args` from `folder`.
inline ProcessResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    return RunProgram(TARNWICK_CLI_PATH, args, folder);
}

}  // namespace tarnwick::test
