// Unusual but valid packed files, extracted and rebuilt without an edit through tarnwick-cli:
// each comes back byte for byte, or its extract refuses the member whose file would meet
// another output (naming both) and the rebuild then refuses too, so every file stays as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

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

// One row of the round-trip tables: the family and file name become arguments of the command line,
// and the label is both the printed description and the source of the test's name. Labels must
// therefore be unique within a table, though two tables may share one.
struct Case {
    const char* what;
    const char* family;
    const char* packedName;
    // A plain function pointer, so a row's bytes are built when the test body calls it and not
    // while the static tables are initialised. The lambdas in the tables convert to it because
    // they capture nothing.
    Bytes (*packed)();
    // Empty: the round trip gives the packed file back. Otherwise what the refusal names: the
    // refused member and the output its file would be.
    std::vector<std::string> refusalNames = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// Small(1) is 01 02 80 and Small(2) is 02 03 80, so when two members compete for one file name,
// packing one in place of the other changes the archive.
Bytes Small(std::uint8_t seed) { return {seed, static_cast<std::uint8_t>(seed + 1), 0x80}; }

TexFixture OneImage(std::uint32_t width, std::uint32_t height, int bytesPerPixel, std::uint8_t seed) {
    TexFixture tex;
    tex.images = {PatternImage(width, height, bytesPerPixel, seed)};
    // Unequal values of opposite sign: where they are written into the texture, a lost sign or a
    // swap of the two shows in the byte comparison.
    tex.images[0].ax = 1;
    tex.images[0].by = -1;
    return tex;
}

// Size and pixel format are fixed, so textures from different seeds differ in their pixels alone.
Bytes Tex(std::uint8_t seed) { return TexBytes(OneImage(2, 2, 4, seed)); }

// A 16-bit image whose slot holds 6 bytes past its pixels.
Bytes TexWithBytesPastItsPixels() {
    // 3 by 2 pixels of 2 bytes take 12 bytes; the 6 added below make the slot 18 bytes long while
    // width and height stay as they are.
    TexFixture tex = OneImage(3, 2, 2, 9);
    // The tail mixes zero and nonzero bytes, so neither dropping it nor filling it with zeros
    // gives the same file back.
    for (std::uint8_t b : {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x7F}) tex.images[0].pixels.push_back(b);
    return TexBytes(tex);
}

// A sequence of a single frame. The case that pairs S.SEQ with s.seq gives them different sizes, 2
// by 2 and 3 by 1, to keep their contents apart.
FxSequenceFixture Sequence(const std::string& name, std::uint16_t width, std::uint16_t height) {
    return {.name = name, .frames = {OpaqueFrame(width, height, 1, 1, 10)}};
}

// Names that differ only in letter case count as one output here on every system, even where the
// file system would keep both files.
const Case kEffects[] = {
    {"an effects archive", "fx", "Effects.azp",
     [] { return BuildAzp(EffectsMembers({.sequences = {Sequence("BOOM.SEQ", 2, 2)}}, {{"a.bin", Small(1)}})); }},
    {"a frame of no pixels", "fx", "Effects.azp",
     [] { return BuildAzp(EffectsMembers({.sequences = {Sequence("NONE.SEQ", 0, 0)}})); }},
    {"members differing in letter case", "fx", "Effects.azp",
     [] { return BuildAzp(EffectsMembers({}, {{"Note.bin", Small(1)}, {"note.bin", Small(2)}})); },
     {"'note.bin'", "'Note.bin'"}},
    {"sequences differing in letter case", "fx", "Effects.azp",
     [] { return BuildAzp(EffectsMembers({.sequences = {Sequence("S.SEQ", 2, 2), Sequence("s.seq", 3, 1)}})); },
     {"'s.seq'", "'S.SEQ'"}},
    {"a member named like the effect list", "fx", "Effects.azp",
     [] { return BuildAzp(EffectsMembers({}, {{"FXDATA.TXT", Small(1)}})); }, {"'FXDATA.TXT'", "the list"}},
    {"a member named like a frame image", "fx", "Effects.azp",
     [] {
         // The plain member already has the name that a frame image of the sequence would get, and
         // it is the sequence that is refused.
         return BuildAzp(
             EffectsMembers({.sequences = {Sequence("S.SEQ", 2, 2)}}, {{"S.SEQ_0_1_1.tga", Small(1)}}));
     },
     {"'S.SEQ'", "'S.SEQ_0_1_1.tga'"}},
};

// Where two members compete for an output, the later one in the archive is refused and the earlier
// one keeps the file. A member that meets the list or the archive itself is refused even when it
// comes first, as TEXDATA.TXT and VEH do.
const Case kVehicles[] = {
    {"a vehicle archive", "tanks", "Vehicles.azp", [] { return BuildAzp(VehicleMembers()); }},
    {"a 16-bit image with bytes past its pixels", "tanks", "Vehicles.azp",
     [] { return BuildAzp({{"shadow.tex", TexWithBytesPastItsPixels()}}); }},
    {"a texture image of no pixels", "tanks", "Vehicles.azp",
     [] { return BuildAzp({{"empty.tex", TexBytes(OneImage(0, 0, 4, 1))}, {"hull", Tex(3)}}); }},
    {"textures with and without the extension", "tanks", "Vehicles.azp",
     [] { return BuildAzp({{"shadow", Tex(1)}, {"shadow.tex", Tex(2)}}); }, {"'shadow.tex'", "'shadow'"}},
    {"a texture with the extension twice", "tanks", "Vehicles.azp",
     [] { return BuildAzp({{"camo.tex", Tex(1)}, {"camo.tex.tex", Tex(2)}}); }, {"'camo.tex.tex'", "'camo.tex'"}},
    {"members differing in letter case", "tanks", "Vehicles.azp",
     [] { return BuildAzp({{"Note.bin", Small(1)}, {"note.bin", Small(2)}}); }, {"'note.bin'", "'Note.bin'"}},
    {"textures differing in letter case", "tanks", "Vehicles.azp",
     [] { return BuildAzp({{"Hull", Tex(1)}, {"hull", Tex(2)}}); }, {"'hull'", "'Hull'"}},
    {"a member named like the texture list", "tanks", "Vehicles.azp",
     [] { return BuildAzp({{"TEXDATA.TXT", Small(1)}, {"t.tex", Tex(2)}}); }, {"'TEXDATA.TXT'", "the list"}},
    {"a member named like a texture image", "tanks", "Vehicles.azp",
     [] { return BuildAzp({{"hull_000.tga", Small(1)}, {"hull", Tex(2)}}); }, {"'hull'", "'hull_000.tga'"}},
    {"a member named like a sprite description", "tanks", "Vehicles.azp",
     [] { return BuildAzp({{"gun.spr.txt", Small(1)}, {"gun.spr", SprBytes(GunSprite())}}); },
     {"'gun.spr'", "'gun.spr.txt'"}},
    {"a texture named like the archive", "tanks", "veh", [] { return BuildAzp({{"VEH", Tex(1)}, {"a.tex", Tex(2)}}); },
     {"'VEH'", "the file being extracted"}},
};

// The empty gadget is followed by one with pixels, so the case also shows that an entry after an
// empty one comes back intact.
const Case kGadgets[] = {
    {"a gadget image of no pixels", "gadget", "ScrnGadg.gdg",
     [] { return GdgBankBytes({{"empty", 1, {GadgetImageFixture{}}}, {"knob", 2, {SixteenBitImage(2, 1, 3)}}}); }},
    {"gadgets differing in letter case", "gadget", "ScrnGadg.gdg",
     [] { return GdgBankBytes({{"G", 1, {SixteenBitImage(2, 2, 1)}}, {"g", 2, {SixteenBitImage(2, 2, 5)}}}); },
     {"'g'", "'G'"}},
};

// The ramp lengths allow four bytes a pixel: 16 for 2 by 2, 8 for 2 by 1 and none for 0 by 0.
const Case kPictures[] = {
    {"a picture name ending in a dot", "pix", "KRImages.pix",
     [] { return PixBankBytes({{"a.", 2, 2, RampBytes(16, 1)}}, 0, 2); }},
    {"a picture of no pixels", "pix", "KRImages.pix",
     [] { return PixBankBytes({{"none", 0, 0, {}}, {"Title", 2, 1, RampBytes(8, 3)}}, 0, 2); }},
    {"pictures differing in letter case", "pix", "KRImages.pix",
     [] { return PixBankBytes({{"P", 2, 2, RampBytes(16, 1)}, {"p", 2, 2, RampBytes(16, 9)}}, 0, 2); },
     {"'p'", "'P'"}},
};

// Sounds get their file names from their position, so the first is sound_000.wav whatever the bank
// holds. A bank called Sound_000.wav differs from that only in letter case, and writing the sound
// could overwrite the input.
const Case kSounds[] = {
    {"a sound bank", "sfx", "music.sfx", [] { return SoundBankBytes({{.samples = RampBytes(8, 1)}}); }},
    {"a sound bank named like its first sound", "sfx", "Sound_000.wav",
     [] { return SoundBankBytes({{.samples = RampBytes(8, 1)}, {.samples = RampBytes(6, 2)}}); },
     {"'sound_000.wav'", "the file being extracted"}},
};

const Case kSprites[] = {
    {"a sprite file", "sprite", "gun.spr", [] { return SprBytes(GunSprite()); }},
    {"a sprite of no pixels", "sprite", "gun.spr",
     [] {
         SprFixture sprite = GunSprite();
         // The empty sprite goes after the gun's own, so one file holds both kinds.
         sprite.sprites.push_back({});
         return SprBytes(sprite);
     }},
};

// GoogleTest makes a new fixture object for each row, so the loose files of one case can't be
// picked up by the next.
class NothingLostTest : public ::testing::TestWithParam<Case> {
protected:
    // Both commands run in the same folder with a bare file name, so the rebuild reads the loose
    // files that the extract left there.
    ProcessResult Run(const char* command) {
        return RunCli({GetParam().family, command, GetParam().packedName}, folder.Path());
    }

