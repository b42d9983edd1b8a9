#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "imaging/tga_image.h"
#include "samples/sample_makers.h"
#include "samples/sample_support.h"
#include "sprites/sprite_commands.h"
#include "sprites/sprite_store.h"

namespace tarnwick::samples {

namespace {

constexpr double kPi = std::numbers::pi;

struct Colour {
    double r, g, b;
};

// A picture of 32-bit pixels, drawn with soft edges: every shape covers a pixel by how far
// the pixel's centre lies inside it.
struct Picture {
    int width;
    int height;
    int originX;
    int originY;
    std::vector<double> r, g, b, a;

    Picture(int w, int h, int ox, int oy)
        : width(w), height(h), originX(ox), originY(oy), r(Size()), g(Size()), b(Size()), a(Size()) {}

    std::size_t Size() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

    // Lays colour c with opacity `alpha` (0..1) over the pixel.
    void Blend(int x, int y, Colour c, double alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
        alpha = std::min(alpha, 1.0);
        const double out = alpha + a[i] * (1 - alpha);
        if (out <= 0) return;
        r[i] = (c.r * alpha + r[i] * a[i] * (1 - alpha)) / out;
        g[i] = (c.g * alpha + g[i] * a[i] * (1 - alpha)) / out;
        b[i] = (c.b * alpha + b[i] * a[i] * (1 - alpha)) / out;
        a[i] = out;
    }

    // Fills every pixel by a signed distance (negative inside), shaded by `shade`.
    template <typename Distance, typename Shade>
    void Fill(Distance distance, Shade shade, double opacity = 1.0) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double d = distance(x + 0.5, y + 0.5);
                Blend(x, y, shade(x + 0.5, y + 0.5), std::clamp(0.5 - d, 0.0, 1.0) * opacity);
            }
        }
    }

    void Disc(double cx, double cy, double radius, Colour c, double opacity = 1.0) {
        Fill([=](double x, double y) { return std::hypot(x - cx, y - cy) - radius; },
             [=](double, double) { return c; }, opacity);
    }

    // A stroke with round ends from (x0, y0) to (x1, y1).
    void Stroke(double x0, double y0, double x1, double y1, double radius, Colour c) {
        Fill(
            [=](double x, double y) {
                const double dx = x1 - x0;
                const double dy = y1 - y0;
                const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy + 1e-9), 0.0, 1.0);
                return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - radius;
            },
            [=](double, double) { return c; });
    }

    // The pixels as bytes blue, green, red, alpha.
    std::vector<std::uint8_t> Bgra() const {
        std::vector<std::uint8_t> bytes;
        const auto level = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
        for (std::size_t i = 0; i < Size(); ++i) {
            bytes.insert(bytes.end(), {level(b[i]), level(g[i]), level(r[i]), level(a[i] * 255)});
        }
        return bytes;
    }
};

struct SequenceText {
    int mode = 0;
    std::vector<int> frames;
};

