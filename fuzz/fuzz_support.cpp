#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <set>
#include <system_error>
#include <unistd.h>

#include "fuzz/fuzz_target.h"
#include "platform/file_error.h"
#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/user_interface.h"

namespace tarnwick::fuzz {

namespace {

std::vector<Target>& Registry() {
    static std::vector<Target> targets;
    return targets;
}

// Messages go nowhere: a fuzzed input makes a great many of them.
class SilentUi : public UserInterface {
public:
    void ShowMessage(const std::wstring&, const std::wstring&, MessageOwner, MessageIcon) override {}
    void Beep() override {}
    std::optional<std::wstring> ChooseFileToOpen(const std::wstring&) override { return std::nullopt; }
};

struct Scratch {
    std::filesystem::path folder;
    std::set<std::filesystem::path> fixtures;
};

Scratch* scratch = nullptr;

void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch->folder, ignored);
}

// Made once per process, on the first input.
void MakeScratch(const Target& target) {
    static SilentUi silent;
    SetUi(&silent);
    // In memory where the machine offers it: a target writes files for every input.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string pattern = (base / "tarnwick-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("tarnwick fuzz: no scratch folder");
        std::abort();
    }
    scratch = new Scratch{pattern, {}};
    std::atexit(RemoveScratch);
    std::filesystem::current_path(scratch->folder);
    if (target.prepare != nullptr) target.prepare();
    for (const auto& entry : std::filesystem::directory_iterator(scratch->folder)) scratch->fixtures.insert(entry.path());
}

}  // namespace

Registration::Registration(const Target& target) { Registry().push_back(target); }

const std::vector<Target>& Targets() { return Registry(); }

const Target* FindTarget(const std::string& name) {
    for (const Target& target : Registry()) {
        if (name == target.name) return &target;
    }
    return nullptr;
}

void RunInScratchFolder(const Target& target, Input input) {
    if (scratch == nullptr) MakeScratch(target);
    std::filesystem::current_path(scratch->folder);
    // What the front ends' handlers catch and report is no failure: the field splitter's
    // invalid-argument error, a file error, running out of memory. Anything else is.
    try {
        // An input runs as the front ends run a command: every folder is read once, not once
        // for each name looked up ignoring case.
        const FolderIndexScope command;
        target.run(input);
    } catch (const FileError&) {
    } catch (const InvalidArgumentError&) {
    } catch (const std::bad_alloc&) {
    }
    std::filesystem::current_path(scratch->folder);
    for (const auto& entry : std::filesystem::directory_iterator(scratch->folder)) {
        if (scratch->fixtures.count(entry.path()) == 0) std::filesystem::remove_all(entry.path());
    }
}

void WriteFile(const std::filesystem::path& path, Input input) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    WriteFile(path, Input(bytes.data(), bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CopySeeds(const std::filesystem::path& from, const std::wstring& pattern, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        if (!entry.is_regular_file() || !WildcardMatch(pattern, entry.path().filename().wstring())) continue;
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace tarnwick::fuzz
