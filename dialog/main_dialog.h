#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "commands/family.h"
#include "dialog/background_work.h"
#include "dialog/dialog_window.h"
#include "platform/canvas.h"

// The program's one window as behaviour, the same under every window system: the menu
// states, the view mode, the list items, selection and repeat count, the handlers of every
// menu, the status line, the previews drawn into the canvas, the timers, files named on the
// command line or dropped, and the busy state. The window (app/ on Qt, win32/ on Windows)
// forwards every user action to the On... calls and shows what it is told through
// DialogWindow.
namespace tarnwick {

// The end codes of Enter and Escape, as the window system's OK and Cancel buttons give them;
// File > Exit ends with 0.
inline constexpr int kEndOk = 1;
inline constexpr int kEndCancel = 2;

// The window timer that looks after a command running beside the event loop: it shows the
// progress and ends the command once its work is done. Ticks often enough that the window
// answers within a tenth of a second.
inline constexpr int kWorkTimer = 3;
inline constexpr int kWorkTimerPeriod = 50;

class MainDialog {
public:
    // Shows the menu's states as the program starts them and makes the program's own folder
    // the current folder, where relative names point until the first Open.
    explicit MainDialog(DialogWindow& window);
    // A command still running is cancelled and waited for.
    ~MainDialog();
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    // A menu item was chosen; a disabled item does nothing.
    void OnCommand(int command);
    // An item of the list's context menu (MemberMenuLayout) was chosen over list item
    // `index` (-1: none): Extract This Member and Replace Member act on that member, Verify
    // on the file listed.
    void OnMemberCommand(int command, int index);
    // Whether the context menu's item `command` can be chosen over list item `index` (-1:
    // none): while a file is listed, and for a member's items only over a listed member.
    bool MemberCommandEnabled(int command, int index) const;
    // The user selected list item `index` (-1: none), also the one that was selected already.
    void OnSelchangeList(int index);
    // Window timer `id` ticked; a tick of a timer stopped meanwhile is let go.
    void OnTimer(int id);
    // Enter and Escape end the dialog like File > Exit, with the end codes of OK and Cancel.
    // While a command runs, Escape cancels it instead, and Enter cancels it and waits for it
    // before the window closes.
    void OnOk();
    void OnCancel();
    // The progress window's Cancel: the command that runs stops at its next member.
    void OnCancelWork();
    // The window is about to close: a command that runs is cancelled, and waited for, so that
    // it ends at a member and says what it did.
    void OnClosing();
    // The user selected the rows of these members, by their index in the file.
    void OnMembersSelected(std::vector<int> members);
    // Opens a file named on the command line or dropped on the window with the family its
    // name says, as that family's Open does once the file is chosen.
    void OpenFile(const std::wstring& path);

    // The whole window's canvas the previews draw into; the window gives it its geometry and
    // background colour and shows it.
    Canvas& WindowCanvas() { return canvas_; }

    // What the user sees.
    int ViewMode() const { return m_nViewMode; }
    int LastSelection() const { return m_nLastSel; }
    int RepeatCount() const { return m_nRepeatCount; }
    unsigned MenuItemState(int command) const;
    // The list's items as shown: names taken from the file with control characters escaped.
    std::vector<std::wstring> ListItems() const;
    const std::wstring& StatusText() const { return statusText_; }
    bool IsTimerRunning(int id) const { return timers_.contains(id); }
    // Whether a command runs beside the event loop; menus, selections and timers wait for it.
    bool IsWorking() const { return work_.Running(); }
    // Calls `watcher` on the work's thread each time the command that runs reports a member
    // done, after the progress window can show it.
    void WatchWork(std::function<void(const WorkProgress&)> watcher) { work_.WatchProgress(std::move(watcher)); }
    // The members selected in the list, by their index in the file, in file order.
    const std::vector<int>& SelectedMembers() const { return selectedMembers_; }
    // The running timer's period in milliseconds; 0 when it doesn't run.
    int TimerInterval(int id) const;

    void SetViewMode(int viewMode);
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);

private:
    void EnableMenuItem(int command, unsigned state);
    void SetStatus(std::wstring text);
    void SetListItems(std::vector<std::wstring> items);
    void RedrawWindow();
    // Forgets what the preview shows of a file that is no longer listed: the canvas, the
    // animation timers and the sound.
    void ClearPreview();

    // How a command's work ended.
    enum class WorkEnd { Succeeded, Failed, Cancelled, CutShort };
    // Runs `work` beside the event loop, with the progress window titled by `verb` and the
    // file, and then `end` on the window's thread with how it ended.
    void StartWork(std::wstring verb, std::function<bool()> work, std::function<void(WorkEnd)> end);
    void ShowWorkProgress();
    void EndWork();

    // Every family's Open, Extract and Rebuild, and the commands on members and on the work
    // folder. Open returns false when the command failed; the others run beside the event
    // loop, and say on the status line what they did once they end.
    bool OnFamilyOpen(const Family& family);
    void OnFamilyExtract(const Family& family);
    void OnFamilyRebuild(const Family& family, bool reopen = false);
    // An extract of `members` (none: every member) into `folder`, the work folder, as the
    // status line names it; `what` names the members there.
    void OnExtractMembers(const Family& family, std::vector<std::wstring> members, std::wstring what,
                          std::wstring folder);
    bool OnReplaceMember(const Family& family, const std::wstring& member);
    void OnVerify(const Family& family);
    void OnWorkCommand(int command, int index);
    // Asks for the work folder of the open file and makes it that; false when the user cancels.
    bool ChooseWorkFolder(const wchar_t* title);
    // Makes the folder remembered for the packed file `path` its work folder.
    void UseRememberedWorkFolder(const std::wstring& path);
    // The rest of Open, once the file is chosen.
    bool OpenChosenFile(const Family& family, const std::wstring& path);

    DialogWindow& window_;
    int m_nViewMode = 0;
    int m_nLastSel = -1;
    int m_nRepeatCount = 0;
    // The items as the family lists them; the previews look them up by these.
    std::vector<std::wstring> items_;
    std::wstring statusText_;
    // The file last opened, which a Rebuild writes anew.
    std::wstring openedFile_;
    std::map<int, unsigned> menuStates_;
    // The running timers and their periods.
    std::map<int, int> timers_;
    Canvas canvas_;
    std::vector<int> selectedMembers_;
    // The command that runs beside the event loop, and what ends it.
    std::wstring workVerb_;
    std::function<void(WorkEnd)> endWork_;
    WorkEnd workEnd_ = WorkEnd::Succeeded;
    // Last, so that a command still running is waited for before the rest goes.
    BackgroundWork work_;
};

}  // namespace tarnwick