// Writes the pictures as frame files and the description of the sprite file `name` in the
// current folder, and builds the file with the Sprite menu's own rebuild.
bool BuildSpriteFile(const std::string& name, const std::vector<Picture>& pictures,
                     const std::vector<SequenceText>& sequences, const std::vector<std::vector<int>>& rotoSprites,
                     int rotoFacings) {
    std::string text = "[SpriteFileHeader]\r\nHeader=IRPS\r\nVersion=2\r\n\r\n[SpriteSet]\r\n";
    text += "NumSprites=" + std::to_string(pictures.size()) + "\r\n";
    text += "NumSequences=" + std::to_string(sequences.size()) + "\r\n";
    text += "NumRotoSprites=" + std::to_string(rotoSprites.size()) + "\r\n";
    text += "NumRotoFacings=" + std::to_string(rotoFacings) + "\r\n\r\n[Sprites]\r\n";
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        const std::string frame = name + "." + std::to_string(i) + "." + std::to_string(p.originX) + "." +
                                  std::to_string(p.originY) + ".tga";
        const std::vector<std::uint8_t> pixels = p.Bgra();
        TgaImage image;
        if (!image.CreateFromPixels(0x20, static_cast<std::uint16_t>(p.width), static_cast<std::uint16_t>(p.height),
                                    pixels.data(), 32) ||
            !image.Save(std::filesystem::path(frame).wstring())) {
            return false;
        }
        text += "Sprite" + std::to_string(i) + "=" + frame + "\r\n";
    }
    for (std::size_t j = 0; j < sequences.size(); ++j) {
        text += "\r\n[Sequence" + std::to_string(j) + "]\r\nType=0\r\nMode=" + std::to_string(sequences[j].mode) +
                "\r\nOrient=0\r\nNumFrames=" + std::to_string(sequences[j].frames.size()) + "\r\n";
        for (std::size_t k = 0; k < sequences[j].frames.size(); ++k) {
            text += "Frame" + std::to_string(k) + "=" + std::to_string(sequences[j].frames[k]) + "\r\n";
        }
    }
    for (std::size_t j = 0; j < rotoSprites.size(); ++j) {
        text += "\r\n[RotoSprite" + std::to_string(j) + "]\r\nNumFacings=" + std::to_string(rotoSprites[j].size()) + "\r\n";
        for (std::size_t k = 0; k < rotoSprites[j].size(); ++k) {
            text += "Facing" + std::to_string(k) + "=" + std::to_string(rotoSprites[j][k]) + "\r\n";
        }
    }
    WriteText(name + ".txt", text);
    ResetSpriteStore();
    const StepResult built = RebuildSprites(std::filesystem::absolute(name).wstring());
    ShowProblems(built);
    ResetSpriteStore();
    return built.succeeded;
}

// A figure seen from the side, mid-stride at `phase` (radians; a full stride is 2π), or
// standing still. Its reference point is between its feet.
Picture Walker(double phase, bool standing) {
    Picture p(24, 40, 12, 39);
    const Colour skin{235, 190, 150};
    const Colour shirt{40, 90, 200};
    const Colour trousers{60, 50, 40};
    const double swing = standing ? 0 : 0.45 * std::sin(phase);
    const auto limb = [&](double x, double y, double angle, double length, double bend, Colour c, double width) {
        const double kneeX = x + std::sin(angle) * length;
        const double kneeY = y + std::cos(angle) * length;
        const double footX = kneeX + std::sin(angle - bend) * length;
        const double footY = kneeY + std::cos(angle - bend) * length;
        p.Stroke(x, y, kneeX, kneeY, width, c);
        p.Stroke(kneeX, kneeY, footX, footY, width, c);
    };
    const Colour farShade{trousers.r * 0.7, trousers.g * 0.7, trousers.b * 0.7};
    // The far leg and arm first, so the near ones cover them.
    limb(12, 24, -swing, 7.5, standing ? 0 : std::max(0.0, -std::sin(phase)) * 0.6, farShade, 2.0);
    const Colour sleeve{25, 55, 140};
    limb(12, 14, swing, 5, -0.3, {sleeve.r * 0.7, sleeve.g * 0.7, sleeve.b * 0.7}, 1.5);
    p.Stroke(12, 13, 12, 24, 3.2, shirt);
    limb(12, 24, swing, 7.5, standing ? 0 : std::max(0.0, std::sin(phase)) * 0.6, trousers, 2.0);
    limb(12, 14, -swing, 5, -0.3, sleeve, 1.5);
    p.Disc(12.5, 7.5, 4.5, skin);
    p.Disc(14.5, 6.5, 0.8, {30, 30, 30});  // the eye, looking where it walks
    return p;
}

// A gun turret from above, its barrel pointing at facing `facing` of 8, clockwise from north.
Picture Turret(int facing) {
    Picture p(32, 32, 16, 16);
    const double angle = facing * kPi / 4;
    const double dx = std::sin(angle);
    const double dy = -std::cos(angle);
    p.Fill([](double x, double y) { return std::hypot(x - 16, y - 16) - 11; },
           [](double x, double y) {
               // Lit from the top left.
               const double light = 1 - ((x - 16) + (y - 16)) / 40;
               return Colour{95 * light, 110 * light, 60 * light};
           });
    p.Fill([](double x, double y) { return std::fabs(std::hypot(x - 16, y - 16) - 10.5) - 0.8; },
           [](double, double) { return Colour{50, 60, 30}; });
    p.Stroke(16 + dx * 4, 16 + dy * 4, 16 + dx * 15, 16 + dy * 15, 1.8, {45, 50, 40});
    p.Disc(16 + dx * 15, 16 + dy * 15, 1.0, {20, 20, 20});
    p.Disc(16, 16, 4.5, {70, 80, 45});
    p.Disc(15, 15, 1.5, {140, 150, 110});
    return p;
}

