// The modder's loop in the window: an extract asks before it writes over loose files that
// hold edits, and does as the answer says.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "commands/menu_commands.h"
#include "formats/command_progress.h"
#include "imaging/preview_drawing.h"
#include "platform/text.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/bank_families.h"
#include "tests/support/bank_fixtures.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

class EditLoopDialogTest : public DialogTest, public testing::WithParamInterface<BankFamily> {
protected:
    const Family& TheFamily() const { return *FindFamily(GetParam().familyKey); }
    fs::path BankPath() const { return folder.Path() / GetParam().fileName; }
    fs::path Edited() const { return folder.Path() / GetParam().firstLooseFile; }

    // Opens the bank, extracts it, and changes the last byte of the first member's loose file.
    void OpenExtractAndEdit() {
        WriteFileBytes(BankPath(), GetParam().bank);
        Open(TheFamily(), GetParam().fileName);
        Extract(TheFamily());
        ASSERT_TRUE(fs::exists(Edited()));
        extracted = ReadFileBytes(Edited());
        edit = extracted;
        edit.back() ^= 0x5a;
        WriteFileBytes(Edited(), edit);
        untouched = fs::last_write_time(folder.Path() / GetParam().lastLooseFile);
        ui.Clear();
    }
    void ExpectTheQuestionAsked() const {
        ASSERT_EQ(ui.QuestionTexts().size(), 1u);
        EXPECT_EQ(WideToUtf8(ui.QuestionTexts().front()),
                  "1 loose file differs from the packed file: " + GetParam().firstLooseFile + ".");
        const std::array<std::wstring, 3> offered{L"Overwrite them", L"Keep them", L"Cancel"};
        EXPECT_EQ(ui.QuestionAnswers().front(), offered);
    }

    Bytes extracted;
    Bytes edit;
    fs::file_time_type untouched;
};

// The three answers over the family's Extract, the member menu's Extract This Member and the
// Work menu's Extract Selected: what each leaves in the edited file and says.
struct AnswerCase {
    const char* name;
    int answer;
    bool overwritten;
    const char* statusStart;  // with FAMILY for the family's menu title
};

const AnswerCase kAnswers[] = {
    {"Overwrite", 0, true, "Extracted "},
    {"Keep", 1, false, "Extracted "},
    {"Cancel", 2, false, "FAMILY > Extract cancelled: nothing written into "},
};

TEST_P(EditLoopDialogTest, TheExtractAsksOnceAboutEditsAndDoesAsAnswered) {
    for (const AnswerCase& answer : kAnswers) {
        SCOPED_TRACE(answer.name);
        OpenExtractAndEdit();
        ui.AnswerNextQuestion(answer.answer);
        Extract(TheFamily());
        ExpectTheQuestionAsked();
        EXPECT_EQ(ReadFileBytes(Edited()), answer.overwritten ? extracted : edit);
        // A file that holds no edit is not written again, whatever the answer.
        EXPECT_EQ(fs::last_write_time(folder.Path() / GetParam().lastLooseFile), untouched);
        std::string start = answer.statusStart;
        if (start.starts_with("FAMILY")) start.replace(0, 6, WideToUtf8(TheFamily().menuTitle));
        EXPECT_TRUE(StatusText().starts_with(start)) << StatusText();
        if (answer.answer == 1) {
            EXPECT_TRUE(StatusText().ends_with("; 1 edited loose file kept")) << StatusText();
        }
        // What the extract left is known without another look: the edit kept is marked.
        if (answer.answer != 2) {
            EXPECT_EQ(dialog->Table().IsEdited(0), answer.answer == 1);
            EXPECT_EQ(window.title.starts_with(kEditedMark), answer.answer == 1);
        }
        EXPECT_EQ(dialog->ViewMode(), TheFamily().viewMode);
        EXPECT_TRUE(ui.Messages().empty());
        fs::remove(Edited());
    }
}

