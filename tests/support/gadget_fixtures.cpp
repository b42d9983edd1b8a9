/*
 * Lays out gadget banks in memory, together with the TGA files and manifest that belong to them.
 * After the directory comes one block per gadget, with its image records first and its pixels
 * behind them. GadgetTableOffset() finds a block by adding up the sizes of those before it, and
 * GdgBankBytes() uses it for the directory and for the data offsets, so BlockSize() must agree
 * with what the writing loop appends.
 */
#include "tests/support/gadget_fixtures.h"

#include "tests/support/bank_fixtures.h"

namespace tarnwick::test {

namespace {

constexpr std::uint32_t kHeaderSize = 12;
constexpr std::uint32_t kEntrySize = 44;
constexpr std::uint32_t kRecordSize = 16;

// An image costs a 16-byte record plus its pixels: two images of 16 and 6 pixel bytes make 2 * 16
// + 22 = 54. A gadget without images takes no space.
std::uint32_t BlockSize(const GadgetFixture& gadget) {
    std::uint32_t size = kRecordSize * static_cast<std::uint32_t>(gadget.images.size());
    for (const GadgetImageFixture& image : gadget.images) size += static_cast<std::uint32_t>(image.pixels.size());
    return size;
}

}  // namespace

GadgetImageFixture SixteenBitImage(std::uint32_t width, std::uint32_t height, std::uint8_t seed) {
    // Widening to size_t first keeps the product from wrapping at 32 bits.
    return {width, height, RampBytes(std::size_t{width} * height * 2, seed)};
}

GadgetImageFixture ThirtyTwoBitImage(std::uint32_t width, std::uint32_t height, std::uint8_t seed) {
    return {width, height, RampBytes(std::size_t{width} * height * 4, seed)};
}

Bytes GadgetEntryBytes(const GadgetFixture& gadget, std::uint32_t tableOffset) {
    ByteWriter w;
    w.Field(gadget.name, 32).I32(gadget.value).U32(static_cast<std::uint32_t>(gadget.images.size())).U32(tableOffset);
    return w.Data();
}

// `index` may equal the number of gadgets, which gives the end of the bank. With three gadgets
// whose blocks take 54, 0 and 20 bytes, the offsets are 144, 198 and 198.
std::uint32_t GadgetTableOffset(const std::vector<GadgetFixture>& gadgets, std::size_t index) {
    std::uint32_t offset = kHeaderSize + kEntrySize * static_cast<std::uint32_t>(gadgets.size());
    for (std::size_t g = 0; g < index; ++g) offset += BlockSize(gadgets[g]);
    return offset;
}

Bytes GdgBankBytes(const std::vector<GadgetFixture>& gadgets, std::int32_t bankValue, std::string_view magic) {
    ByteWriter w;
    w.Field(magic, 4).I32(bankValue).U32(static_cast<std::uint32_t>(gadgets.size()));
    for (std::size_t g = 0; g < gadgets.size(); ++g) w.Append(GadgetEntryBytes(gadgets[g], GadgetTableOffset(gadgets, g)));
    for (std::size_t g = 0; g < gadgets.size(); ++g) {
        const GadgetFixture& gadget = gadgets[g];
        // Data offsets count from the start of the file and begin behind all records of this
        // gadget: a block at 144 with two images has its first pixels at 144 + 32 = 176.
        std::uint32_t dataOffset = GadgetTableOffset(gadgets, g) + kRecordSize * static_cast<std::uint32_t>(gadget.images.size());
        for (const GadgetImageFixture& image : gadget.images) {
            w.U32(image.width).U32(image.height).U32(static_cast<std::uint32_t>(image.pixels.size())).U32(dataOffset);
            dataOffset += static_cast<std::uint32_t>(image.pixels.size());
        }
        for (const GadgetImageFixture& image : gadget.images) w.Append(image.pixels);
    }
    return w.Data();
}

Bytes GadgetImageTgaBytes(const GadgetImageFixture& image) {
    // The dimensions must fit in 16 bits, as the TGA header has no more room. The depth comes from
    // the pixel byte count, so an image with neither area nor pixels counts as 16-bit.
    return TgaBytes(static_cast<std::uint16_t>(image.width), static_cast<std::uint16_t>(image.height),
                    image.IsSixteenBit() ? 16 : 32, 0x20, image.pixels);
}

std::string GdgManifestText(const std::vector<GadgetFixture>& gadgets, std::int32_t bankValue) {
    std::string text = std::to_string(bankValue) + "\r\n" + std::to_string(gadgets.size()) + "\r\n";
    // The value comes before the name with a tab between them, as in "7", tab, "button". Image
    // counts do not appear in the text.
    for (const GadgetFixture& gadget : gadgets) text += std::to_string(gadget.value) + "\t" + gadget.name + "\r\n";
    return text;
}

}  // namespace tarnwick::test
