/*
 * Gives the sample makers a temporary working folder, raw file writers, archive packing and
 * repeatable random numbers. The packing functions write their manifest into the current folder,
 * so a maker enters its ScratchFolder first. They pass the target and manifest on through shared
 * state, which they reset beforehand.
 */
#include "samples/sample_support.h"

#include <fstream>

#include "archive/packing_list.h"
#include "commands/family.h"
#include "commands/family_commands.h"
#include "vehicles/tanks_workflow.h"

namespace tarnwick::samples {

ScratchFolder::ScratchFolder(const std::filesystem::path& path)
    : previous_(std::filesystem::current_path()), path_(path) {
    // Clears what an interrupted run may have left behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Leaves the folder before removing it, since Windows refuses to delete a current folder. The
    // error_code overloads report failure without throwing from the destructor.
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool PackArchive(const std::filesystem::path& target, std::string_view manifest) {
    WriteText("AZPDATA.TXT", manifest);
    ResetPackingList();
    SetArchivePath(target.wstring());
    ThePackingList().manifestPath = L"AZPDATA.TXT";
    const StepResult packed = RebuildAzpArchive();
    ShowProblems(packed);
    return packed.succeeded;
}

bool PackVehicleArchive(const std::filesystem::path& target, std::string_view manifest) {
    WriteText("AZPDATA.TXT", manifest);
    ResetVehicleModules();
    SetArchivePath(target.wstring());
    ThePackingList().manifestPath = L"AZPDATA.TXT";
    const bool made = RunFamilySteps(FindFamily("tanks")->rebuildSteps);
    ResetVehicleModules();
    return made;
}

// The new state is also the result. A seed of 0 would give 0 forever, as shifting and XOR cannot
// set a bit from nothing.
std::uint32_t Random::Next() {
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

}  // namespace tarnwick::samples
