#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

// The packed files the benchmark times: one maker per family. Each writes loose files in a
// scratch folder, packs them with the family's own rebuild into `target` (its folder exists)
// and returns whether it was written. Member sizes are spread evenly between the two sizes.
namespace tarnwick::bench {

struct BenchSize {
    int count = 0;
    std::uint64_t smallest = 0;  // bytes of one member
    std::uint64_t largest = 0;
};

// Bytes that no file system or disk can compress, the same on every run.
std::vector<std::uint8_t> Noise(std::size_t size, std::uint32_t seed);
// The size of member `index`: the smallest for the first, the largest for the last.
std::uint64_t MemberSize(const BenchSize& size, int index);

// An effects archive: the members and an empty effect data block.
bool MakeAzpBench(const std::filesystem::path& target, const BenchSize& size);
// An effects archive of `count` sequences of 64 opaque frames each, a frame of `MemberSize`
// bytes at most (square, 4 bytes per pixel), as a rebuild writes it.
bool MakeFxSequencesBench(const std::filesystem::path& target, const BenchSize& size);
// `count` gadgets of kBenchImagesPerGadget square images each, the images' bytes spread from
// the smallest to the largest size; every third image is 16-bit, the others 32-bit.
inline constexpr int kBenchImagesPerGadget = 10;
bool MakeGdgBench(const std::filesystem::path& target, const BenchSize& size);
// Sprite files of `count` square sprites of opaque noise, each shown by a sequence of its one
// frame: version 2 with raw pixels, legacy with run-length rows (the sizes are those of the
// decoded sprites), and STM.
bool MakeSprBench(const std::filesystem::path& target, const BenchSize& size);
bool MakeLegacySprBench(const std::filesystem::path& target, const BenchSize& size);
bool MakeStmBench(const std::filesystem::path& target, const BenchSize& size);
// A vehicle archive of `count` members of kBenchImagesPerVehicleMember square 32-bit images
// each, the images' bytes spread from the smallest to the largest size: TEX files, and every
// kBenchVehicleMembersPerSprite-th member a sprite file.
inline constexpr int kBenchImagesPerVehicleMember = 17;
inline constexpr int kBenchVehicleMembersPerSprite = 10;
bool MakeTanksBench(const std::filesystem::path& target, const BenchSize& size);
// Square pictures of `MemberSize` bytes at 32 bits per pixel; every third one is 16-bit.
bool MakePixBench(const std::filesystem::path& target, const BenchSize& size);
// The picture bank of MakePixBench, with PNG bombs beside it: "bomb-8192.png", 8192 x 8192
// pixels, the largest image allowed, in about 260 KB; "bomb-23170.png", which claims 2 GB of
// pixels; "bomb-short.png", 8192 x 8192 with compressed data of 16 rows only.
bool MakePngBombBench(const std::filesystem::path& target, const BenchSize& size);
// 16-bit stereo sounds of `MemberSize` sample bytes.
bool MakeSfxBench(const std::filesystem::path& target, const BenchSize& size);

}  // namespace tarnwick::bench