// Legacy run-length sprites, encoded here from pictures whose pixels are each transparent, a
// shadow, opaque, or translucent at one of 16 levels.
enum class Kind { Clear, Shadow, Opaque, Translucent };
struct LegacyPixel {
    Kind kind = Kind::Clear;
    std::uint16_t word = 0;  // five bits each of red, green, blue
    int level = 0;  // translucent pixels: 0 (opaque) to 15
};

struct LegacySprite {
    int width;
    int height;
    int originX;
    int originY;
    std::vector<LegacyPixel> pixels;

    LegacyPixel& At(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

std::uint16_t Word(double r, double g, double b) {
    const auto five = [](double v) { return static_cast<unsigned>(std::clamp(v, 0.0, 255.0)) >> 3; };
    return static_cast<std::uint16_t>(five(r) << 10 | five(g) << 5 | five(b));
}

void PutU16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Control bytes of the run-length coding.
constexpr std::uint8_t kEndOfRow = 0xED;
constexpr std::uint8_t kOpaqueRun = 0xFF;
constexpr std::uint8_t kTranslucentRun = 0xC0;
constexpr std::uint8_t kClearFill = 0x00;
constexpr std::uint8_t kShadowFill = 0xF5;
constexpr std::uint8_t kRepeatLast = 0x01;  // any byte without a meaning of its own repeats

// The length of the stretch of opaque pixels of one colour that starts at x (at most 256).
int Stretch(const LegacySprite& s, int y, int x, int end) {
    const auto at = [&](int i) { return s.pixels[static_cast<std::size_t>(y * s.width + i)]; };
    int n = 1;
    while (x + n < end && n < 256 && at(x + n).kind == Kind::Opaque && at(x + n).word == at(x).word) ++n;
    return n;
}

// One row's runs: fills for clear and shadow pixels, colour words for the others, and a
// repeat of the last colour word where one colour goes on for a while. Clear pixels after the
// last drawn one need no run.
std::vector<std::uint8_t> EncodeRow(const LegacySprite& s, int y) {
    std::vector<std::uint8_t> runs;
    const auto at = [&](int x) { return s.pixels[static_cast<std::size_t>(y * s.width + x)]; };
    int end = s.width;
    while (end > 0 && at(end - 1).kind == Kind::Clear) --end;
    int x = 0;
    while (x < end) {
        const LegacyPixel first = at(x);
        int n = 0;
        if (first.kind == Kind::Opaque) {
            // Words up to and including the first of a stretch of four or more of one colour.
            int stretch = 1;
            while (x + n < end && n < 255 && at(x + n).kind == Kind::Opaque) {
                stretch = Stretch(s, y, x + n, end);
                ++n;
                if (stretch >= 4) break;
            }
            runs.insert(runs.end(), {kOpaqueRun, static_cast<std::uint8_t>(n)});
            for (int k = 0; k < n; ++k) PutU16(runs, at(x + k).word);
            x += n;
            if (stretch >= 4) {
                runs.insert(runs.end(), {kRepeatLast, static_cast<std::uint8_t>(stretch - 1)});
                x += stretch - 1;
            }
            continue;
        }
        while (x + n < end && n < 255 && at(x + n).kind == first.kind && at(x + n).level == first.level) ++n;
        if (first.kind == Kind::Translucent) {
            runs.insert(runs.end(), {static_cast<std::uint8_t>(kTranslucentRun | first.level), static_cast<std::uint8_t>(n)});
            for (int k = 0; k < n; ++k) PutU16(runs, at(x + k).word);
        } else {
            runs.insert(runs.end(), {first.kind == Kind::Clear ? kClearFill : kShadowFill, static_cast<std::uint8_t>(n)});
        }
        x += n;
    }
    runs.push_back(kEndOfRow);
    return runs;
}

// The row table (0xFFFF for a row without anything drawn) and the runs.
std::vector<std::uint8_t> EncodeLegacySprite(const LegacySprite& s) {
    std::vector<std::uint8_t> table;
    std::vector<std::uint8_t> runs;
    for (int y = 0; y < s.height; ++y) {
        const bool empty = std::all_of(s.pixels.begin() + y * s.width, s.pixels.begin() + (y + 1) * s.width,
                                       [](const LegacyPixel& p) { return p.kind == Kind::Clear; });
        if (empty) {
            PutU16(table, 0xFFFF);
            continue;
        }
        PutU16(table, static_cast<unsigned>(runs.size()));
        const std::vector<std::uint8_t> row = EncodeRow(s, y);
        runs.insert(runs.end(), row.begin(), row.end());
    }
    table.insert(table.end(), runs.begin(), runs.end());
    return table;
}

LegacySprite Blank(int width, int height, int originX, int originY) {
    return {width, height, originX, originY, std::vector<LegacyPixel>(static_cast<std::size_t>(width * height))};
}

// A round bush with a translucent fringe of leaves and a shadow to its lower right.
LegacySprite Bush(Random& random) {
    LegacySprite s = Blank(30, 28, 13, 24);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const double d = std::hypot(x - 13.0, (y - 12.0) * 1.1);
            const double shadow = std::hypot(x - 17.0, (y - 17.0) * 1.6);
            const double leaf = (random.Next() % 100) / 100.0;
            if (d < 10) {
                const double light = 1.2 - (x + y) / 45.0;
                s.At(x, y) = {Kind::Opaque, Word((40 + leaf * 40) * light, (110 + leaf * 70) * light, 40 * light), 0};
            } else if (d < 12.5 && leaf > 0.4) {
                s.At(x, y) = {Kind::Translucent, Word(60, 150, 50), static_cast<int>(4 + (d - 10) * 4)};
            } else if (shadow < 11) {
                s.At(x, y) = {Kind::Shadow, 0, 0};
            }
        }
    }
    return s;
}

