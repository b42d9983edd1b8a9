/*
 * Draws four small pictures from formulas and packs them into the sample PIX file through the
 * family's own rebuild. Each drawing function fills a Drawing with raw pixels; MakePixSample saves
 * them as TGA files, lists their names in a manifest and points the shared picture bank at it. The
 * scratch folder has to be entered before the first save, because the files are named without a
 * folder.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/tga_image.h"
#include "pictures/pix_file.h"
#include "platform/text.h"
#include "samples/sample_makers.h"
#include "samples/sample_support.h"

namespace tarnwick::samples {

namespace {

struct Drawing {
    std::string name;
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t bitsPerPixel;
    // Rows in increasing y without padding, width * height * bitsPerPixel / 8 bytes: 64 * 64 * 2 =
    // 8192 for Tiles.
    std::vector<std::uint8_t> pixels;
};

// Clamps first, since converting a double outside the byte's range is undefined; fractions are cut
// off, so 254.9 gives 254.
std::uint8_t Level(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

void PutBgra(std::vector<std::uint8_t>& pixels, double r, double g, double b, double a) {
    pixels.insert(pixels.end(), {Level(b), Level(g), Level(r), Level(a)});
}

// Five bits each of red, green and blue, from levels 0..255.
void PutWord(std::vector<std::uint8_t>& pixels, double r, double g, double b) {
    const auto five = [](double v) { return static_cast<unsigned>(Level(v)) >> 3; };
    // The top bit stays 0. Levels 200, 180, 150 become 25, 22, 18, hence the word 0x66D2, stored
    // as D2 and then 66.
    const unsigned word = five(r) << 10 | five(g) << 5 | five(b);
    pixels.push_back(static_cast<std::uint8_t>(word));
    pixels.push_back(static_cast<std::uint8_t>(word >> 8));
}

// An opaque sky from deep blue to orange with a sun low on the horizon, over dark hills.
Drawing Sunrise() {
    Drawing d{"Sunrise", 96, 64, 32, {}};
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double t = y / 63.0;
            double r = 20 + 235 * t;
            double g = 30 + 120 * t;
            double b = 120 - 80 * t;
            const double sun = std::hypot(x - 60.0, y - 46.0);
            if (sun < 10) r = 255, g = 230 - sun * 6, b = 120;
            const double hill = 50 + 6 * std::sin(x * 0.09) + 3 * std::sin(x * 0.31);
            // Comes after the sun so that the hills cover it: at x = 60 the ridge lies near y =
            // 44.6, which hides the sun's centre at row 46.
            if (y > hill) r = 25, g = 40 + (y - hill) * 2, b = 30;
            PutBgra(d.pixels, r, g, b, 255);
        }
    }
    return d;
}

// A round badge with a star in it, its edge fading into full transparency.
Drawing Badge() {
    Drawing d{"Badge", 48, 48, 32, {}};
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double dx = x - 23.5;
            const double dy = y - 23.5;
            const double radius = std::hypot(dx, dy);
            const double angle = std::atan2(dy, dx);
            const double star = 9 + 6 * std::cos(5 * angle);
            // Full opacity holds to a radius of about 18 and runs out at 22. The star reaches 15
            // at most, so the fade never touches it.
            const double alpha = std::clamp((22 - radius) * 64, 0.0, 255.0);
            if (radius < star) {
                PutBgra(d.pixels, 250, 210, 40, alpha);
            } else {
                PutBgra(d.pixels, 40, 70 + radius * 3, 160, alpha);
            }
        }
    }
    return d;
}

// Floor tiles in two tones with a bevelled edge, 16-bit.
Drawing Tiles() {
    Drawing d{"Tiles", 64, 64, 16, {}};
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const bool dark = ((x / 16) + (y / 16)) % 2 == 1;
            // Distance to the nearest side of the tile, 0 to 7; the outermost ring is darkened and
            // the next one lightened.
            const int edge = std::min({x % 16, y % 16, 15 - x % 16, 15 - y % 16});
            const double shade = (dark ? 90 : 200) + (edge == 0 ? -50 : edge == 1 ? 30 : 0);
            PutWord(d.pixels, shade, shade * 0.9, shade * 0.75);
        }
    }
    return d;
}

// A height map drawn as coloured bands with contour lines, 16-bit.
Drawing Contours() {
    Drawing d{"Contours", 80, 60, 16, {}};
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double h = std::sin(x * 0.11) * std::cos(y * 0.13) + 0.5 * std::sin((x + 2 * y) * 0.05);
            // h stays within -1.5..1.5, so bands start at 0. A line marks the low end of a band: h
            // = 0.27 gives 7.08, a line, while h = 0.3 gives 7.2, plain band 7.
            const double band = std::floor((h + 1.5) * 4);
            const bool line = std::fabs((h + 1.5) * 4 - band) < 0.12;
            if (line) {
                PutWord(d.pixels, 60, 40, 20);
            } else {
                PutWord(d.pixels, 40 + band * 20, 120 + band * 12, 60 + band * 8);
            }
        }
    }
    return d;
}

}  // namespace

bool MakePixSample(const std::filesystem::path& target) {
    ScratchFolder scratch(target.parent_path() / ".making-pix");
    const std::vector<Drawing> drawings = {Sunrise(), Badge(), Tiles(), Contours()};
    std::string manifest = std::to_string(drawings.size()) + "\r\n";
    for (const Drawing& drawing : drawings) {
        TgaImage image;
        if (!image.CreateFromPixels(0x20, drawing.width, drawing.height, drawing.pixels.data(), drawing.bitsPerPixel) ||
            !image.Save(AnsiToWide(drawing.name) + L".tga")) {
            // Leaving early still runs the ScratchFolder destructor, which restores the previous
            // folder.
            return false;
        }
        manifest += drawing.name + "\r\n";
    }
    WriteText("PIXDATA.TXT", manifest);
    ResetPictureBank();
    SetPixFilePath(target.wstring());
    ThePictureBank().manifestPath = L"PIXDATA.TXT";
    const StepResult built = RebuildPixFile();
    ShowProblems(built);
    return built.succeeded;
}

}  // namespace tarnwick::samples
