#include "dialog/main_dialog.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "commands/family_commands.h"
#include "commands/family_for_file.h"
#include "commands/member_commands.h"
#include "commands/menu_commands.h"
#include "commands/view_mode.h"
#include "dialog/menu_bar.h"
#include "dialog/preview_pane.h"
#include "platform/error_report.h"
#include "platform/folder.h"
#include "platform/sound_output.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

// The busy cursor, for as long as an Extract or Rebuild runs.
class BusyScope {
public:
    explicit BusyScope(DialogWindow& window) : window_(window) { window_.ShowBusy(true); }
    ~BusyScope() { window_.ShowBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    DialogWindow& window_;
};

std::wstring Count(std::uintmax_t n, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(n) + L" " + (n == 1 ? one : many);
}

// A command as the status line names it, such as "PIX > Extract".
std::wstring CommandName(const Family& family, int command) {
    const wchar_t* verb = command == family.openCommand      ? L"Open"
                          : command == family.extractCommand ? L"Extract"
                                                             : L"Rebuild";
    return std::wstring(family.menuTitle) + L" > " + verb;
}

std::wstring FailedText(const std::wstring& what) { return what + L" failed"; }

// The file's size, for the status line; 0 when it can't be read.
std::uintmax_t FileSize(const std::wstring& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(path), error);
    return error ? 0 : size;
}

}  // namespace

MainDialog::MainDialog(DialogWindow& window) : window_(window) {
    OnPreviewPaneResized(TemplatePaneWidth(), TemplatePaneHeight());
    for (const MenuPopupLayout& popup : MenuBarLayout()) {
        for (const MenuItemLayout& item : popup.items) EnableMenuItem(item.command, item.initialState);
    }
    window_.ShowTitle(kProgramTitle);
    // Until the first Open, relative names refer to the program's own folder.
    SetCurrentFolder(ExecutableFolder());
}

void MainDialog::EnableMenuItem(int command, unsigned state) {
    menuStates_[command] = state;
    window_.ShowMenuState(command, state);
}

unsigned MainDialog::MenuItemState(int command) const {
    const auto it = menuStates_.find(command);
    return it == menuStates_.end() ? kMenuDisabled : it->second;
}

std::vector<std::wstring> MainDialog::ListItems() const {
    std::vector<std::wstring> shown;
    shown.reserve(items_.size());
    for (const std::wstring& item : items_) shown.push_back(ShownName(item));
    return shown;
}

void MainDialog::SetListItems(const Family* family, std::vector<std::wstring> items) {
    items_ = std::move(items);
    std::vector<MemberFacts> facts;
    if (family != nullptr && family->memberFacts != nullptr && !items_.empty()) facts = family->memberFacts();
    table_.SetMembers(items_, std::move(facts));
    ShowTable();
}

void MainDialog::ShowTable() {
    selectedMembers_ = table_.SelectedMembers();
    window_.ShowListRows(table_);
}

void MainDialog::OnSortColumn(MemberColumn column) {
    RunHandler([&] {
        table_.ToggleSort(column);
        ShowTable();
    });
}

void MainDialog::OnFilterText(const std::wstring& text) {
    RunHandler([&] {
        if (text == table_.Filter()) return;
        table_.SetFilter(text);
        ShowTable();
    });
}

void MainDialog::OnSelectRows(const std::vector<int>& rows, int row) {
    table_.SelectRows(rows);
    selectedMembers_ = table_.SelectedMembers();
    const int member = table_.MemberAt(row);
    OnSelchangeList(member >= 0 && table_.IsSelected(member) ? member : -1);
}

void MainDialog::OnPreviewPaneResized(int width, int height) {
    const PreviewPaneGeometry pane = PreviewPaneFor(width, height);
    previewShown_ = pane.shown;
    if (pane.window == canvas_.WindowRect() && pane.client == canvas_.ClientRect()) return;
    canvas_.SetWindowGeometry(pane.window, pane.client);
}

void MainDialog::SetStatus(std::wstring text) {
    statusText_ = std::move(text);
    window_.ShowStatusText(statusText_);
}

void MainDialog::OnCommand(int command) {
    if (MenuItemState(command) != kMenuEnabled) return;
    if (command == kCmdFileExit) {
        RunHandler([this] { window_.EndDialog(0); });
        return;
    }
    for (const Family& family : Families()) {
        bool succeeded = false;
        if (command == family.openCommand) {
            RunHandler([&] { succeeded = OnFamilyOpen(family); });
        } else if (command == family.extractCommand) {
            RunHandler([&] { succeeded = OnFamilyExtract(family); });
        } else if (command == family.rebuildCommand) {
            RunHandler([&] { succeeded = OnFamilyRebuild(family); });
        } else {
            continue;
        }
        // A handler cut short by an error reported on its way counts as failed too.
        if (!succeeded) SetStatus(FailedText(CommandName(family, command)));
        return;
    }
}

