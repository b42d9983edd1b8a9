#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effects/fx_data.h"
#include "effects/fx_module.h"
#include "samples/sample_makers.h"
#include "samples/sample_support.h"

namespace tarnwick::samples {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One frame as its frame file holds it: 4 bytes per pixel, rows top to bottom.
struct Frame {
    int width = 0;
    int height = 0;
    int anchorX = 0;
    int anchorY = 0;
    std::vector<std::uint8_t> pixels;
};

struct Sequence {
    std::string name;
    std::int32_t version;  // of its frame file
    std::int32_t rate;
    std::uint8_t loops;
    std::uint8_t tailing;
    std::vector<Frame> frames;
};

std::uint8_t Level(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

void PutBgra(std::vector<std::uint8_t>& pixels, double r, double g, double b, double a) {
    pixels.insert(pixels.end(), {Level(b), Level(g), Level(r), Level(a)});
}

// The older pixel layout: red, green, blue 0..31, then a transparency level, 0 opaque to 32
// clear.
void PutFiveBit(std::vector<std::uint8_t>& pixels, double r, double g, double b, double opacity) {
    const auto five = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 31.0)); };
    const auto transparency = static_cast<std::uint8_t>(std::lround(32 * (1 - std::clamp(opacity, 0.0, 1.0))));
    pixels.insert(pixels.end(), {five(r), five(g), five(b), transparency});
}

// A fireball that swells and fades on a fixed 48 × 48 frame, so the early frames keep wide
// transparent margins.
Sequence Explosion() {
    Sequence s{"EXPLODE.SEQ", 970, 15, 0, 1, {}};
    Random random(0xB00Bu);
    for (int f = 0; f < 10; ++f) {
        Frame frame{48, 48, 24, 24, {}};
        const double radius = 4 + f * 2.0;
        const double fade = f < 6 ? 1.0 : 1.0 - (f - 5) * 0.18;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const double t = std::hypot(x - 23.5, y - 23.5) / radius;
                if (t >= 1) {
                    PutBgra(frame.pixels, 0, 0, 0, 0);
                    continue;
                }
                const double flicker = 0.85 + 0.15 * (random.Next() >> 24) / 255.0;
                const double heat = (1 - t) * flicker;
                PutBgra(frame.pixels, 255, 60 + 195 * heat, 220 * heat * heat * fade, 255 * (1 - t * t * t) * fade);
            }
        }
        s.frames.push_back(std::move(frame));
    }
    return s;
}

// A ring that spreads and thins out; each frame is just large enough for its ring.
Sequence Ripple() {
    Sequence s{"RIPPLE.SEQ", 970, 10, 1, 0, {}};
    for (int f = 0; f < 8; ++f) {
        const double radius = 3 + f * 3.0;
        const int size = static_cast<int>(2 * radius) + 3;
        const double centre = (size - 1) / 2.0;
        Frame frame{size, size, size / 2, size / 2, {}};
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double off = std::hypot(x - centre, y - centre) - radius;
                const double strength = std::exp(-off * off / 2) * (1 - f / 10.0);
                PutBgra(frame.pixels, 90 + 80 * strength, 170 + 60 * strength, 255, 8 + 247 * strength);
            }
        }
        s.frames.push_back(std::move(frame));
    }
    return s;
}

// Eight rays of a spark that shoot out and die away, in the older five-bit frame file; the
// short rays of the first frames leave transparent margins.
Sequence Spark() {
    Sequence s{"SPARK.SEQ", 969, 20, 0, 0, {}};
    for (int f = 0; f < 8; ++f) {
        Frame frame{15, 15, 7, 7, {}};
        const double length = 2 + f;
        const double life = 1 - f / 9.0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const double dx = x - 7;
                const double dy = y - 7;
                const double distance = std::hypot(dx, dy);
                const double angle = std::atan2(dy, dx);
                const double toRay = std::abs(std::remainder(angle, kPi / 4)) * distance;
                double opacity = 0;
                if (distance <= length && toRay < 0.9) opacity = life * (1 - distance / (length + 1));
                if (distance < 1.5) opacity = 1;
                PutFiveBit(frame.pixels, 31, 31 - distance * 2, 12 - f, opacity);
            }
        }
        s.frames.push_back(std::move(frame));
    }
    return s;
}

std::vector<std::uint8_t> FrameFile(const Sequence& s) {
    std::vector<std::int32_t> header = {s.version, 0, static_cast<std::int32_t>(s.frames.size())};
    std::vector<std::uint8_t> data;
    for (const Frame& frame : s.frames) {
        header.push_back(static_cast<std::int32_t>(data.size()));
        data.insert(data.end(), frame.pixels.begin(), frame.pixels.end());
    }
    header[1] = static_cast<std::int32_t>(data.size());
    std::vector<std::uint8_t> bytes(header.size() * sizeof(std::int32_t));
    std::memcpy(bytes.data(), header.data(), bytes.size());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

void Describe(const Sequence& s, FxSequence& record) {
    std::strncpy(record.name, s.name.c_str(), sizeof record.name - 1);
    std::memcpy(record.nameCopy, record.name, sizeof record.name);
    record.rate = s.rate;
    record.frameCount = static_cast<std::int32_t>(s.frames.size());
    record.loops = s.loops;
    record.tailing = s.tailing;
    for (std::size_t i = 0; i < s.frames.size(); ++i) {
        record.anchors[i] = {s.frames[i].anchorX, s.frames[i].anchorY};
        record.frameSizes[i] = {s.frames[i].width, s.frames[i].height};
    }
}

}  // namespace

// The effects archive: the effect data block, three drawn sequences (two in the current frame
// file version, one in the older five-bit one) and a plain member.
bool MakeFxSample(const std::filesystem::path& target) {
    ScratchFolder scratch(target.parent_path() / ".making-fx");
    const std::vector<Sequence> sequences = {Explosion(), Ripple(), Spark()};
    ResetFxModule();
    FxDataBlock& block = TheFxModule().block;
    block.sequenceCount = static_cast<std::int32_t>(sequences.size());
    std::string manifest = std::to_string(sequences.size() + 2) + "\r\nFXData.fx\r\n";
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        Describe(sequences[i], block.sequences[i]);
        WriteBytes(sequences[i].name, FrameFile(sequences[i]));
        manifest += sequences[i].name + "\r\n";
    }
    // A big bang of fireball and spark, and a splash.
    block.fxCount = 2;
    block.fx[0] = {1, 2, {0, 2}, 40, 0, 3};
    block.fx[1] = {2, 1, {1}, 25, 1, 0};
    if (!WriteFxDataFile()) return false;
    WriteText("Credits.txt", "Sample effects made by Tarnwick.\r\nEvery frame is drawn by its own code.\r\n");
    const bool made = PackArchive(target, manifest + "Credits.txt\r\n");
    ResetFxModule();
    return made;
}

}  // namespace tarnwick::samples
