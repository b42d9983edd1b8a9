// The work folder in the window: Extract To... and Rebuild From... choose it, the window
// remembers it for each packed file, and the commands read and write their loose files there.
#include <filesystem>

#include "commands/menu_commands.h"
#include "commands/view_mode.h"
#include "platform/text.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/bank_families.h"
#include "tests/support/bank_fixtures.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;
using Kind = RecordingUi::Event::Kind;
using Names = std::vector<std::string>;

class WorkFolderDialogTest : public DialogTest, public testing::WithParamInterface<BankFamily> {
protected:
    const Family& TheFamily() const { return *FindFamily(GetParam().familyKey); }
    fs::path BankPath() const { return folder.Path() / GetParam().fileName; }
    fs::path WorkPath() const { return folder.Path() / "work"; }

    void OpenBank() {
        if (!fs::exists(BankPath())) WriteFileBytes(BankPath(), GetParam().bank);
        Open(TheFamily(), GetParam().fileName);
    }
    // Chooses a Work menu command, the folder dialog answering `chosen`.
    void ChooseWork(int command, const fs::path& chosen) {
        ui.AnswerNextFolderDialog(chosen.wstring());
        dialog->OnCommand(command);
    }
    // What lies beside the packed file besides itself and the work folder.
    Names BesideTheBank() const {
        Names beside;
        for (const std::string& name : FolderListing(folder.Path())) {
            if (name != GetParam().fileName && name != "work") beside.push_back(name);
        }
        return beside;
    }
    std::string ShownFolder(const fs::path& path) const { return path.string(); }
};

TEST_P(WorkFolderDialogTest, ExtractToWritesIntoTheChosenFolderAndRebuildReadsFromIt) {
    OpenBank();
    fs::create_directory(WorkPath());
    ChooseWork(kCmdWorkExtractTo, WorkPath());
    // The folder dialog starts in the work folder of the day: the packed file's own.
    ASSERT_EQ(ui.Events().size(), 3u);  // the file dialog, the folder dialog, the beep
    EXPECT_EQ(ui.Events()[1].kind, Kind::FolderDialog);
    EXPECT_EQ(fs::path(ui.Events()[1].filter), fs::path(folder.Path() / ""));
    EXPECT_EQ(ui.BeepCount(), 1);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ReadFileText(WorkPath() / GetParam().manifestName), GetParam().manifest);
    EXPECT_TRUE(fs::exists(WorkPath() / GetParam().firstLooseFile));
    EXPECT_TRUE(fs::exists(WorkPath() / GetParam().lastLooseFile));
    EXPECT_EQ(BesideTheBank(), Names{});
    const std::size_t files = FolderListing(WorkPath()).size();
    EXPECT_EQ(StatusText(), "Extracted " + std::to_string(files) + " files into " + ShownFolder(WorkPath()));

    // Nothing beside the packed file could rebuild it: it comes back from the work folder.
    Rebuild(TheFamily());
    EXPECT_TRUE(ui.Messages().empty()) << WideToUtf8(ui.MessageTexts().front());
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);
    EXPECT_EQ(BesideTheBank(), Names{});
    EXPECT_EQ(dialog->ViewMode(), TheFamily().viewMode);
}

TEST_P(WorkFolderDialogTest, TheWorkFolderIsRememberedForEachPackedFile) {
    OpenBank();
    ChooseWork(kCmdWorkExtractTo, WorkPath());
    ASSERT_TRUE(fs::exists(WorkPath() / GetParam().manifestName));
    // A copy of the bank under another name keeps its own folder.
    const std::string other = "Other_" + GetParam().fileName;
    fs::copy_file(BankPath(), folder.Path() / other);

    Restart();
    OpenBank();
    Rebuild(TheFamily());
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);
    // The extract of the reopened file goes to its work folder too.
    fs::remove(WorkPath() / GetParam().lastLooseFile);
    Extract(TheFamily());
    EXPECT_TRUE(fs::exists(WorkPath() / GetParam().lastLooseFile));
    EXPECT_EQ(BesideTheBank(), Names{other});

    Open(TheFamily(), other);
    Extract(TheFamily());
    EXPECT_TRUE(fs::exists(folder.Path() / GetParam().manifestName));
    EXPECT_TRUE(fs::exists(folder.Path() / GetParam().firstLooseFile));
}

TEST_P(WorkFolderDialogTest, RebuildFromReadsTheChosenFolder) {
    OpenBank();
    Extract(TheFamily());
    // The loose files move elsewhere; beside the packed file stays a list that can't be packed.
    fs::create_directory(WorkPath());
    for (const std::string& name : BesideTheBank()) fs::rename(folder.Path() / name, WorkPath() / name);
    WriteFileText(folder.Path() / GetParam().manifestName, "not a list\r\n");
    ChooseWork(kCmdWorkRebuildFrom, WorkPath());
    EXPECT_TRUE(ui.Messages().empty()) << WideToUtf8(ui.MessageTexts().front());
    EXPECT_EQ(ui.BeepCount(), 2);  // the extract's and the rebuild's
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);
    EXPECT_EQ(ReadFileText(folder.Path() / GetParam().manifestName), "not a list\r\n");
}

TEST_P(WorkFolderDialogTest, ACancelledFolderDialogChangesNothing) {
    OpenBank();
    ui.AnswerNextFolderDialog(std::nullopt);
    dialog->OnCommand(kCmdWorkExtractTo);
    EXPECT_EQ(ui.BeepCount(), 0);
    EXPECT_EQ(BesideTheBank(), Names{});
    Extract(TheFamily());
    EXPECT_TRUE(fs::exists(folder.Path() / GetParam().manifestName));
}

