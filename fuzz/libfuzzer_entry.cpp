// The entry points of a libFuzzer program built from one target.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& targets = tarnwick::fuzz::Targets();
    if (targets.size() != 1) {
        std::fprintf(stderr, "tarnwick fuzz: a libFuzzer program holds exactly one target\n");
        std::abort();
    }
    tarnwick::fuzz::RunInScratchFolder(targets.front(), tarnwick::fuzz::Input(data, size));
    return 0;
}
