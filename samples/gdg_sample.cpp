/*
 * Draws a small set of gadget pictures from formulas and has a gadget file built from them. Each
 * picture pairs a size and pixel depth with a function that gives the colour at any point; that
 * function is sampled into raw pixel bytes, which are saved as image files. A manifest then lists
 * the gadgets, and the shared gadget bank is pointed at it. The images and the manifest have to be
 * written before the rebuild runs.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "gadgets/gadget_image_files.h"
#include "gadgets/gdg_file.h"
#include "imaging/tga_image.h"
#include "samples/sample_makers.h"
#include "samples/sample_support.h"

namespace tarnwick::samples {

namespace {

// Channels count from 0 to 255, but shading may overshoot either end; Level brings them back into
// range.
struct Colour {
    double r, g, b, a;
};

// A picture drawn pixel by pixel: `shade` gives the colour at a pixel's centre.
struct Picture {
    std::uint16_t width;
    std::uint16_t height;
    // 32 stores blue, green, red and alpha bytes; any other value is packed by Pixels as a 16-bit
    // word without alpha.
    std::uint8_t bitsPerPixel;
    std::function<Colour(double x, double y)> shade;
};

struct Gadget {
    std::string name;
    int value;
    std::vector<Picture> images;
};

// Clamped before the cast, because converting a double outside the byte's range is undefined. The
// fraction is dropped: 266.3 gives 255 and 127.5 gives 127.
std::uint8_t Level(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

std::vector<std::uint8_t> Pixels(const Picture& picture) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Colour c = picture.shade(x + 0.5, y + 0.5);
            if (picture.bitsPerPixel == 32) {
                pixels.insert(pixels.end(), {Level(c.b), Level(c.g), Level(c.r), Level(c.a)});
            } else {
                const auto five = [](double v) { return static_cast<unsigned>(Level(v)) >> 3; };
                // Red takes bits 10 to 14, green 5 to 9, blue 0 to 4, and the low byte goes first.
                // The lit knob's face (230, 230, 120) becomes 28, 28, 15, so the word is 0x738F,
                // stored as 8F 73.
                const unsigned word = five(c.r) << 10 | five(c.g) << 5 | five(c.b);
                pixels.push_back(static_cast<std::uint8_t>(word));
                pixels.push_back(static_cast<std::uint8_t>(word >> 8));
            }
        }
    }
    return pixels;
}

// How far (x, y) lies inside a rectangle with rounded corners of radius `r`; negative outside.
double InsideRoundedRect(double x, double y, double width, double height, double r) {
    // Both are zero except near the edges, so the result never exceeds the radius. For a 64 × 24
    // button with radius 7, the middle gives 7, while (0.5, 0.5) gives 7 - hypot(6.5, 6.5), about
    // -2.2, which is outside.
    const double dx = std::max({r - x, x - (width - r), 0.0});
    const double dy = std::max({r - y, y - (height - r), 0.0});
    const double corner = r - std::hypot(dx, dy);
    return std::min({corner, x, y, width - x, height - y});
}

// Distance from (x, y) to the segment from (ax, ay) to (bx, by).
double ToSegment(double x, double y, double ax, double ay, double bx, double by) {
    const double vx = bx - ax;
    const double vy = by - ay;
    // The clamp keeps the nearest point between the two ends, which rounds the ends of a stroke.
    // The ends must differ, or this divides zero by zero.
    const double t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(x - (ax + t * vx), y - (ay + t * vy));
}

// A rounded 32-bit button with a soft edge and a mark in its middle; `state` 0 up, 1 lit, 2
// pressed (darker, its mark one pixel lower).
Picture Button(Colour face, int state, bool tick) {
    const double light = state == 1 ? 1.15 : state == 2 ? 0.75 : 1.0;
    const double drop = state == 2 ? 1.0 : 0.0;
    return {64, 24, 32, [=](double x, double y) {
                const double inside = InsideRoundedRect(x, y, 64, 24, 7);
                // Alpha climbs from 0 at the edge to 255 one pixel inside it; half a pixel in, it
                // is 127.5.
                const double alpha = std::clamp(inside * 255, 0.0, 255.0);
                // Falls from 1.25 at the top to 0.75 at the bottom. A lit red face can pass 255
                // near the top, where Level cuts it off.
                const double gloss = 1.25 - y / 24 * 0.5;
                Colour c{face.r * gloss * light, face.g * gloss * light, face.b * gloss * light, alpha};
                if (inside < 1.5) c = {c.r * 0.5, c.g * 0.5, c.b * 0.5, alpha};  // the rim
                const double cy = 12 + drop;
                // The smaller distance to two strokes draws both: a tick, or else a cross. Below
                // 1.6 from either line counts as the mark, so strokes are about 3.2 pixels wide.
                const double mark = tick ? std::min(ToSegment(x, y, 25, cy, 30, cy + 5), ToSegment(x, y, 30, cy + 5, 40, cy - 6))
                                         : std::min(ToSegment(x, y, 26, cy - 6, 38, cy + 6), ToSegment(x, y, 26, cy + 6, 38, cy - 6));
                if (mark < 1.6) c = {250, 250, 250, alpha};
                return c;
            }};
}

// The 16-bit groove a slider's knob runs in.
Picture SliderTrack() {
    return {120, 8, 16, [](double x, double y) {
                // 0 along the middle and 1 at the top and bottom edges, so the groove is darkest
                // at its centre.
                const double depth = std::fabs(y - 4) / 4;
                // Pixel centres lie at halves, so this lights one column in every 20, starting
                // with the first.
                const double notch = std::fmod(x, 20) < 1 ? 40 : 0;
                return Colour{70 + 90 * depth + notch, 70 + 90 * depth + notch, 80 + 100 * depth + notch, 255};
            }};
}

// A 16-bit knob with grip lines, lit when `grabbed`.
Picture SliderKnob(bool grabbed) {
    return {12, 20, 16, [=](double x, double y) {
                const double base = grabbed ? 230 : 180;
                // The light edge is tested first, so it wins at the corners where it meets the
                // dark one.
                const double bevel = (x < 1.5 || y < 1.5) ? 40 : (x > 10.5 || y > 18.5) ? -60 : 0;
                // Darkens rows 1, 5, 9, 13 and 17, in columns 3 to 8.
                const double grip = (static_cast<int>(y) % 4 == 1 && x > 3 && x < 9) ? -70 : 0;
                return Colour{base + bevel + grip, base + bevel + grip, (grabbed ? 120 : base) + bevel + grip, 255};
            }};
}

// 24 × 24 icons with transparent backgrounds.
Picture StarIcon() {
    return {24, 24, 32, [](double x, double y) {
                const double dx = x - 12;
                const double dy = y - 12.5;
                // The outline's radius swings between 4 and 11 five times around. The quarter-turn
                // phase puts one point straight up, since y grows downwards.
                const double r = 7.5 + 3.5 * std::cos(5 * std::atan2(dy, dx) + std::numbers::pi / 2);
                const double alpha = std::clamp((r - std::hypot(dx, dy)) * 255, 0.0, 255.0);
                return Colour{255, 200 - std::hypot(dx, dy) * 6, 30, alpha};
            }};
}

Picture ArrowIcon() {
    return {24, 24, 32, [](double x, double y) {
                const double shaft = ToSegment(x, y, 4, 12, 16, 12);
                const double head = std::min(ToSegment(x, y, 19, 12, 12, 5), ToSegment(x, y, 19, 12, 12, 19));
                // The strokes are solid up to 1.2 from their line and fade to clear at 2.2.
                const double alpha = std::clamp((2.2 - std::min(shaft, head)) * 255, 0.0, 255.0);
                return Colour{40, 120, 230, alpha};
            }};
}

Picture RingIcon() {
    return {24, 24, 32, [](double x, double y) {
                const double d = std::hypot(x - 12, y - 12);
                const double teeth = 9 + (std::cos(8 * std::atan2(y - 12, x - 12)) > 0 ? 1.5 : 0);
                // The smaller of the distances to the toothed rim and to the hole of radius 4, so
                // both edges are softened alike.
                const double alpha = std::clamp(std::min(teeth - d, d - 4) * 255, 0.0, 255.0);
                return Colour{150, 150, 160, alpha};
            }};
}

Picture HalfShadeIcon() {
    // Alpha in even steps from clear to opaque, to show the preview's blending.
    return {24, 24, 32, [](double x, double /*y*/) { return Colour{200, 40, 120, x / 24 * 255}; }};
}

