#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/archive_builder.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"

// Byte-level builders for TEX files and archives of vehicle art, written from the file layouts
// and independent of the modules that read them.
namespace tarnwick::test {

struct TexImageFixture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes pixels;  // width × height × 4 for a 32-bit image, × 2 for a 16-bit one
    std::int32_t ax = 0, ay = 0, bx = 0, by = 0;  // the two points
};

struct TexFixture {
    std::int32_t leadValue = 0;
    std::vector<TexImageFixture> images;  // 1 or 17
};

// A TEX file laid out as the rebuild writes one: the 484-byte header with the offsets of the
// images one after the other (all 0 for a single image, whose values fill the other 16 slots),
// then the pixels.
Bytes TexBytes(const TexFixture& tex);

// An image of `width` × `height` pixels whose bytes all differ from their neighbours, made
// from `seed`; `bytesPerPixel` 2 or 4. Its 32-bit pixels are opaque (alpha 0xFF), so a crop
// leaves them as they are.
TexImageFixture PatternImage(std::uint32_t width, std::uint32_t height, int bytesPerPixel, std::uint8_t seed);

// The 17-image texture most tests use: images of 16 and 32 bits mixed, sizes and points
// differing per slot.
TexFixture SeventeenImageTexture();

// The block that extracting `tex` under `name` appends to "TEXDATA.TXT", with CR LF line ends.
std::string TexManifestBlock(const std::string& name, const TexFixture& tex);

// A sprite file of two sprites without transparent margins, a sequence over them and a roto
// sprite: an extract and rebuild gives it back byte for byte.
SprFixture GunSprite();

// The members of a vehicle archive, in packing-list order: the 17-image texture "tank.tex", the
// sprite file "gun.SPR", a one-image texture "shadow" without extension and a plain member
// "notes.txt".
std::vector<Member> VehicleMembers();

}  // namespace tarnwick::test
