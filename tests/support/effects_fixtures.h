#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/archive_builder.h"
#include "tests/support/test_support.h"

// Byte-level builders for the effects archive: the effect data block "FXData.fx" and the
// sequence frame files, written from the file layouts and independent of the effect module.
namespace tarnwick::test {

inline constexpr std::size_t kFxBlockSize = 283532;

struct FxFrameFixture {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int32_t anchorX = 0;
    std::int32_t anchorY = 0;
    Bytes pixels = {};  // width × height × 4, as the frame file holds them
};

struct FxSequenceFixture {
    std::string name = {};
    std::vector<FxFrameFixture> frames = {};
    std::int32_t rate = 10;
    std::int32_t version = 970;  // of the frame file
    std::uint8_t loops = 0;
    std::uint8_t tailing = 0;
    std::array<std::int32_t, 6> params{};
    // The record's frame count, when it should differ from the frames in the file.
    std::optional<std::int32_t> recordFrameCount = {};
};

struct FxEntryFixture {
    std::int32_t param1 = 0;
    std::int32_t param2 = 0;
    std::int32_t param3 = 0;
    std::int32_t param4 = 0;
    std::vector<std::int32_t> refs = {};
};

struct EffectsFixture {
    std::vector<FxEntryFixture> fx = {};
    std::vector<FxSequenceFixture> sequences = {};
};

// Blue, green, red, alpha pixels of a small pattern; every alpha byte is `alpha`.
Bytes FramePixels(std::uint16_t width, std::uint16_t height, std::uint8_t seed, std::uint8_t alpha = 255);
// A frame of opaque pixels, so a rebuild keeps its size.
FxFrameFixture OpaqueFrame(std::uint16_t width, std::uint16_t height, std::int32_t anchorX, std::int32_t anchorY,
                         std::uint8_t seed);

// The 1088-byte record of a sequence, as a rebuild writes it.
Bytes SequenceRecordBytes(const FxSequenceFixture& sequence);
// The whole block as a rebuild writes it: version 970, unused records zero. `counts`, when
// given, replaces the FX and sequence counts written.
Bytes FxDataBytes(const EffectsFixture& effects, std::optional<std::pair<std::int32_t, std::int32_t>> counts = {});
// A frame file with its frames one after the other.
Bytes FrameFileBytes(const FxSequenceFixture& sequence);
// "FXData.fx" followed by each sequence's frame file, then `extra` members.
std::vector<Member> EffectsMembers(const EffectsFixture& effects, const std::vector<Member>& extra = {});

// The 32-bit TGA file a frame is extracted to.
Bytes FrameTgaBytes(std::uint16_t width, std::uint16_t height, const Bytes& pixels);

}  // namespace tarnwick::test
