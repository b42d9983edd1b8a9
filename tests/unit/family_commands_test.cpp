/*
 * Runs the code behind the family menu commands against a recording user interface, so that both
 * the result and the messages shown can be checked. The step tests pass small lists of functions
 * to RunFamilySteps and count how many were called through one shared counter. The open test uses
 * a real bank file in a temporary folder and watches the process's current folder, which a
 * successful open moves. The last test walks the table of families and checks that keys, view
 * modes and command numbers don't collide and that the required functions are set.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/family_commands.h"
#include "platform/folder.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Shared by the step functions below, which are plain functions and have nowhere else to keep a
// count. A test that reads it sets it to 0 first, or calls from an earlier test would be counted
// too.
int calls = 0;
bool Succeeds() { return ++calls, true; }
bool Fails() { return ++calls, false; }

TEST(RunFamilySteps, StopsAtTheFirstFailureAndShowsItsMessage) {
    ScopedRecordingUi ui;
    calls = 0;
    // The second step fails, so the count of 2 below shows that the third was not called.
    EXPECT_FALSE(RunFamilySteps({{Succeeds, L"first"}, {Fails, L"second"}, {Succeeds, L"third"}}));
    EXPECT_EQ(calls, 2);
    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"second");
    EXPECT_EQ(messages[0].title, L"Tarnwick");
    EXPECT_EQ(messages[0].owner, MessageOwner::MainWindow);
}

TEST(RunFamilySteps, AStepWhoseResultIsIgnoredNeverFailsTheCommand) {
    ScopedRecordingUi ui;
    calls = 0;
    // The third field marks a result as ignored. The count of 2 shows that the failing step did
    // run, and the command still succeeds without a message.
    EXPECT_TRUE(RunFamilySteps({{Succeeds, L"first"}, {Fails, nullptr, true}}));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(ui.Events().empty());
}

// A step over several members, as the Tanks / Guns / Shadows steps are: its failure message
// names the member it failed on.
StepResult FailsOnAMember() { return ++calls, StepResult::Failure(L"Error rebuilding TEX file hull.tex"); }
StepResult SucceedsOverTheMembers() { return ++calls, StepResult::Success(); }

TEST(RunFamilySteps, AStepMayWordItsOwnFailureMessage) {
    ScopedRecordingUi ui;
    calls = 0;
    // The steps carry no text of their own, so the message expected below can come just from the
    // StepResult of the failing one.
    EXPECT_FALSE(RunFamilySteps({{SucceedsOverTheMembers, nullptr}, {FailsOnAMember, nullptr}, {Succeeds, L"after"}}));
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, L"Error rebuilding TEX file hull.tex");
    EXPECT_EQ(ui.Messages()[0].owner, MessageOwner::MainWindow);

    // A step without a message of either kind fails the command silently: it showed its own.
    ui.Clear();
    EXPECT_FALSE(RunFamilySteps({{Fails, nullptr}}));
    EXPECT_TRUE(ui.Events().empty());
}

TEST(OpenFamilyFile, ReturnsTheListItemsOrShowsWhyThereAreNone) {
    ScopedRecordingUi ui;
    TempFolder folder;
    const Family& pix = *FindFamily("pix");
    // The family's state outlives a test, so it is reset before the first open and again at the
    // end.
    pix.resetState();
    WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes({{"Title", 1, 1, RampBytes(4, 1)}}));
    fs::create_directory(folder.Path() / "elsewhere");
    // Starting from another folder makes the later check of the current folder meaningful: it can
    // pass only if the open changed it.
    ASSERT_TRUE(SetCurrentFolder(folder.File("elsewhere")));
    const auto items = OpenFamilyFile(pix, folder.File("KRImages.pix"));
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, std::vector<std::wstring>{L"Title"});
    EXPECT_EQ(fs::current_path(), folder.Path()) << "the bank's folder is current";
    EXPECT_TRUE(ui.Events().empty());

    // A file whose name holds a backslash: its folder part names no folder, and the loose
    // files would land in whatever folder is current.
    if (test::OnWindows()) GTEST_SKIP() << "a backslash separates folders on Windows, so no file name holds one";
    const std::string odd = "odd\\bank.pix";
    WriteFileBytes(folder.Path() / odd, PixBankBytes({{"Title", 1, 1, RampBytes(4, 1)}}));
    ASSERT_TRUE(SetCurrentFolder(folder.File("elsewhere")));
    EXPECT_FALSE(OpenFamilyFile(pix, folder.File(odd)));
    // The reason comes first and the general load error second. The folder part ends after the
    // backslash, as "odd\", which doesn't exist here.
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::wstring>{L"The folder '" + folder.File("odd\\") + L"' can't be made the current folder.",
                                         L"Error loading PIX File"}));
    EXPECT_EQ(fs::current_path(), folder.Path() / "elsewhere");
    pix.resetState();
}

TEST(Families, EveryFamilyHasItsOwnViewModeAndCommands) {
    // Holds the open, extract and rebuild commands of all families together, so one family's
    // extract number can't equal another's open number either.
    std::vector<int> seen;
    std::vector<int> viewModes;
    for (const Family& family : Families()) {
        // Comparing addresses shows that the lookup returns this very table entry. Of two families
        // with the same key, one would fail here.
        EXPECT_EQ(FindFamily(family.key), &family);
        EXPECT_EQ(std::count(viewModes.begin(), viewModes.end(), family.viewMode), 0) << family.key;
        viewModes.push_back(family.viewMode);
        EXPECT_EQ(std::wstring(family.extractText), L"&Extract") << family.key;
        EXPECT_EQ(std::wstring(family.rebuildText), L"&Rebuild") << family.key;
        for (int command : {family.openCommand, family.extractCommand, family.rebuildCommand}) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), command), 0) << command;
            seen.push_back(command);
        }
        EXPECT_NE(family.load, nullptr) << family.key;
        EXPECT_NE(family.listItems, nullptr) << family.key;
        EXPECT_NE(family.setPackedFilePath, nullptr) << family.key;
        EXPECT_NE(family.resetState, nullptr) << family.key;
        EXPECT_FALSE(family.extractSteps.empty()) << family.key;
        EXPECT_FALSE(family.rebuildSteps.empty()) << family.key;
        // An extract that planned nothing would write past the output gate.
        EXPECT_NE(family.planExtract, nullptr) << family.key;
    }
}

}  // namespace
}  // namespace tarnwick::test
