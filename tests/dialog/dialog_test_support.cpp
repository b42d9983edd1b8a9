/*
 * Builds a fresh dialog over a recording window and turns what that window was told into values
 * that tests compare. Commands go in through OnCommand, and the results come back through menu
 * states, list and status text. Format modules keep state outside the dialog, so it is reset
 * around each test.
 */
#include "tests/dialog/dialog_test_support.h"

#include <filesystem>

#include "commands/menu_commands.h"
#include "platform/text.h"

namespace tarnwick::test {

namespace {

// A window of the template's size on a 96-DPI screen: frame, caption and menu bar above the
// client area.
void GiveGeometry(Canvas& canvas) {
    canvas.SetWindowGeometry({0, 0, 863, 580}, {3, 46, 860, 577});
    canvas.SetBackgroundColor(0xF0F0F0);
}

}  // namespace

void ResetModules() {
    for (const Family& family : Families()) {
        // A family without module state has no reset function.
        if (family.resetState != nullptr) family.resetState();
    }
}

DialogTest::DialogTest() { Restart(); }

DialogTest::~DialogTest() {
    dialog.reset();
    ResetModules();
}

void DialogTest::Restart() {
    // The old dialog goes first, because it works on the window replaced below.
    dialog.reset();
    ResetModules();
    window = RecordingWindow();
    dialog = std::make_unique<MainDialog>(window);
    GiveGeometry(dialog->WindowCanvas());
    // The dialog makes the program's own folder current; the tests work in theirs.
    std::filesystem::current_path(folder.Path());
    // Comes last, so nothing recorded during construction counts in a test.
    ui.Clear();
}

void DialogTest::Open(const Family& family, const std::optional<std::string>& file) {
    if (file) ui.AnswerNextFileDialog(folder.File(*file));
    dialog->OnCommand(family.openCommand);
}

std::vector<unsigned> DialogTest::ExtractRebuildStates() const {
    std::vector<unsigned> states;
    for (const Family& family : Families()) {
        // at() throws if the dialog never reported this item, so a missing state cannot pass as 0.
        states.push_back(window.menuStates.at(family.extractCommand));
        states.push_back(window.menuStates.at(family.rebuildCommand));
    }
    return states;
}

std::vector<unsigned> DialogTest::OnlyEnabled(const Family* family) {
    std::vector<unsigned> states;
    for (const Family& f : Families()) {
        // Compares addresses, so callers must pass an element of Families(), not a copy.
        const unsigned state = &f == family ? kMenuEnabled : kMenuDisabled | kMenuGrayed;
        states.push_back(state);
        states.push_back(state);
    }
    return states;
}

std::vector<std::string> DialogTest::ListItems() const {
    std::vector<std::string> items;
    for (const std::wstring& item : window.items) items.push_back(WideToUtf8(item));
    return items;
}

std::string DialogTest::StatusText() const { return WideToUtf8(window.statusText); }

}  // namespace tarnwick::test
