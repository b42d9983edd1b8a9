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

void MainDialog::SetListItems(std::vector<std::wstring> items) {
    items_ = std::move(items);
    window_.ShowListItems(ListItems());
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
    SetListItems(family.listItems());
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

void MainDialog::OnOk() { window_.EndDialog(kEndOk); }
void MainDialog::OnCancel() { window_.EndDialog(kEndCancel); }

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
    for (const Family& family : Families()) {
        if (family.previewTimer != 0) KillTimer(family.previewTimer);
    }
    Sound().Stop();
    RedrawWindow();
}

bool MainDialog::OnFamilyOpen(const Family& family) {
    SetListItems({});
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
    SetListItems(std::move(*items));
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
            SetListItems({});
            ClearPreview();
            succeeded = OpenChosenFile(*family, path);
        }
    });
    if (succeeded) return;
    SetStatus(FailedText(family != nullptr ? CommandName(*family, family->openCommand)
                                           : L"Opening " + FileNamePart(path)));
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
        SetListItems(family.listItems());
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
