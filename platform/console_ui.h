#pragma once
#include <cstdio>

#include "platform/user_interface.h"

namespace tarnwick {

// The console form: every message box is one line "TITLE: TEXT" on standard error, in the
// order the dialog would show them, each written whole (console.h). There is no file dialog,
// and the beep is silent.
// Progress is shown only when standard error is a terminal.
class ConsoleUi : public UserInterface {
public:
    explicit ConsoleUi(std::FILE* out = stderr);

    void ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner owner,
                     MessageIcon icon) override;
    void Beep() override {}
    std::optional<std::wstring> ChooseFileToOpen(const std::wstring& filter) override;
    void Progress(const std::wstring& what, int done, int total) override;

private:
    void EndProgressLine();

    std::FILE* out_;
    bool showProgress_;
    bool progressLineOpen_ = false;
};

}  // namespace tarnwick
