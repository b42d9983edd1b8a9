#pragma once
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>

#include "dialog/dialog_window.h"
#include "dialog/main_dialog.h"

namespace tarnwick {

// The program's one window on Windows: the dialog of the resource script with its menu, the
// filter field over the member table and the previews' pane beside it, split by a bar the
// user drags, and a status bar below. It can be resized and maximised, never below the
// template's size, and is laid out anew in dialog units whenever its size or its screen's DPI
// changes. It shows what the dialog's behaviour (MainDialog) tells it and forwards every
// message of the user to it: menu commands, selections, keys, timer ticks, dropped files.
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
    INT_PTR OnNotify(const NMHDR& header);
    // The list's context menu (MemberMenuLayout) at `at`, the point of WM_CONTEXTMENU.
    void ShowMemberMenu(LPARAM at);
    void OnInitDialog();
    void AddColumns();
    void OnPaint();
    void OnDropFiles(HDROP drop);
    void PlaceStatusBar();
    // Places every control for the client area's size, in dialog units.
    void Layout();
    // `dlu` dialog units across, or down, in pixels of the dialog's font.
    int DluX(int dlu) const;
    int DluY(int dlu) const;
    // The strip between the list and the pane, which moves the split when dragged.
    RECT SplitterRect() const;
    // Reports the table's selection to the dialog, once for everything the user did since the
    // last report.
    void ReportSelection();
    int FocusedRow() const;
    // The Work menu after the seven of the resource script, built from its layout.
    void AppendWorkMenu();

    // What the dialog shows through the window.
    void ShowListRows(const MemberTable& table) override;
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
    HWND filter_ = nullptr;
    HWND statusBar_ = nullptr;
    HICON m_hIcon = nullptr;
    bool busy_ = false;
    // The window is never smaller than it starts, at its screen's DPI.
    SIZE smallest_{};
    int dpi_ = 96;
    // The list's width in pixels, which the splitter moves; the previews' pane in the client area.
    int listWidth_ = 0;
    RECT pane_{};
    // While the splitter is dragged: how far right of the list's edge the pointer took it.
    std::optional<int> dragOffset_;
    // A selection report is on its way; for one after a key, what was selected before it,
    // as a key that moved nothing selects nothing.
    bool reportPending_ = false;
    std::optional<std::pair<std::vector<int>, int>> selectionBeforeKey_;
    std::vector<int> SelectedRows() const;
    std::optional<std::wstring> fileToOpen_;
    std::unique_ptr<ProgressWindow> progress_;
    std::unique_ptr<MainDialog> dialog_;
};

}  // namespace tarnwick
