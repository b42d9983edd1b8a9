#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

// TGA files in every form editors save, made from the layouts: what GIMP, Krita, Pillow and
// ImageMagick write, for the tests of the loose-image reader to read.
namespace tarnwick::test {

enum class TgaForm {
    TrueColour16,
    TrueColour24,
    TrueColour32,
    Grey8,
    GreyAlpha16,  // grey, then alpha
    Mapped15,     // an 8-bit index into a colour map of 15-bit colours
    Mapped16,
    Mapped24,
    Mapped32,
};

std::string FormName(TgaForm form);
inline constexpr TgaForm kEveryTgaForm[] = {TgaForm::TrueColour16, TgaForm::TrueColour24, TgaForm::TrueColour32,
                                            TgaForm::Grey8,        TgaForm::GreyAlpha16,  TgaForm::Mapped15,
                                            TgaForm::Mapped16,     TgaForm::Mapped24,     TgaForm::Mapped32};

// A picture as red, green, blue, alpha bytes, rows top to bottom.
struct RgbaPicture {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    Bytes rgba;
};

// A small picture with runs of one colour (for run-length packets), colours that differ from
// their neighbours and alpha from clear to opaque; fewer than 256 colours.
RgbaPicture FormsPicture();

// How the file is laid out besides its form.
struct TgaLayout {
    bool runLength = false;
    // Where the first pixel stored lies: 0x00 bottom left, 0x10 bottom right, 0x20 top left,
    // 0x30 top right (the descriptor's bits).
    std::uint8_t origin = 0x20;
    // An image id, and after the pixels a TGA 2.0 extension area and footer.
    bool extras = false;
};

struct FormFile {
    Bytes file;
    // The pixels the reader must give: 16-bit words for 15- and 16-bit colours, else blue,
    // green, red, alpha; rows top to bottom.
    Bytes pixels;
    std::uint8_t bitsPerPixel = 0;
    // The same pixels as red, green, blue, alpha as an independent reader shows them: five-bit
    // channels v as v × 255 / 31, opaque.
    Bytes rgba;
};

// The picture in `form`: grey forms take its red channel as the grey; 15- and 16-bit forms its
// colours cut to five bits a channel, and no alpha.
FormFile EncodeTga(const RgbaPicture& picture, TgaForm form, const TgaLayout& layout);

}  // namespace tarnwick::test
