#include "tests/dialog/dialog_test_support.h"

#include <QListWidget>
#include <QTest>

#include "app/selection_list_box.h"
#include "commands/menu_commands.h"

namespace tarnwick::test {

void ResetModules() {
    for (const Family& family : Families()) {
        if (family.resetState != nullptr) family.resetState();
    }
}

DialogTest::DialogTest() {
    ResetModules();
    dialog = std::make_unique<CTarnwickDlg>();
    // The dialog makes its own folder current; the tests work in theirs.
    std::filesystem::current_path(folder.Path());
}

DialogTest::~DialogTest() {
    dialog.reset();
    ResetModules();
}

void DialogTest::Open(const Family& family, const std::optional<std::string>& file) {
    if (file) ui.AnswerNextFileDialog(folder.File(*file));
    dialog->RunMenuCommand(family.openCommand);
}

void DialogTest::ClickListItem(int index) {
    QListWidget* list = dialog->ListBox();
    const QRect rect = list->visualItemRect(list->item(index));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

std::vector<unsigned> DialogTest::ExtractRebuildStates() const {
    std::vector<unsigned> states;
    for (const Family& family : Families()) {
        states.push_back(dialog->MenuItemState(family.extractCommand));
        states.push_back(dialog->MenuItemState(family.rebuildCommand));
    }
    return states;
}

std::vector<unsigned> DialogTest::OnlyEnabled(const Family* family) {
    std::vector<unsigned> states;
    for (const Family& f : Families()) {
        const unsigned state = &f == family ? kMenuEnabled : kMenuDisabled | kMenuGrayed;
        states.push_back(state);
        states.push_back(state);
    }
    return states;
}

std::vector<std::string> DialogTest::ListItems() const {
    std::vector<std::string> items;
    for (const QString& item : dialog->ListItems()) items.push_back(item.toStdString());
    return items;
}

}  // namespace tarnwick::test
