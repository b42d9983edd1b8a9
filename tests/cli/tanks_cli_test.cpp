/*
 * Drives the commands for vehicle archives through the command-line program and compares output
 * and files with what is expected. An archive is written, listed, extracted into a packing list
 * and loose files, and rebuilt from them, so the steps of a test build on the files the previous
 * ones left. Textures and sprites inside the archive are unpacked further into images, which lets
 * a failure in one image surface through the archive's rebuild. The final test repeats this on an
 * archive written by the samples program.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/archive_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/vehicle_fixtures.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Runs from the temporary folder on an archive in its subfolder "mod", so that the command
// must make the archive's folder current itself.
class TanksCliTest : public testing::Test {
protected:
    TanksCliTest() : work(folder.Path() / "mod") { fs::create_directory(work); }

    ProcessResult Run(const std::string& command) {
        return RunCli({"tanks", command, "mod/Vehicles.azp"}, folder.Path());
    }

    // Declared before work because work's initialiser calls folder.Path(), and members are
    // initialised in declaration order.
    TempFolder folder;
    fs::path work;
};

TEST_F(TanksCliTest, ListExtractAndRebuildGiveBackTheArchive) {
    const Bytes original = BuildAzp(VehicleMembers());
    WriteFileBytes(work / "Vehicles.azp", original);
    const ProcessResult list = Run("list");
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out, "tank.tex\ngun.SPR\nshadow\nnotes.txt\n");
    EXPECT_EQ(list.err, "");

    const ProcessResult extract = Run("extract");
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(extract.out + extract.err, "");
    // The packing list starts with the number of members, here 4, then has one name a line in
    // archive order with letter case kept. Its lines end in CR LF, unlike those list prints.
    EXPECT_EQ(ReadFileText(work / "AZPDATA.TXT"), "4\r\ntank.tex\r\ngun.SPR\r\nshadow\r\nnotes.txt\r\n");
    // The member shadow has no extension, yet it is unpacked as a texture just like tank.tex,
    // giving shadow_000.tga.
    for (const char* made : {"TEXDATA.TXT", "tank_000.tga", "shadow_000.tga", "gun.SPR.txt", "gun.SPR.001.0.0.tga"}) {
        EXPECT_TRUE(fs::exists(work / made)) << made;
    }
    // A texture is left only as its images, not also as the packed member.
    EXPECT_FALSE(fs::exists(work / "tank.tex"));

    const ProcessResult rebuild = Run("rebuild");
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_EQ(rebuild.out + rebuild.err, "");
    EXPECT_EQ(ReadFileBytes(work / "Vehicles.azp"), original);

    // Removing the archive makes the next rebuild work from the loose files only, so an untouched
    // old archive can't satisfy the comparison.
    fs::remove(work / "Vehicles.azp");
    const ProcessResult create = Run("rebuild");
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(ReadFileBytes(work / "Vehicles.azp"), original) << "made from the loose files alone";
}

// The same failures as in the dialog, with the same messages in the same order.
TEST_F(TanksCliTest, MessagesComeInTheDialogsOrder) {
    const Bytes original = BuildAzp(VehicleMembers());
    WriteFileBytes(work / "Vehicles.azp", original);
    // Run before any extract, so there is no packing list yet; the archive being present does not
    // help.
    const ProcessResult early = Run("rebuild");
    EXPECT_EQ(early.exitCode, 1);
    EXPECT_EQ(early.err, "Tarnwick: Could not open AZPDATA.TXT.\nTarnwick: Error reloading AZP packing list\n");

    ASSERT_EQ(Run("extract").exitCode, 0);
    fs::remove(work / "gun.SPR.000.-3.4.tga");
    const ProcessResult rebuild = Run("rebuild");
    EXPECT_EQ(rebuild.exitCode, 1);
    // The failure is reported from the inside out: the missing image first, then the sprite file
    // it belongs to, named by its full path.
    EXPECT_EQ(rebuild.err, "Tarnwick: Error loading file gun.SPR.000.-3.4.tga.\nTarnwick: Error rebuilding SPR file " +
                               (work / "gun.SPR").string() + "\n");
    EXPECT_EQ(ReadFileBytes(work / "Vehicles.azp"), original) << "the archive stays";

    // A name without an extension is taken for a texture, so these 13 bytes of text reach the TEX
    // check and are refused as shorter than a header.
    WriteFileBytes(work / "Vehicles.azp", BuildAzp({{"hull", ByteWriter().Ascii("not a texture").Data()}}));
    const ProcessResult extract = Run("extract");
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_EQ(
        extract.err,
        "Tarnwick: hull is not a TEX file: it is shorter than a TEX header.\nTarnwick: Error extracting TEX files\n");

    // The whole archive is a single 32-bit -1, which list and extract both refuse while loading.
    WriteFileBytes(work / "Vehicles.azp", ByteWriter().I32(-1).Data());
    for (const char* command : {"list", "extract"}) {
        const ProcessResult r = Run(command);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_EQ(r.err, "Tarnwick: Error loading AZP File\n") << command;
    }
}

// The sample is made by the rebuild itself, so its images hold no transparent margins and it
// comes back byte for byte.
TEST(TanksSamples, TheSampleArchiveListsExtractsAndRebuilds) {
    TempFolder folder;
    const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const fs::path tanks = folder.Path() / "samples" / "tanks";
    const std::string archive = (tanks / "Vehicles.azp").string();
    // Kept before the commands run, since the rebuild at the end writes over this path.
    const Bytes original = ReadFileBytes(archive);
    EXPECT_EQ(RunCli({"tanks", "list", archive}, folder.Path()).out,
              "Hull.tex\nCannon.spr\nShadow\nFlag.TEX\nReadme.txt\n");
    const ProcessResult extract = RunCli({"tanks", "extract", archive}, folder.Path());
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    // The texture mixes the two depths; the shadow and the flag hold one image each.
    for (const auto& [file, depth] : {std::pair<const char*, int>{"Hull_000.tga", 32},
                                      {"Hull_001.tga", 16},
                                      {"Hull_016.tga", 32},
                                      {"Shadow_000.tga", 32},
                                      {"Flag_000.tga", 16}}) {
        const Bytes tga = ReadFileBytes(tanks / file);
        // A TGA header is 18 bytes long and holds the bits per pixel in byte 16, so this check
        // also keeps the index below within the data.
        ASSERT_GE(tga.size(), 18u) << file;
        EXPECT_EQ(tga[16], depth) << file;
    }
    // Hull_016.tga was read above, so this pins 016 as the last number of the texture's images.
    EXPECT_FALSE(fs::exists(tanks / "Hull_017.tga"));
    EXPECT_FALSE(fs::exists(tanks / "Shadow_001.tga"));
    EXPECT_TRUE(fs::exists(tanks / "Cannon.spr.txt"));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with these words.
    EXPECT_EQ(ReadFileText(tanks / "Readme.txt").rfind("Sample vehicle art", 0), 0u);
    const ProcessResult rebuild = RunCli({"tanks", "rebuild", archive}, folder.Path());
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_EQ(ReadFileBytes(archive), original);
}

}  // namespace
}  // namespace tarnwick::test
