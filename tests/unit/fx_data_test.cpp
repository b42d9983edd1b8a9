/*
 * Checks how the effects block of an archive and its sequences turn into FXDATA.TXT and one TGA
 * image per frame, and back. Tests build an archive in memory from a fixture, open it, extract,
 * sometimes edit the text, rebuild, and compare files, block and messages. The block lives in the
 * one FX module, so it outlasts an open and a failed command until another block replaces it or
 * the state is reset; loops over cases therefore reset it. Single steps such as RebuildFx return
 * their problems, and the recording UI sees them only once ShowProblems or a whole family
 * operation shows them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/packing_list.h"
#include "effects/fx_data.h"
#include "effects/fx_module.h"
#include "formats/manifest_fields.h"
#include "platform/file_error.h"
#include "platform/text.h"
#include "tests/unit/fx_test_fixture.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Two effects, one without sequence references, and two sequences of opaque frames.
EffectsFixture TwoSequences() {
    // The first effect refers to sequences 0 and 1, the second to none. BOOM.SEQ has two frames of
    // different size and position, one of them at a negative x, and sets every parameter; A.B
    // leaves its rate to the fixture's default, which appears as 10 in the text.
    return {.fx = {{1, 2, 3, 4, {0, 1}}, {-5, 0, 0, 7, {}}},
            .sequences = {{.name = "BOOM.SEQ",
                           .frames = {OpaqueFrame(3, 2, 1, 1, 10), OpaqueFrame(4, 4, -2, 5, 20)},
                           .rate = 20,
                           .loops = 1,
                           .params = {1, 2, 3, 4, 5, 6}},
                          {.name = "A.B", .frames = {OpaqueFrame(2, 2, 0, 0, 30)}, .tailing = 1}}};
}

// A member that has nothing to do with effects: it shows that the FX commands carry other members
// along, and by itself makes an archive without a block.
const Member kCredits{"Credits.txt", {'h', 'i'}};

// An "FXDATA.TXT" of the given effect part (none by default) and sequence lines.
std::string SequencesText(const std::vector<std::string>& lines, const std::string& fxPart = "0\r\n") {
    // The sequence count comes from the number of lines, so a case can spoil one line and leave
    // the rest consistent. One line and the default effect part give "0", "1" and the line, each
    // ended by CR LF.
    std::string text = fxPart + std::to_string(lines.size()) + "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class FxDataTest : public FxFamilyTest {
protected:
    // A reference to the module's live block, not a snapshot: what a test reads through it changes
    // with the next open, rebuild or reset.
    const FxDataBlock& Block() { return TheFxModule().block; }
};

TEST_F(FxDataTest, ExtractWritesTheTextAndOneImagePerFrame) {
    const EffectsFixture effects = TwoSequences();
    ASSERT_TRUE(OpenArchive(EffectsMembers(effects)));
    ASSERT_TRUE(Extract());

    // An effect line holds four parameters, the count of references and the references; with a
    // count of 0 a tab still ends it. A sequence line holds the name padded on the left to 12
    // characters, loops, tailing, six parameters, rate and frame count.
    EXPECT_EQ(ReadFileText(folder.Path() / "FXDATA.TXT"),
              "2\r\n"
              "1\t2\t3\t4\t2\t0\t1\r\n"
              "-5\t0\t0\t7\t0\t\r\n"
              "2\r\n"
              "    BOOM.SEQ\t1\t0\t1\t2\t3\t4\t5\t6\t20\t2\r\n"
              "         A.B\t0\t1\t0\t0\t0\t0\t0\t0\t10\t1\r\n");
    // An image is named after the sequence, the frame's index and its x and y: the second frame,
    // at -2 and 5, becomes BOOM.SEQ_1_-2_5.tga. The position is kept nowhere else in the text, so
    // the name has to carry it back to the rebuild.
    const auto& boom = effects.sequences[0].frames;
    EXPECT_EQ(ReadFileBytes(folder.Path() / "BOOM.SEQ_0_1_1.tga"), FrameTgaBytes(3, 2, boom[0].pixels));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "BOOM.SEQ_1_-2_5.tga"), FrameTgaBytes(4, 4, boom[1].pixels));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "A.B_0_0_0.tga"),
              FrameTgaBytes(2, 2, effects.sequences[1].frames[0].pixels));
    EXPECT_TRUE(ui.Events().empty());
}

TEST_F(FxDataTest, ExtractThenRebuildGivesBackTheArchiveByteForByte) {
    // The expected bytes are built before anything is opened, from the same members, so the
    // comparison doesn't depend on the file that the rebuild replaces.
    const Bytes original = BuildAzp(EffectsMembers(TwoSequences(), {kCredits}));
    ASSERT_TRUE(OpenArchive(EffectsMembers(TwoSequences(), {kCredits})));
    ASSERT_TRUE(Extract());
    ASSERT_TRUE(Rebuild());

    EXPECT_EQ(ReadFileBytes(folder.Path() / "Effects.azp"), original);
    EXPECT_TRUE(ui.Events().empty());
    // The frame files and the block were only on their way into the archive.
    EXPECT_EQ(FolderListing(folder.Path()),
              (std::vector<std::string>{"A.B_0_0_0.tga", "AZPDATA.TXT", "BOOM.SEQ_0_1_1.tga", "BOOM.SEQ_1_-2_5.tga",
                                        "Credits.txt", "Effects.azp", "FXDATA.TXT"}));
}

TEST_F(FxDataTest, AFiveBitFrameFileComesBackAsVersion970WithDecodedPixels) {
    // Red, green, blue 0..31 and a transparency level per pixel; the worked values of the
    // conversion.
    EffectsFixture effects{.sequences = {{.name = "OLD.SEQ",
                                          .frames = {{2, 1, 1, 0, {31, 0, 16, 0, 1, 15, 30, 16}}},
                                          .version = 969}}};
    ASSERT_TRUE(OpenArchive(EffectsMembers(effects)));
    ASSERT_TRUE(Extract());
    // Stored as blue, green, red, alpha. A colour level c becomes c × 255 / 31 rounded down: blue
    // 16 gives 131, red 1 gives 8, green 15 gives 123. Transparency runs the other way from alpha:
    // 0 gives 255 and 16 gives 127.
    const Bytes decoded = {131, 0, 255, 255, 246, 123, 8, 127};
    EXPECT_EQ(ReadFileBytes(folder.Path() / "OLD.SEQ_0_1_0.tga"), FrameTgaBytes(2, 1, decoded));
    ASSERT_TRUE(Rebuild());

    // The rebuild doesn't go back to five bits, so the expected archive is the same fixture with
    // the newer version and the decoded pixels.
    effects.sequences[0].version = 970;
    effects.sequences[0].frames[0].pixels = decoded;
    EXPECT_EQ(ReadFileBytes(folder.Path() / "Effects.azp"), BuildAzp(EffectsMembers(effects)));
}

TEST_F(FxDataTest, RebuildReadsFlagsAsOneOrZeroAndNamesWithoutTheirPadding) {
    // The flags 5 and -3 must both become 1, and the name of the second line has a tab and blanks
    // around it. The effect refers to sequence 3 although the list has two: references are not
    // checked against the count.
    WriteFileText(folder.Path() / "FXDATA.TXT",
                  SequencesText({"  A.SEQ\t5\t-3\t1\t2\t3\t4\t5\t6\t25\t0", "\t  B.SEQ  \t0\t0\t0\t0\t0\t0\t0\t0\t0\t0"},
                                "1\r\n7\t8\t9\t10\t1\t3\r\n"));
    ASSERT_TRUE(RebuildFx());

    // The fixture's rate isn't 0 by default, so B.SEQ states it. RebuildFx is the step before
    // packing, which is why FXData.fx and the frame files can still be read from the folder.
    const EffectsFixture expected{.fx = {{7, 8, 9, 10, {3}}},
                                  .sequences = {{.name = "A.SEQ", .rate = 25, .loops = 1, .tailing = 1,
                                                 .params = {1, 2, 3, 4, 5, 6}},
                                                {.name = "B.SEQ", .rate = 0}}};
    EXPECT_EQ(ReadFileBytes(folder.Path() / "FXData.fx"), FxDataBytes(expected));
    // A sequence of no frames has a frame file of the header alone.
    EXPECT_EQ(ReadFileBytes(folder.Path() / "A.SEQ"), ByteWriter().I32(970).I32(0).I32(0).Data());
}

TEST_F(FxDataTest, RebuildRefusesCountsOutsideTheBlockAndNamesTooLong) {
    struct Case {
        std::string text;
        std::wstring message;
        std::wstring title;
    };
    // The nine fields between name and frame count: two flags, six parameters and the rate. Each
    // case appends its own count.
    const std::string fieldsBeforeFrameCount = "0\t0\t0\t0\t0\t0\t0\t0\t10\t";
    // The counts lie one past a limit or below zero, and the name is 13 characters long, one too
    // many. No frame images exist here, so the cases with 65 and -1 frames also show that the
    // count is checked before an image is opened: otherwise a file error would be reported.
    const std::vector<Case> cases = {
        {"97\r\n", L"Too many FX in file, max = 96.", L"Error"},
        {"-1\r\n", L"FXDATA.TXT gives a count of -1 FX; a count can't be negative.", L"Error"},
        {"1\r\n0\t0\t0\t0\t9\t1\t2\t3\t4\t5\t6\t7\t8\t9\r\n0\r\n", L"Too many sequences for an FX. Max = 8.", L"Error"},
        {"1\r\n0\t0\t0\t0\t-2\r\n0\r\n", L"FXDATA.TXT gives FX 0 a count of -2 sequences; a count can't be negative.",
         L"Error"},
        {"0\r\n257\r\n", L"Too many sequences in file. Max = 256.", L"Error"},
        {"0\r\n-3\r\n", L"FXDATA.TXT gives a count of -3 sequences; a count can't be negative.", L"Error"},
        {SequencesText({"BOOM.SEQ\t" + fieldsBeforeFrameCount + "65"}), L"Too many frames in one sequence. Max = 64.", L"Error"},
        {SequencesText({"BOOM.SEQ\t" + fieldsBeforeFrameCount + "-1"}),
         L"FXDATA.TXT gives sequence 'BOOM.SEQ' a count of -1 frames; a count can't be negative.", L"Error"},
        {SequencesText({"THIRTEEN.SEQ1\t" + fieldsBeforeFrameCount + "0"}),
         L"The sequence name 'THIRTEEN.SEQ1' in FXDATA.TXT is longer than 12 characters.", L"Tarnwick"},
    };
    // The problem travels in the step's result: nothing may be shown until ShowProblems is called,
    // and then exactly one message. A refused text must leave no block file behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.Clear();
        WriteFileText(folder.Path() / "FXDATA.TXT", c.text);
        const StepResult result = RebuildFx();
        EXPECT_FALSE(result.succeeded);
        EXPECT_TRUE(ui.Events().empty()) << "the rebuild reports, the family operation shows";
        ShowProblems(result);
        const auto messages = ui.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].title, c.title);
        EXPECT_EQ(messages[0].owner, MessageOwner::None);
        EXPECT_FALSE(fs::exists(folder.Path() / "FXData.fx"));
    }
}

TEST_F(FxDataTest, RebuildTakesTheLargestCountsTheBlockHolds) {
    // 96 effects of 8 references and 256 sequences, each count exactly at its limit. The sequences
    // have no frames, so the test needs no images.
    std::string text = "96\r\n";
    for (int i = 0; i < 96; ++i) text += std::to_string(i) + "\t0\t0\t0\t8\t1\t2\t3\t4\t5\t6\t7\t8\r\n";
    std::vector<std::string> lines;
    for (int i = 0; i < 256; ++i) lines.push_back("S" + std::to_string(i) + ".SEQ\t0\t0\t0\t0\t0\t0\t0\t0\t10\t0");
    WriteFileText(folder.Path() / "FXDATA.TXT", SequencesText(lines, text));
    ASSERT_TRUE(RebuildFx());
    EXPECT_EQ(Block().fxCount, 96);
    // The last slot of each array is the one a limit off by one would lose: reference 7 of effect
    // 95 holds 8, and sequence 255 is S255.SEQ.
    EXPECT_EQ(Block().fx[95].sequenceRefs[7], 8);
    EXPECT_EQ(Block().sequenceCount, 256);
    EXPECT_EQ(SequenceName(Block().sequences[255]), "S255.SEQ");
    EXPECT_TRUE(ui.Events().empty());
}

TEST_F(FxDataTest, ALineShortOfOneNumberReadsItAsZeroAndShortOfTwoAbandonsTheCommand) {
    // The line stops after the fourth parameter, so the reference count is the one number missing
    // and reads as 0.
    WriteFileText(folder.Path() / "FXDATA.TXT", "1\r\n1\t2\t3\t4\r\n0\r\n");
    ASSERT_TRUE(RebuildFx());
    EXPECT_EQ(Block().fx[0].fxParam4, 4);
    EXPECT_EQ(Block().fx[0].sequenceRefCount, 0);

    // The first rebuild left this file. It has to go, or the check below that the second one wrote
    // none would fail.
    fs::remove(folder.Path() / "FXData.fx");
    WriteFileText(folder.Path() / "FXDATA.TXT", "1\r\n1\t2\t3\r\n0\r\n");
    // With the fourth parameter missing too, the step doesn't return a result with a problem: the
    // exception leaves it, so there is nothing for ShowProblems to show.
    EXPECT_THROW(RebuildFx(), InvalidArgumentError);
    EXPECT_TRUE(ui.Events().empty()) << "no message of the command's own";
    EXPECT_FALSE(fs::exists(folder.Path() / "FXData.fx"));
    EXPECT_EQ(Block().fx[0].fxParam3, 3) << "the block keeps what was read";
}

TEST_F(FxDataTest, ExtractRefusesABlockWhoseCountsReachPastItsArrays) {
    struct Case {
        std::size_t offset;  // of the count in the block
        std::int32_t value;
        std::wstring message;
    };
    // Where the first sequence record starts: 12 bytes of header, then 96 effects of 13 four-byte
    // numbers each (four parameters, the count, eight references), 12 + 96 × 52 = 5004.
    const std::size_t sequence0 = 5004;
    const std::vector<Case> cases = {
        {4, 97, L"FXData.fx counts 97 FX; a count from 0 to 96 was expected."},
        {4, -1, L"FXData.fx counts -1 FX; a count from 0 to 96 was expected."},
        {8, 257, L"FXData.fx counts 257 sequences; a count from 0 to 256 was expected."},
        {8, -7, L"FXData.fx counts -7 sequences; a count from 0 to 256 was expected."},
        {12 + 4, 9, L"FX 0 in FXData.fx counts 9 sequences; a count from 0 to 8 was expected."},
        {sequence0 + 32, 65, L"Sequence 'BOOM.SEQ' in FXData.fx counts 65 frames; a count from 0 to 64 was expected."},
        {sequence0 + 32, -1, L"Sequence 'BOOM.SEQ' in FXData.fx counts -1 frames; a count from 0 to 64 was expected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.value);
        // Each case starts without the block and the text of the case before, so that a block or
        // file found afterwards comes from this case.
        FxFamily().resetState();
        ui.Clear();
        fs::remove(folder.Path() / "FXDATA.TXT");
        std::vector<Member> members = EffectsMembers(TwoSequences());
        // Member 0 is the block, and the count is overwritten in its bytes before the archive is
        // built. Opening still succeeds: the counts are checked when the extract is about to
        // follow them, before FXDATA.TXT is created.
        std::memcpy(members[0].second.data() + c.offset, &c.value, sizeof c.value);
        ASSERT_TRUE(OpenArchive(members));
        EXPECT_FALSE(Extract());
        EXPECT_EQ(ui.MessageTexts(), (std::vector<std::wstring>{c.message, L"Error extracting FX files"}));
        EXPECT_FALSE(fs::exists(folder.Path() / "FXDATA.TXT"));
    }
}

TEST_F(FxDataTest, AShortBlockLeavesTheRestZero) {
    ASSERT_TRUE(OpenArchive(EffectsMembers(TwoSequences())));
    // Makes sure that the module holds a full block first; otherwise the zeros expected below
    // would prove nothing about what the next open clears.
    ASSERT_NE(FindFxSequence(L"BOOM.SEQ"), nullptr);

    // A member shorter than the block, followed in the archive by other bytes: they are not
    // part of the block, and nothing of the block opened before stays.
    const Bytes shortBlock = ByteWriter().I32(970).I32(0).I32(1).Data();
    ASSERT_TRUE(OpenArchive({{"FXData.fx", shortBlock}, {"Noise.bin", Bytes(4000, 0x77)}}));
    // The member is 12 bytes long and counts one sequence, whose record lies wholly past its end.
    // The name and rate would show 0x77 bytes if the read ran on into Noise.bin, or BOOM.SEQ and
    // 20 if the old block stayed.
    EXPECT_EQ(Block().sequenceCount, 1);
    EXPECT_EQ(SequenceName(Block().sequences[0]), "");
    EXPECT_EQ(Block().sequences[0].rate, 0);

    // The same for the member that Extract reads where it lies; the loose file the unpack
    // wrote beside it is not read again.
    const Bytes emptyBlock = ByteWriter().I32(970).I32(0).I32(0).Data();
    ASSERT_TRUE(OpenArchive(EffectsMembers(TwoSequences())));
    ASSERT_TRUE(OpenArchive({{"FXData.fx", emptyBlock}, {"Noise.bin", Bytes(4000, 0x77)}}));
    // The steps of the extract run one at a time here, so that the loose block can be replaced
    // between the unpacking and the FX step. If ExtractFx read that file, the text would list two
    // effects and two sequences.
    ASSERT_TRUE(Shown(ExtractAzpArchive()));
    WriteFileBytes(folder.Path() / "FXData.fx", FxDataBytes(TwoSequences()));
    ASSERT_TRUE(ExtractFx());
    EXPECT_EQ(Block().sequences[0].rate, 0);
    EXPECT_EQ(ReadFileText(folder.Path() / "FXDATA.TXT"), "0\r\n0\r\n");
}

TEST_F(FxDataTest, AnArchiveWithoutTheBlockOpensAndKeepsTheBlockItHad) {
    ASSERT_TRUE(OpenArchive(EffectsMembers(TwoSequences())));
    ASSERT_TRUE(OpenArchive({kCredits}, "Other.azp"));
    // Opening replaces the block only when the archive has one, so the two sequences still come
    // from the first archive.
    EXPECT_EQ(Block().sequenceCount, 2);
}

TEST_F(FxDataTest, AMissingFrameFileFailsThatSequenceOnly) {
    EffectsFixture effects = TwoSequences();
    effects.sequences.push_back({.name = "LAST.SEQ", .frames = {OpaqueFrame(1, 1, 0, 0, 50)}});
    std::vector<Member> members = EffectsMembers(effects);
    // Member 0 is the block, so this is the first sequence's frame file. The block still lists the
    // sequence, which is what makes the extract look for it.
    members.erase(members.begin() + 1);  // BOOM.SEQ
    ASSERT_TRUE(OpenArchive(members));
    EXPECT_FALSE(Extract());

    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::wstring>{ErrorMessage(2, L"opening file 'BOOM.SEQ'"), L"Error extracting FX files"}));
    // The text is written in spite of the failure, and the sequences after the missing one still
    // get their line and images.
    EXPECT_NE(ReadFileText(folder.Path() / "FXDATA.TXT").find("    LAST.SEQ\t"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder.Path() / "A.B_0_0_0.tga"));
    EXPECT_TRUE(fs::exists(folder.Path() / "LAST.SEQ_0_0_0.tga"));
}

TEST_F(FxDataTest, AFrameImageThatCannotBeWrittenFailsTheExtract) {
    // A folder under the name of the second frame's image makes creating that file fail without
    // relying on permissions.
    fs::create_directory(folder.Path() / "BOOM.SEQ_1_-2_5.tga");
    ASSERT_TRUE(OpenArchive(EffectsMembers(TwoSequences())));
    EXPECT_FALSE(Extract());
    const auto texts = ui.MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    // The text in the parentheses depends on the system, so the comparison stops before it.
    EXPECT_NE(texts[0].find(L"creating file 'BOOM.SEQ_1_-2_5.tga' ("), std::wstring::npos) << WideToUtf8(texts[0]);
    EXPECT_EQ(texts[1], L"Error extracting FX files");
    EXPECT_TRUE(fs::exists(folder.Path() / "A.B_0_0_0.tga")) << "the other sequences are extracted";
}

// Names that would reach outside the folder, or the files the FX commands themselves use.
TEST_F(FxDataTest, SequenceNamesThatAreNoPlainFileNamesNameNoFile) {
    // Two folders side by side: the commands run in "work", so a name starting with "../outside/"
    // would reach the other one if it were used as a path.
    const fs::path outside = folder.Path() / "outside";
    const fs::path work = folder.Path() / "work";
    fs::create_directories(outside);
    fs::create_directories(work);
    fs::current_path(work);
    WriteFileText(outside / "victim.seq", "keep");
    struct Case {
        std::string name;
        const wchar_t* why;
    };
    // The first four names are no plain file names. The others are the archive, its two lists and
    // the block; three of them are spelled in another letter case, so the comparison has to ignore
    // it.
    const std::vector<Case> cases = {
        {"../outside/v", L"is not a plain file name"},
        {"..", L"is not a plain file name"},
        {"C:victim.seq", L"is not a plain file name"},
        {"tab\tname", L"is not a plain file name"},
        {"EFFECTS.AZP", L"is the name of the archive or of one of its lists"},
        {"fxdata.txt", L"is the name of the archive or of one of its lists"},
        {"FXData.fx", L"is the name of the archive or of one of its lists"},
        {"azpdata.txt", L"is the name of the archive or of one of its lists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FxFamily().resetState();
        ui.Clear();
        EffectsFixture effects = TwoSequences();
        effects.sequences[1].name = c.name;
        std::vector<Member> members = EffectsMembers(effects);
        members.erase(members.begin() + 2);  // the archive can't hold such a member as a file
        WriteFileBytes(work / "Effects.azp", BuildAzp(members));
        ASSERT_TRUE(OpenFamilyFile(FxFamily(), (work / "Effects.azp").wstring()));
        // The renamed sequence has no member in the archive, so this message also shows that the
        // name is checked before its frame file is looked for: that would give a file error
        // instead.
        const std::wstring expected =
            L"The sequence name '" + ShownName(c.name) + L"' " + c.why + L", so no file is named after it.";

        EXPECT_FALSE(Extract());
        EXPECT_EQ(ui.MessageTexts(), (std::vector<std::wstring>{expected, L"Error extracting FX files"}));
        EXPECT_TRUE(fs::exists(work / "BOOM.SEQ_0_1_1.tga"));

        // The text as a user could write it: the rebuild refuses the name before any file.
        ui.Clear();
        // A tab separates the fields of a line, so the name that holds one can't be written in the
        // text.
        if (c.name.find('\t') == std::string::npos) {
            WriteFileText(work / "FXDATA.TXT",
                          SequencesText({c.name + "\t0\t0\t0\t0\t0\t0\t0\t0\t10\t1"}));
            EXPECT_FALSE(Rebuild());
            EXPECT_EQ(ui.MessageTexts(), (std::vector<std::wstring>{expected, L"Error rebuilding FX files"}));
        }

        ui.Clear();
        FxFamily().afterOpen();
        // Deleting goes by the names in the block as well, so it has to refuse the same name, with
        // the same message, and touch neither the archive nor the other folder.
        const StepResult deleted = DeleteFxMemberFiles();
        EXPECT_TRUE(ui.Events().empty()) << "the step reports, the family operation shows";
        ShowProblems(deleted);
        EXPECT_EQ(ui.MessageTexts(), std::vector<std::wstring>{expected});
        EXPECT_EQ(ReadFileText(outside / "victim.seq"), "keep");
        EXPECT_TRUE(fs::exists(work / "Effects.azp"));
    }
    // Checked once after all the cases: a file written or deleted there by one of them would show
    // in the listing.
    EXPECT_EQ(FolderListing(outside), std::vector<std::string>{"victim.seq"});
    // Windows doesn't delete a folder that is a process's current one, so the test steps out of
    // "work" before the temporary folder is cleared away.
    fs::current_path(folder.Path());
}

TEST_F(FxDataTest, FindFxSequenceIgnoresLetterCaseAndLooksOnlyAtSequencesInUse) {
    ASSERT_TRUE(OpenArchive(EffectsMembers(TwoSequences())));
    // Comparing addresses shows that the result points into the module's own block, at the record
    // of that index, and not at a copy.
    EXPECT_EQ(FindFxSequence(L"boom.seq"), &Block().sequences[0]);
    EXPECT_EQ(FindFxSequence(L"a.b"), &Block().sequences[1]);
    EXPECT_EQ(FindFxSequence(L""), nullptr);
    EXPECT_EQ(FindFxSequence(L"FXData.fx"), nullptr);
    // The record of A.B stays in the array; lowering the count alone must be enough to hide it.
    TheFxModule().block.sequenceCount = 1;
    EXPECT_EQ(FindFxSequence(L"A.B"), nullptr);
    TheFxModule().block.sequenceCount = 100000;  // as a damaged block may say
    // A name that isn't there makes the search run to its end, which has to be the 256 records of
    // the array and not the count.
    EXPECT_EQ(FindFxSequence(L"NOT.THERE"), nullptr);
}

// The index gives what FindFxSequence gives, for every name: the first in record order of
// several that meet ignoring letter case, none for an empty name or one past the count.
TEST_F(FxDataTest, TheSequenceIndexFindsWhatFindFxSequenceFinds) {
    ASSERT_TRUE(OpenArchive(EffectsMembers(TwoSequences())));
    FxDataBlock& block = TheFxModule().block;
    // Records past the two in use: a second BOOM.SEQ in another letter case, an empty name and
    // LATE.SEQ. The counts below bring them into use step by step: 4 takes in the double and the
    // empty name, 100000 reaches LATE.SEQ too.
    SetNameField(block.sequences[2].name, "Boom.Seq");
    SetNameField(block.sequences[3].name, "");
    SetNameField(block.sequences[4].name, "LATE.SEQ");
    const std::wstring names[] = {L"boom.seq", L"BOOM.SEQ", L"a.b", L"A.B", L"", L"FXData.fx", L"late.seq", L"NOT.THERE"};
    for (const int count : {0, 1, 2, 4, 100000}) {
        block.sequenceCount = count;
        // A new index for each count, made after the count has changed, since it is built from the
        // block as it stands.
        const FxSequenceIndex index(block);
        for (const std::wstring& name : names) {
            SCOPED_TRACE(WideToUtf8(name) + " of " + std::to_string(count));
            // Both return record addresses, so finding the second BOOM.SEQ instead of the first
            // would differ even though the names match.
            EXPECT_EQ(index.Find(name), FindFxSequence(name));
        }
    }
    block.sequenceCount = 4;
    // States the expected record outright: the comparison above would also pass if both searches
    // agreed on the wrong one.
    EXPECT_EQ(FxSequenceIndex(block).Find(L"BOOM.seq"), &block.sequences[0]);
}

// A sequence whose frames can't be extracted is reported and the others still extracted; the
// command then fails once, after every problem in the order the sequences come.
TEST_F(FxDataTest, ExtractSaysWhyEachSequenceFailedInOrderThenFailsOnce) {
    EffectsFixture effects = TwoSequences();
    effects.sequences.push_back({.name = "LAST.SEQ", .frames = {OpaqueFrame(1, 1, 0, 0, 50)}});
    std::vector<Member> members = EffectsMembers(effects);
    const std::int32_t tooMany = 65;
    // The order of these two edits matters: A.B is member 2 only while BOOM.SEQ is still in the
    // list. The block goes on counting one frame for A.B; it is the frame file that disagrees,
    // with 65.
    std::memcpy(members[2].second.data() + 8, &tooMany, sizeof tooMany);  // A.B's frame count
    members.erase(members.begin() + 1);  // BOOM.SEQ
    ASSERT_TRUE(OpenArchive(members));
    EXPECT_FALSE(Extract());

    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::wstring>{ErrorMessage(2, L"opening file 'BOOM.SEQ'"),
                                         L"The frame file 'A.B' counts more frames than a sequence can hold, so its "
                                         L"frames were not extracted.",
                                         L"Error extracting FX files"}));
    EXPECT_TRUE(fs::exists(folder.Path() / "LAST.SEQ_0_0_0.tga"));
}

// The rebuild writes the frame files and the block through its gate: none of them may be the
// archive, while a sequence listed twice writes its one frame file twice, as the list asks.
TEST_F(FxDataTest, TheRebuildsFilesAreNeverTheArchive) {
    ASSERT_TRUE(OpenArchive(EffectsMembers(TwoSequences())));
    ASSERT_TRUE(Extract());
    // These bytes needn't form an archive. They stand in for the packed file, and the check below
    // wants them back unchanged.
    const Bytes old = ByteWriter().Ascii("an archive named like the block").Data();
    WriteFileBytes(folder.Path() / "fxdata.FX", old);
    // Points the rebuild at another packed file without opening it. The name equals FXData.fx but
    // for letter case, so writing the block would overwrite the archive wherever the file system
    // ignores case.
    FxFamily().setPackedFilePath(folder.File("fxdata.FX"));
    EXPECT_FALSE(Rebuild());
    const auto texts = ui.MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find(L"'FXData.fx'"), std::wstring::npos) << WideToUtf8(texts[0]);
    EXPECT_NE(texts[0].find(L"the file being rebuilt"), std::wstring::npos) << WideToUtf8(texts[0]);
    EXPECT_EQ(texts[1], L"Error rebuilding FX files");
    EXPECT_EQ(ReadFileBytes(folder.Path() / "fxdata.FX"), old);

    ui.Clear();
    FxFamily().setPackedFilePath(folder.File("Effects.azp"));
    const std::string boom = "BOOM.SEQ\t1\t0\t1\t2\t3\t4\t5\t6\t20\t2";
    // Both lines use the two BOOM.SEQ images already extracted, so its frame file is written twice
    // under one name. The gate must let that pass, and the block must keep both records.
    WriteFileText(folder.Path() / "FXDATA.TXT", SequencesText({boom, boom}));
    EXPECT_TRUE(Rebuild());
    EXPECT_TRUE(ui.Events().empty());
    EXPECT_EQ(Block().sequenceCount, 2);
    EXPECT_EQ(SequenceName(Block().sequences[1]), "BOOM.SEQ");
}

// Whether a member is a sequence, for its loose form, follows the block the module holds now:
// the one of the archive opened last, or none after a reset.
TEST_F(FxDataTest, AMembersLooseFormFollowsTheBlockHeldNow) {
    // The form of an ordinary member, to compare with once BOOM.SEQ is no longer a sequence.
    const MemberLooseForm plain{MemberSource::AnyFile, L"BOOM.SEQ"};
    const auto form = [](const std::wstring& member) { return FxFamily().memberLooseForm(member); };
    ASSERT_TRUE(OpenArchive(EffectsMembers(TwoSequences())));
    EXPECT_EQ(form(L"boom.seq").source, MemberSource::SeveralFiles);
    // The block itself is in the same class as a sequence, since its loose form isn't one file of
    // its name; it is asked for in another letter case on purpose.
    EXPECT_EQ(form(L"FXDATA.FX").source, MemberSource::SeveralFiles);

    // Another archive whose block has other sequences, and holds BOOM.SEQ as a plain member.
    const EffectsFixture other{.sequences = {{.name = "OTHER.SEQ", .frames = {OpaqueFrame(1, 1, 0, 0, 5)}}}};
    ASSERT_TRUE(OpenArchive(EffectsMembers(other, {{"BOOM.SEQ", {'x'}}}), "Other.azp"));
    // The same name now gives the other answer, so nothing remembered from the first archive may
    // decide it.
    EXPECT_EQ(form(L"BOOM.SEQ").source, plain.source);
    EXPECT_EQ(form(L"BOOM.SEQ").sourceFile, plain.sourceFile);
    EXPECT_EQ(form(L"other.seq").source, MemberSource::SeveralFiles);

    FxFamily().resetState();
    // With the block gone, a name that was a sequence a moment ago counts as an ordinary member.
    EXPECT_EQ(form(L"other.seq").source, MemberSource::AnyFile);
}

}  // namespace
}  // namespace tarnwick::test
