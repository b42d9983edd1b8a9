/*
 * Runs the command-line program's gadget commands on small banks built in memory and on the bank
 * the samples program generates, checking exit codes, messages and files. The fixture's tests
 * write menu.gdg into the subfolder "mod" and call Run. Extracting gives GDGDATA.TXT and numbered
 * TGA files, from which a rebuild must make the same bytes again, with or without the old bank. In
 * the failure test each step reuses the files of the one before, so the order of its steps
 * matters.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/bank_fixtures.h"
#include "tests/support/cli_runner.h"
#include "tests/support/gadget_fixtures.h"

namespace tarnwick::test {
namespace {

// The name is stored with é as the single byte E9, while the program prints it as UTF-8, the two
// bytes C3 A9. The second gadget has no images and a negative number, both of which must survive
// the round trip.
const std::vector<GadgetFixture> kGadgets = {
    {"Caf\xE9", 4, {ThirtyTwoBitImage(2, 2, 1), SixteenBitImage(3, 1, 2)}},
    {"none", -4, {}},
};

class GadgetCliTest : public testing::Test {
protected:
    GadgetCliTest() : work(folder.Path() / "mod") { std::filesystem::create_directory(work); }

    // Run from the temporary folder on the bank in its subfolder "mod", so that the command
    // must make the bank's folder current itself.
    ProcessResult Run(const std::string& command) { return RunCli({"gadget", command, "mod/menu.gdg"}, folder.Path()); }
    std::filesystem::path BankPath() const { return work / "menu.gdg"; }

    TempFolder folder;
    std::filesystem::path work;
};

TEST_F(GadgetCliTest, ListPrintsTheGadgetNames) {
    WriteFileBytes(BankPath(), GdgBankBytes(kGadgets));
    const ProcessResult r = Run("list");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Caf\u00E9\nnone\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(GadgetCliTest, ExtractThenRebuildGivesBackTheSameBank) {
    const Bytes original = GdgBankBytes(kGadgets, 12);
    WriteFileBytes(BankPath(), original);
    const ProcessResult extract = Run("extract");
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(extract.out + extract.err, "");
    EXPECT_EQ(ReadFileText(work / "GDGDATA.TXT"), GdgManifestText(kGadgets, 12));
    // A u8 literal is taken as UTF-8 on every platform, whereas a plain one would be read in the
    // system's code page on Windows. Images are numbered from 000, so this is the second.
    EXPECT_TRUE(std::filesystem::exists(work / u8"Caf\u00E9_001.tga"));

    const ProcessResult rebuild = Run("rebuild");
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_EQ(rebuild.out + rebuild.err, "");
    EXPECT_EQ(ReadFileBytes(BankPath()), original);

    // Everything a bank holds is in its loose files, so one made from them is the same.
    std::filesystem::remove(BankPath());
    const ProcessResult create = Run("rebuild");
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(ReadFileBytes(BankPath()), original);
}

TEST_F(GadgetCliTest, FailuresPrintTheMessagesInDialogOrderAndExitWithOne) {
    // A bank without gadgets counts as unreadable for all three commands. Rebuild fails with them
    // because it loads the bank that is there before it packs anything.
    WriteFileBytes(BankPath(), GdgBankBytes({}));
    for (const char* command : {"list", "extract", "rebuild"}) {
        const ProcessResult r = Run(command);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_EQ(r.err, "Tarnwick: Error loading GDG File\n") << command;
    }

    Bytes damaged = GdgBankBytes(kGadgets);
    // 0xEE puts the data at byte 238. The image is 3 by 1 pixels of 16 bits, 6 bytes, so it
    // reaches to byte 244, the number in the message, past the end at byte 154.
    damaged[GadgetTableOffset(kGadgets, 0) + 16 + 12] = 0xEE;  // the second image's data lies far out
    WriteFileBytes(BankPath(), damaged);
    const ProcessResult extract = Run("extract");
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_EQ(extract.err,
              "Tarnwick: menu.gdg is cut short at byte 154: image 1 of gadget 'Caf\xC3\xA9' reaches to byte 244, so it "
              "was not extracted.\nTarnwick: Error creating output files.\nTarnwick: Error extracting GDG file\n");

    // remove returns false for a file that isn't there, so this works whether or not the failed
    // extract wrote the manifest. The rebuild then complains of the manifest, not of the bank: the
    // bad image position doesn't stop the bank from loading.
    std::filesystem::remove(work / "GDGDATA.TXT");
    const ProcessResult rebuild = Run("rebuild");
    EXPECT_EQ(rebuild.exitCode, 1);
    EXPECT_EQ(rebuild.err, "Tarnwick: Could not open GDGDATA.TXT.\nTarnwick: Error rebuilding GDG File\n");

    // A name of 32 characters, one past the longest allowed.
    WriteFileText(work / "GDGDATA.TXT", "0\r\n1\r\n0\t" + std::string(32, 'x') + "\r\n");
    const ProcessResult longName = Run("rebuild");
    EXPECT_EQ(longName.exitCode, 1);
    EXPECT_EQ(longName.err, "Tarnwick: The gadget name '" + std::string(32, 'x') +
                                "' in GDGDATA.TXT is longer than 31 characters.\nTarnwick: Error rebuilding GDG File\n");
    EXPECT_EQ(ReadFileBytes(BankPath()), damaged) << "the old bank stays";
}

TEST(GadgetSamples, TheSampleBankListsExtractsAndRebuildsUnchanged) {
    TempFolder folder;
    const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::filesystem::path bank = folder.Path() / "samples/gadget/ScrnGadg.gdg";
    const Bytes original = ReadFileBytes(bank);
    // Guards the comparison at the end, which two empty reads would pass.
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(RunCli({"gadget", "list", bank.string()}, folder.Path()).out,
              "ButtonOK\nButtonCancel\nSliderTrack\nSliderKnob\nIcons\nSpacer\n");
    EXPECT_EQ(RunCli({"gadget", "extract", bank.string()}, folder.Path()).exitCode, 0);
    // Buttons and icons are 32-bit, the slider's parts 16-bit; the spacer has no images.
    EXPECT_EQ(ReadFileBytes(bank.parent_path() / "ButtonOK_002.tga")[16], 32);
    EXPECT_EQ(ReadFileBytes(bank.parent_path() / "Icons_003.tga")[16], 32);
    EXPECT_EQ(ReadFileBytes(bank.parent_path() / "SliderKnob_001.tga")[16], 16);
    EXPECT_FALSE(std::filesystem::exists(bank.parent_path() / "Spacer_000.tga"));
    EXPECT_EQ(RunCli({"gadget", "rebuild", bank.string()}, folder.Path()).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(bank), original);
}

}  // namespace
}  // namespace tarnwick::test
