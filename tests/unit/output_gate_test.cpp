/*
 * Checks the gate that decides whether an extract may create a file: the name has to be plain, and
 * neither reserved nor held by another owner, compared without regard to case. Names are reserved
 * first, then planned for an owner or claimed at creation. A refusal is worded once and handed to
 * whoever asks first, the owner's writer or the command. The tests share a temporary folder with a
 * small packed file in it, and compare both the wording of the refusals and the files left on
 * disk. The last test reaches the gate through scopes instead of calling it directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/output_gate.h"
#include "platform/binary_file.h"
#include "platform/folder.h"
#include "platform/replacement_file.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::wstring>;

// The texts keep the order of the problems, so a comparison with a list checks the order as well
// as the wording.
Texts ProblemTexts(const StepResult& result) {
    Texts texts;
    for (const Problem& problem : result.problems) texts.push_back(problem.text);
    return texts;
}

class OutputGateTest : public ::testing::Test {
protected:
    // A gate as an extract of "Bank.pix" holds it: the packed file, its manifest, and the
    // picture "Note" planned.
    OutputGateTest() {
        test::WriteFileBytes("Bank.pix", packed_);
        // The second argument is the wording that ends a refusal: "would be 'Bank.pix', the file
        // being extracted."
        gate_.Reserve(L"Bank.pix", L"the file being extracted");
        gate_.ReserveList(L"PIXDATA.TXT", kExtractListRole);
        // EXPECT rather than ASSERT, because a failing ASSERT returns from the function, which a
        // constructor doesn't allow.
        EXPECT_TRUE(gate_.Plan(note_, L"Note.tga"));
    }

    // Members are built in the order declared, before the constructor's body runs, so the folder
    // has to stay first: the body writes Bank.pix by its bare name, and that must land in here. It
    // is also destroyed last.
    test::TempFolder folder_;
    ScopedRecordingUi ui_;
    const test::Bytes packed_ = {1, 2, 3};
    const OutputOwner note_{L"picture", L"Note", 0};
    OutputGate gate_;
};

TEST_F(OutputGateTest, CreatesTheFilesOfTheirOwnerAndListsThem) {
    BinaryFile note;
    ASSERT_TRUE(gate_.Create(note_, L"Note.tga", note, ShareMode::DenyWrite));
    note.Write("n", 1);
    note.Close();
    // A file the owner did not plan is claimed as it is created.
    const OutputOwner title{L"picture", L"Title", 1};
    BinaryFile first;
    ASSERT_TRUE(gate_.Create(title, L"Title_0.tga", first, ShareMode::DenyWrite));
    first.Close();
    BinaryFile second;
    ASSERT_TRUE(gate_.Create(title, L"Title_1000.tga", second, ShareMode::DenyWrite));
    second.Close();
    TextFile manifest;
    ASSERT_TRUE(gate_.CreateList(L"PIXDATA.TXT", kExtractListRole, manifest));
    manifest.Close();
    // Created again: listed once.
    BinaryFile again;
    // The same owner may create its file again, and a name that differs only in case reaches the
    // same file: the "n" written above is gone afterwards, and the list keeps the first spelling
    // in its first place.
    ASSERT_TRUE(gate_.Create(note_, L"note.TGA", again, ShareMode::DenyWrite));
    again.Close();

    EXPECT_TRUE(ui_.MessageTexts().empty());
    EXPECT_FALSE(gate_.AnyRefused());
    EXPECT_EQ(test::ReadFileText("Note.tga"), "");
    EXPECT_EQ(gate_.CreatedFiles(), (Texts{L"Note.tga", L"Title_0.tga", L"Title_1000.tga", L"PIXDATA.TXT"}));
    // An owner's files are found by its name without regard to case, in the order they were
    // created.
    EXPECT_EQ(gate_.CreatedFilesOf(L"TITLE"), (Texts{L"Title_0.tga", L"Title_1000.tga"}));
    EXPECT_EQ(gate_.CreatedFilesOf(L"Nobody"), Texts{});
}

TEST_F(OutputGateTest, RefusesWhatAnOwnerMayNotWriteSayingWhyAndCreatesNothing) {
    // The first seven cases fail because the name is not plain, the last three because it is
    // taken. The check covers the file name too: 'x' alone would do, but its file 'x.' ends in a
    // dot. The message names the owner in either case.
    const struct {
        const wchar_t* ownerName;
        const wchar_t* fileName;
        std::wstring message;
    } cases[] = {
        {L"../up", L"../up.tga", L"The picture name '../up' is not a plain file name, so it was not extracted."},
        {L"sub/x", L"sub/x.tga", L"The picture name 'sub/x' is not a plain file name, so it was not extracted."},
        {L"C:x", L"C:x.tga", L"The picture name 'C:x' is not a plain file name, so it was not extracted."},
        {L"x", L"x.", L"The picture name 'x' is not a plain file name, so it was not extracted."},
        {L"CON", L"CON.tga", L"The picture name 'CON' is not a plain file name, so it was not extracted."},
        {L"tab\tx", L"tab\tx.tga",
         L"The picture name '" + ShownName(L"tab\tx") + L"' is not a plain file name, so it was not extracted."},
        {L"", L".tga", L"The picture name '' is not a plain file name, so it was not extracted."},
        {L"note", L"NOTE.tga",
         L"The picture 'note' was not extracted: its file 'NOTE.tga' would be 'Note.tga', the file of the picture "
         L"'Note'."},
        {L"bank", L"bank.PIX",
         L"The picture 'bank' was not extracted: its file 'bank.PIX' would be 'Bank.pix', the file being extracted."},
        {L"pixdata", L"pixdata.txt",
         L"The picture 'pixdata' was not extracted: its file 'pixdata.txt' would be 'PIXDATA.TXT', the list the "
         L"extract writes."},
    };
    // Index 0 belongs to the fixture's "Note", so 'note' at index 8 is another owner whose file
    // differs from the planned one only in case.
    std::size_t index = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.fileName));
        ui_.Clear();
        const OutputOwner owner{L"picture", c.ownerName, index++};
        BinaryFile file;
        EXPECT_FALSE(gate_.Create(owner, c.fileName, file, ShareMode::DenyWrite));
        EXPECT_FALSE(file.IsOpen());
        // An error of 0 shows that no open was tried; a refusal by the system would have left its
        // code here.
        EXPECT_EQ(file.OpenError(), 0u) << "the gate refused it, not the system";
        EXPECT_TRUE(ui_.MessageTexts().empty()) << "the writer's result says it";
        // Asking for the refusal also takes its wording out of the gate. Further calls still
        // report failure but carry no problem, and TakeRefusals finds nothing left.
        const StepResult refusal = gate_.Refusal(owner);
        EXPECT_FALSE(refusal.succeeded);
        EXPECT_EQ(ProblemTexts(refusal), Texts{c.message});
        EXPECT_TRUE(gate_.IsRefused(owner));
        // Refused once, the owner writes nothing else, and is not named again.
        EXPECT_FALSE(gate_.Create(owner, L"other" + std::to_wstring(index) + L".tga", file, ShareMode::DenyWrite));
        EXPECT_FALSE(gate_.Refusal(owner).succeeded);
        EXPECT_TRUE(gate_.Refusal(owner).problems.empty());
        EXPECT_TRUE(gate_.TakeRefusals().problems.empty());
    }
    EXPECT_TRUE(ui_.MessageTexts().empty());
    // Tells a name that is not plain from one that clashes: '../up' is the first case, 'note' the
    // eighth, refused because its file is taken.
    EXPECT_TRUE(gate_.IsRefusedForItsName({L"picture", L"../up", 1}));
    EXPECT_FALSE(gate_.IsRefusedForItsName({L"picture", L"note", 8}));
    // Note.tga is missing from the listing too: planning holds a name but creates no file.
    EXPECT_EQ(test::FolderListing(folder_.Path()), std::vector<std::string>{"Bank.pix"});
    EXPECT_EQ(test::ReadFileBytes("Bank.pix"), packed_);
    EXPECT_TRUE(gate_.CreatedFiles().empty());
}

// What planning refused is kept, in the order found, for the command to say before it writes;
// a writer whose owner was refused then has nothing more to say.
TEST_F(OutputGateTest, KeepsThePlannedRefusalsInOrderUntilTaken) {
    // The same name as the fixture's picture but for case, with another index, so the gate takes
    // it for a second owner.
    const OutputOwner upper{L"picture", L"NOTE", 1};
    const OutputOwner bank{L"picture", L"bank", 2};
    EXPECT_FALSE(gate_.Plan(upper, L"NOTE.tga"));
    EXPECT_TRUE(gate_.Plan({L"picture", L"Title", 3}, L"Title.tga"));
    EXPECT_FALSE(gate_.Plan(bank, L"bank.pix"));
    // NOTE_1.tga is free, but the owner was already refused. The second attempt adds no problem,
    // which is why two texts come back below, not three.
    EXPECT_FALSE(gate_.Plan(upper, L"NOTE_1.tga")) << "refused once";
    EXPECT_TRUE(ui_.MessageTexts().empty());
    const StepResult refusals = gate_.TakeRefusals();
    // Unlike Refusal, which fails for its owner, the collected refusals count as a success even
    // with problems in them.
    EXPECT_TRUE(refusals.succeeded) << "the rest is extracted";
    EXPECT_EQ(ProblemTexts(refusals),
              (Texts{L"The picture 'NOTE' was not extracted: its file 'NOTE.tga' would be 'Note.tga', the file of the "
                     L"picture 'Note'.",
                     L"The picture 'bank' was not extracted: its file 'bank.pix' would be 'Bank.pix', the file being "
                     L"extracted."}));
    EXPECT_TRUE(gate_.TakeRefusals().problems.empty());
    EXPECT_TRUE(gate_.Refusal(bank).problems.empty());
    // A refusal a writer meets later is its own, and the others' stay for the command.
    const OutputOwner list{L"picture", L"pixdata", 4};
    const OutputOwner dot{L"picture", L"dot", 5};
    BinaryFile file;
    EXPECT_FALSE(gate_.Create(list, L"pixdata.txt", file, ShareMode::DenyWrite));
    EXPECT_FALSE(gate_.Create(dot, L"dot.", file, ShareMode::DenyWrite));
    // 'pixdata' was refused before 'dot', yet asking for dot's refusal takes that one alone and
    // leaves the earlier one for TakeRefusals.
    EXPECT_EQ(ProblemTexts(gate_.Refusal(dot)),
              Texts{L"The picture name 'dot' is not a plain file name, so it was not extracted."});
    EXPECT_EQ(ProblemTexts(gate_.TakeRefusals()),
              Texts{L"The picture 'pixdata' was not extracted: its file 'pixdata.txt' would be 'PIXDATA.TXT', the "
                    L"list the extract writes."});
    EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(OutputGateTest, ANewFileTakesThePlaceOfWhatIsThereThroughTheGateOnly) {
    test::WriteFileBytes("Note.tga", {9});
    ReplacementFile note;
    // A file already on disk is no reason to refuse; only reservations and other owners are. The
    // old byte stays readable until Commit puts the new content in its place.
    ASSERT_TRUE(gate_.Create(note_, L"Note.tga", note));
    note.File().Write("new", 3);
    EXPECT_EQ(test::ReadFileText("Note.tga"), std::string(1, '\x09')) << "until committed";
    ASSERT_TRUE(note.Commit());
    EXPECT_EQ(test::ReadFileText("Note.tga"), "new");

    ReplacementFile packed;
    // The replacing form of Create passes the same check, so the reserved packed file can't be
    // replaced this way either.
    EXPECT_FALSE(gate_.Create({L"file", L"Bank.pix", 1}, L"Bank.pix", packed));
    EXPECT_EQ(test::ReadFileBytes("Bank.pix"), packed_);
}

TEST_F(OutputGateTest, AListIsNeverThePackedFile) {
    // An archive named like its own manifest.
    OutputGate gate;
    // A fresh gate is needed here, as the fixture's has already reserved this name as a list. The
    // spelling differs in case from the one asked for below.
    gate.Reserve(L"pixdata.TXT", L"the file being extracted");
    test::WriteFileBytes("pixdata.TXT", packed_);
    TextFile manifest;
    EXPECT_FALSE(gate.CreateList(L"PIXDATA.TXT", kExtractListRole, manifest));
    // Appending has to be refused as well as creating, or the list's lines would end up behind the
    // packed bytes.
    EXPECT_FALSE(gate.AppendToList(L"PIXDATA.TXT", kExtractListRole, manifest));
    EXPECT_FALSE(manifest.IsOpen());
    EXPECT_TRUE(ui_.MessageTexts().empty()) << "the caller words it";
    EXPECT_EQ(test::ReadFileBytes("pixdata.TXT"), packed_);

    // A list written in parts is opened at its end.
    test::WriteFileBytes("TEXDATA.TXT", {'a'});
    TextFile list;
    ASSERT_TRUE(gate_.AppendToList(L"TEXDATA.TXT", kExtractListRole, list));
    list.Write("b");
    list.Close();
    EXPECT_EQ(test::ReadFileText("TEXDATA.TXT"), "ab");
    // A list that was there before counts among the created files once it has been appended to.
    EXPECT_EQ(gate_.CreatedFiles(), Texts{L"TEXDATA.TXT"});
}

TEST_F(OutputGateTest, AGateOfAnotherFolderCreatesThere) {
    fs::create_directory("home");
    OutputGate home(JoinPath(CurrentFolder(), L"home"));
    home.Reserve(L"Bank.pix", L"the file being extracted");
    BinaryFile file;
    ASSERT_TRUE(home.Create({L"file", L"a.tga", 0}, L"a.tga", file, ShareMode::DenyWrite));
    file.Close();
    EXPECT_TRUE(fs::exists("home/a.tga"));
    EXPECT_FALSE(fs::exists("a.tga"));
    // No bank.pix exists in home, so the refusal rests on the reserved name alone, not on a file
    // found there.
    EXPECT_FALSE(home.Create({L"file", L"bank.pix", 1}, L"bank.pix", file, ShareMode::DenyWrite));
    EXPECT_FALSE(fs::exists("home/bank.pix"));
}

// A writer that doesn't know whose files it writes creates them for the owner of the scope,
// through the command's gate; on its own, as it names them.
TEST_F(OutputGateTest, AWriterCreatesForTheOwnerOfItsScope) {
    // With no gate scope open yet, CreateOutput has no owner to ask about and creates the file
    // under the name given.
    BinaryFile alone;
    ASSERT_TRUE(CreateOutput(L"alone.tga", alone, ShareMode::DenyWrite));
    alone.Close();

    // Declared outside the inner block, so that one gate outlives the first owner's scope and can
    // still list that owner's files at the end.
    OutputGateScope command;
    command.Gate().Reserve(L"Bank.pix", L"the file being extracted");
    {
        // The block ends boom's scope before the one for 'bank' begins; what is created in between
        // belongs to boom.
        const OutputOwnerScope owner({L"sequence", L"boom", 0});
        BinaryFile frame;
        EXPECT_TRUE(CreateOutput(L"boom_0_0_0.tga", frame, ShareMode::DenyWrite));
        frame.Close();
        EXPECT_FALSE(IsOutputOwnerRefused());
    }
    const OutputOwnerScope owner({L"sequence", L"bank", 1});
    BinaryFile frame;
    EXPECT_FALSE(CreateOutput(L"BANK.PIX", frame, ShareMode::DenyWrite));
    EXPECT_TRUE(IsOutputOwnerRefused());
    EXPECT_TRUE(ui_.MessageTexts().empty());
    // Gives the refusal of the owner now in scope, so the writer needs neither the gate nor the
    // owner's name to report it.
    const StepResult refusal = OutputOwnerRefusal();
    EXPECT_FALSE(refusal.succeeded);
    EXPECT_EQ(ProblemTexts(refusal),
              Texts{L"The sequence 'bank' was not extracted: its file 'BANK.PIX' would be 'Bank.pix', the file being "
                    L"extracted."});
    EXPECT_EQ(command.Gate().CreatedFilesOf(L"boom"), Texts{L"boom_0_0_0.tga"});
    EXPECT_EQ(test::ReadFileBytes("Bank.pix"), packed_);
}

}  // namespace
}  // namespace tarnwick
