/*
 * Keeps the one pointer through which the program reaches its user interface, and lets a
 * HeldMessages take that place for its lifetime.
 */
#include "platform/user_interface.h"

#include "platform/console_ui.h"

namespace tarnwick {

namespace {
// Not owned: whatever is installed must stay alive until it is replaced. Null selects the console.
UserInterface* current = nullptr;
}

UserInterface& Ui() {
    static ConsoleUi console;
    return current != nullptr ? *current : console;
}

void SetUi(UserInterface* ui) { current = ui; }

// outer_ is read before SetUi replaces it. Nested objects must end in reverse order, or a
// destructor reinstalls the wrong services.
HeldMessages::HeldMessages(HeldProgress progress) : outer_(&Ui()), progress_(progress) { SetUi(this); }

HeldMessages::~HeldMessages() { SetUi(outer_); }

void HeldMessages::ShowMessage(const std::wstring& text, const std::wstring&, MessageOwner, MessageIcon) {
    texts_.push_back(text);
}

void HeldMessages::Progress(const std::wstring& what, int done, int total) {
    if (progress_ == HeldProgress::PassedOn) outer_->Progress(what, done, total);
}

void HeldMessages::ProgressBytes(std::uint64_t done, std::uint64_t total) {
    if (progress_ == HeldProgress::PassedOn) outer_->ProgressBytes(done, total);
}

void ShowModuleMessage(const std::wstring& text, const std::wstring& title) {
    Ui().ShowMessage(text, title, MessageOwner::None, MessageIcon::None);
}

void ShowCommandMessage(const std::wstring& text) {
    Ui().ShowMessage(text, kProgramTitle, MessageOwner::MainWindow, MessageIcon::None);
}

}  // namespace tarnwick
