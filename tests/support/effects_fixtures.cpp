/*
 * Builds the effect data block, the frame files and the archive members that hold them, all from
 * one EffectsFixture. The block has fixed tables, with unused slots filled with zeros, so its size
 * does not depend on the number of effects or sequences. A sequence is spread over two places: its
 * record in the block holds names, timing, anchors and frame sizes, while its frame file holds the
 * pixels. The sequence's name links the two, as it is also the member name.
 */
#include "tests/support/effects_fixtures.h"

namespace tarnwick::test {

namespace {

// A set recordFrameCount wins over the real number of frames, which lets a record disagree with
// its frame file.
std::int32_t RecordFrameCount(const FxSequenceFixture& sequence) {
    return sequence.recordFrameCount.value_or(static_cast<std::int32_t>(sequence.frames.size()));
}

}  // namespace

Bytes FramePixels(std::uint16_t width, std::uint16_t height, std::uint8_t seed, std::uint8_t alpha) {
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Blue follows x, green follows y and red both, so swapped axes or channels change the
            // bytes. With seed 10, the pixel at x 1, y 2 is 26, 74, 33. Values wrap at 256.
            pixels.push_back(static_cast<std::uint8_t>(seed + x * 16));
            pixels.push_back(static_cast<std::uint8_t>(seed + y * 32));
            pixels.push_back(static_cast<std::uint8_t>(seed * 3 + x + y));
            pixels.push_back(alpha);
        }
    }
    return pixels;
}

FxFrameFixture OpaqueFrame(std::uint16_t width, std::uint16_t height, std::int32_t anchorX, std::int32_t anchorY,
                         std::uint8_t seed) {
    return {width, height, anchorX, anchorY, FramePixels(width, height, seed)};
}

Bytes SequenceRecordBytes(const FxSequenceFixture& s) {
    ByteWriter w;
    // Two 13-byte name fields and 2 zeros make 28 bytes, which keeps the integers after them on
    // 4-byte boundaries.
    w.Field(s.name, 13).Field(s.name, 13).Zeros(2);
    w.I32(s.rate).I32(RecordFrameCount(s)).I32(s.params[0]).I32(s.params[1]);
    // Anchors and sizes stand in two separate tables of 64 slots, with four of the parameters
    // between them. A fixture should therefore have at most 64 frames.
    for (std::size_t i = 0; i < 64; ++i) {
        if (i < s.frames.size()) {
            w.I32(s.frames[i].anchorX).I32(s.frames[i].anchorY);
        } else {
            w.Zeros(8);
        }
    }
    w.I32(s.params[2]).I32(s.params[3]).I32(s.params[4]).I32(s.params[5]);
    for (std::size_t i = 0; i < 64; ++i) {
        if (i < s.frames.size()) {
            w.I32(s.frames[i].width).I32(s.frames[i].height);
        } else {
            w.Zeros(8);
        }
    }
    // The record adds up to 28 + 16 + 512 + 16 + 512 + 4 = 1088 bytes.
    w.U8(s.loops).U8(s.tailing).Zeros(2);
    return w.Data();
}

Bytes FxDataBytes(const EffectsFixture& effects, std::optional<std::pair<std::int32_t, std::int32_t>> counts) {
    ByteWriter w;
    w.I32(970);
    // `counts` changes just these two header words. The records below still follow the fixture, so
    // a test can make the header contradict them.
    w.I32(counts ? counts->first : static_cast<std::int32_t>(effects.fx.size()));
    w.I32(counts ? counts->second : static_cast<std::int32_t>(effects.sequences.size()));
    // The 96 effect slots of 52 bytes and 256 sequence slots of 1088, after the 12-byte header,
    // give 12 + 4992 + 278528 = 283532, the value of kFxBlockSize.
    for (std::size_t i = 0; i < 96; ++i) {
        if (i >= effects.fx.size()) {
            w.Zeros(52);
            continue;
        }
        const FxEntryFixture& fx = effects.fx[i];
        w.I32(fx.param1).I32(static_cast<std::int32_t>(fx.refs.size()));
        for (std::size_t r = 0; r < 8; ++r) w.I32(r < fx.refs.size() ? fx.refs[r] : 0);
        w.I32(fx.param2).I32(fx.param3).I32(fx.param4);
    }
    for (std::size_t i = 0; i < 256; ++i) {
        if (i < effects.sequences.size()) {
            w.Append(SequenceRecordBytes(effects.sequences[i]));
        } else {
            w.Zeros(1088);
        }
    }
    return w.Data();
}

Bytes FrameFileBytes(const FxSequenceFixture& sequence) {
    // The total goes into the header ahead of the pixels, so it has to be summed first.
    std::uint32_t dataSize = 0;
    for (const FxFrameFixture& frame : sequence.frames) dataSize += static_cast<std::uint32_t>(frame.pixels.size());
    ByteWriter w;
    w.I32(sequence.version).U32(dataSize).I32(static_cast<std::int32_t>(sequence.frames.size()));
    // These offsets count from the first pixel byte and not from the start of the file: frames of
    // 16 and 24 bytes get 0 and 16.
    std::uint32_t offset = 0;
    for (const FxFrameFixture& frame : sequence.frames) {
        w.U32(offset);
        offset += static_cast<std::uint32_t>(frame.pixels.size());
    }
    for (const FxFrameFixture& frame : sequence.frames) w.Append(frame.pixels);
    return w.Data();
}

std::vector<Member> EffectsMembers(const EffectsFixture& effects, const std::vector<Member>& extra) {
    std::vector<Member> members = {{"FXData.fx", FxDataBytes(effects)}};
    for (const FxSequenceFixture& sequence : effects.sequences) members.push_back({sequence.name, FrameFileBytes(sequence)});
    members.insert(members.end(), extra.begin(), extra.end());
    return members;
}

Bytes FrameTgaBytes(std::uint16_t width, std::uint16_t height, const Bytes& pixels) {
    ByteWriter w;
    w.U8(0).U8(0).U8(2).U16(0).U16(0).U8(0).U16(0).U16(0);
    // Descriptor 0x28 means rows from the top down (0x20) and 8 alpha bits a pixel (0x08).
    w.U16(width).U16(height).U8(32).U8(0x28).Append(pixels);
    return w.Data();
}

}  // namespace tarnwick::test