    TempFolder folder;
};

TEST_P(NothingLostTest, ComesBackWholeOrIsRefusedNamingBoth) {
    const Case& c = GetParam();
    const fs::path packedPath = folder.Path() / c.packedName;
    // Kept in memory because a successful rebuild writes over the file on disk.
    const Bytes original = c.packed();
    WriteFileBytes(packedPath, original);

    const ProcessResult extract = Run("extract");
    if (c.refusalNames.empty()) {
        // Fatal, because a rebuild after a failed extract would say nothing about the round trip.
        ASSERT_EQ(extract.exitCode, 0) << extract.err;
        const ProcessResult rebuild = Run("rebuild");
        ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not both byte
        // vectors.
        EXPECT_TRUE(ReadFileBytes(packedPath) == original) << "the packed file came back changed";
        return;
    }
    EXPECT_EQ(extract.exitCode, 1) << "a member left out must not pass for a whole extract";
    // The expected names include their quotes and the search respects letter case, so 'hull' is
    // not satisfied by 'hull_000.tga' or by 'Hull'.
    for (const std::string& name : c.refusalNames) EXPECT_NE(extract.err.find(name), std::string::npos) << extract.err;
    EXPECT_TRUE(ReadFileBytes(packedPath) == original);
    // The lists still name every member, so a rebuild would pack one member from another's
    // file: it refuses before the packed file is touched.
    const ProcessResult rebuild = Run("rebuild");
    EXPECT_EQ(rebuild.exitCode, 1) << rebuild.err;
    // Only some message is required here; its wording is left open.
    EXPECT_NE(rebuild.err, "");
    EXPECT_TRUE(ReadFileBytes(packedPath) == original) << "the packed file changed";
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "a 16-bit image"
// becomes a_16_bit_image.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    // The cast matters: std::isalnum is undefined for a negative char other than EOF.
    for (const char* c = info.param.what; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The prefixes keep equal labels apart, such as the letter case rows of Effects and Vehicles.
// These lines must stay below the tables, which are initialised in the order they are written.
INSTANTIATE_TEST_SUITE_P(Effects, NothingLostTest, ::testing::ValuesIn(kEffects), CaseName);
INSTANTIATE_TEST_SUITE_P(Vehicles, NothingLostTest, ::testing::ValuesIn(kVehicles), CaseName);
INSTANTIATE_TEST_SUITE_P(Gadgets, NothingLostTest, ::testing::ValuesIn(kGadgets), CaseName);
INSTANTIATE_TEST_SUITE_P(Pictures, NothingLostTest, ::testing::ValuesIn(kPictures), CaseName);
INSTANTIATE_TEST_SUITE_P(Sounds, NothingLostTest, ::testing::ValuesIn(kSounds), CaseName);
INSTANTIATE_TEST_SUITE_P(Sprites, NothingLostTest, ::testing::ValuesIn(kSprites), CaseName);

// A texture rebuilt under the archive's own name would take the archive's place: with a later
// member missing, the rebuild used to leave one texture where the archive was.
TEST(VehicleArchive, ATextureNamedLikeTheArchiveNeverReplacesIt) {
    TempFolder folder;
    const Bytes archive = BuildAzp({{"VEH", Tex(1)}, {"other.tex", Tex(2)}});
    // The loose files of both members, as an extract of the archive under another name writes
    // them, with one image missing.
    const fs::path elsewhere = folder.Path() / "elsewhere";
    fs::create_directory(elsewhere);
    // Under the name copy.azp the archive meets none of its members, so this extract is complete.
    WriteFileBytes(elsewhere / "copy.azp", archive);
    ASSERT_EQ(RunCli({"tanks", "extract", "copy.azp"}, elsewhere).exitCode, 0);
    // Removed so that the loop below copies loose files only.
    fs::remove(elsewhere / "copy.azp");
    // This image belongs to the member after VEH, so a rebuild that did not refuse at once would
    // fail only after dealing with VEH.
    fs::remove(elsewhere / "other_000.tga");
    for (const auto& entry : fs::directory_iterator(elsewhere)) {
        fs::copy_file(entry.path(), folder.Path() / entry.path().filename());
    }
    // Guards the setup: with this image missing too, the rebuild could fail without ever having a
    // texture to put in the archive's place.
    ASSERT_TRUE(fs::exists(folder.Path() / "VEH_000.tga"));
    WriteFileBytes(folder.Path() / "veh", archive);

    const ProcessResult rebuild = RunCli({"tanks", "rebuild", "veh"}, folder.Path());
    EXPECT_EQ(rebuild.exitCode, 1);
    // Exit code 1 alone could come from the missing image; naming VEH shows that the clash was the
    // reason.
    EXPECT_NE(rebuild.err.find("'VEH'"), std::string::npos) << rebuild.err;
    EXPECT_TRUE(ReadFileBytes(folder.Path() / "veh") == archive) << "the archive changed";
}

}  // namespace
}  // namespace tarnwick::test
