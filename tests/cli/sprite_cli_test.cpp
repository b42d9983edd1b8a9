#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cli_runner.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/vehicle_fixtures.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// The third and fourth values of a sprite return in its image's file name: sprite 0 with -1 and 2
// becomes tank.spr.000.-1.2.tga. Two sequences and one roto sprite give the three lines that list
// prints.
SprFixture Soldier() {
    SprFixture file;
    file.sprites = {{2, 1, -1, 2, Bgra({0xFF102030, 0x80405060})}, {1, 1, 0, 0, Bgra({0xFFFFFFFF})}};
    file.sequences = {{0, {0, 1}}, {0, {1}}};
    file.rotoSprites = {{{0, 1}}};
    return file;
}

// Runs from the temporary folder on a sprite file in its subfolder "mod", so that the command
// must make the file's folder current itself.
class SpriteCliTest : public testing::Test {
protected:
    SpriteCliTest() : work(folder.Path() / "mod") { fs::create_directory(work); }

    ProcessResult Run(const std::string& command, const std::string& file = "tank.spr") {
        return RunCli({"sprite", command, "mod/" + file}, folder.Path());
    }

    // Must stay declared before work: members are initialised in declaration order, and work is
    // built from folder.Path().
    TempFolder folder;
    fs::path work;
};

TEST_F(SpriteCliTest, ListPrintsTheSequencesThenTheRotoSprites) {
    WriteFileBytes(work / "tank.spr", SprBytes(Soldier()));
    const ProcessResult r = Run("list");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Sequence 000\nSequence 001\nRoto 000\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(SpriteCliTest, ExtractThenRebuildGivesBackTheSameFile) {
    const Bytes original = SprBytes(Soldier());
    WriteFileBytes(work / "tank.spr", original);
    const ProcessResult extract = Run("extract");
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    // Joining both streams checks in one comparison that a successful command prints nothing at
    // all.
    EXPECT_EQ(extract.out + extract.err, "");
    EXPECT_TRUE(fs::exists(work / "tank.spr.txt"));
    EXPECT_TRUE(fs::exists(work / "tank.spr.000.-1.2.tga"));
    EXPECT_TRUE(fs::exists(work / "tank.spr.001.0.0.tga"));

    const ProcessResult rebuild = Run("rebuild");
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_EQ(rebuild.out + rebuild.err, "");
    EXPECT_EQ(ReadFileBytes(work / "tank.spr"), original);

    // With the packed file gone, equal bytes can come only from the description and the images.
    // The comparison above would also hold had the rebuild left the old file alone.
    fs::remove(work / "tank.spr");
    const ProcessResult create = Run("rebuild");
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(ReadFileBytes(work / "tank.spr"), original) << "made from the loose files alone";
}

TEST_F(SpriteCliTest, StmFilesRebuildAsStmFiles) {
    const Bytes original = StmBytes(7, 8, {{1, -1, 1, 2, {31, 30, 29, 0, 0, 0, 0, 31}}});
    WriteFileBytes(work / "TerrainA.stm", original);
    ASSERT_EQ(Run("extract", "TerrainA.stm").exitCode, 0);
    const ProcessResult rebuild = Run("rebuild", "TerrainA.stm");
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_EQ(ReadFileBytes(work / "TerrainA.stm"), original);
}

TEST_F(SpriteCliTest, MessagesComeInTheDialogsOrder) {
    const Bytes original = SprBytes(Soldier());
    WriteFileBytes(work / "tank.spr", original);
    ASSERT_EQ(Run("extract").exitCode, 0);
    fs::remove(work / "tank.spr.001.0.0.tga");
    const ProcessResult rebuild = Run("rebuild");
    EXPECT_EQ(rebuild.exitCode, 1);
    // The message naming the file that failed comes first, then the one for the whole command.
    EXPECT_EQ(rebuild.err, "Tarnwick: Error loading file tank.spr.001.0.0.tga.\nTarnwick: Error rebuilding Sprite File\n");
    EXPECT_EQ(ReadFileBytes(work / "tank.spr"), original) << "the old file stays";

    // The file has to go first, because a folder can't be created under a name a file still holds.
    // The extract that follows reads the tank.spr which the failed rebuild left whole.
    fs::remove(work / "tank.spr.txt");
    fs::create_directory(work / "tank.spr.txt");  // the description can't be written
    const ProcessResult extract = Run("extract");
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_EQ(extract.err, "Tarnwick: Could not create tank.spr.txt.\nTarnwick: Error extracting sprites file.\n");

    WriteFileBytes(work / "bad.spr", Bytes(24, 0));
    // Rebuild is in the list too: when the packed file exists but can't be loaded, it stops with
    // the same message as the others and leaves the 24 bytes untouched.
    for (const char* command : {"list", "extract", "rebuild"}) {
        const ProcessResult r = Run(command, "bad.spr");
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_EQ(r.err, "Tarnwick: Error loading Sprite File\n") << command;
        EXPECT_EQ(ReadFileBytes(work / "bad.spr"), Bytes(24, 0)) << command;
    }
}

TEST(SpriteSamples, TheSampleSpriteFilesListExtractAndRebuild) {
    TempFolder folder;
    const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const fs::path sprites = folder.Path() / "samples" / "sprite";
    const struct {
        const char* name;
        const char* listed;
    } samples[] = {
        {"Soldier", "Sequence 000\nSequence 001\nSequence 002\nRoto 000\n"},
        {"TerrainA.stm", "Sequence 000\nSequence 001\nSequence 002\nSequence 003\n"},
        {"Terrain", "Sequence 000\nSequence 001\nSequence 002\nSequence 003\n"},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.name);
        const fs::path path = sprites / sample.name;
        // Read before any command runs, because rebuild writes over this same path.
        const Bytes original = ReadFileBytes(path);
        const ProcessResult list = RunCli({"sprite", "list", path.string()}, folder.Path());
        EXPECT_EQ(list.out, sample.listed);
        ASSERT_EQ(RunCli({"sprite", "extract", path.string()}, folder.Path()).exitCode, 0);
        ASSERT_EQ(RunCli({"sprite", "rebuild", path.string()}, folder.Path()).exitCode, 0);
        const Bytes rebuilt = ReadFileBytes(path);
        // The conversion to std::string makes this compare text; two const char pointers would
        // compare addresses.
        if (std::string(sample.name) != "Terrain") {
            EXPECT_EQ(rebuilt, original) << "made by the rebuild itself, so it comes back as it was";
            continue;
        }
        // The legacy file comes back as version 2, and from then on as it is.
        ASSERT_GE(original.size(), 8u);
        EXPECT_EQ(original[4], 1);
        EXPECT_EQ(rebuilt[4], 2);
        ASSERT_EQ(RunCli({"sprite", "extract", path.string()}, folder.Path()).exitCode, 0);
        ASSERT_EQ(RunCli({"sprite", "rebuild", path.string()}, folder.Path()).exitCode, 0);
        // Compared with the first rebuild's result, not with original, whose byte 4 was still 1.
        EXPECT_EQ(ReadFileBytes(path), rebuilt);
    }
}

