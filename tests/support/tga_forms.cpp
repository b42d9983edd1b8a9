/*
 * Encodes a picture as a TGA file and works out, from the same source pixels, what a reader should
 * return for it. Each pixel is first turned into its stored bytes and its two expected readings;
 * the stored bytes are then put in the order the origin asks for, packed if wanted, and written
 * after the header and colour map. The expected pixels stay top to bottom whatever the origin or
 * packing, so one expectation serves each layout of a form.
 */
#include "tests/support/tga_forms.h"

#include <algorithm>
#include <map>

namespace tarnwick::test {

namespace {

constexpr std::uint16_t kFirstColour = 3;  // the colour map's first index, not 0 to test it

// One source pixel in its three shapes. Only `stored` goes into the file; the other two become the
// expected results.
struct Pixel {
    Bytes stored;  // as the file stores it: a colour, or an index
    Bytes read;    // as the reader gives it
    Bytes rgba;
};

// Red goes to bits 10 to 14, green to 5 to 9 and blue to 0 to 4, with the top bit clear. The
// colour 200, 40, 90 becomes levels 25, 5, 11 and the word 0x64AB, stored as AB 64.
std::uint16_t FiveBitWord(const std::uint8_t* rgba) {
    return static_cast<std::uint16_t>((rgba[0] >> 3) << 10 | (rgba[1] >> 3) << 5 | (rgba[2] >> 3));
}

Bytes WordBytes(std::uint16_t word) { return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)}; }

Bytes RgbaOfWord(std::uint16_t word) {
    // Scales 0..31 to 0..255, rounding down, so 31 gives exactly 255. Levels 25, 5, 11 come back
    // as 205, 41, 90, not as the 200, 40, 90 they were cut from.
    const auto level = [](unsigned v) { return static_cast<std::uint8_t>(v * 255 / 31); };
    return {level((word >> 10) & 31), level((word >> 5) & 31), level(word & 31), 255};
}

// A colour as a true-colour file or a colour map stores it, at `bits`, and as it is read.
Pixel Colour(const std::uint8_t* rgba, int bits) {
    switch (bits) {
        case 15:
        case 16: {
            // Both depths store the same word, and it is read back unchanged as two bytes, so only
            // the RGBA form shows the channels widened.
            const std::uint16_t word = FiveBitWord(rgba);
            return {WordBytes(word), WordBytes(word), RgbaOfWord(word)};
        }
        case 24:
            // The file has no alpha here, so both readings add an opaque 255.
            return {{rgba[2], rgba[1], rgba[0]}, {rgba[2], rgba[1], rgba[0], 255}, {rgba[0], rgba[1], rgba[2], 255}};
        default:
            return {{rgba[2], rgba[1], rgba[0], rgba[3]},
                    {rgba[2], rgba[1], rgba[0], rgba[3]},
                    {rgba[0], rgba[1], rgba[2], rgba[3]}};
    }
}

int ColourBits(TgaForm form) {
    switch (form) {
        case TgaForm::TrueColour16: return 16;
        case TgaForm::Mapped15: return 15;
        case TgaForm::Mapped16: return 16;
        case TgaForm::TrueColour24:
        case TgaForm::Mapped24: return 24;
        // The grey forms land here as well, but EncodeTga doesn't use the result for them.
        default: return 32;
    }
}

bool Mapped(TgaForm form) {
    return form == TgaForm::Mapped15 || form == TgaForm::Mapped16 || form == TgaForm::Mapped24 ||
           form == TgaForm::Mapped32;
}

