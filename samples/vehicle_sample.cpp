#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "imaging/tga_image.h"
#include "platform/text.h"
#include "samples/sample_makers.h"
#include "samples/sample_support.h"
#include "sprites/sprite_description.h"
#include "sprites/sprite_store.h"
#include "vehicles/tex_file.h"

namespace tarnwick::samples {

namespace {

constexpr double kPi = std::numbers::pi;

struct Colour {
    double r, g, b;
};

// A picture drawn with soft edges: a shape covers a pixel by how far the pixel's centre lies
// inside it. Colours 0..255, opacity 0..1.
class Drawing {
public:
    Drawing(int width, int height) : width_(width), height_(height), pixels_(Size()) {}

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Fills by a signed distance (negative inside) with the colour `shade` gives at a point.
    template <typename Distance, typename Shade>
    void Fill(Distance distance, Shade shade, double opacity = 1.0) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const double cover = std::clamp(0.5 - distance(x + 0.5, y + 0.5), 0.0, 1.0) * opacity;
                if (cover > 0) Blend(x, y, shade(x + 0.5, y + 0.5), cover);
            }
        }
    }

    void Disc(double cx, double cy, double radius, Colour c, double opacity = 1.0) {
        Fill([=](double x, double y) { return std::hypot(x - cx, y - cy) - radius; }, [=](double, double) { return c; },
             opacity);
    }

    // A box of half-sizes (hx, hy) turned by `angle` about its centre (cx, cy).
    void Box(double cx, double cy, double hx, double hy, double angle, Colour c) {
        const double cs = std::cos(angle);
        const double sn = std::sin(angle);
        Fill(
            [=](double x, double y) {
                const double u = std::abs((x - cx) * cs + (y - cy) * sn) - hx;
                const double v = std::abs(-(x - cx) * sn + (y - cy) * cs) - hy;
                return std::max(u, v);
            },
            [=](double x, double y) {
                // Lit from the top left.
                const double light = 1.0 + 0.012 * ((cx - x) + (cy - y));
                return Colour{c.r * light, c.g * light, c.b * light};
            });
    }

    // 32-bit pixels as bytes blue, green, red, alpha.
    std::vector<std::uint8_t> Bgra() const {
        std::vector<std::uint8_t> bytes;
        for (const Pixel& p : pixels_)
            bytes.insert(bytes.end(), {Level(p.b), Level(p.g), Level(p.r), Level(p.a * 255)});
        return bytes;
    }

    // 16-bit pixels of five bits each of red, green and blue, laid over `ground`.
    std::vector<std::uint8_t> FiveBitOver(Colour ground) const {
        std::vector<std::uint8_t> bytes;
        for (const Pixel& p : pixels_) {
            const auto five = [&](double v, double g) { return Level(v * p.a + g * (1 - p.a)) >> 3; };
            const int word = five(p.r, ground.r) << 10 | five(p.g, ground.g) << 5 | five(p.b, ground.b);
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)});
        }
        return bytes;
    }