// A gadget without images succeeds and writes nothing. The first failure ends the loop, leaving
// the files already saved.
bool WriteGadgetImages(const Gadget& gadget) {
    for (std::size_t j = 0; j < gadget.images.size(); ++j) {
        const Picture& picture = gadget.images[j];
        const std::vector<std::uint8_t> pixels = Pixels(picture);
        TgaImage image;
        if (!image.CreateFromPixels(0x20, picture.width, picture.height, pixels.data(), picture.bitsPerPixel) ||
            !image.Save(GadgetImageFileName(gadget.name, static_cast<int>(j)))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool MakeGdgSample(const std::filesystem::path& target) {
    ScratchFolder scratch(target.parent_path() / ".making-gadget");
    const Colour green{60, 170, 80, 255};
    const Colour red{190, 60, 50, 255};
    // An image's place in its list becomes its number in the file name, so the buttons' states go
    // in as 0, 1, 2. Spacer has no pictures at all.
    const std::vector<Gadget> gadgets = {
        {"ButtonOK", 1, {Button(green, 0, true), Button(green, 1, true), Button(green, 2, true)}},
        {"ButtonCancel", 2, {Button(red, 0, false), Button(red, 1, false), Button(red, 2, false)}},
        {"SliderTrack", 10, {SliderTrack()}},
        {"SliderKnob", 11, {SliderKnob(false), SliderKnob(true)}},
        {"Icons", 20, {StarIcon(), ArrowIcon(), RingIcon(), HalfShadeIcon()}},
        {"Spacer", -1, {}},
    };
    std::string manifest = "3\r\n" + std::to_string(gadgets.size()) + "\r\n";
    for (const Gadget& gadget : gadgets) {
        if (!WriteGadgetImages(gadget)) return false;
        // One line per gadget, value before name, such as 10, a tab and SliderTrack; the count
        // written above must match the number of these lines.
        manifest += std::to_string(gadget.value) + "\t" + gadget.name + "\r\n";
    }
    WriteText("GDGDATA.TXT", manifest);
    // The bank is shared by the whole program, so it is reset first and only then given this
    // sample's paths.
    ResetGadgetBank();
    SetGdgFilePath(target.wstring());
    TheGadgetBank().manifestPath = L"GDGDATA.TXT";
    const StepResult built = RebuildGdgFile();
    // Shown before the result is looked at, so problems are reported after a successful build too.
    ShowProblems(built);
    return built.succeeded;
}

}  // namespace tarnwick::samples
