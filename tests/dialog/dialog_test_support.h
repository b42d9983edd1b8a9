#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/family.h"
#include "dialog/dialog_window.h"
#include "dialog/main_dialog.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {

// The test form of the window: keeps what the dialog tells it to show.
class RecordingWindow : public DialogWindow {
public:
    void ShowMenuState(int command, unsigned state) override { menuStates[command] = state; }
    void ShowListRows(const MemberTable& table) override {
        items.clear();
        for (int row = 0; row < table.RowCount(); ++row) items.push_back(table.Cell(row, MemberColumn::Name));
        selectedMembers = table.SelectedMembers();
        ++tableShown;
    }
    void ShowStatusText(const std::wstring& text) override { statusText = text; }
    void ShowTitle(const std::wstring& text) override { title = text; }
    void StartTimer(int id, int milliseconds) override { timers[id] = milliseconds; }
    void StopTimer(int id) override { timers.erase(id); }
    void RepaintCanvas() override { ++repaints; }
    void ShowBusy(bool busy) override { busyShown.push_back(busy); }
    bool IsMinimised() const override { return minimised; }
    void EndDialog(int code) override { endCode = code; }
    void ShowProgress(const std::wstring& title, const std::wstring& /*text*/, int /*percent*/) override {
        progressTitles.push_back(title);
        progressShown = true;
    }
    void HideProgress() override { progressShown = false; }
    bool WaitsForWork() const override { return waitsForWork; }

    std::map<int, unsigned> menuStates;
    // The name column of the rows shown, top to bottom, and the members shown selected.
    std::vector<std::wstring> items;
    std::vector<int> selectedMembers;
    int tableShown = 0;
    std::wstring statusText;
    std::wstring title;
    std::map<int, int> timers;
    int repaints = 0;
    std::vector<bool> busyShown;
    bool minimised = false;
    std::optional<int> endCode;
    // The titles the progress window showed, in order, and whether it shows now.
    std::vector<std::wstring> progressTitles;
    bool progressShown = false;
    // A test that looks at the work while it runs turns this off and ticks the work timer.
    bool waitsForWork = true;
};

// The dialog's behaviour over a recording window in a temporary folder, with the recorder in
// place of message boxes and the open-file dialog, and every format module starting from its
// empty state.
class DialogTest : public ::testing::Test {
protected:
    DialogTest();
    ~DialogTest() override;

    // Chooses the family's Open command; the file dialog answers `file` (a name in the
    // temporary folder), or cancels when there is none.
    void Open(const Family& family, const std::optional<std::string>& file);
    void Extract(const Family& family) { dialog->OnCommand(family.extractCommand); }
    void Rebuild(const Family& family) { dialog->OnCommand(family.rebuildCommand); }
    // The user selects list item `index`.
    void Select(int index) { dialog->OnSelchangeList(index); }
    // A fresh window and fresh modules, as at program start, in the test's folder.
    void Restart();

    // The states of the twelve Extract and Rebuild items as the window shows them, in menu
    // order.
    std::vector<unsigned> ExtractRebuildStates() const;
    // The states expected when only `family`'s Extract and Rebuild are enabled, or none
    // when `family` is null.
    static std::vector<unsigned> OnlyEnabled(const Family* family);
    // The list as the window shows it, in UTF-8.
    std::vector<std::string> ListItems() const;
    std::string StatusText() const;

    TempFolder folder;
    ScopedRecordingUi ui;
    RecordingWindow window;
    std::unique_ptr<MainDialog> dialog;
};

// Resets the state of every format module.
void ResetModules();

}  // namespace tarnwick::test
