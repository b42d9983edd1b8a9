/*
 * Routes messages to the installed interface, or to a console one built on first use. The
 * installed object isn't owned: it must outlive its use, and null restores the console.
 */
#include "platform/user_interface.h"

#include "platform/console_ui.h"

namespace tarnwick {

namespace {
UserInterface* current = nullptr;
}

UserInterface& Ui() {
    static ConsoleUi console;
    return current != nullptr ? *current : console;
}

void SetUi(UserInterface* ui) { current = ui; }

void ShowModuleMessage(const std::wstring& text, const std::wstring& title) {
    Ui().ShowMessage(text, title, MessageOwner::None, MessageIcon::None);
}

void ShowCommandMessage(const std::wstring& text) {
    Ui().ShowMessage(text, kProgramTitle, MessageOwner::MainWindow, MessageIcon::None);
}

}  // namespace tarnwick
