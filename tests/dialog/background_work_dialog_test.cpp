// Long commands beside the event loop: the progress they report, the window while they run,
// and Cancel, which stops them between two members.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "commands/menu_commands.h"
#include "formats/command_progress.h"
#include "platform/text.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/bank_families.h"
#include "tests/support/bank_fixtures.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class BackgroundWorkDialogTest : public DialogTest, public testing::WithParamInterface<BankFamily> {
protected:
    const Family& TheFamily() const { return *FindFamily(GetParam().familyKey); }
    fs::path BankPath() const { return folder.Path() / GetParam().fileName; }
    int Members() const { return static_cast<int>(GetParam().items.size()); }

    void OpenBank() {
        WriteFileBytes(BankPath(), GetParam().bank);
        Open(TheFamily(), GetParam().fileName);
    }
    Names LooseFiles() const {
        Names loose;
        for (const std::string& name : FolderListing(folder.Path())) {
            if (name != GetParam().fileName) loose.push_back(name);
        }
        return loose;
    }
    // The work holds at its first member done until the test lets it go on (`release`) or
    // asks it to stop; `reached` is set once it holds. The window then ticks its work timer.
    void HoldAtFirstMember() {
        window.waitsForWork = false;
        dialog->WatchWork([this](const WorkProgress& progress) {
            if (progress.done != 1 || held.exchange(true)) return;
            heldAt = progress;
            reached.set_value();
            while (!release.load() && !StopAsked()) std::this_thread::yield();
        });
    }
    // Whether `title` is "N% VERB FILE".
    bool IsProgressTitle(const std::wstring& title, const std::string& verb) const {
        const std::string text = WideToUtf8(title);
        const std::size_t percent = text.find("% ");
        return percent != std::string::npos && percent > 0 &&
               text.find_first_not_of("0123456789") == percent &&
               text.substr(percent + 2) == verb + " " + GetParam().fileName;
    }
    // Ticks the work timer as the window's event loop does, until the command has ended.
    void TickUntilTheWorkEnds() {
        while (dialog->IsWorking()) {
            dialog->OnTimer(kWorkTimer);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::promise<void> reached;
    WorkProgress heldAt;
    std::atomic<bool> release{false};
    std::atomic<bool> held{false};
};

TEST_P(BackgroundWorkDialogTest, ProgressIsReportedForEveryMember) {
    OpenBank();
    std::vector<WorkProgress> reported;
    // Kept on the work's thread, read once it has ended.
    dialog->WatchWork([&](const WorkProgress& progress) { reported.push_back(progress); });
    // The members' bytes, where the family tells them, are counted too.
    std::uint64_t bytes = 0;
    for (const MemberFacts& member : TheFamily().memberFacts()) {
        for (const MemberFact& fact : member.facts) bytes += std::string(fact.key) == "bytes" ? fact.value : 0;
    }
    Extract(TheFamily());
    ASSERT_EQ(reported.size(), static_cast<std::size_t>(Members()));
    for (int i = 0; i < Members(); ++i) {
        const WorkProgress& progress = reported[static_cast<std::size_t>(i)];
        EXPECT_EQ(progress.what, L"Extracting");
        EXPECT_EQ(progress.done, i + 1);
        EXPECT_EQ(progress.total, Members());
        EXPECT_EQ(progress.bytesTotal, bytes);
        if (i > 0) EXPECT_GT(progress.bytesDone + (bytes == 0 ? 1 : 0), reported[static_cast<std::size_t>(i) - 1].bytesDone);
    }
    EXPECT_EQ(reported.back().bytesDone, bytes);
    // Shown as soon as the work starts, however far it has come by then.
    EXPECT_TRUE(IsProgressTitle(window.progressTitles.front(), "Extracting")) << WideToUtf8(window.progressTitles.front());
    EXPECT_FALSE(window.progressShown);

    reported.clear();
    Rebuild(TheFamily());
    ASSERT_EQ(reported.size(), static_cast<std::size_t>(Members()));
    EXPECT_EQ(reported.back().what, L"Packing");
    EXPECT_TRUE(IsProgressTitle(window.progressTitles.back(), "Rebuilding")) << WideToUtf8(window.progressTitles.back());
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);
}

TEST_P(BackgroundWorkDialogTest, TheWindowGoesOnWhileTheWorkRunsAndHoldsWhatItUses) {
    OpenBank();
    const std::map<int, unsigned> menus = window.menuStates;
    HoldAtFirstMember();
    Extract(TheFamily());
    reached.get_future().wait();
    ASSERT_TRUE(dialog->IsWorking());
    dialog->OnTimer(kWorkTimer);
    // The share of the bytes done where the family counts them, else of the members.
    const std::uint64_t percent = heldAt.bytesTotal > 0 ? heldAt.bytesDone * 100 / heldAt.bytesTotal : 100 / Members();
    EXPECT_EQ(WideToUtf8(window.progressTitles.back()), std::to_string(percent) + "% Extracting " + GetParam().fileName);
    EXPECT_TRUE(window.progressShown);
    EXPECT_EQ(window.busyShown, std::vector<bool>{true});
    // Menus can't be chosen, and what would read the module's state waits.
    for (const auto& [command, state] : window.menuStates) EXPECT_EQ(state, kMenuDisabled | kMenuGrayed) << command;
    const int repaints = window.repaints;
    Select(0);
    dialog->OnCommand(TheFamily().rebuildCommand);
    dialog->OnMemberCommand(kCmdMemberVerify, -1);
    EXPECT_FALSE(dialog->MemberCommandEnabled(kCmdMemberVerify, -1));
    EXPECT_EQ(window.repaints, repaints);
    EXPECT_EQ(dialog->LastSelection(), -1);
    EXPECT_EQ(ui.Events().size(), 1u);  // the Open's file dialog

    release = true;
    TickUntilTheWorkEnds();
    EXPECT_FALSE(window.progressShown);
    EXPECT_EQ(window.busyShown, (std::vector<bool>{true, false}));
    EXPECT_EQ(window.menuStates, menus);
    EXPECT_EQ(ui.BeepCount(), 1);
    EXPECT_EQ(StatusText(), "Extracted " + std::to_string(LooseFiles().size()) + " files into " +
                                fs::current_path().string());
    EXPECT_FALSE(window.timers.contains(kWorkTimer));
}