TEST_P(EditLoopDialogTest, ExtractingOneMemberAsksAboutItsEditToo) {
    for (const int command : {kCmdMemberExtract, kCmdWorkExtractSelected}) {
        SCOPED_TRACE(command);
        OpenExtractAndEdit();
        ui.AnswerNextQuestion(1);
        dialog->OnMemberCommand(command, 0);
        ExpectTheQuestionAsked();
        EXPECT_EQ(ReadFileBytes(Edited()), edit);
        EXPECT_TRUE(StatusText().ends_with("; 1 edited loose file kept")) << StatusText();
        ui.AnswerNextQuestion(0);
        dialog->OnMemberCommand(command, 0);
        EXPECT_EQ(ReadFileBytes(Edited()), extracted);
    }
}

TEST_P(EditLoopDialogTest, AnExtractOverFilesThatHoldNoEditAsksNothing) {
    OpenExtractAndEdit();
    WriteFileBytes(Edited(), extracted);
    Extract(TheFamily());
    EXPECT_TRUE(ui.QuestionTexts().empty());
    EXPECT_EQ(ui.BeepCount(), 1);
    EXPECT_EQ(ReadFileBytes(Edited()), extracted);
}

// Beside the event loop, the question comes to the window's thread at a tick of the work
// timer, while the work waits for its answer.
TEST_P(EditLoopDialogTest, TheQuestionOfWorkBesideTheEventLoopIsAskedAtATick) {
    OpenExtractAndEdit();
    window.waitsForWork = false;
    ui.AnswerNextQuestion(1);
    Extract(TheFamily());
    while (dialog->IsWorking()) {
        dialog->OnTimer(kWorkTimer);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ExpectTheQuestionAsked();
    EXPECT_EQ(ReadFileBytes(Edited()), edit);
    EXPECT_TRUE(StatusText().ends_with("; 1 edited loose file kept")) << StatusText();
}

// Closing the window while the work waits for an answer nobody gave ends the work with the
// answer that changes nothing.
TEST_P(EditLoopDialogTest, ClosingWhileTheQuestionWaitsWritesNothing) {
    OpenExtractAndEdit();
    window.waitsForWork = false;
    Extract(TheFamily());
    dialog->OnClosing();
    EXPECT_FALSE(dialog->IsWorking());
    EXPECT_EQ(ReadFileBytes(Edited()), edit);
}

TEST_P(EditLoopDialogTest, EditTakesTheMemberOutWhenItIsNotThereAndOpensIt) {
    WriteFileBytes(BankPath(), GetParam().bank);
    Open(TheFamily(), GetParam().fileName);
    ASSERT_FALSE(fs::exists(Edited()));
    dialog->OnMemberCommand(kCmdMemberEdit, 0);
    ASSERT_TRUE(fs::exists(Edited()));
    // Only the member's files: the last member's is not taken out.
    EXPECT_FALSE(fs::exists(folder.Path() / GetParam().lastLooseFile));
    ASSERT_EQ(ui.OpenedInPrograms().size(), 1u);
    EXPECT_EQ(fs::path(ui.OpenedInPrograms().front()), Edited());
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_TRUE(StatusText().ends_with(" opened in its program (" + std::to_string(FolderListing(folder.Path()).size() - 1) +
                                       (FolderListing(folder.Path()).size() == 2 ? " file" : " files") +
                                       " extracted first)"))
        << StatusText();
}

TEST_P(EditLoopDialogTest, EditAndADoubleClickOpenAnEditedFileAsItIs) {
    OpenExtractAndEdit();
    for (const bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick ? "double click" : "Edit");
        ui.Clear();
        if (doubleClick) {
            dialog->OnDoubleClickRow(dialog->Table().RowOf(0));
        } else {
            dialog->OnMemberCommand(kCmdMemberEdit, 0);
        }
        EXPECT_EQ(ReadFileBytes(Edited()), edit);
        EXPECT_TRUE(ui.QuestionTexts().empty());
        ASSERT_EQ(ui.OpenedInPrograms().size(), 1u);
        EXPECT_EQ(fs::path(ui.OpenedInPrograms().front()), Edited());
        EXPECT_TRUE(StatusText().ends_with(" opened in its program")) << StatusText();
    }
}