bool MainDialog::MemberCommandEnabled(int command, int index) const {
    if (FindFamilyByViewMode(m_nViewMode) == nullptr || openedFile_.empty() || items_.empty()) return false;
    return command == kCmdMemberVerify || (index >= 0 && static_cast<std::size_t>(index) < items_.size());
}

void MainDialog::OnMemberCommand(int command, int index) {
    if (!MemberCommandEnabled(command, index)) return;
    const Family& family = *FindFamilyByViewMode(m_nViewMode);
    const bool ofMember = index >= 0 && static_cast<std::size_t>(index) < items_.size();
    const std::wstring member = ofMember ? items_[static_cast<std::size_t>(index)] : std::wstring();
    bool succeeded = false;
    std::wstring what;
    if (command == kCmdMemberExtract && ofMember) {
        what = L"Extracting " + ShownName(member);
        RunHandler([&] { succeeded = OnExtractMember(family, member); });
    } else if (command == kCmdMemberReplace && ofMember) {
        what = L"Replacing " + ShownName(member);
        RunHandler([&] { succeeded = OnReplaceMember(family, member); });
    } else if (command == kCmdMemberVerify) {
        what = L"Verifying " + FileNamePart(openedFile_);
        RunHandler([&] { succeeded = OnVerify(family); });
    } else {
        return;
    }
    if (!succeeded) SetStatus(FailedText(what));
}

bool MainDialog::OnExtractMember(const Family& family, const std::wstring& member) {
    const BusyScope busy(window_);
    const std::wstring folder = CurrentFolder();
    std::size_t written = 0;
    if (!ExtractFile(family, openedFile_, {member}, LooseImages::Tga, &written)) return false;
    Ui().Beep();
    SetStatus(L"Extracted " + ShownName(member) + L": " + Count(written, L"file", L"files") + L" into " + folder);
    return true;
}

bool MainDialog::OnReplaceMember(const Family& family, const std::wstring& member) {
    const std::wstring filter = ReplacementFilter(family, member);
    std::optional<std::wstring> source;
    // A member that can't be replaced alone says so before any file dialog.
    if (!filter.empty()) {
        source = Ui().ChooseFileToOpen(filter);
        if (!source) return true;
    }
    const BusyScope busy(window_);
    if (!ReplaceMember(family, openedFile_, member, source.value_or(std::wstring()))) return false;
    SetListItems(&family, family.listItems());
    ClearPreview();
    SetViewMode(family.viewMode);
    Ui().Beep();
    SetStatus(L"Replaced " + ShownName(member) + L" in " + openedFile_ + L" from " + *source);
    return true;
}

bool MainDialog::OnVerify(const Family& family) {
    const BusyScope busy(window_);
    const std::optional<VerifyReport> report = VerifyFile(family, openedFile_);
    if (!report) return false;
    std::wstring text;
    for (const std::wstring& line : report->lines) text += (text.empty() ? L"" : L"\n") + line;
    ShowCommandMessage(text);
    SetStatus(report->lines.front());
    return true;
}

void MainDialog::OnEnterKey(int row) {
    const int member = table_.MemberAt(row);
    if (member >= 0) OnSelchangeList(member);
}

void MainDialog::OnEscapeKey() {
    RunHandler([this] { StopPreview(); });
}

void MainDialog::StopPreviewTimers() {
    for (const Family& family : Families()) {
        if (family.previewTimer != 0) KillTimer(family.previewTimer);
    }
}

void MainDialog::StopPreview() {
    StopPreviewTimers();
    Sound().Stop();
}

void MainDialog::SetViewMode(int viewMode) {
    m_nViewMode = viewMode;
    m_nLastSel = -1;
    m_nRepeatCount = 0;
    for (const Family& family : Families()) {
        const unsigned state = family.viewMode == viewMode ? kMenuEnabled : kMenuDisabled | kMenuGrayed;
        EnableMenuItem(family.extractCommand, state);
        EnableMenuItem(family.rebuildCommand, state);
    }
}

void MainDialog::ClearPreview() {
    StopPreview();
    RedrawWindow();
}

bool MainDialog::OnFamilyOpen(const Family& family) {
    SetListItems(nullptr, {});
    ClearPreview();
    const std::optional<std::wstring> path = Ui().ChooseFileToOpen(family.filter);
    if (!path) {
        SetViewMode(kViewNone);
        SetStatus({});
        return true;
    }
    return OpenChosenFile(family, *path);
}