// A grey boulder with a highlight and its shadow.
LegacySprite Rock() {
    LegacySprite s = Blank(26, 20, 12, 16);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const double d = std::hypot((x - 11.0) / 10, (y - 9.0) / 7);
            const double shadow = std::hypot((x - 15.0) / 10, (y - 13.0) / 6);
            if (d < 1) {
                const double grey = 100 + 80 * std::max(0.0, 1 - std::hypot(x - 8.0, y - 6.0) / 8);
                s.At(x, y) = {Kind::Opaque, Word(grey, grey, grey * 0.95), 0};
            } else if (shadow < 1) {
                s.At(x, y) = {Kind::Shadow, 0, 0};
            }
        }
    }
    return s;
}

// A shell crater: a scorched floor, a raised rim and flecks of thrown earth.
LegacySprite Crater(Random& random) {
    LegacySprite s = Blank(32, 24, 16, 12);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const double d = std::hypot((x - 15.5) / 14, (y - 11.5) / 10);
            if (d < 0.6) {
                s.At(x, y) = {Kind::Opaque, Word(40, 32, 25), 0};
            } else if (d < 0.85) {
                const double lit = (y < 12 ? 1.3 : 0.8);
                s.At(x, y) = {Kind::Opaque, Word(110 * lit, 85 * lit, 55 * lit), 0};
            } else if (d < 1.05 && random.Next() % 3 == 0) {
                s.At(x, y) = {Kind::Translucent, Word(90, 70, 45), 8};
            }
        }
    }
    return s;
}

// A tile of grass, opaque throughout, with long stretches of one colour in its lower half.
LegacySprite Grass(Random& random) {
    LegacySprite s = Blank(32, 32, 16, 16);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const double blade = (random.Next() % 100) / 100.0;
            const std::uint16_t word =
                y >= 20 && (x / 8) % 2 == 0 ? Word(70, 130, 50) : Word(50 + blade * 40, 110 + blade * 60, 40);
            s.At(x, y) = {Kind::Opaque, word, 0};
        }
    }
    return s;
}

// An STM picture: `levels` of red, green and blue (0..31) and transparency (0..32) per pixel.
Picture Puddle() {
    Picture p(28, 18, 14, 9);
    p.Fill([](double x, double y) { return (std::hypot((x - 14) / 13, (y - 9) / 8) - 1) * 8; },
           [](double x, double y) { return Colour{60, 100 + y * 4, 200 - x}; }, 0.7);
    p.Disc(10, 6, 2.5, {220, 235, 255}, 0.8);
    return p;
}