TEST_P(EditLoopDialogTest, EditOpensAnImageSavedAsPngByThatName) {
    if (!Edited().string().ends_with(".tga")) GTEST_SKIP() << "no image";
    OpenExtractAndEdit();
    const fs::path png = fs::path(Edited()).replace_extension(".png");
    fs::rename(Edited(), png);
    dialog->OnMemberCommand(kCmdMemberEdit, 0);
    EXPECT_FALSE(fs::exists(Edited()));
    ASSERT_EQ(ui.OpenedInPrograms().size(), 1u);
    EXPECT_EQ(fs::path(ui.OpenedInPrograms().front()), png);
}

TEST_P(EditLoopDialogTest, AProgramThatCantBeStartedIsSaid) {
    OpenExtractAndEdit();
    ui.FailToStartPrograms();
    dialog->OnMemberCommand(kCmdMemberEdit, 0);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::wstring>{L"No program could be started for '" + Edited().wstring() + L"'."});
    EXPECT_EQ(StatusText(), "Editing " + WideToUtf8(dialog->ListItems().front()) + " failed");
}

TEST_P(EditLoopDialogTest, DraggingRowsOutOffersTheirLooseFilesTakingOutThoseNotThere) {
    WriteFileBytes(BankPath(), GetParam().bank);
    Open(TheFamily(), GetParam().fileName);
    const int last = static_cast<int>(dialog->ListItems().size()) - 1;
    // The first member's file is there, edited; the last member's is not.
    dialog->OnMemberCommand(kCmdMemberExtract, 0);
    Bytes edited = ReadFileBytes(Edited());
    edited.back() ^= 0x5a;
    WriteFileBytes(Edited(), edited);
    ui.Clear();
    const std::vector<std::wstring> paths =
        dialog->OnDragOutRows({dialog->Table().RowOf(0), dialog->Table().RowOf(last)});
    std::vector<fs::path> offered(paths.begin(), paths.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), Edited()), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), folder.Path() / GetParam().lastLooseFile), offered.end());
    for (const fs::path& path : offered) EXPECT_TRUE(fs::exists(path)) << path;
    // The edit goes out as it is, unasked.
    EXPECT_EQ(ReadFileBytes(Edited()), edited);
    EXPECT_TRUE(ui.Events().empty());
    EXPECT_TRUE(StatusText().starts_with("Dragging ")) << StatusText();
    // Nothing listed, nothing to drag.
    EXPECT_TRUE(dialog->OnDragOutRows({-1}).empty());
}

// The window notices an edit once its change has settled, from the system's notice or when the
// window gets the focus back, and marks it until a Rebuild packs it.
class NoticedEditTest : public EditLoopDialogTest {
protected:
    std::string Marked() const { return WideToUtf8(kEditedMark) + GetParam().fileName + " - Tarnwick"; }
    std::string Unmarked() const { return GetParam().fileName + " - Tarnwick"; }
    // Ticks the watch timer as the event loop does until a change is noticed, then lets the
    // settling time end.
    void TickUntilTheChangeSettles() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!window.timers.contains(kSettleTimer) && std::chrono::steady_clock::now() < until) {
            dialog->OnTimer(kWatchTimer);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(window.timers[kSettleTimer], kSettleMilliseconds);
        dialog->OnTimer(kSettleTimer);
        EXPECT_FALSE(window.timers.contains(kSettleTimer));
    }
    void ExpectMarked(bool marked) const {
        EXPECT_EQ(WideToUtf8(window.title), marked ? Marked() : Unmarked());
        EXPECT_EQ(dialog->Table().IsEdited(0), marked);
        EXPECT_EQ(dialog->Table().EditedCount(), marked ? 1 : 0);
        const std::string name = WideToUtf8(dialog->ListItems().front());
        EXPECT_EQ(WideToUtf8(window.items[static_cast<std::size_t>(dialog->Table().RowOf(0))]),
                  marked ? WideToUtf8(kEditedMark) + name : name);
    }
};