bool MainDialog::OpenChosenFile(const Family& family, const std::wstring& path) {
    Ui().NoteOpenedFile(path);
    std::optional<std::vector<std::wstring>> items = OpenFamilyFile(family, path);
    if (!items) {
        SetViewMode(kViewNone);
        window_.ShowTitle(kProgramTitle);
        return false;
    }
    const std::size_t count = items->size();
    SetListItems(&family, std::move(*items));
    SetViewMode(family.viewMode);
    openedFile_ = path;
    window_.ShowTitle(FileNamePart(path) + L" - " + kProgramTitle);
    SetStatus(L"Opened " + path + L": " + Count(count, L"member", L"members"));
    return true;
}

void MainDialog::OpenFile(const std::wstring& path) {
    const Family* family = nullptr;
    bool succeeded = false;
    RunHandler([&] {
        family = FamilyForFile(path);
        if (family == nullptr) {
            ShowCommandMessage(UnknownFileKindMessage(path));
        } else {
            SetListItems(nullptr, {});
            ClearPreview();
            succeeded = OpenChosenFile(*family, path);
        }
    });
    if (succeeded) return;
    SetStatus(FailedText(family != nullptr ? CommandName(*family, family->openCommand)
                                           : L"Opening " + FileNamePart(path)));
}

void MainDialog::OnDropFiles(const std::vector<std::wstring>& paths) {
    if (paths.empty()) return;
    OpenFile(paths.front());
    if (paths.size() == 1) return;
    const std::size_t others = paths.size() - 1;
    SetStatus(statusText_ + L" (" + Count(others, L"other file", L"other files") + L" dropped " +
              (others == 1 ? L"was" : L"were") + L" not opened: one file opens at a time)");
}

bool MainDialog::OnFamilyExtract(const Family& family) {
    const BusyScope busy(window_);
    const std::wstring folder = CurrentFolder();
    std::size_t written = 0;
    if (!RunExtractSteps(family, &written)) {
        SetViewMode(kViewNone);
        return false;
    }
    Ui().Beep();
    SetStatus(L"Extracted " + Count(written, L"file", L"files") + L" into " + folder);
    return true;
}

bool MainDialog::OnFamilyRebuild(const Family& family) {
    const BusyScope busy(window_);
    std::vector<std::wstring> changes;
    if (!RebuildFile(family, openedFile_, &changes)) {
        SetViewMode(kViewNone);
        return false;
    }
    if (family.relistAfterRebuild) {
        SetListItems(&family, family.listItems());
        ClearPreview();
    }
    SetViewMode(family.viewMode);
    Ui().Beep();
    // What the rebuild changed of the file it held: the first change, and how many more.
    std::wstring note;
    if (!changes.empty()) note = L". " + changes.front();
    if (changes.size() > 1) note += L" (" + Count(changes.size() - 1, L"more change", L"more changes") + L")";
    SetStatus(L"Rebuilt " + openedFile_ + L": " + Count(FileSize(openedFile_), L"byte", L"bytes") + note);
    return true;
}

void MainDialog::RedrawWindow() {
    canvas_.Erase();
    window_.RepaintCanvas();
}

void MainDialog::OnSelchangeList(int index) {
    RunHandler([&] {
        RedrawWindow();
        if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
        m_nRepeatCount = index == m_nLastSel ? m_nRepeatCount + 1 : 0;
        // What the last selection animates ends with it, so that no tick of it draws over
        // what this one shows.
        StopPreviewTimers();
        const Family* family = FindFamilyByViewMode(m_nViewMode);
        if (family != nullptr && family->select != nullptr) {
            const PreviewRequest request = family->select({canvas_, items_[static_cast<std::size_t>(index)], index,
                                                           m_nRepeatCount});
            if (!request.shown) m_nRepeatCount = -1;
            if (request.timerId != 0) SetTimer(request.timerId, request.timerPeriod);
            if (!request.statusText.empty()) SetStatus(request.statusText);
            window_.RepaintCanvas();
        }
        m_nLastSel = index;
    });
}

void MainDialog::OnTimer(int id) {
    if (!IsTimerRunning(id)) return;
    RunHandler([&] {
        // A minimised window draws nothing and its animations stand still.
        if (window_.IsMinimised()) return;
        // A tick goes to the preview of the current view, whichever timer fired; a view
        // without an animation stops that timer.
        const Family* family = FindFamilyByViewMode(m_nViewMode);
        if (family == nullptr || family->timerTick == nullptr) {
            KillTimer(id);
            return;
        }
        if (!family->timerTick(canvas_)) KillTimer(family->previewTimer);
        window_.RepaintCanvas();
    });
}

void MainDialog::SetTimer(int id, int milliseconds) {
    timers_[id] = milliseconds;
    window_.StartTimer(id, milliseconds);
}

void MainDialog::KillTimer(int id) {
    if (timers_.erase(id) != 0) window_.StopTimer(id);
}

int MainDialog::TimerInterval(int id) const {
    const auto it = timers_.find(id);
    return it == timers_.end() ? 0 : it->second;
}

}  // namespace tarnwick
