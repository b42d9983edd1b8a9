// The loose images of every family's rebuild, through tarnwick-cli: one reader for them all,
// so a TGA file cut short, or of a form Tarnwick can't read, is refused with the same words
// in every family and the packed file stays as it was; and files no list or description
// names, TGA or PNG, change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/archive_builder.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/cli_runner.h"
#include "tests/support/effects_fixtures.h"
#include "tests/support/gadget_fixtures.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/vehicle_fixtures.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// A family whose rebuild reads loose images, and the image its extract writes.
struct ImageFamily {
    const char* name;  // for the test listing
    const char* key;   // tarnwick-cli's family
    const char* packedName;
    Bytes (*packed)();
    const char* image;
};

void PrintTo(const ImageFamily& family, std::ostream* out) { *out << family.name; }

const ImageFamily kImageFamilies[] = {
    {"EffectFrames", "fx", "Effects.azp",
     [] { return BuildAzp(EffectsMembers({.sequences = {{.name = "BOOM.SEQ", .frames = {OpaqueFrame(2, 2, 1, 1, 10)}}}})); },
     "BOOM.SEQ_0_1_1.tga"},
    {"Pictures", "pix", "KRImages.pix", [] { return PixBankBytes({{"Title", 2, 2, RampBytes(16, 1)}}); }, "Title.tga"},
    {"Gadgets", "gadget", "ScrnGadg.gdg", [] { return GdgBankBytes({{"button", 1, {SixteenBitImage(2, 2, 1)}}}); },
     "button_000.tga"},
    {"SpriteFrames", "sprite", "Soldier.spr",
     [] {
         SprFixture sprite;
         sprite.sprites = {{.width = 2, .height = 2, .originX = 1, .originY = 1,
                            .data = Bgra({0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C})}};
         return SprBytes(sprite);
     },
     "Soldier.spr.000.1.1.tga"},
    {"VehicleTextures", "tanks", "Tanks.azp",
     [] { return BuildAzp({{"tank.tex", TexBytes({.images = {PatternImage(2, 2, 4, 1)}})}, {"notes.txt", {1, 2}}}); },
     "tank_000.tga"},
};

class LooseImageCliTest : public testing::TestWithParam<ImageFamily> {
protected:
    void SetUp() override {
        WriteFileBytes(folder_.Path() / GetParam().packedName, GetParam().packed());
        const ProcessResult extracted = Run("extract");
        ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
        ASSERT_TRUE(fs::exists(folder_.Path() / GetParam().image));
    }

    ProcessResult Run(const std::string& command) {
        return RunCli({GetParam().key, command, GetParam().packedName}, folder_.Path());
    }
    Bytes Packed() { return ReadFileBytes(folder_.Path() / GetParam().packedName); }

    TempFolder folder_;
};

TEST_P(LooseImageCliTest, AnImageCutShortOrOfAFormItCantReadIsRefusedWithTheSameWordsInEveryFamily) {
    const std::string image = GetParam().image;
    const struct {
        const char* what;
        Bytes file;
        std::string message;
    } cases[] = {
        {"cut short", TgaBytes(2, 2, 32, 0x20, RampBytes(5, 1)),
         "'" + image + "' is cut short: it holds 5 of the 16 bytes of pixels its header gives."},
        {"run-length data that ends early", [] {
             Bytes file = TgaBytes(2, 2, 32, 0x20, {0x81, 1, 2, 3, 4});
             file[2] = 10;
             return file;
         }(),
         "'" + image + "' is cut short: it holds 8 of the 16 bytes of pixels its header gives."},
        {"8-bit true colour", TgaBytes(2, 2, 8, 0x20, RampBytes(4, 1)),
         "'" + image + "' is a true-colour TGA of 8 bits per pixel, which Tarnwick can't read: save it as a 24- or "
                       "32-bit TGA or as a PNG."},
    };
    const Bytes packed = Packed();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(folder_.Path() / image, c.file);
        const ProcessResult rebuilt = Run("rebuild");
        EXPECT_EQ(rebuilt.exitCode, 1);
        EXPECT_EQ(rebuilt.err.rfind("Tarnwick: " + c.message + "\n", 0), 0u) << rebuilt.err;
        EXPECT_EQ(Packed(), packed);
    }
}

