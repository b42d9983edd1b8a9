// What the sprite loaders and the sprite rebuild take from the heap, measured by this binary's
// own operator new: a small file that claims gigabytes of pixels must be refused or handled
// within the memory its bytes account for.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "imaging/png_decoder.h"
#include "sprites/sprite_commands.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_store.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/recording_ui.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"

namespace {

std::atomic<std::uint64_t> liveBytes{0};
std::atomic<std::uint64_t> peakBytes{0};

// Each block carries its size in front of it, kept to the alignment operator new promises.
constexpr std::size_t kPrefix = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + size));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    const std::uint64_t live = liveBytes += size;
    std::uint64_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block + kPrefix;
}

void Release(void* pointer) {
    if (pointer == nullptr) return;
    auto* block = static_cast<unsigned char*>(pointer) - kPrefix;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    liveBytes -= size;
    std::free(block);
}

// The most the heap held at once while it ran, beyond what it held before.
template <typename Work>
std::uint64_t PeakOf(Work work) {
    const std::uint64_t before = liveBytes.load();
    peakBytes = before;
    work();
    return peakBytes.load() - before;
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = Allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

namespace tarnwick {
namespace {

using test::Bytes;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// What a file may take beyond its own bytes once decoded, and what a rebuild keeps of the
// frames it wrote.
constexpr std::uint64_t kAllowance = 64 * kMiB;

class LoaderMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSpriteStore(); }
    void TearDown() override { ResetSpriteStore(); }

    test::TempFolder folder_;
    ScopedRecordingUi ui_;
};

// Legacy run-length sprites of 4096 x 1024 pixels, each drawn by one short row of runs: 16 MB
// each once decoded, from 4 KB of data. Two hundred of them claim over 3 GB.
Bytes LegacySpritesClaimingGigabytes() {
    test::ByteWriter data;
    data.U16(0);  // the first row's runs start right after the table
    for (int row = 1; row < 1024; ++row) data.U16(0xFFFF);
    data.U8(0xFF).U8(1).U16(0x7FFF).U8(0xED);
    data.Zeros(4096 - data.Size());
    test::SprFixture file;
    file.version = 1;
    for (int i = 0; i < 200; ++i) file.sprites.push_back({4096, 1024, 0, 0, data.Data(), 16});
    return test::SprBytes(file);
}

// An STM file whose thousand records all point at one block of 256 x 256 pixels: 256 MB of
// sprites from 276 KB.
Bytes StmRecordsSharingOneBlock() {
    constexpr std::uint32_t kCount = 1000;
    constexpr std::uint32_t kBlock = 12 + 20 * kCount;
    test::ByteWriter stm;
    stm.U32(0x4D545300).U32(1).U32(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) stm.U32(0).U32(0).U32(256).U32(256).U32(kBlock);
    stm.Zeros(256 * 256 * 4);
    return stm.Data();
}

TEST_F(LoaderMemoryTest, SpriteFilesThatClaimMoreThanTheirBytesAreRefusedWithinTheAllowance) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"legacy.spr", LegacySpritesClaimingGigabytes()},
        {"shared.stm", StmRecordsSharingOneBlock()},
    };
    for (const Case& c : cases) {
        test::WriteFileBytes(c.name, c.bytes);
        bool loaded = true;
        const std::uint64_t peak = PeakOf([&] { loaded = LoadSpriteFile(folder_.File(c.name)); });
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_LE(peak, kAllowance + 2 * c.bytes.size() + 16 * kMiB) << c.name;
        ASSERT_EQ(ui_.Messages().size(), 1u) << c.name;
        EXPECT_NE(ui_.Messages()[0].text.find(L"once decoded"), std::wstring::npos) << c.name;
        EXPECT_TRUE(TheSpriteStore().sprites.empty()) << c.name;
        ui_.Clear();
    }
}

// A run-length TGA of 1024 x 512 opaque pixels (2 MB once read) in 16 KB.
Bytes RunLengthFrame() {
    test::ByteWriter tga;
    tga.U8(0).U8(0).U8(10).Zeros(5).U16(0).U16(0).U16(1024).U16(512).U8(32).U8(0x28);
    for (int packet = 0; packet < 1024 * 512 / 128; ++packet) tga.U8(0xFF).U32(0xFF336699);
    return tga.Data();
}

// PNG bombs: the size in the header, and compressed data that can't hold the image it claims,
// are refused before the image's memory is asked for; an image that is whole takes its pixels
// and little more.
TEST_F(LoaderMemoryTest, PngFilesAreRefusedBeforeTheirImageIsAllocated) {
    constexpr std::uint32_t kSide = 8192;  // 256 MB of pixels, the largest image allowed
    const std::size_t rowBytes = 1 + kSide * 4;
    const struct {
        const char* what;
        Bytes png;
        bool decodes;
        std::uint64_t largestPeak;
    } cases[] = {
        {"claims 23170 x 23170", test::PngFile(23170, 23170, 8, 6, Bytes(rowBytes, 0)), false, kMiB},
        {"data for 4 of its rows", test::PngFile(kSide, kSide, 8, 6, Bytes(4 * rowBytes, 0)), false, kMiB},
        // scripts/bench decodes the largest one; this one is of 16 MB.
        {"an image, whole", test::PngFile(2048, 2048, 8, 6, Bytes(2048 * (1 + 2048 * 4), 0)), true,
         std::uint64_t{2048} * 2048 * 4 + kMiB},
    };
    for (const auto& c : cases) {
        PngPixels pixels;
        bool decoded = false;
        const std::uint64_t peak = PeakOf([&] { decoded = static_cast<bool>(DecodePng(c.png, L"bomb.png", pixels)); });
        EXPECT_EQ(decoded, c.decodes) << c.what;
        EXPECT_LE(peak, c.largestPeak) << c.what << ": " << c.png.size() << " bytes of PNG";
    }
}

TEST_F(LoaderMemoryTest, ARebuildHoldsOneFrameAtATimePastTheAllowance) {
    constexpr int kFrames = 64;  // 128 MB of frames, all the same file
    test::WriteFileBytes("frame.tga", RunLengthFrame());
    std::string description = "[SpriteFileHeader]\r\nHeader=IRPS\r\nVersion=2\r\n[SpriteSet]\r\nNumSprites=" +
                              std::to_string(kFrames) + "\r\n[Sprites]\r\n";
    for (int i = 0; i < kFrames; ++i) description += "Sprite" + std::to_string(i) + "=frame.tga\r\n";
    test::WriteFileText("many.spr.txt", description);

    bool rebuilt = false;
    const std::uint64_t peak = PeakOf([&] { rebuilt = RebuildSprites(folder_.File("many.spr")).succeeded; });
    ASSERT_TRUE(rebuilt);
    const std::uint64_t frameBytes = 1024 * 512 * 4;
    EXPECT_LE(peak, kAllowance + 3 * frameBytes);
    EXPECT_EQ(std::filesystem::file_size("many.spr"), 20 + kFrames * (16 + frameBytes) + 4);
    // What was written is what the frames hold.
    ResetSpriteStore();
    ASSERT_TRUE(LoadSpriteFile(folder_.File("many.spr")));
    ASSERT_EQ(TheSpriteStore().sprites.size(), std::size_t{kFrames});
    const TgaImage* last = SpriteImage(TheSpriteStore().sprites.back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->pixels[4 * (1024 * 512 - 1) + 2], 0x33);
}

}  // namespace
}  // namespace tarnwick