// Run-length packets of the stored pixels, in file order: runs of two or more alike, literal
// packets of the others, at most 128 pixels a packet; packets run on from row to row.
Bytes RunLength(const std::vector<Bytes>& pixels) {
    // For the pixels A A A B C C this gives 82 A, 00 B, 81 C: a run of three, one literal, a run
    // of two.
    Bytes out;
    std::size_t i = 0;
    while (i < pixels.size()) {
        std::size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) ++run;
        if (run >= 2) {
            // The high bit marks a run and the low seven bits hold the count less one, so 128
            // pixels, the most a packet can hold, give FF.
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), pixels[i].begin(), pixels[i].end());
            i += run;
            continue;
        }
        // The literal grows until the next pixel would begin a run, which is left for the
        // following packet. The last pixel has no successor to compare with, so it is always
        // taken.
        std::size_t literal = 1;
        while (i + literal < pixels.size() && literal < 128 &&
               (i + literal + 1 >= pixels.size() || pixels[i + literal] != pixels[i + literal + 1])) {
            ++literal;
        }
        out.push_back(static_cast<std::uint8_t>(literal - 1));
        for (std::size_t k = 0; k < literal; ++k) out.insert(out.end(), pixels[i + k].begin(), pixels[i + k].end());
        i += literal;
    }
    return out;
}

}  // namespace

std::string FormName(TgaForm form) {
    switch (form) {
        case TgaForm::TrueColour16: return "16-bit true colour";
        case TgaForm::TrueColour24: return "24-bit true colour";
        case TgaForm::TrueColour32: return "32-bit true colour";
        case TgaForm::Grey8: return "8-bit grey";
        case TgaForm::GreyAlpha16: return "16-bit grey and alpha";
        case TgaForm::Mapped15: return "colour-mapped, 15-bit colours";
        case TgaForm::Mapped16: return "colour-mapped, 16-bit colours";
        case TgaForm::Mapped24: return "colour-mapped, 24-bit colours";
        case TgaForm::Mapped32: return "colour-mapped, 32-bit colours";
    }
    return "?";
}

RgbaPicture FormsPicture() {
    RgbaPicture picture{7, 4, {}};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // A run of one colour across the end of row 0 into row 1; elsewhere every pixel
            // differs from its neighbours.
            const bool run = (y == 0 && x >= 4) || (y == 1 && x < 3);
            // The factors keep each channel within a byte over the 7 by 4 picture: red reaches 16
            // + 33 × 6 + 7 × 3 = 235 and green falls no lower than 250 - 87 - 18 = 145. A
            // narrowing cast would hide any overflow if the size or factors grew.
            const auto red = static_cast<std::uint8_t>(run ? 200 : 16 + 33 * x + 7 * y);
            const auto green = static_cast<std::uint8_t>(run ? 40 : 250 - 29 * y - 3 * x);
            const auto blue = static_cast<std::uint8_t>(run ? 90 : 8 * x * y);
            const auto alpha = static_cast<std::uint8_t>(run ? 255 : (x == 0 ? 0 : 36 * x + y));
            picture.rgba.insert(picture.rgba.end(), {red, green, blue, alpha});
        }
    }
    return picture;
}