TEST_P(NoticedEditTest, AnEditOnDiskMarksTheMemberAndTheTitleUntilARebuild) {
    OpenExtractAndEdit();
    const std::size_t progressShown = window.progressTitles.size();
    TickUntilTheChangeSettles();
    ExpectMarked(true);
    EXPECT_EQ(StatusText(), "1 member edited: Rebuild packs it");
    EXPECT_TRUE(ui.Events().empty()) << "the look asks and shows nothing";
    EXPECT_EQ(window.progressTitles.size(), progressShown);

    Rebuild(TheFamily());
    ExpectMarked(false);
    EXPECT_TRUE(StatusText().starts_with("Rebuilt ")) << StatusText();
    // What the rebuild packed is what an extract now writes.
    fs::remove(Edited());
    Extract(TheFamily());
    EXPECT_EQ(ReadFileBytes(Edited()), edit);
}

// Edits made while the file was not open, in this run or another: the window looks for them
// once it has settled after the Open.
TEST_P(NoticedEditTest, EditsMadeBeforeTheFileWasOpenedAreMarkedOnceItSettles) {
    OpenExtractAndEdit();
    Open(TheFamily(), GetParam().fileName);
    ui.Clear();
    ExpectMarked(false);
    ASSERT_EQ(window.timers[kSettleTimer], kSettleMilliseconds);
    dialog->OnTimer(kSettleTimer);
    ExpectMarked(true);
    EXPECT_TRUE(ui.Events().empty()) << "the look asks and shows nothing";
}

TEST_P(NoticedEditTest, TheFocusComingBackLooksAtTheLooseFiles) {
    OpenExtractAndEdit();
    dialog->OnActivated();
    ExpectMarked(true);
    // The edit undone: the marks go.
    WriteFileBytes(Edited(), extracted);
    dialog->OnActivated();
    ExpectMarked(false);
    EXPECT_EQ(StatusText(), "No loose file holds an edit that is not packed");
    // Nothing changed since: nothing is looked at again.
    const std::string status = StatusText();
    dialog->OnActivated();
    EXPECT_EQ(StatusText(), status);
}

// The pixels of the preview's content place, as far as an image of the bank reaches.
std::vector<std::uint32_t> ContentPixels(const Canvas& canvas) {
    std::vector<std::uint32_t> pixels;
    for (int y = kPreviewContentTop; y < kPreviewContentTop + 4; ++y) {
        for (int x = kPreviewLeft; x < kPreviewLeft + 4; ++x) pixels.push_back(canvas.PixelAt(x, y));
    }
    return pixels;
}

bool Captioned(const Canvas& canvas, const std::string& text) {
    for (const TextRun& run : canvas.TextRuns()) {
        if (WideToUtf8(run.text).find(text) != std::string::npos) return true;
    }
    return false;
}

TEST_P(NoticedEditTest, AMarkedImageIsPreviewedFromItsLooseFileAsItIsOnDisk) {
    if (!Edited().string().ends_with(".tga")) GTEST_SKIP() << "no image";
    OpenExtractAndEdit();
    Select(0);
    const std::vector<std::uint32_t> packed = ContentPixels(dialog->WindowCanvas());
    const int repaints = window.repaints;
    dialog->OnActivated();
    ExpectMarked(true);
    // The member shown is shown anew, from the file the editor saved.
    EXPECT_GT(window.repaints, repaints);
    EXPECT_TRUE(Captioned(dialog->WindowCanvas(), GetParam().firstLooseFile + " as on disk, not packed yet"));
    EXPECT_NE(ContentPixels(dialog->WindowCanvas()), packed);
    // Packed, the member's own preview shows it again.
    Rebuild(TheFamily());
    Select(0);
    EXPECT_FALSE(Captioned(dialog->WindowCanvas(), "not packed yet"));
}

