#pragma once
#include <windows.h>

#include "platform/user_interface.h"

namespace tarnwick {

// The user-interface services in their Windows form: message boxes, MessageBeep, the shell's
// folder dialog and the common open-file dialog with the family's filters, which starts in the folder of the file
// opened last (kept for the user under HKEY_CURRENT_USER\Software\Tarnwick).
class Win32UserInterface : public UserInterface {
public:
    std::optional<std::wstring> ChooseFileToOpen(const std::wstring& filter) override;
    std::optional<std::wstring> ChooseFolder(const std::wstring& title, const std::wstring& start) override;
    void NoteOpenedFile(const std::wstring& path) override;
    bool OpenInItsProgram(const std::wstring& path) override;
    void Beep() override;
    int AskThreeWay(const std::wstring& text, const std::wstring& title,
                    const std::array<std::wstring, 3>& answers) override;
    void ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner owner,
                     MessageIcon icon) override;

    // The window that owns the messages of the commands.
    void SetMainWindow(HWND window) { owner_ = window; }

private:
    HWND owner_ = nullptr;
};

}  // namespace tarnwick