// The picture must have at least one pixel, since sizes are taken from the first, and four bytes
// in `rgba` for each pixel. A mapped form also needs at most 253 distinct stored colours, so that
// indexes from kFirstColour on fit in a byte.
FormFile EncodeTga(const RgbaPicture& picture, TgaForm form, const TgaLayout& layout) {
    const std::size_t count = std::size_t{picture.width} * picture.height;
    const int colourBits = ColourBits(form);
    std::vector<Pixel> pixels(count);  // rows top to bottom, left to right
    Bytes colourMap;
    // Keyed by the stored bytes, so colours that become alike when cut to five bits share one
    // entry.
    std::map<Bytes, std::uint8_t> indexOf;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* rgba = picture.rgba.data() + i * 4;
        if (form == TgaForm::Grey8) {
            pixels[i] = {{rgba[0]}, {rgba[0], rgba[0], rgba[0], 255}, {rgba[0], rgba[0], rgba[0], 255}};
        } else if (form == TgaForm::GreyAlpha16) {
            pixels[i] = {{rgba[0], rgba[3]}, {rgba[0], rgba[0], rgba[0], rgba[3]}, {rgba[0], rgba[0], rgba[0], rgba[3]}};
        } else {
            pixels[i] = Colour(rgba, colourBits);
            if (Mapped(form)) {
                // The index is worked out before the insertion, so the first new colour gets 3 and
                // the next 4. New colours are appended to the map at the same moment, which keeps
                // its order in step with the indexes.
                const auto [entry, added] = indexOf.try_emplace(
                    pixels[i].stored, static_cast<std::uint8_t>(kFirstColour + indexOf.size()));
                if (added) colourMap.insert(colourMap.end(), pixels[i].stored.begin(), pixels[i].stored.end());
                // Replaced only now, because the lookup and the colour map needed the colour
                // itself.
                pixels[i].stored = {entry->second};
            }
        }
    }
    FormFile made;
    // The depth as read, not as stored: a 24-bit file gives 32, a mapped 15-bit one gives 16.
    made.bitsPerPixel = static_cast<std::uint8_t>(pixels[0].read.size() * 8);
    for (const Pixel& p : pixels) {
        made.pixels.insert(made.pixels.end(), p.read.begin(), p.read.end());
        made.rgba.insert(made.rgba.end(), p.rgba.begin(), p.rgba.end());
    }
    // The pixels in file order, from the corner the origin names.
    std::vector<Bytes> stored;
    for (int row = 0; row < picture.height; ++row) {
        // Bit 0x20 means the top row comes first, and bit 0x10 below means each row starts at the
        // right. With origin 0x10 the first pixel stored from a 7 by 4 picture is x 6, y 3, which
        // is pixel 27.
        const int y = (layout.origin & 0x20) != 0 ? row : picture.height - 1 - row;
        for (int column = 0; column < picture.width; ++column) {
            const int x = (layout.origin & 0x10) != 0 ? picture.width - 1 - column : column;
            stored.push_back(pixels[static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)].stored);
        }
    }
    Bytes data;
    if (layout.runLength) {
        data = RunLength(stored);
    } else {
        for (const Bytes& p : stored) data.insert(data.end(), p.begin(), p.end());
    }

    const bool mapped = Mapped(form);
    const bool grey = form == TgaForm::Grey8 || form == TgaForm::GreyAlpha16;
    // The base types are 1 for mapped, 2 for true colour and 3 for grey; run-length packing adds
    // 8, so packed true colour is 10.
    const std::uint8_t type = static_cast<std::uint8_t>((mapped ? 1 : grey ? 3 : 2) + (layout.runLength ? 8 : 0));
    // For a mapped form this is the width of the index; the depth of its colours goes into the
    // header's colour map fields.
    const std::uint8_t bitsPerPixel =
        mapped ? 8 : grey ? static_cast<std::uint8_t>(pixels[0].stored.size() * 8) : static_cast<std::uint8_t>(colourBits);
    // The alpha depth fills the low four bits of the descriptor, beside the origin bits.
    const std::uint8_t alphaBits = form == TgaForm::TrueColour32 || form == TgaForm::Mapped32 ? 8
                                   : form == TgaForm::GreyAlpha16                             ? 8
                                                                                              : 0;
    const std::string id = layout.extras ? "Tarnwick forms" : "";
    ByteWriter w;
    w.U8(static_cast<std::uint8_t>(id.size())).U8(mapped ? 1 : 0).U8(type);
    // Without a colour map indexOf is empty, so the entry count is 0 too.
    w.U16(mapped ? kFirstColour : 0).U16(static_cast<std::uint16_t>(indexOf.size()));
    w.U8(mapped ? static_cast<std::uint8_t>(colourBits) : 0);
    w.U16(0).U16(0).U16(picture.width).U16(picture.height).U8(bitsPerPixel).U8(layout.origin | alphaBits);
    // The format fixes this order, and a reader finds each part from the sizes given in the
    // header.
    w.Ascii(id).Append(colourMap).Append(data);
    if (layout.extras) {
        // The extension area: its size, then fields editors fill, zero here but for the
        // author's name; then the footer that points at it.
        const auto extensionAt = static_cast<std::uint32_t>(w.Size());
        w.U16(495).Field("Tarnwick", 41).Zeros(495 - 2 - 41);
        // The footer is 26 bytes: two offsets, the 17-character signature and a zero. It has to
        // end the file, since readers look for it there; the second offset is 0 because there is
        // no developer area.
        w.U32(extensionAt).U32(0).Ascii("TRUEVISION-XFILE.").U8(0);
    }
    made.file = w.Data();
    return made;
}

}  // namespace tarnwick::test