TEST_P(LooseImageCliTest, FilesNoListNamesChangeNothing) {
    const ProcessResult plain = Run("rebuild");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const Bytes rebuilt = Packed();
    // An unrelated pair, a PNG that is no picture, and one named like an image of a member
    // the packed file does not hold.
    WriteFileBytes(folder_.Path() / "logo.tga", TgaBytes(1, 1, 32, 0x20, {1, 2, 3, 4}));
    WriteFileText(folder_.Path() / "logo.png", "not a picture");
    WriteFileText(folder_.Path() / "junk.png", "not a picture");
    WriteFileText(folder_.Path() / "other_000.png", "not a picture");
    const ProcessResult withOthers = Run("rebuild");
    EXPECT_EQ(withOthers.exitCode, 0) << withOthers.err;
    EXPECT_EQ(withOthers.err, plain.err);
    EXPECT_EQ(Packed(), rebuilt);
}

// An editor saves a 16-bit picture at 24 or 32 bits: the rebuild packs it at 32 and says so, a
// line per member on standard output; a rebuild that changes no depth says nothing.
TEST(RebuildChanges, APicturePackedAtAnotherDepthIsNamedOnStandardOutput) {
    TempFolder folder;
    WriteFileBytes(folder.Path() / "KRImages.pix",
                   PixBankBytes({{"Badge", 2, 1, RampBytes(4, 1)}, {"Title", 2, 1, RampBytes(8, 2)}}));
    ASSERT_EQ(RunCli({"pix", "extract", "KRImages.pix"}, folder.Path()).exitCode, 0);
    const ProcessResult unchanged = RunCli({"pix", "rebuild", "KRImages.pix"}, folder.Path());
    EXPECT_EQ(unchanged.exitCode, 0) << unchanged.err;
    EXPECT_EQ(unchanged.out, "");

    WriteFileBytes(folder.Path() / "Badge.tga", TgaBytes(2, 1, 24, 0x20, RampBytes(6, 3)));
    const ProcessResult deeper = RunCli({"pix", "rebuild", "KRImages.pix"}, folder.Path());
    EXPECT_EQ(deeper.exitCode, 0) << deeper.err;
    EXPECT_EQ(deeper.out, "Badge: the 16-bit picture is packed as 32-bit.\n");
    EXPECT_EQ(deeper.err, "");

    // A 24-bit save of a 32-bit picture packs it opaque, whatever alpha it had: Title's now,
    // and Badge's, 32-bit since the last rebuild, again.
    WriteFileBytes(folder.Path() / "Title.tga", TgaBytes(2, 1, 24, 0x20, RampBytes(6, 4)));
    const ProcessResult opaque = RunCli({"pix", "rebuild", "KRImages.pix"}, folder.Path());
    EXPECT_EQ(opaque.exitCode, 0) << opaque.err;
    EXPECT_EQ(opaque.out, "Badge: the 32-bit picture is packed without alpha, which 'Badge.tga' does not hold.\n"
                          "Title: the 32-bit picture is packed without alpha, which 'Title.tga' does not hold.\n");
}

// A frame of an STM file saved with colours between the levels STM pixels keep is rounded,
// and the rebuild says so; frames as extracted come back without a word.
TEST(RebuildChanges, AnStmRebuildThatRoundsColoursSaysSo) {
    TempFolder folder;
    WriteFileBytes(folder.Path() / "TerrainA.stm", StmBytes(7, 8, {{1, -1, 1, 2, {31, 30, 29, 0, 0, 0, 0, 31}}}));
    ASSERT_EQ(RunCli({"sprite", "extract", "TerrainA.stm"}, folder.Path()).exitCode, 0);
    const ProcessResult exact = RunCli({"sprite", "rebuild", "TerrainA.stm"}, folder.Path());
    EXPECT_EQ(exact.exitCode, 0) << exact.err;
    EXPECT_EQ(exact.out, "");
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        if (entry.path().extension() == ".tga") {
            WriteFileBytes(entry.path(), TgaBytes(1, 2, 32, 0x20, {10, 20, 30, 255, 11, 21, 31, 128}));
        }
    }
    const ProcessResult rounded = RunCli({"sprite", "rebuild", "TerrainA.stm"}, folder.Path());
    EXPECT_EQ(rounded.exitCode, 0) << rounded.err;
    EXPECT_EQ(rounded.out, "TerrainA.stm: the colours of 1 sprite are rounded to 5 bits and their alpha to 33 levels, "
                           "which is what an STM file holds.\n");
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, LooseImageCliTest, ::testing::ValuesIn(kImageFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::test
