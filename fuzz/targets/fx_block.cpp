// The effect data block: read as FX Open reads the member "FXData.fx" of the archive, then
// as FX Extract reads the loose file and writes FXDATA.TXT and the frame images of every
// sequence whose frame file is there (those of the sample archive are).
#include <cstring>

#include "archive/packing_list.h"
#include "effects/fx_data.h"
#include "effects/fx_module.h"
#include "fuzz/fuzz_target.h"
#include "samples/sample_makers.h"

namespace {

// The sample archive's members, FXData.fx left out: the frame files.
void Prepare() {
    tarnwick::samples::MakeFxSample(std::filesystem::absolute("Effects.azp"));
    tarnwick::LoadPackingList(L"Effects.azp");
    tarnwick::ExtractAzpArchive();
    std::filesystem::remove("FXData.fx");
    std::filesystem::remove("Effects.azp");
    std::filesystem::remove("AZPDATA.TXT");
}

// An archive of the one member "FXData.fx".
std::vector<std::uint8_t> ArchiveOf(tarnwick::fuzz::Input block) {
    tarnwick::PackingListEntry entry{};
    std::strcpy(entry.name, "FXData.fx");
    entry.offset = sizeof(std::int32_t) + sizeof entry;
    entry.size = static_cast<std::uint32_t>(block.size());
    const std::int32_t count = 1;
    std::vector<std::uint8_t> bytes(entry.offset);
    std::memcpy(bytes.data(), &count, sizeof count);
    std::memcpy(bytes.data() + sizeof count, &entry, sizeof entry);
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

void Run(tarnwick::fuzz::Input input) {
    tarnwick::ResetPackingList();
    tarnwick::ResetFxModule();
    tarnwick::fuzz::WriteFile("Effects.azp", ArchiveOf(input));
    if (tarnwick::LoadPackingList(L"Effects.azp")) tarnwick::ReadFxDataMember();
    tarnwick::fuzz::WriteFile("FXData.fx", input);
    tarnwick::ExtractFx();
}

void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakeFxSample(std::filesystem::absolute("Effects.azp"));
    tarnwick::LoadPackingList(L"Effects.azp");
    tarnwick::ExtractAzpArchive();
    tarnwick::fuzz::CopySeeds(".", L"FXData.fx", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("fx-block", Run, Prepare, Seeds);
