#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tarnwick::test {

// Runs tarnwick-cli with `args` from `folder`.
inline ProcessResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    return RunProgram(TARNWICK_CLI_PATH, args, folder);
}

// The folder of the project's sample files (samples/FAMILY/...), made by tarnwick-samples once
// for the test program, the first time it is asked for.
inline const std::filesystem::path& SampleFiles() {
    static const TempFolder folder;
    static const std::filesystem::path samples = [] {
        const ProcessResult run = RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path());
        if (run.exitCode != 0) throw std::runtime_error("tarnwick-samples failed: " + run.err);
        return folder.Path() / "samples";
    }();
    return samples;
}

}  // namespace tarnwick::test