TEST_P(BackgroundWorkDialogTest, CancelStopsAnExtractAtAMemberAndKeepsWhatItWrote) {
    struct Case {
        const char* how;
        void (MainDialog::*cancel)();
    };
    const std::vector<Case> cases = {
        {"the progress window's Cancel", &MainDialog::OnCancelWork},
        {"Escape", &MainDialog::OnEscapeKey},
        {"closing the window", &MainDialog::OnClosing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Restart();
        reached = {};
        held = false;
        for (const std::string& name : LooseFiles()) fs::remove(folder.Path() / name);
        OpenBank();
        HoldAtFirstMember();
        Extract(TheFamily());
        reached.get_future().wait();
        (dialog.get()->*c.cancel)();
        TickUntilTheWorkEnds();
        EXPECT_FALSE(window.endCode.has_value());
        EXPECT_TRUE(fs::exists(folder.Path() / GetParam().firstLooseFile));
        EXPECT_FALSE(fs::exists(folder.Path() / GetParam().lastLooseFile));
        EXPECT_EQ(ui.BeepCount(), 0);
        EXPECT_TRUE(ui.Messages().empty());
        const std::size_t kept = LooseFiles().size();
        EXPECT_EQ(StatusText(), WideToUtf8(TheFamily().menuTitle) + " > Extract cancelled: " + std::to_string(kept) +
                                    (kept == 1 ? " file" : " files") + " kept in " + fs::current_path().string());
        // The view stays: the file is still listed and can be extracted whole.
        EXPECT_EQ(dialog->ViewMode(), TheFamily().viewMode);
        window.waitsForWork = true;
        // The list the cancelled extract left names only the members it wrote: the whole extract
        // asks before it writes over it.
        ui.AnswerNextQuestion(0);
        Extract(TheFamily());
        EXPECT_EQ(ui.QuestionTexts().size(), 1u);
        EXPECT_TRUE(fs::exists(folder.Path() / GetParam().lastLooseFile));
    }
}

TEST_P(BackgroundWorkDialogTest, ACancelledRebuildLeavesThePackedFileAsItWas) {
    OpenBank();
    Extract(TheFamily());
    // Written long ago: a rebuild that put a new file in its place would show.
    const fs::file_time_type written = fs::last_write_time(BankPath()) - std::chrono::hours(48);
    fs::last_write_time(BankPath(), written);
    const Names before = FolderListing(folder.Path());
    HoldAtFirstMember();
    Rebuild(TheFamily());
    reached.get_future().wait();
    dialog->OnCancelWork();
    TickUntilTheWorkEnds();
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);
    EXPECT_EQ(fs::last_write_time(BankPath()), written);
    EXPECT_EQ(FolderListing(folder.Path()), before);  // no temporary file left
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(StatusText(),
              WideToUtf8(TheFamily().menuTitle) + " > Rebuild cancelled: " + BankPath().string() + " is as it was");
    EXPECT_EQ(ListItems(), GetParam().items);
    EXPECT_EQ(dialog->ViewMode(), TheFamily().viewMode);
    // The module holds the file again: a rebuild run to its end gives it back.
    window.waitsForWork = true;
    Rebuild(TheFamily());
    EXPECT_EQ(ui.BeepCount(), 2);
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);
    EXPECT_NE(fs::last_write_time(BankPath()), written);
}

TEST_P(BackgroundWorkDialogTest, MessagesOfTheWorkAreShownInOrderOnceItEnds) {
    OpenBank();
    fs::remove(BankPath());
    HoldAtFirstMember();
    release = true;
    Extract(TheFamily());
    TickUntilTheWorkEnds();
    EXPECT_EQ(ui.MessageTexts(), (std::vector<std::wstring>{L"Could not open " + std::wstring(GetParam().kind) + L" file.",
                                                            TheFamily().extractSteps.front().failureMessage}));
    EXPECT_EQ(ui.Messages()[0].owner, MessageOwner::None);
    EXPECT_EQ(ui.Messages()[1].owner, MessageOwner::MainWindow);
    EXPECT_EQ(StatusText(), WideToUtf8(TheFamily().menuTitle) + " > Extract failed");
}

INSTANTIATE_TEST_SUITE_P(Banks, BackgroundWorkDialogTest, testing::ValuesIn(BankMenuFamilies()),
                         [](const testing::TestParamInfo<BankFamily>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::test
