#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/tarnwick_dlg.h"
#include "commands/family.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {

// A fresh dialog over a temporary folder, with the recorder in place of message boxes and
// the open-file dialog, and every format module starting from its empty state.
class DialogTest : public ::testing::Test {
protected:
    DialogTest();
    ~DialogTest() override;

    // Chooses the family's Open command; the file dialog answers `file` (a name in the
    // temporary folder), or cancels when there is none.
    void Open(const Family& family, const std::optional<std::string>& file);
    void Extract(const Family& family) { dialog->RunMenuCommand(family.extractCommand); }
    void Rebuild(const Family& family) { dialog->RunMenuCommand(family.rebuildCommand); }
    // Clicks list item `index` with the mouse, as a user selects it.
    void ClickListItem(int index);

    // The states of the twelve Extract and Rebuild items, in menu order.
    std::vector<unsigned> ExtractRebuildStates() const;
    // The states expected when only `family`'s Extract and Rebuild are enabled, or none
    // when `family` is null.
    static std::vector<unsigned> OnlyEnabled(const Family* family);
    std::vector<std::string> ListItems() const;

    TempFolder folder;
    ScopedRecordingUi ui;
    std::unique_ptr<CTarnwickDlg> dialog;
};

// Resets the state of every format module.
void ResetModules();

}  // namespace tarnwick::test
