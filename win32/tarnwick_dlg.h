#pragma once
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>

#include "dialog/dialog_window.h"
#include "dialog/main_dialog.h"

namespace tarnwick {

// The program's one window on Windows: the dialog of the resource script with its menu and
// list box, a status bar below the template's area, and the previews' canvas drawn into the
// client area. It shows what the dialog's behaviour (MainDialog) tells it and forwards every
// message of the user to it: menu commands, list selections, timer ticks, dropped files.
class ProgressWindow;
class Win32UserInterface;

class CTarnwickDlg : private DialogWindow {
public:
    // `fileToOpen` opens once the window is up; `ui` shows its messages over this window.
    CTarnwickDlg(Win32UserInterface& ui, std::optional<std::wstring> fileToOpen);
    ~CTarnwickDlg();
    CTarnwickDlg(const CTarnwickDlg&) = delete;
    CTarnwickDlg& operator=(const CTarnwickDlg&) = delete;

    // Shows the dialog until the user closes it; returns its end code.
    INT_PTR DoModal(HINSTANCE instance);

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The list's context menu (MemberMenuLayout) at `at`, the point of WM_CONTEXTMENU.
    void ShowMemberMenu(LPARAM at);
    void OnInitDialog();
    void OnPaint();
    void OnDropFiles(HDROP drop);
    void PlaceStatusBar();
    // The Work menu after the seven of the resource script, built from its layout.
    void AppendWorkMenu();
    void UpdateCanvasGeometry();

    // What the dialog shows through the window.
    void ShowListItems(const std::vector<std::wstring>& items) override;
    void ShowMenuState(int command, unsigned state) override;
    void ShowStatusText(const std::wstring& text) override;
    void ShowTitle(const std::wstring& title) override;
    void RepaintCanvas() override;
    void ShowBusy(bool busy) override;
    void EndDialog(int code) override;
    bool IsMinimised() const override;
    // Window timers, which tick into OnMessage.
    void StopTimer(int id) override;
    void StartTimer(int id, int milliseconds) override;
    void ShowProgress(const std::wstring& title, const std::wstring& text, int percent) override;
    void HideProgress() override;

    Win32UserInterface& ui_;
    HINSTANCE instance_ = nullptr;
    HWND hwnd_ = nullptr;
    HWND list_ = nullptr;
    HWND statusBar_ = nullptr;
    HICON m_hIcon = nullptr;
    bool busy_ = false;
    std::optional<std::wstring> fileToOpen_;
    std::unique_ptr<ProgressWindow> progress_;
    std::unique_ptr<MainDialog> dialog_;
};

}  // namespace tarnwick