// A look at a bank of thousands of members takes a while: what the user does meanwhile goes
// first, and the look comes again later.
TEST_P(NoticedEditTest, ALookThatRunsGivesWayToTheUsersCommand) {
    OpenExtractAndEdit();
    window.waitsForWork = false;
    std::atomic<bool> looking{false};
    dialog->WatchWork([&](const WorkProgress&) {
        looking = true;
        while (!StopAsked()) std::this_thread::yield();
    });
    dialog->OnActivated();
    while (!looking) std::this_thread::yield();
    ASSERT_TRUE(dialog->IsWorking());
    EXPECT_TRUE(dialog->MemberCommandEnabled(kCmdMemberExtract, 0));
    dialog->OnCommand(kCmdFileExit);
    EXPECT_FALSE(dialog->IsWorking());
    EXPECT_EQ(window.endCode, 0);
    EXPECT_TRUE(window.timers.contains(kSettleTimer));
    EXPECT_TRUE(ui.Events().empty());
    // Looked at again once things settle.
    dialog->WatchWork(nullptr);
    window.waitsForWork = true;
    dialog->OnTimer(kSettleTimer);
    ExpectMarked(true);
}

int Rebuilds(const RecordingWindow& window) {
    return static_cast<int>(std::count_if(window.progressTitles.begin(), window.progressTitles.end(),
                                          [](const std::wstring& title) { return title.find(L"Rebuilding") != std::wstring::npos; }));
}

TEST_P(NoticedEditTest, RebuildOnSaveRebuildsOncePerSettledChange) {
    OpenExtractAndEdit();
    dialog->OnCommand(kCmdWorkRebuildOnSave);
    EXPECT_EQ(dialog->MenuItemState(kCmdWorkRebuildOnSave), kMenuEnabled | kMenuChecked);
    const int before = Rebuilds(window);
    TickUntilTheChangeSettles();
    EXPECT_EQ(Rebuilds(window), before + 1);
    EXPECT_NE(ReadFileBytes(BankPath()), GetParam().bank);
    const Bytes rebuilt = ReadFileBytes(BankPath());
    ExpectMarked(false);
    EXPECT_TRUE(StatusText().starts_with("Rebuilt ")) << StatusText();
    // The rebuild's own write to the packed file is no change of the loose files.
    for (int tick = 0; tick < 30; ++tick) {
        dialog->OnTimer(kWatchTimer);
        if (window.timers.contains(kSettleTimer)) dialog->OnTimer(kSettleTimer);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Rebuilds(window), before + 1);
    // The edit undone, the next settled change packs the member as it was.
    WriteFileBytes(Edited(), extracted);
    TickUntilTheChangeSettles();
    EXPECT_EQ(Rebuilds(window), before + 2);
    EXPECT_NE(ReadFileBytes(BankPath()), rebuilt);
    // Off again, a change only marks.
    dialog->OnCommand(kCmdWorkRebuildOnSave);
    EXPECT_EQ(dialog->MenuItemState(kCmdWorkRebuildOnSave), kMenuEnabled);
    WriteFileBytes(Edited(), edit);
    TickUntilTheChangeSettles();
    EXPECT_EQ(Rebuilds(window), before + 2);
    ExpectMarked(true);
}

TEST_P(NoticedEditTest, AFailedRebuildOnSaveSaysWhyOnTheStatusLineOnly) {
    OpenExtractAndEdit();
    dialog->OnCommand(kCmdWorkRebuildOnSave);
    // A loose file cut short, as an editor that is still saving leaves it.
    WriteFileBytes(Edited(), Bytes(edit.begin(), edit.begin() + 3));
    TickUntilTheChangeSettles();
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);
    EXPECT_TRUE(ui.Messages().empty()) << WideToUtf8(ui.MessageTexts().front());
    EXPECT_TRUE(StatusText().starts_with("Rebuild on save failed, " + GetParam().fileName + " is as it was: "))
        << StatusText();
    EXPECT_EQ(dialog->ViewMode(), TheFamily().viewMode);
    // The next save that can be packed is.
    WriteFileBytes(Edited(), edit);
    TickUntilTheChangeSettles();
    EXPECT_NE(ReadFileBytes(BankPath()), GetParam().bank);
    EXPECT_TRUE(StatusText().starts_with("Rebuilt ")) << StatusText();
}

INSTANTIATE_TEST_SUITE_P(Banks, NoticedEditTest, testing::ValuesIn(BankMenuFamilies()),
                         [](const testing::TestParamInfo<BankFamily>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Banks, EditLoopDialogTest, testing::ValuesIn(BankMenuFamilies()),
                         [](const testing::TestParamInfo<BankFamily>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::test