TEST_P(WorkFolderDialogTest, AWorkFolderThatIsGoneIsSaidAndTheOwnFolderUsed) {
    OpenBank();
    ChooseWork(kCmdWorkExtractTo, WorkPath());
    fs::remove_all(WorkPath());
    Restart();
    OpenBank();
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_EQ(WideToUtf8(ui.MessageTexts().front()),
              "The work folder '" + WorkPath().string() + "' of " + GetParam().fileName +
                  " is not there any more, so its loose files are read and written beside it.");
    EXPECT_EQ(dialog->ViewMode(), TheFamily().viewMode);
    Extract(TheFamily());
    EXPECT_TRUE(fs::exists(folder.Path() / GetParam().manifestName));
}

TEST_P(WorkFolderDialogTest, ExtractSelectedWritesTheSelectedMembersOnly) {
    OpenBank();
    const int last = static_cast<int>(GetParam().items.size()) - 1;
    struct Case {
        const char* what;
        std::vector<int> selected;
        bool first;
        bool last;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"the last alone", {last}, false, true, "Extracted " + GetParam().items.back() + ": "},
        {"the first and last", {last, 0, last}, true, true, "Extracted 2 members: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : BesideTheBank()) fs::remove(folder.Path() / name);
        dialog->OnSelectRows(c.selected, -1);
        dialog->OnCommand(kCmdWorkExtractSelected);
        EXPECT_TRUE(ui.Messages().empty());
        EXPECT_EQ(fs::exists(folder.Path() / GetParam().firstLooseFile), c.first);
        EXPECT_EQ(fs::exists(folder.Path() / GetParam().lastLooseFile), c.last);
        // A rebuild from a part never leaves out a member unnoticed: the list is whole.
        EXPECT_EQ(ReadFileText(folder.Path() / GetParam().manifestName), GetParam().manifest);
        const std::size_t files = BesideTheBank().size();
        EXPECT_EQ(StatusText(), c.status + std::to_string(files) + (files == 1 ? " file" : " files") + " into " +
                                    fs::current_path().string());
    }
    // The list's context menu offers it over a row too.
    for (const std::string& name : BesideTheBank()) fs::remove(folder.Path() / name);
    dialog->OnSelectRows({}, -1);
    EXPECT_FALSE(dialog->MemberCommandEnabled(kCmdWorkExtractSelected, -1));
    dialog->OnMemberCommand(kCmdWorkExtractSelected, 0);
    EXPECT_TRUE(fs::exists(folder.Path() / GetParam().firstLooseFile));
    EXPECT_FALSE(fs::exists(folder.Path() / GetParam().lastLooseFile));
}

TEST_P(WorkFolderDialogTest, TheWorkMenuActsOnlyOnAListedFile) {
    EXPECT_EQ(window.menuStates.count(kCmdWorkExtractTo), 0u);
    dialog->OnCommand(kCmdWorkExtractTo);
    EXPECT_TRUE(ui.Events().empty());
    OpenBank();
    for (const int command : {kCmdWorkExtractTo, kCmdWorkExtractSelected, kCmdWorkRebuildFrom}) {
        EXPECT_EQ(window.menuStates.at(command), kMenuEnabled) << command;
    }
    Open(TheFamily(), std::nullopt);
    for (const int command : {kCmdWorkExtractTo, kCmdWorkExtractSelected, kCmdWorkRebuildFrom}) {
        EXPECT_EQ(window.menuStates.at(command), kMenuDisabled | kMenuGrayed) << command;
    }
}

// Replace Member brings the member's loose file in the work folder up to date, not one beside
// the packed file.
TEST_F(DialogTest, ReplaceMemberUpdatesTheLooseFileInTheWorkFolder) {
    const fs::path bank = folder.Path() / "KRImages.pix";
    const fs::path work = folder.Path() / "work";
    WriteFileBytes(bank, PixBankBytes({{"Title", 2, 1, RampBytes(8, 1)}, {"Map Key", 1, 1, RampBytes(4, 2)}}));
    Open(*FindFamily("pix"), "KRImages.pix");
    ui.AnswerNextFolderDialog(work.wstring());
    dialog->OnCommand(kCmdWorkExtractTo);
    ASSERT_TRUE(fs::exists(work / "Title.tga"));
    const fs::path source = folder.Path() / "new.tga";
    WriteFileBytes(source, TgaBytes(2, 1, 32, 8, RampBytes(8, 9)));
    ui.Clear();
    ui.AnswerNextFileDialog(source.wstring());
    dialog->OnMemberCommand(kCmdMemberReplace, 0);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::wstring>{L"'Title.tga' beside 'KRImages.pix' now holds the new member "
                                                           L"too, so a rebuild keeps it."});
    EXPECT_EQ(ReadFileBytes(bank), PixBankBytes({{"Title", 2, 1, RampBytes(8, 9)}, {"Map Key", 1, 1, RampBytes(4, 2)}}));
    // As an extract writes the new member: top-down rows.
    EXPECT_EQ(ReadFileBytes(work / "Title.tga"), TgaBytes(2, 1, 32, 0x20, RampBytes(8, 9)));
    EXPECT_FALSE(fs::exists(folder.Path() / "Title.tga"));
}

INSTANTIATE_TEST_SUITE_P(Banks, WorkFolderDialogTest, testing::ValuesIn(BankMenuFamilies()),
                         [](const testing::TestParamInfo<BankFamily>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::test