Picture ShadowBlob() {
    Picture p(24, 14, 12, 7);
    p.Fill([](double x, double y) { return (std::hypot((x - 12) / 11, (y - 7) / 6) - 1) * 6; },
           [](double, double) { return Colour{0, 0, 0}; }, 0.55);
    return p;
}

Picture Scorch() {
    Picture p(26, 26, 13, 13);
    for (int ring = 0; ring < 3; ++ring) {
        p.Disc(13, 13, 12 - ring * 4, {30.0 + ring * 20, 20.0 + ring * 10, 10}, 0.35 + ring * 0.2);
    }
    return p;
}

Picture Glow() {
    Picture p(20, 20, 10, 10);
    p.Fill([](double x, double y) { return std::hypot(x - 10, y - 10) - 9; },
           [](double x, double y) {
               const double t = std::hypot(x - 10, y - 10) / 9;
               return Colour{255, 230 - t * 80, 120 - t * 100};
           },
           0.5);
    p.Disc(10, 10, 3, {255, 255, 220}, 0.9);
    return p;
}

}  // namespace

bool MakeSoldierSample(const std::filesystem::path& target) {
    ScratchFolder scratch(target.parent_path() / ".making-soldier");
    std::vector<Picture> pictures;
    for (int i = 0; i < 8; ++i) pictures.push_back(Walker(2 * kPi * i / 8, false));
    pictures.push_back(Walker(0, true));
    for (int facing = 0; facing < 8; ++facing) pictures.push_back(Turret(facing));
    const std::vector<SequenceText> sequences = {
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7}},  // walking, twice round
        {0, {8}},  // standing
        {1, {9, 10, 11, 12, 13, 14, 15, 16, 9}},  // the turret turning once
    };
    const std::vector<std::vector<int>> rotoSprites = {{9, 10, 11, 12, 13, 14, 15, 16}};
    if (!BuildSpriteFile("Soldier", pictures, sequences, rotoSprites, 8)) return false;
    std::filesystem::rename("Soldier", target);
    return true;
}

bool MakeTerrainSample(const std::filesystem::path& target) {
    Random random(0x7E44A1);
    const std::vector<LegacySprite> sprites = {Bush(random), Rock(), Crater(random), Grass(random)};
    // An SPR file of version 1: 12-byte sprite records, each followed by its run-length data.
    std::vector<std::uint8_t> file = {'I', 'R', 'P', 'S', 1, 0, 0, 0};
    PutU16(file, 1000);
    PutU16(file, static_cast<unsigned>(sprites.size()));
    PutU16(file, static_cast<unsigned>(sprites.size()));  // one sequence per sprite
    PutU16(file, 0);
    PutU16(file, 0);
    PutU16(file, 1001);
    for (const LegacySprite& sprite : sprites) {
        const std::vector<std::uint8_t> data = EncodeLegacySprite(sprite);
        PutU16(file, static_cast<unsigned>(sprite.width));
        PutU16(file, static_cast<unsigned>(sprite.height));
        PutU16(file, static_cast<unsigned>(sprite.originX));
        PutU16(file, static_cast<unsigned>(sprite.originY));
        PutU16(file, static_cast<unsigned>(data.size() & 0xFFFF));  // the 32-bit data size
        PutU16(file, static_cast<unsigned>(data.size() >> 16));
        file.insert(file.end(), data.begin(), data.end());
    }
    PutU16(file, 1002);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        PutU16(file, 1);  // frames
        PutU16(file, 0);  // flags
        PutU16(file, 0);
        PutU16(file, 0);
        PutU16(file, static_cast<unsigned>(i));
    }
    PutU16(file, 1003);
    WriteBytes(target, file);
    return true;
}

bool MakeTerrainAlphaSample(const std::filesystem::path& target) {
    ScratchFolder scratch(target.parent_path() / ".making-terrain-alpha");
    const std::vector<Picture> pictures = {Puddle(), ShadowBlob(), Scorch(), Glow()};
    std::vector<SequenceText> sequences;
    for (int i = 0; i < static_cast<int>(pictures.size()); ++i) sequences.push_back({0, {i}});
    if (!BuildSpriteFile("TerrainA.stm", pictures, sequences, {}, 0)) return false;
    std::filesystem::rename("TerrainA.stm", target);
    return true;
}

}  // namespace tarnwick::samples
