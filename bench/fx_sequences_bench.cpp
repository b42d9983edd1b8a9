/*
 * Fills the effects module's data block and writes one sequence file per record, then packs both
 * through the manifest. The two have to agree: frame sizes and anchors go into the block, pixels
 * and their offsets into the files. The block is shared by the whole module, so it is reset before
 * filling and after the pack.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_makers.h"
#include "effects/fx_data.h"
#include "effects/fx_module.h"
#include "formats/manifest_fields.h"
#include "samples/sample_support.h"

namespace tarnwick::bench {

namespace {

constexpr int kFramesPerSequence = 64;

// Opaque pixels, so that a rebuild crops nothing and writes the frame file back unchanged.
std::vector<std::uint8_t> OpaqueFrame(int side, std::uint32_t seed) {
    std::vector<std::uint8_t> pixels = Noise(static_cast<std::size_t>(side) * side * 4, seed);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

}  // namespace

bool MakeFxSequencesBench(const std::filesystem::path& target, const BenchSize& size) {
    if (size.count > kMaxSequences) return false;
    samples::ScratchFolder scratch(target.parent_path() / ".making-fx-sequences-bench");
    ResetFxModule();
    FxDataBlock& block = TheFxModule().block;
    block.sequenceCount = size.count;
    // The data block is a member too, so 3 sequences give a count of 4.
    std::string manifest = std::to_string(size.count + 1) + "\r\nFXData.fx\r\n";
    for (int s = 0; s < size.count; ++s) {
        FxSequence& record = block.sequences[s];
        char name[32];
        std::snprintf(name, sizeof name, "S%04d.SEQ", s);
        SetNameField(record.name, name);
        SetNameField(record.nameCopy, name);
        record.rate = 12;
        record.frameCount = kFramesPerSequence;
        // Cutting the root down keeps a frame within its size: 50,000 bytes are 12,500 pixels, so
        // side 111 and 49,284 bytes. Below 4 bytes the root cuts to 0, hence the floor of 1.
        const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(MemberSize(size, s)) / 4)));
        std::vector<std::int32_t> header = {kFxVersion, 0, kFramesPerSequence};
        std::vector<std::uint8_t> data;
        for (int f = 0; f < kFramesPerSequence; ++f) {
            record.frameSizes[f] = {side, side};
            record.anchors[f] = {side / 2, side / 2};
            // Offsets count from the first pixel byte, not from the start of the file; at side 100
            // they run 0, 40000, 80000.
            header.push_back(static_cast<std::int32_t>(data.size()));
            const std::vector<std::uint8_t> pixels = OpaqueFrame(side, static_cast<std::uint32_t>(s * 64 + f + 1));
            data.insert(data.end(), pixels.begin(), pixels.end());
        }
        // Known only now; the header held 0 in its place.
        header[1] = static_cast<std::int32_t>(data.size());
        std::vector<std::uint8_t> file(header.size() * sizeof(std::int32_t));
        std::memcpy(file.data(), header.data(), file.size());
        file.insert(file.end(), data.begin(), data.end());
        samples::WriteBytes(name, file);
        manifest += std::string(name) + "\r\n";
    }
    // Comes after the loop has filled the records and before the pack, whose manifest names this
    // file.
    if (!WriteFxDataFile()) return false;
    const bool made = samples::PackArchive(target, manifest);
    ResetFxModule();
    return made;
}

}  // namespace tarnwick::bench
