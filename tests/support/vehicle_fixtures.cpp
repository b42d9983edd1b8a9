/*
 * Builds TEX files, their manifest text and a small set of archive members as known input for
 * tests. PatternImage makes the pixels, SeventeenImageTexture combines such images, and TexBytes
 * lays a texture out as a header of per-slot tables followed by the pixels. VehicleMembers joins
 * these with the bytes of GunSprite. The values are computed from fixed numbers, so repeated calls
 * give equal bytes.
 */
#include "tests/support/vehicle_fixtures.h"

namespace tarnwick::test {

namespace {
constexpr int kSlots = 17;
// Two 4-byte values, then 17 slots of 28 bytes: two points and a size of 8 bytes each and a 4-byte
// offset. 8 + 17 × 28 = 484.
constexpr std::uint32_t kHeaderSize = 484;
}  // namespace

Bytes TexBytes(const TexFixture& tex) {
    // Slot i takes image i; a one-image file repeats image 0 in every slot.
    const auto image = [&](int slot) -> const TexImageFixture& {
        // The image count must be 1 or at least 17, since slots up to 16 are looked up here.
        return tex.images[tex.images.size() == 1 ? 0 : static_cast<std::size_t>(slot)];
    };
    // Counts the stored images, not the slots, so a single image adds its pixels once although 17
    // slots describe it.
    std::uint32_t pixelBytes = 0;
    for (const TexImageFixture& i : tex.images) pixelBytes += static_cast<std::uint32_t>(i.pixels.size());
    ByteWriter file;
    file.I32(tex.leadValue).U32(kHeaderSize + pixelBytes);
    for (int s = 0; s < kSlots; ++s) file.I32(image(s).ax).I32(image(s).ay);
    for (int s = 0; s < kSlots; ++s) file.I32(image(s).bx).I32(image(s).by);
    for (int s = 0; s < kSlots; ++s) file.U32(image(s).width).U32(image(s).height);
    std::uint32_t offset = 0;
    for (int s = 0; s < kSlots; ++s) {
        const bool used = s < static_cast<int>(tex.images.size());
        // Offsets count from the end of the header. With one image, slot 0 gets 0 as the first
        // image and the other slots get 0 as unused, so they all point to the same pixels.
        file.U32(used ? offset : 0);
        if (used) offset += static_cast<std::uint32_t>(tex.images[static_cast<std::size_t>(s)].pixels.size());
    }
    for (const TexImageFixture& i : tex.images) file.Append(i.pixels);
    return file.Data();
}

TexImageFixture PatternImage(std::uint32_t width, std::uint32_t height, int bytesPerPixel, std::uint8_t seed) {
    TexImageFixture image;
    image.width = width;
    image.height = height;
    for (std::uint32_t p = 0; p < width * height; ++p) {
        for (int b = 0; b < bytesPerPixel; ++b) {
            const bool alpha = bytesPerPixel == 4 && b == 3;
            // The sum wraps at 256. With seed 0x55 and 2 bytes per pixel the bytes start 85, 88,
            // 92, 95.
            image.pixels.push_back(alpha ? 0xFF : static_cast<std::uint8_t>(seed + p * 7 + b * 3));
        }
    }
    return image;
}

TexFixture SeventeenImageTexture() {
    TexFixture tex;
    tex.leadValue = -123456;
    for (int s = 0; s < kSlots; ++s) {
        // Slot 5 gets side 2, so 3 × 2 pixels, and 4 bytes per pixel as 5 is no multiple of 3. Its
        // points are (5, -5) and (493, -2). Width and height always differ, so swapping them
        // shows.
        const auto side = static_cast<std::uint32_t>(1 + s % 4);
        TexImageFixture image = PatternImage(side + 1, side, s % 3 == 0 ? 2 : 4, static_cast<std::uint8_t>(s * 11));
        image.ax = s;
        image.ay = -s;
        image.bx = 100 * s - 7;
        image.by = 3 - s;
        tex.images.push_back(image);
    }
    return tex;
}

std::string TexManifestBlock(const std::string& name, const TexFixture& tex) {
    std::string block =
        name + "\r\n" + std::to_string(tex.leadValue) + "\r\n" + std::to_string(tex.images.size()) + "\r\n";
    // One line per stored image, so a one-image texture gets one line and not 17.
    for (const TexImageFixture& i : tex.images) {
        block += std::to_string(i.ax) + ", " + std::to_string(i.ay) + ", " + std::to_string(i.bx) + ", " +
                 std::to_string(i.by) + "\r\n";
    }
    return block;
}

SprFixture GunSprite() {
    SprFixture file;
    // The opaque and half-opaque pixels sit in opposite corners, so each row and column has a
    // visible pixel and a crop has nothing to cut.
    file.sprites = {{2, 2, -3, 4, Bgra({0xFF102030, 0x00000000, 0x00000000, 0x80405060})},
                    {3, 1, 0, 0, Bgra({0xFF0000FF, 0xFF00FF00, 0xFFFF0000})}};
    file.sequences = {{0x0102, {0, 1, 0}}};
    file.rotoSprites = {{{1, 0}}};
    file.numRotoFacings = 2;
    return file;
}

std::vector<Member> VehicleMembers() {
    TexFixture shadow;
    shadow.leadValue = 3;
    shadow.images = {PatternImage(4, 2, 2, 0x55)};
    shadow.images[0].ax = 2;
    shadow.images[0].bx = -2;
    return {{"tank.tex", TexBytes(SeventeenImageTexture())},
            {"gun.SPR", SprBytes(GunSprite())},
            {"shadow", TexBytes(shadow)},
            {"notes.txt", ByteWriter().Ascii("Camouflage for the desert maps.\r\n").Data()}};
}

}  // namespace tarnwick::test
