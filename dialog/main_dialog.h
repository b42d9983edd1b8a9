#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/family.h"
#include "commands/loose_watch.h"
#include "commands/member_commands.h"
#include "dialog/background_work.h"
#include "dialog/dialog_window.h"
#include "dialog/loose_file_watch.h"
#include "dialog/member_table.h"
#include "platform/canvas.h"

// The program's one window as behaviour, the same under every window system: the menu
// states, the view mode, the list items, selection and repeat count, the handlers of every
// menu, the status line, the previews drawn into the canvas, the timers, files named on the
// command line or dropped, and the busy state. The window (app/ on Qt, win32/ on Windows)
// forwards every user action to the On... calls and shows what it is told through
// DialogWindow.
namespace tarnwick {

// The window timer that looks after a command running beside the event loop: it shows the
// progress and ends the command once its work is done. Ticks often enough that the window
// answers within a tenth of a second.
inline constexpr int kWorkTimer = 3;
inline constexpr int kWorkTimerPeriod = 50;
// The window timers that look after the work folder of the file listed: one asks the folder's
// watch whether a change came, the other ends once changes have settled, and the loose files
// are looked at then.
inline constexpr int kWatchTimer = 4;
inline constexpr int kWatchTimerPeriod = 100;
inline constexpr int kSettleTimer = 5;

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
    // The user drags shown rows `rows` out of the list, to a file manager: the full paths of
    // their members' loose files in the work folder, which the window offers to be copied, the
    // files not there yet taken out first (those there, edits or not, as they are). Empty when
    // there are none, or while a command runs.
    std::vector<std::wstring> OnDragOutRows(const std::vector<int>& rows);
    // A double click on shown row `row`: the member's Edit.
    void OnDoubleClickRow(int row);
    // The user selected the member with index `index` in the file (-1: none), also the one
    // that was selected already: the family's preview shows it.
    void OnSelchangeList(int index);
    // The user changed the list's selection: `rows` are the shown rows now selected, and `row`
    // the one the user selected last (-1: none, as when a row was taken out of the selection),
    // which the preview then shows as OnSelchangeList does with its member.
    void OnSelectRows(const std::vector<int>& rows, int row);
    // A click on the heading of column `column`: sorts by it, or the other way round.
    void OnSortColumn(MemberColumn column);
    // The filter field's text changed.
    void OnFilterText(const std::wstring& text);
    // The preview pane has this size now, in pixels.
    void OnPreviewPaneResized(int width, int height);
    // Window timer `id` ticked; a tick of a timer stopped meanwhile is let go.
    void OnTimer(int id);
    // Enter over shown row `row` plays or shows it, as selecting it does; it never closes the
    // window, which closes only by File > Exit, its close box or Alt+F4.
    void OnEnterKey(int row);
    // Escape stops what plays, and while a command runs cancels it; it never closes the window
    // either.
    void OnEscapeKey();
    // Stops the sound and the animation timers; what was drawn stays.
    void StopPreview();
    // The progress window's Cancel: the command that runs stops at its next member.
    void OnCancelWork();
    // The window is about to close: a command that runs is cancelled, and waited for, so that
    // it ends at a member and says what it did.
    void OnClosing();
    // Opens a file named on the command line or dropped on the window with the family its
    // name says, as that family's Open does once the file is chosen.
    void OpenFile(const std::wstring& path);
    // The window got the focus back: the loose files are looked at, for folders whose changes
    // the system does not tell.
    void OnActivated();
    // The loose files that hold edits not packed yet, as last found.
    const std::vector<LooseEdit>& LooseEdits() const { return looseEdits_; }
    bool RebuildsOnSave() const { return rebuildOnSave_; }
    // Files dropped on the window: the first opens, and the status line says that the others
    // were not.
    void OnDropFiles(const std::vector<std::wstring>& paths);

    // The canvas the previews draw into; the window gives it its background colour and shows
    // the part of it that PreviewShownRect names in its preview pane (dialog/preview_pane.h).
    Canvas& WindowCanvas() { return canvas_; }
    const Rect& PreviewShownRect() const { return previewShown_; }

    // What the user sees.
    int ViewMode() const { return m_nViewMode; }
    int LastSelection() const { return m_nLastSel; }
    int RepeatCount() const { return m_nRepeatCount; }
    unsigned MenuItemState(int command) const;
    // The list's items as shown, in file order: names taken from the file with control
    // characters escaped.
    std::vector<std::wstring> ListItems() const;
    // The list as the table shows it: its rows, sort order and filter.
    const MemberTable& Table() const { return table_; }
    // The members selected in the list, by their index in the file, in file order.
    const std::vector<int>& SelectedMembers() const { return selectedMembers_; }
    const std::wstring& StatusText() const { return statusText_; }
    bool IsTimerRunning(int id) const { return timers_.contains(id); }
    // Whether a command runs beside the event loop; menus, selections and timers wait for it.
    bool IsWorking() const { return work_.Running(); }
    // Calls `watcher` on the work's thread each time the command that runs reports a member
    // done, after the progress window can show it.
    void WatchWork(std::function<void(const WorkProgress&)> watcher) { work_.WatchProgress(std::move(watcher)); }
    // The running timer's period in milliseconds; 0 when it doesn't run.
    int TimerInterval(int id) const;

