// tarnwick-fuzz-replay: runs fuzz targets without libFuzzer.
//
//   tarnwick-fuzz-replay TARGET [--with-seeds] PATH...
//                                           each file PATH, or each file in folder PATH (a
//                                           missing folder holds none); with --with-seeds the
//                                           target's seeds first
//   tarnwick-fuzz-replay --seeds FOLDER     writes every target's seeds to FOLDER/TARGET
//   tarnwick-fuzz-replay --list             the targets' names
//
// The test run replays each target's seeds and the inputs kept in fuzz/corpus/TARGET this way
// under the sanitizers: an input that fails again ends the program with the sanitizer's report.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;
using tarnwick::fuzz::Target;

int Usage() {
    std::fprintf(stderr,
                 "Usage: tarnwick-fuzz-replay TARGET PATH...\n"
                 "       tarnwick-fuzz-replay --seeds FOLDER\n"
                 "       tarnwick-fuzz-replay --list\n");
    return 2;
}

std::vector<fs::path> InputsOf(const fs::path& path) {
    std::vector<fs::path> inputs;
    if (!fs::exists(path)) return inputs;
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::directory_iterator(path)) {
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        }
        std::sort(inputs.begin(), inputs.end());
    } else {
        inputs.push_back(path);
    }
    return inputs;
}

// Writes the target's seeds to `folder`, working in a folder of its own.
void MakeSeeds(const Target& target, const fs::path& folder) {
    if (target.seeds == nullptr) return;
    const fs::path made = fs::temp_directory_path() / ("tarnwick-seeds-" + std::to_string(::getpid()) + "-" + target.name);
    fs::remove_all(made);
    fs::create_directories(made);
    const fs::path previous = fs::current_path();
    fs::current_path(made);
    target.seeds(folder);
    fs::current_path(previous);
    fs::remove_all(made);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--list") {
        for (const Target& target : tarnwick::fuzz::Targets()) std::printf("%s\n", target.name);
        return 0;
    }
    if (args.size() == 2 && args[0] == "--seeds") {
        const fs::path folder = fs::absolute(args[1]);
        for (const Target& target : tarnwick::fuzz::Targets()) MakeSeeds(target, folder / target.name);
        return 0;
    }
    if (args.size() < 2) return Usage();
    const Target* target = tarnwick::fuzz::FindTarget(args[0]);
    if (target == nullptr) {
        std::fprintf(stderr, "tarnwick-fuzz-replay: no target '%s'\n", args[0].c_str());
        return 2;
    }
    std::vector<fs::path> paths;
    std::size_t first = 1;
    const fs::path seeds = fs::temp_directory_path() / ("tarnwick-replay-seeds-" + std::to_string(::getpid()));
    if (args[1] == "--with-seeds") {
        MakeSeeds(*target, seeds);
        paths.push_back(seeds);
        first = 2;
    }
    for (std::size_t i = first; i < args.size(); ++i) paths.push_back(fs::absolute(args[i]));
    std::size_t count = 0;
    for (const fs::path& path : paths) {
        for (const fs::path& input : InputsOf(path)) {
            const std::vector<std::uint8_t> bytes = tarnwick::fuzz::ReadFile(input);
            std::fprintf(stderr, "%s: %s\n", target->name, input.c_str());
            tarnwick::fuzz::RunInScratchFolder(*target, tarnwick::fuzz::Input(bytes.data(), bytes.size()));
            ++count;
        }
    }
    fs::remove_all(seeds);
    std::printf("%s: %zu inputs replayed\n", target->name, count);
    return 0;
}
