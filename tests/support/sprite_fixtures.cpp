/*
 * Turns fixture structs into the bytes of SPR and STM files through a ByteWriter. Counts and data
 * sizes are taken from the vectors, while widths, heights and versions are written as given, so a
 * fixture can describe a file that contradicts itself.
 */
#include "tests/support/sprite_fixtures.h"

namespace tarnwick::test {

Bytes Bgra(const std::vector<std::uint32_t>& pixels) {
    ByteWriter w;
    // The low byte goes first: 0xFF102030 becomes 30 20 10 FF, which is blue, green, red, alpha.
    for (const std::uint32_t pixel : pixels) w.U32(pixel);
    return w.Data();
}

Bytes Bgra(std::initializer_list<std::uint32_t> pixels) { return Bgra(std::vector<std::uint32_t>(pixels)); }

Bytes SprBytes(const SprFixture& file) {
    ByteWriter w;
    w.Ascii("IRPS").U32(file.version).U16(1000);
    w.U16(static_cast<std::uint16_t>(file.sprites.size())).U16(static_cast<std::uint16_t>(file.sequences.size()));
    w.U16(static_cast<std::uint16_t>(file.rotoSprites.size())).U16(file.numRotoFacings);
    // The numbers 1001, 1002 and 1003 stand before the sprites, sequences and roto sprites, and
    // are written even when the table after them is empty.
    w.U16(1001);
    for (const SpriteFixture& sprite : file.sprites) {
        w.U16(sprite.width).U16(sprite.height).U16(static_cast<std::uint16_t>(sprite.originX));
        w.U16(static_cast<std::uint16_t>(sprite.originY)).U32(static_cast<std::uint32_t>(sprite.data.size()));
        // These 4 bytes make the difference between the 12-byte and the 16-byte record.
        if (file.version == 2) w.U16(sprite.bitsPerPixel).U16(0);
        w.Append(sprite.data);
    }
    w.U16(1002);
    for (const SequenceFixture& sequence : file.sequences) {
        w.U16(static_cast<std::uint16_t>(sequence.frames.size())).U16(sequence.flags).U32(sequence.unused);
        for (const std::uint16_t frame : sequence.frames) w.U16(frame);
    }
    w.U16(1003);
    for (const RotoFixture& roto : file.rotoSprites) {
        w.U16(static_cast<std::uint16_t>(roto.facings.size())).U32(roto.unused);
        for (const std::uint16_t facing : roto.facings) w.U16(facing);
    }
    return w.Data();
}

Bytes StmBytes(std::uint32_t magic, std::uint32_t version, const std::vector<StmSpriteFixture>& sprites) {
    ByteWriter w;
    w.U32(magic).U32(version).U32(static_cast<std::uint32_t>(sprites.size()));
    // Offsets count from the start of the file. With two sprites the first pixels lie at 12 + 40 =
    // 52; if they take 16 bytes, the second sprite's lie at 68.
    std::uint32_t offset = static_cast<std::uint32_t>(12 + 20 * sprites.size());
    for (const StmSpriteFixture& sprite : sprites) {
        w.I32(sprite.originX).I32(sprite.originY).U32(sprite.width).U32(sprite.height).U32(offset);
        offset += static_cast<std::uint32_t>(sprite.levels.size());
    }
    for (const StmSpriteFixture& sprite : sprites) w.Append(sprite.levels);
    return w.Data();
}

}  // namespace tarnwick::test