    void SetViewMode(int viewMode);
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);

private:
    void EnableMenuItem(int command, unsigned state);
    void SetStatus(std::wstring text);
    // Lists `items` of `family`'s file, with the facts its module gives of each.
    void SetListItems(const Family* family, std::vector<std::wstring> items);
    // Shows the table's rows anew, and keeps SelectedMembers the table's selection.
    void ShowTable();
    void StopPreviewTimers();
    void RedrawWindow();
    // Forgets what the preview shows of a file that is no longer listed: the canvas, the
    // animation timers and the sound.
    void ClearPreview();

    // What an extract did, and what the user answered to its question about edits, if asked.
    struct ExtractOutcome {
        std::size_t written = 0;
        std::optional<EditAnswer> answer;
        std::vector<LooseEdit> kept;
    };
    // How a command's work ended.
    enum class WorkEnd { Succeeded, Failed, Cancelled, CutShort };
    // Runs `work` beside the event loop, with the progress window titled by `verb` and the
    // file, and then `end` on the window's thread with how it ended.
    // `quiet`: work the window starts on its own, with no progress window or busy cursor.
    void StartWork(std::wstring verb, std::function<bool()> work, std::function<void(WorkEnd)> end,
                   bool quiet = false);
    void ShowWorkProgress();
    void EndWork();

    // Every family's Open, Extract and Rebuild, and the commands on members and on the work
    // folder. Open returns false when the command failed; the others run beside the event
    // loop, and say on the status line what they did once they end.
    bool OnFamilyOpen(const Family& family);
    void OnFamilyExtract(const Family& family);
    // `onSave`: started by itself after a change to the loose files, which says a failure on
    // the status line only.
    void OnFamilyRebuild(const Family& family, bool reopen = false, bool onSave = false);
    // An extract of `members` (none: every member) into `folder`, the work folder, as the
    // status line names it; `what` names the members there. `held`: of the file as the module
    // holds it (the family's Extract), else opened anew.
    void OnExtractMembers(const Family& family, std::vector<std::wstring> members, std::wstring what,
                          std::wstring folder, bool held = false);
    bool OnReplaceMember(const Family& family, const std::wstring& member);
    // Takes the member's loose file out into the work folder when it isn't there yet, and opens
    // it in the program the system gives its type.
    void OnEditMember(const Family& family, const std::wstring& member);
    void OnVerify(const Family& family);
    void OnWorkCommand(int command, int index);
    // Asks for the work folder of the open file and makes it that; false when the user cancels.
    bool ChooseWorkFolder(const wchar_t* title);
    // Watches the work folder of the file listed (none: stops watching) and takes its files as
    // they are now for those looked at last.
    void WatchWorkFolder();
    // Finds the members whose loose files hold edits, beside the event loop, when the work
    // folder's files changed since they were looked at last.
    void LookAtLooseFiles();
    // The loose image of `member` to preview in place of the packed one: the first image among
    // its files that hold edits; empty when it has none.
    std::wstring LooseImageOf(int member) const;
    // Cancels a look at the loose files that runs, and waits for it, so that what the user
    // does goes first; it is looked at again later.
    void StopLooking();
    // Marks `edits` in the table, the title and the status line.
    void ShowEdits(std::vector<LooseEdit> edits);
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
    MemberTable table_;
    std::vector<int> selectedMembers_;
    Canvas canvas_;
    Rect previewShown_;
    // The command that runs beside the event loop, and what ends it.
    std::wstring workVerb_;
    std::function<void(WorkEnd)> endWork_;
    WorkEnd workEnd_ = WorkEnd::Succeeded;
    bool quietWork_ = false;
    // Whether a settled change to the loose files rebuilds the file listed (Work > Rebuild on Save).
    bool rebuildOnSave_ = false;
    // The work folder's watch, its files when they were looked at last, and what held edits.
    std::unique_ptr<LooseFileWatch> watch_;
    FolderState lookedAt_;
    std::vector<LooseEdit> looseEdits_;
    // Last, so that a command still running is waited for before the rest goes.
    BackgroundWork work_;
};

}  // namespace tarnwick