private:
    struct Pixel {
        double r = 0, g = 0, b = 0, a = 0;
    };

    static std::uint8_t Level(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
    std::size_t Size() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

    void Blend(int x, int y, Colour c, double alpha) {
        Pixel& p =
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
        alpha = std::min(alpha, 1.0);
        const double out = alpha + p.a * (1 - alpha);
        p.r = (c.r * alpha + p.r * p.a * (1 - alpha)) / out;
        p.g = (c.g * alpha + p.g * p.a * (1 - alpha)) / out;
        p.b = (c.b * alpha + p.b * p.a * (1 - alpha)) / out;
        p.a = out;
    }

    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

// One image of a texture: its pixels at 16 or 32 bits and its two points.
struct TexImage {
    int width;
    int height;
    int bitsPerPixel;
    std::vector<std::uint8_t> pixels;
    int ax, ay, bx, by;
};

constexpr Colour kOlive{96, 112, 58};
constexpr Colour kTrack{46, 44, 40};
constexpr Colour kSand{206, 184, 132};

// The hull seen from above, turned by `angle`: tracks, body, turret and barrel. The first
// point is the turret's pivot, the second the muzzle.
TexImage Hull(double angle, bool thirtyTwoBits) {
    constexpr int kSide = 40;
    constexpr double kCentre = kSide / 2.0;
    Drawing d(kSide, kSide);
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    for (const double side : {-1.0, 1.0}) {
        d.Box(kCentre - 6 * side * sn, kCentre + 6 * side * cs, 13, 3, angle, kTrack);
    }
    d.Box(kCentre, kCentre, 12, 5, angle, kOlive);
    const double muzzleX = kCentre + 16 * cs;
    const double muzzleY = kCentre + 16 * sn;
    d.Box((kCentre + muzzleX) / 2, (kCentre + muzzleY) / 2, 8, 1.2, angle, Colour{70, 80, 44});
    d.Disc(kCentre, kCentre, 5, Colour{120, 134, 74});
    d.Disc(kCentre - 1, kCentre - 1, 2, Colour{150, 160, 100});
    return {kSide,
            kSide,
            thirtyTwoBits ? 32 : 16,
            thirtyTwoBits ? d.Bgra() : d.FiveBitOver(kSand),
            static_cast<int>(kCentre),
            static_cast<int>(kCentre),
            static_cast<int>(std::lround(muzzleX)),
            static_cast<int>(std::lround(muzzleY))};
}

// A pennant of three stripes, waving, at 16 bits.
TexImage Flag() {
    Drawing d(18, 12);
    const Colour stripes[] = {{200, 40, 40}, {240, 240, 230}, {40, 70, 160}};
    d.Fill([](double, double) { return -1.0; },
           [&](double x, double y) {
               const double wave = 1.5 * std::sin(x * 0.6);
               return stripes[std::clamp(static_cast<int>((y + wave) / 4), 0, 2)];
           });
    return {18, 12, 16, d.FiveBitOver(kSand), 0, 0, 17, 6};
}

// The soft shadow the vehicle casts, translucent black, at 32 bits.
TexImage Shadow() {
    Drawing d(44, 44);
    d.Fill([](double x, double y) { return std::hypot((x - 22) / 18, (y - 24) / 12) * 12 - 12; },
           [](double, double) {
               return Colour{0, 0, 0};
           },
           0.45);
    return {44, 44, 32, d.Bgra(), 22, 24, 22, 24};
}

// Writes the images as the TGA files of the TEX file `name` and returns its block of
// "TEXDATA.TXT".
std::string WriteTexture(const std::string& name, std::int32_t leadValue, const std::vector<TexImage>& images,
                         bool& written) {
    std::string block = name + "\r\n" + std::to_string(leadValue) + "\r\n" + std::to_string(images.size()) + "\r\n";
    for (std::size_t i = 0; i < images.size(); ++i) {
        const TexImage& image = images[i];
        TgaImage tga;
        written = written &&
                  tga.CreateFromPixels(0x20, static_cast<std::uint16_t>(image.width),
                                       static_cast<std::uint16_t>(image.height), image.pixels.data(),
                                       static_cast<std::uint8_t>(image.bitsPerPixel)) &&
                  tga.Save(TexImageFileName(AnsiToWide(name), static_cast<int>(i)));
        block += std::to_string(image.ax) + ", " + std::to_string(image.ay) + ", " + std::to_string(image.bx) + ", " +
                 std::to_string(image.by) + "\r\n";
    }
    return block;
}

// The gun firing: the barrel recoils and a flash grows and fades at its muzzle. Each frame's
// reference point is the gun's pivot.
std::unique_ptr<TgaImage> CannonFrame(int frame) {
    Drawing d(30, 14);
    const double recoil = frame == 1 ? 3 : frame == 2 ? 2 : frame == 3 ? 1 : 0;
    d.Box(6, 7, 5, 4, 0, kOlive);
    d.Box(17 - recoil, 7, 9, 1.5, 0, Colour{70, 80, 44});
    if (frame == 1 || frame == 2) {
        const double size = frame == 1 ? 3.5 : 2.5;
        d.Disc(27 - recoil, 7, size, Colour{255, 220, 90}, frame == 1 ? 1.0 : 0.7);
        d.Disc(27 - recoil, 7, size / 2, Colour{255, 255, 220});
    }
    auto image = std::make_unique<TgaImage>();
    const std::vector<std::uint8_t> pixels = d.Bgra();
    if (!image->CreateFromPixels(0x20, 30, 14, pixels.data(), 32)) return nullptr;
    return image;
}

// Writes the description and frame files of the sprite member `name` with the sprite
// module's own writer: four frames, a sequence that plays them and one that rests on the first.
bool WriteCannonSprite(const std::wstring& name) {
    ResetSpriteStore();
    SpriteStore& store = TheSpriteStore();
    for (int frame = 0; frame < 4; ++frame) {
        Sprite sprite;
        sprite.image = CannonFrame(frame);
        if (!sprite.image) return false;
        sprite.width = sprite.image->width;
        sprite.height = sprite.image->height;
        sprite.originX = 6;
        sprite.originY = 7;
        sprite.bitsPerPixel = 32;
        sprite.dataSize = std::uint32_t{sprite.width} * sprite.height * 4;
        store.sprites.push_back(std::move(sprite));
    }
    store.sequences.push_back(Sequence{4, 0x0010, {0, 1, 2, 3}, -1});
    store.sequences.push_back(Sequence{1, 0, {0}, -1});
    store.header = SpriteFileHeader{kSprMagic, kSprVersion, kSprHeaderMarker, 4, 2, 0, 0};
    SetSpriteFileName(name);
    const StepResult written = WriteSpriteDescription();
    ShowProblems(written);
    return written.succeeded;
}

}  // namespace

bool MakeVehicleSample(const std::filesystem::path& target) {
    ScratchFolder scratch(target.parent_path() / ".making-vehicles");
    std::vector<TexImage> hull;
    for (int i = 0; i < 17; ++i) hull.push_back(Hull(2 * kPi * i / 17, i % 2 == 0));
    bool written = true;
    const std::string blocks = WriteTexture("Hull.tex", 1, hull, written) +
                               WriteTexture("Shadow", 0, {Shadow()}, written) +
                               WriteTexture("Flag.TEX", 2, {Flag()}, written);
    if (!written || !WriteCannonSprite(L"Cannon.spr")) return false;
    WriteText("TEXDATA.TXT", blocks);
    WriteText("Readme.txt", "Sample vehicle art made by Tarnwick.\r\nEvery member is drawn by its own code.\r\n");
    return PackVehicleArchive(target, "5\r\nHull.tex\r\nCannon.spr\r\nShadow\r\nFlag.TEX\r\nReadme.txt\r\n");
}

}  // namespace tarnwick::samples
