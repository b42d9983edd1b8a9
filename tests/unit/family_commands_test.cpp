#include <gtest/gtest.h>

#include "commands/family_commands.h"
#include "tests/support/recording_ui.h"

namespace tarnwick::test {
namespace {

int calls = 0;
bool Succeeds() { return ++calls, true; }
bool Fails() { return ++calls, false; }

TEST(RunFamilySteps, StopsAtTheFirstFailureAndShowsItsMessage) {
    ScopedRecordingUi ui;
    calls = 0;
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
    EXPECT_TRUE(RunFamilySteps({{Succeeds, L"first"}, {Fails, nullptr, true}}));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(ui.Events().empty());
}

TEST(Families, EveryFamilyHasItsOwnViewModeAndCommands) {
    std::vector<int> seen;
    std::vector<int> viewModes;
    for (const Family& family : Families()) {
        EXPECT_EQ(FindFamily(family.key), &family);
        EXPECT_EQ(std::count(viewModes.begin(), viewModes.end(), family.viewMode), 0) << family.key;
        viewModes.push_back(family.viewMode);
        for (int command : {family.openCommand, family.extractCommand, family.rebuildCommand}) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), command), 0) << command;
            seen.push_back(command);
        }
        if (family.IsAvailable()) {
            EXPECT_NE(family.listItems, nullptr) << family.key;
            EXPECT_NE(family.setPackedFilePath, nullptr) << family.key;
            EXPECT_NE(family.resetState, nullptr) << family.key;
            EXPECT_FALSE(family.extractSteps.empty()) << family.key;
            EXPECT_FALSE(family.rebuildSteps.empty()) << family.key;
        }
    }
}

}  // namespace
}  // namespace tarnwick::test
