#pragma once
#include <QPointer>
#include <QWidget>

#include "platform/user_interface.h"

namespace tarnwick {

// The user-interface services in their Qt form: message boxes, the beep, and the open-file and
// folder dialogs of the desktop, which starts in the folder of the file opened last.
class QtUserInterface : public UserInterface {
public:
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    void ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner owner,
                     MessageIcon icon) override;
    void Beep() override;
    int AskThreeWay(const std::wstring& text, const std::wstring& title,
                    const std::array<std::wstring, 3>& answers) override;
    std::optional<std::wstring> ChooseFileToOpen(const std::wstring& filter) override;
    std::optional<std::wstring> ChooseFolder(const std::wstring& title, const std::wstring& start) override;
    void NoteOpenedFile(const std::wstring& path) override;
    bool OpenInItsProgram(const std::wstring& path) override;

private:
    QPointer<QWidget> mainWindow_;
};

// Turns a filter of description|pattern| pairs into the file dialog's "description (pattern)"
// lines, each description once, followed by "All files (*)".
QStringList FileDialogFilters(const std::wstring& filter);

}  // namespace tarnwick