// A sprite file's own name may hold any character the system allows: its frame files and its
// description are named after it as it is, the description lists them so that the rebuild
// finds them, and both come back the same, also through PNG images. A name the ANSI code page
// holds keeps the description in the code page, byte for byte as ever; any other makes it
// UTF-8, saying so by its first bytes.
TEST_F(SpriteCliTest, ASpriteFileNamedInAnyScriptExtractsAndRebuilds) {
    const struct {
        const char* name;         // UTF-8
        const char* listedFirst;  // the description's line of the first frame file, as its bytes
        bool utf8;
    } cases[] = {
        {"tank.spr", "Sprite0=tank.spr.000.-1.2.tga\r\n", false},
        {"P\xC3\xA9tanque.spr", "Sprite0=P\xE9tanque.spr.000.-1.2.tga\r\n", false},  // "Pétanque"
        {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.spr", "Sprite0=\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.spr.000.-1.2.tga\r\n",
         true},  // "Ёлка"
        {"\xE6\x88\xA6\xE8\xBB\x8A \xF0\x9F\x8E\xAF.spr",
         "Sprite0=\xE6\x88\xA6\xE8\xBB\x8A \xF0\x9F\x8E\xAF.spr.000.-1.2.tga\r\n", true},  // "戦車 🎯", beyond U+FFFF
    };
    const Bytes original = SprBytes(Soldier());
    const auto at = [&](const std::string& name) { return work / fs::path(std::u8string(name.begin(), name.end())); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        for (const bool png : {false, true}) {
            SCOPED_TRACE(png ? "PNG" : "TGA");
            for (const auto& entry : fs::directory_iterator(work)) fs::remove(entry.path());
            WriteFileBytes(at(name), original);
            const std::string image = png ? ".png" : ".tga";
            const ProcessResult extract =
                RunCli(png ? std::vector<std::string>{"sprite", "extract", "--png", "mod/" + name}
                           : std::vector<std::string>{"sprite", "extract", "mod/" + name},
                       folder.Path());
            ASSERT_EQ(extract.exitCode, 0) << extract.err;
            EXPECT_EQ(extract.err, "");
            std::vector<std::string> expected = {name, name + ".000.-1.2" + image, name + ".001.0.0" + image, name + ".txt"};
            std::vector<std::string> listed;
            for (const auto& entry : fs::directory_iterator(work)) {
                const std::u8string file = entry.path().filename().u8string();
                listed.emplace_back(file.begin(), file.end());
            }
            std::sort(expected.begin(), expected.end());
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, expected);
            const std::string description = ReadFileText(at(name + ".txt"));
            EXPECT_EQ(description.starts_with("\xEF\xBB\xBF[SpriteFileHeader]\r\n"), c.utf8);
            // The description names the TGA file also beside a PNG: a rebuild takes the PNG.
            EXPECT_NE(description.find(c.listedFirst), std::string::npos) << description;

            const ProcessResult rebuild = RunCli({"sprite", "rebuild", "mod/" + name}, folder.Path());
            ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
            EXPECT_EQ(rebuild.err, "");
            EXPECT_EQ(ReadFileBytes(at(name)), original);
        }
        const ProcessResult verify = RunCli({"sprite", "verify", "mod/" + name}, folder.Path());
        EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    }
}

// A sprite of no pixels gets a frame file of its size that holds none, with the header of
// every other sprite frame: rows top to bottom, descriptor 0x20.
TEST(SpriteFrameFiles, EveryFrameFileHasTheDescriptorOfTopDownRows) {
    TempFolder folder;
    SprFixture sprite = GunSprite();
    sprite.sprites.push_back({});
    WriteFileBytes(folder.Path() / "gun.spr", SprBytes(sprite));
    const ProcessResult extracted = RunCli({"sprite", "extract", "gun.spr"}, folder.Path());
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    int frames = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        if (entry.path().extension() != ".tga") continue;
        ++frames;
        const Bytes file = ReadFileBytes(entry.path());
        ASSERT_GE(file.size(), 18u) << entry.path();
        EXPECT_EQ(file[17], 0x20) << entry.path();
    }
    EXPECT_EQ(frames, static_cast<int>(sprite.sprites.size()));
}

}  // namespace
}  // namespace tarnwick::test
