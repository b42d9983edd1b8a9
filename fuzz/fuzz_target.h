#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// In-process fuzzing of the loaders. A target feeds one input to one loader the way the program
// meets such a file (written to disk, then opened, loaded and unpacked as the commands do) and
// must survive every input without a crash, a sanitizer report or a file outside its folder.
//
// A target is built two ways: as a libFuzzer program of its own (scripts/fuzz) and into
// tarnwick-fuzz-replay, which the normal test run uses to run every target over the inputs
// kept in fuzz/corpus/TARGET (each an input that once failed).
//
// Every target works in a scratch folder of its process, the current folder while it runs.
// `prepare` may leave fixture files there (loose files for a rebuild, say), which the target
// only reads; whatever one input adds is removed before the next. `seeds` writes the target's
// starting inputs into a folder, made from the project's own sample files.
namespace tarnwick::fuzz {

using Input = std::span<const std::uint8_t>;

struct Target {
    const char* name;
    void (*run)(Input input);
    void (*prepare)();
    void (*seeds)(const std::filesystem::path& folder);
};

// Registration at start-up; see TARNWICK_FUZZ_TARGET.
struct Registration {
    explicit Registration(const Target& target);
};

const std::vector<Target>& Targets();
const Target* FindTarget(const std::string& name);

// Makes the process's scratch folder current (the first time, also creating it, silencing
// messages and running `prepare`), then runs one input and clears away what it left.
void RunInScratchFolder(const Target& target, Input input);

// Helpers for targets.
void WriteFile(const std::filesystem::path& path, Input input);
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);
// Copies each file the sample maker or an extract left in `from` whose name matches `pattern`
// ('*' and '?', letter case ignored) into the seed folder.
void CopySeeds(const std::filesystem::path& from, const std::wstring& pattern, const std::filesystem::path& folder);

}  // namespace tarnwick::fuzz

#define TARNWICK_FUZZ_TARGET(NAME, RUN, PREPARE, SEEDS) \
    static const ::tarnwick::fuzz::Registration kFuzzTargetRegistration{{NAME, RUN, PREPARE, SEEDS}}
