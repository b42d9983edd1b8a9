#pragma once
#include <string>
#include <vector>

#include "dialog/member_table.h"

// What the dialog's behaviour (main_dialog.h) asks of the window it runs in. Each window
// only shows and forwards: it draws what it is told and reports what the user did. Message
// boxes, the beep and the file dialog go through the platform's user-interface services, and
// a sound through its sound output; the window installs both.
namespace tarnwick {

class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    // Shows menu item `command` in `state` (kMenuEnabled, or kMenuGrayed and kMenuDisabled
    // combined): a disabled item can't be chosen, a greyed one is drawn grey.
    virtual void ShowMenuState(int command, unsigned state) = 0;
    // Shows the table's rows in its order, a column each of its cells, with the members it
    // has selected selected; called whenever its rows, their order or the selection change.
    virtual void ShowListRows(const MemberTable& table) = 0;
    virtual void ShowStatusText(const std::wstring& text) = 0;
    // The window's title, such as "Effects.azp - Tarnwick".
    virtual void ShowTitle(const std::wstring& title) = 0;
    // Starts window timer `id`, which then reports a tick every `milliseconds`; a timer that
    // runs already restarts with the new period.
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void StopTimer(int id) = 0;
    // Shows the dialog's canvas on the screen now.
    virtual void RepaintCanvas() = 0;
    // Shows the busy cursor, or takes it away.
    virtual void ShowBusy(bool busy) = 0;
    virtual bool IsMinimised() const = 0;
    // Closes the window with the end code (File > Exit).
    virtual void EndDialog(int code) = 0;
    // Shows the progress window of the command that runs beside the event loop, over the
    // window: titled `title` ("37% Extracting KRImages.pix"), with `text` (how many members of
    // how many), a bar at `percent` and a Cancel button that reports OnCancelWork. A progress
    // window shown already takes the new title, text and percent.
    virtual void ShowProgress(const std::wstring& title, const std::wstring& text, int percent) = 0;
    virtual void HideProgress() = 0;
    // Whether the command's work is waited for before the command returns, as in a window
    // with no event loop of its own (a test's); the windows on the screen go on while it runs,
    // ticking the work timer.
    virtual bool WaitsForWork() const { return false; }
};

}  // namespace tarnwick
