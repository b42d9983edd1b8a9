#include "dialog/main_dialog.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "commands/family_commands.h"
#include "commands/family_for_file.h"
#include "commands/member_commands.h"
#include "commands/menu_commands.h"
#include "commands/view_mode.h"
#include "dialog/loose_preview.h"
#include "dialog/menu_bar.h"
#include "dialog/preview_pane.h"
#include "formats/command_progress.h"
#include "formats/work_folder.h"
#include "platform/error_report.h"
#include "platform/folder.h"
#include "platform/sound_output.h"
#include "platform/text.h"
#include "platform/user_interface.h"
#include "platform/window_settings.h"

namespace tarnwick {

namespace {

// Only 1 takes the singular: "1 file", but "0 files" and "2 files".
std::wstring Count(std::uintmax_t n, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(n) + L" " + (n == 1 ? one : many);
}

// A command as the status line names it, such as "PIX > Extract".
std::wstring CommandName(const Family& family, int command) {
    // Whatever is neither the family's open nor its extract command is named Rebuild, so pass only
    // one of the family's own three.
    const wchar_t* verb = command == family.openCommand      ? L"Open"
                          : command == family.extractCommand ? L"Extract"
                                                             : L"Rebuild";
    return std::wstring(family.menuTitle) + L" > " + verb;
}

std::wstring FailedText(const std::wstring& what) { return what + L" failed"; }

bool IsWorkCommand(int command) {
    return command == kCmdWorkExtractTo || command == kCmdWorkExtractSelected || command == kCmdWorkRebuildFrom;
}

std::wstring CancelledText(const std::wstring& what) { return what + L" cancelled"; }

// A count of bytes as the progress window shows it: "812 bytes", "4.2 KB", "37.5 MB".
std::wstring ShownBytes(std::uint64_t bytes) {
    if (bytes < 1024) return Count(bytes, L"byte", L"bytes");
    const wchar_t* units[] = {L"KB", L"MB", L"GB", L"TB"};
    std::size_t unit = 0;
    std::uint64_t scale = 1024;
    while (unit + 1 < std::size(units) && bytes / scale >= 1024) {
        scale *= 1024;
        ++unit;
    }
    const std::uint64_t tenths = bytes * 10 / scale;
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + L" " + units[unit];
}

// A folder as the status line names it, as the current folder is named: without the separator
// at its end, but for a root ("/", "C:\").
std::wstring ShownFolder(std::wstring folder) {
    if (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\') && folder[folder.size() - 2] != L':') {
        folder.pop_back();
    }
    return folder;
}

bool IsImageFileName(const std::wstring& name) {
    const auto endsWith = [&](std::wstring_view extension) {
        return name.size() > extension.size() &&
               EqualsIgnoringAsciiCase(std::wstring_view(name).substr(name.size() - extension.size()), extension);
    };
    return endsWith(L".tga") || endsWith(L".png");
}

// The file's size, for the status line; 0 when it can't be read.
std::uintmax_t FileSize(const std::wstring& path) {
    // With an error_code the call doesn't throw for a file system error, so an unreadable size
    // can't turn a finished rebuild into a failed one.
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
    // The Work menu's items start as the window builds them, disabled, until a file is listed.
    window_.ShowTitle(kProgramTitle);
    // Until the first Open, relative names refer to the program's own folder.
    SetCurrentFolder(ExecutableFolder());
}

MainDialog::~MainDialog() = default;

void MainDialog::EnableMenuItem(int command, unsigned state) {
    menuStates_[command] = state;
    window_.ShowMenuState(command, state);
}

unsigned MainDialog::MenuItemState(int command) const {
    const auto it = menuStates_.find(command);
    // A command that was never given a state counts as disabled, so OnCommand ignores it.
    return it == menuStates_.end() ? kMenuDisabled : it->second;
}

std::vector<std::wstring> MainDialog::ListItems() const {
    std::vector<std::wstring> shown;
    shown.reserve(items_.size());
    // The list box gets the shown form while items_ keeps the names the commands take; the order
    // is the same, so a list index is also an index into items_.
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
    StopLooking();
    // The work that runs may be extracting the selected members.
    if (IsWorking()) return;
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
    StopLooking();
    if (IsWorking() || (MenuItemState(command) & ~kMenuChecked) != kMenuEnabled) return;
    if (command == kCmdWorkRebuildOnSave) {
        RunHandler([this] {
            rebuildOnSave_ = !rebuildOnSave_;
            EnableMenuItem(kCmdWorkRebuildOnSave, kMenuEnabled | (rebuildOnSave_ ? kMenuChecked : 0));
            SetStatus(rebuildOnSave_ ? L"Rebuild on save is on: a change to the loose files rebuilds " +
                                           FileNamePart(openedFile_) + L" once it has settled"
                                     : std::wstring(L"Rebuild on save is off"));
        });
        return;
    }
    if (command == kCmdFileExit) {
        RunHandler([this] { window_.EndDialog(0); });
        return;
    }
    if (IsWorkCommand(command)) {
        OnWorkCommand(command, -1);
        return;
    }
    for (const Family& family : Families()) {
        if (command == family.openCommand) {
            bool succeeded = false;
            RunHandler([&] { succeeded = OnFamilyOpen(family); });
            // A handler cut short by an error reported on its way counts as failed too.
            if (!succeeded) SetStatus(FailedText(CommandName(family, command)));
        } else if (command == family.extractCommand) {
            RunHandler([&] { OnFamilyExtract(family); });
        } else if (command == family.rebuildCommand) {
            RunHandler([&] { OnFamilyRebuild(family); });
        } else {
            continue;
        }
        return;
    }
}

bool MainDialog::MemberCommandEnabled(int command, int index) const {
    // A look at the loose files gives way to any command.
    if ((IsWorking() && !quietWork_) || FindFamilyByViewMode(m_nViewMode) == nullptr || openedFile_.empty() ||
        items_.empty()) {
        return false;
    }
    const bool ofMember = index >= 0 && static_cast<std::size_t>(index) < items_.size();
    if (command == kCmdWorkExtractSelected) return ofMember || !selectedMembers_.empty();
    return command == kCmdMemberVerify || IsWorkCommand(command) || ofMember;
}

void MainDialog::OnMemberCommand(int command, int index) {
    if (!MemberCommandEnabled(command, index)) return;
    StopLooking();
    if (IsWorkCommand(command)) {
        OnWorkCommand(command, index);
        return;
    }
    const Family& family = *FindFamilyByViewMode(m_nViewMode);
    const bool ofMember = index >= 0 && static_cast<std::size_t>(index) < items_.size();
    const std::wstring member = ofMember ? items_[static_cast<std::size_t>(index)] : std::wstring();
    if (command == kCmdMemberEdit && ofMember) {
        RunHandler([&] { OnEditMember(family, member); });
    } else if (command == kCmdMemberExtract && ofMember) {
        RunHandler([&] { OnExtractMembers(family, {member}, ShownName(member), CurrentFolder()); });
    } else if (command == kCmdMemberReplace && ofMember) {
        bool succeeded = false;
        RunHandler([&] { succeeded = OnReplaceMember(family, member); });
        if (!succeeded) SetStatus(FailedText(L"Replacing " + ShownName(member)));
    } else if (command == kCmdMemberVerify) {
        RunHandler([&] { OnVerify(family); });
    }
}

void MainDialog::OnWorkCommand(int command, int index) {
    const Family* family = FindFamilyByViewMode(m_nViewMode);
    if (family == nullptr || openedFile_.empty()) return;
    RunHandler([&] {
        if (command == kCmdWorkExtractTo) {
            if (!ChooseWorkFolder(L"Extract To")) return;
            OnExtractMembers(*family, {}, {}, ShownFolder(WorkFolderOf(openedFile_)));
        } else if (command == kCmdWorkRebuildFrom) {
            if (!ChooseWorkFolder(L"Rebuild From")) return;
            OnFamilyRebuild(*family, true);
        } else if (command == kCmdWorkExtractSelected) {
            std::vector<int> rows = selectedMembers_;
            // The row under the pointer, when it is not among the selected.
            if (index >= 0 && std::find(rows.begin(), rows.end(), index) == rows.end()) rows = {index};
            std::vector<std::wstring> members;
            for (const int row : rows) {
                if (row >= 0 && static_cast<std::size_t>(row) < items_.size()) {
                    members.push_back(items_[static_cast<std::size_t>(row)]);
                }
            }
            if (members.empty()) return;
            const std::wstring what =
                members.size() == 1 ? ShownName(members.front()) : Count(members.size(), L"member", L"members");
            OnExtractMembers(*family, std::move(members), what, CurrentFolder());
        }
    });
}

bool MainDialog::ChooseWorkFolder(const wchar_t* title) {
    const std::optional<std::wstring> folder = Ui().ChooseFolder(title, WorkFolderOf(openedFile_));
    if (!folder) return false;
    // A folder named in the dialog may not be there yet.
    if (!CreateFolders(*folder)) {
        ShowCommandMessage(Format(L"The folder '%s' can't be made.", {EscapeControlCharacters(*folder)}));
        return false;
    }
    SetWorkFolder(openedFile_, *folder);
    Settings().RememberWorkFolder(openedFile_, *folder);
    WatchWorkFolder();
    return true;
}

void MainDialog::WatchWorkFolder() {
    KillTimer(kSettleTimer);
    if (openedFile_.empty()) {
        KillTimer(kWatchTimer);
        watch_.reset();
        return;
    }
    const std::wstring folder = WorkFolderOf(openedFile_);
    if (watch_ == nullptr || watch_->Folder() != folder) watch_ = std::make_unique<LooseFileWatch>(folder);
    lookedAt_ = FolderState::Of(folder, FileNamePart(openedFile_));
    SetTimer(kWatchTimer, kWatchTimerPeriod);
}

void MainDialog::LookAtLooseFiles() {
    const Family* family = FindFamilyByViewMode(m_nViewMode);
    if (family == nullptr || openedFile_.empty() || IsWorking()) return;
    FolderState now = FolderState::Of(WorkFolderOf(openedFile_), FileNamePart(openedFile_));
    if (now == lookedAt_) return;
    lookedAt_ = std::move(now);
    if (rebuildOnSave_) {
        OnFamilyRebuild(*family, false, true);
        return;
    }
    auto edits = std::make_shared<std::optional<std::vector<LooseEdit>>>();
    const std::wstring path = openedFile_;
    StartWork(
        L"Checking", [family, path, edits] {
            // A look the user did not ask for shows no box; a file it can't read is said by
            // the commands the user runs on it.
            const HeldMessages quiet;
            *edits = FindLooseEdits(*family, path);
            return edits->has_value();
        },
        [this, edits](WorkEnd end) {
            if (end == WorkEnd::Succeeded) ShowEdits(std::move(**edits));
        },
        true);
}

void MainDialog::ShowEdits(std::vector<LooseEdit> edits) {
    const bool had = !looseEdits_.empty();
    const std::wstring shownBefore = m_nLastSel >= 0 ? LooseImageOf(m_nLastSel) : std::wstring();
    looseEdits_ = std::move(edits);
    std::vector<int> members;
    std::vector<std::wstring> others;
    for (const LooseEdit& edit : looseEdits_) {
        const auto item = std::find(items_.begin(), items_.end(), edit.member);
        if (item != items_.end()) {
            members.push_back(static_cast<int>(item - items_.begin()));
        } else {
            others.push_back(ShownName(edit.member));
        }
    }
    table_.MarkEdited(members);
    ShowTable();
    // The member shown is shown anew where its loose image was shown or is to be: what is on
    // disk may have changed since. A sound is not played again unasked.
    if (!shownBefore.empty() || (m_nLastSel >= 0 && !LooseImageOf(m_nLastSel).empty())) {
        const int shown = std::exchange(m_nLastSel, -1);
        OnSelchangeList(shown);
    }
    window_.ShowTitle((looseEdits_.empty() ? L"" : kEditedMark) + FileNamePart(openedFile_) + L" - " + kProgramTitle);
    if (looseEdits_.empty()) {
        if (had) SetStatus(L"No loose file holds an edit that is not packed");
        return;
    }
    std::wstring text = members.empty() ? L"" : Count(members.size(), L"member", L"members") + L" edited";
    for (std::size_t i = 0; i < others.size(); ++i) {
        text += (i == 0 ? (members.empty() ? L"" : L" and ") : L", ") + others[i];
    }
    if (!others.empty()) text += L" changed";
    SetStatus(text + L": Rebuild packs " + (looseEdits_.size() == 1 ? L"it" : L"them"));
}

std::wstring MainDialog::LooseImageOf(int member) const {
    if (!table_.IsEdited(member)) return {};
    for (const LooseEdit& edit : looseEdits_) {
        if (edit.member != items_[static_cast<std::size_t>(member)]) continue;
        for (const std::wstring& file : edit.files) {
            if (IsImageFileName(file)) return JoinPath(WorkFolderOf(openedFile_), file);
        }
    }
    return {};
}

void MainDialog::StopLooking() {
    if (!IsWorking() || !quietWork_) return;
    work_.Cancel();
    EndWork();
    // Looked at again once what the user does now has settled.
    lookedAt_ = FolderState();
    SetTimer(kSettleTimer, kSettleMilliseconds);
}

void MainDialog::OnActivated() {
    if (IsWorking()) return;
    RunHandler([this] { LookAtLooseFiles(); });
}

void MainDialog::UseRememberedWorkFolder(const std::wstring& path) {
    const std::wstring remembered = Settings().RememberedWorkFolder(path);
    if (!remembered.empty() && FileKindOf(remembered).kind != FileKind::Folder) {
        // Loose files looked for elsewhere than the modder left them could be taken for theirs.
        ShowCommandMessage(Format(L"The work folder '%s' of %s is not there any more, so its loose files are read "
                                  L"and written beside it.",
                                  {EscapeControlCharacters(remembered), FileNamePart(path)}));
        Settings().RememberWorkFolder(path, {});
        SetWorkFolder(path, {});
        return;
    }
    SetWorkFolder(path, remembered);
}

void MainDialog::OnExtractMembers(const Family& family, std::vector<std::wstring> members, std::wstring what,
                                  std::wstring folder, bool held) {
    // Of the whole file (the family's Extract, Extract To...), or of some members.
    const bool whole = members.empty();
    auto outcome = std::make_shared<ExtractOutcome>();
    const std::wstring path = openedFile_;
    StartWork(
        L"Extracting",
        [&family, path, held, members = std::move(members), outcome] {
            // Asked from the work through the services in use, which hand it to the window's thread.
            const EditQuestion ask = [outcome](const std::vector<LooseEdit>& edits) {
                const int answer = Ui().AskThreeWay(EditedFilesMessage(edits), kProgramTitle,
                                                    {L"Overwrite them", L"Keep them", L"Cancel"});
                outcome->answer = answer == 0 ? EditAnswer::Overwrite : answer == 1 ? EditAnswer::Keep : EditAnswer::Cancel;
                return *outcome->answer;
            };
            return held ? ExtractHeldFile(family, path, members, &outcome->written, ask, &outcome->kept)
                        : ExtractFile(family, path, members, LooseImages::Tga, &outcome->written, ask, &outcome->kept);
        },
        [this, &family, what, whole, outcome, folder = std::move(folder)](WorkEnd end) {
            const std::wstring files = Count(outcome->written, L"file", L"files");
            const std::wstring command = whole ? CommandName(family, family.extractCommand) : L"Extracting " + what;
            if (outcome->answer == EditAnswer::Cancel) {
                SetStatus(CancelledText(command) + L": nothing written into " + folder);
            } else if (end == WorkEnd::Cancelled) {
                SetStatus(CancelledText(command) + L": " + files + L" kept in " + folder);
            } else if (end != WorkEnd::Succeeded) {
                if (whole && end == WorkEnd::Failed) SetViewMode(kViewNone);
                SetStatus(FailedText(command));
            } else {
                Ui().Beep();
                std::size_t keptFiles = 0;
                for (const LooseEdit& edit : outcome->kept) keptFiles += edit.files.size();
                const std::wstring kept =
                    keptFiles == 0 ? L"" : L"; " + Count(keptFiles, L"edited loose file", L"edited loose files") + L" kept";
                // A whole extract knows every edit left in the folder: those it kept. Its files
                // need no look of their own, which on a large file takes as long as the extract.
                if (whole) {
                    ShowEdits(outcome->kept);
                    lookedAt_ = FolderState::Of(WorkFolderOf(openedFile_), FileNamePart(openedFile_));
                }
                SetStatus(L"Extracted " + (whole ? L"" : what + L": ") + files + L" into " + folder + kept);
            }
        });
}

std::vector<std::wstring> MainDialog::OnDragOutRows(const std::vector<int>& rows) {
    std::vector<std::wstring> paths;
    const Family* family = FindFamilyByViewMode(m_nViewMode);
    StopLooking();
    if (IsWorking() || family == nullptr || openedFile_.empty()) return paths;
    RunHandler([&] {
        // The drag waits for its files; a few members' files are taken out while it does.
        std::vector<std::wstring> members;
        for (const int row : rows) {
            const int member = table_.MemberAt(row);
            if (member >= 0) members.push_back(items_[static_cast<std::size_t>(member)]);
        }
        std::vector<MemberFile> files;
        std::vector<std::wstring> missing;
        for (const std::wstring& member : members) {
            const std::optional<std::vector<MemberFile>> of = MemberLooseFiles(*family, openedFile_, member);
            if (!of) return;
            if (std::any_of(of->begin(), of->end(), [](const MemberFile& f) { return !f.there; })) missing.push_back(member);
            files.insert(files.end(), of->begin(), of->end());
        }
        if (!missing.empty() && !ExtractFile(*family, openedFile_, missing)) return;
        const std::wstring folder = WorkFolderOf(openedFile_);
        for (const MemberFile& file : files) {
            const std::wstring path = JoinPath(folder, file.name);
            if (FileExists(path)) paths.push_back(path);
        }
        SetStatus(L"Dragging " + Count(paths.size(), L"loose file", L"loose files") + L" of " +
                  Count(members.size(), L"member", L"members") + L" from " + ShownFolder(folder));
    });
    return paths;
}

void MainDialog::OnDoubleClickRow(int row) {
    const int member = table_.MemberAt(row);
    if (member >= 0) OnMemberCommand(kCmdMemberEdit, member);
}

void MainDialog::OnEditMember(const Family& family, const std::wstring& member) {
    // The file to open, once the work knows it, and how many files it took out first.
    auto file = std::make_shared<std::wstring>();
    auto written = std::make_shared<std::size_t>(0);
    const std::wstring path = openedFile_;
    StartWork(
        L"Extracting",
        [&family, path, member, file, written] {
            const std::optional<std::vector<MemberFile>> files = MemberLooseFiles(family, path, member);
            if (!files || files->empty()) return false;
            // Of a member kept as several files, its first image: the rest describe it.
            const auto image =
                std::find_if(files->begin(), files->end(), [](const MemberFile& f) { return f.image; });
            const MemberFile& chosen = image != files->end() ? *image : files->front();
            // A loose file there is the modder's and opens as it is; any other of the member's
            // files there is kept, as an extract keeps edits it is not told to overwrite.
            if (!chosen.there && !ExtractFile(family, path, {member}, LooseImages::Tga, written.get())) return false;
            *file = JoinPath(WorkFolderOf(path), chosen.name);
            return true;
        },
        [this, member, file, written](WorkEnd end) {
            const std::wstring what = L"Editing " + ShownName(member);
            if (end == WorkEnd::Cancelled) {
                SetStatus(CancelledText(what));
                return;
            }
            if (end != WorkEnd::Succeeded) {
                SetStatus(FailedText(what));
                return;
            }
            if (!Ui().OpenInItsProgram(*file)) {
                ShowCommandMessage(Format(L"No program could be started for '%s'.", {EscapeControlCharacters(*file)}));
                SetStatus(FailedText(what));
                return;
            }
            const std::wstring taken =
                *written == 0 ? L"" : L" (" + Count(*written, L"file", L"files") + L" extracted first)";
            SetStatus(what + L": " + *file + L" opened in its program" + taken);
        });
}

bool MainDialog::OnReplaceMember(const Family& family, const std::wstring& member) {
    const std::wstring filter = ReplacementFilter(family, member);
    std::optional<std::wstring> source;
    // A member that can't be replaced alone says so before any file dialog.
    if (!filter.empty()) {
        source = Ui().ChooseFileToOpen(filter);
        if (!source) return true;
    }
    const std::wstring path = openedFile_;
    StartWork(
        L"Replacing",
        [&family, path, member, source] { return ReplaceMember(family, path, member, source.value_or(std::wstring())); },
        // A replace writes one member and copies the rest as it lies: it has no member to stop
        // at, and runs to its end.
        [this, &family, path, member, source](WorkEnd end) {
            if (end != WorkEnd::Succeeded) {
                SetStatus(FailedText(L"Replacing " + ShownName(member)));
            } else {
                SetListItems(&family, family.listItems());
                ClearPreview();
                SetViewMode(family.viewMode);
                Ui().Beep();
                SetStatus(L"Replaced " + ShownName(member) + L" in " + path + L" from " + *source);
            }
        });
    return true;
}

void MainDialog::OnVerify(const Family& family) {
    auto report = std::make_shared<std::optional<VerifyReport>>();
    const std::wstring path = openedFile_;
    StartWork(
        L"Verifying",
        [&family, path, report] {
            *report = VerifyFile(family, path);
            return report->has_value();
        },
        [this, path, report](WorkEnd end) {
            const std::wstring what = L"Verifying " + FileNamePart(path);
            if (end == WorkEnd::Cancelled) {
                SetStatus(CancelledText(what));
            } else if (end != WorkEnd::Succeeded) {
                SetStatus(FailedText(what));
            } else {
                std::wstring text;
                for (const std::wstring& line : (*report)->lines) text += (text.empty() ? L"" : L"\n") + line;
                ShowCommandMessage(text);
                SetStatus((*report)->lines.front());
            }
        });
}

void MainDialog::StartWork(std::wstring verb, std::function<bool()> work, std::function<void(WorkEnd)> end,
                           bool quiet) {
    if (IsWorking()) return;
    workVerb_ = std::move(verb);
    endWork_ = std::move(end);
    workEnd_ = WorkEnd::CutShort;
    quietWork_ = quiet;
    // The menus can't be chosen while the work runs; they show their states again after it. A
    // quiet work's commands wait for it all the same, unseen.
    if (!quiet) {
        window_.ShowBusy(true);
        for (const auto& [command, state] : menuStates_) window_.ShowMenuState(command, kMenuDisabled | kMenuGrayed);
    }
    work_.Start([this, work = std::move(work)] {
        WorkEnd end = WorkEnd::CutShort;
        // An error the general report catches cuts the command short, as it does in a handler.
        RunHandler([&] {
            try {
                end = work() ? WorkEnd::Succeeded : WorkEnd::Failed;
            } catch (const CommandCancelled&) {
                end = WorkEnd::Cancelled;
            }
        });
        workEnd_ = end;
    });
    if (!quiet) ShowWorkProgress();
    if (window_.WaitsForWork()) {
        EndWork();
        return;
    }
    SetTimer(kWorkTimer, kWorkTimerPeriod);
}

void MainDialog::ShowWorkProgress() {
    const WorkProgress progress = work_.Progress();
    // By the bytes where the steps count them, as members differ in size, else by the members.
    int percent = 0;
    if (progress.bytesTotal > 0) {
        percent = static_cast<int>(progress.bytesDone * 100 / progress.bytesTotal);
    } else if (progress.total > 0) {
        percent = static_cast<int>(static_cast<long long>(progress.done) * 100 / progress.total);
    }
    std::wstring text = progress.what.empty() ? L"Starting" : progress.what + L" " + std::to_wstring(progress.done) +
                                                                  L" of " + std::to_wstring(progress.total);
    if (progress.bytesTotal > 0) text += L", " + ShownBytes(progress.bytesDone) + L" of " + ShownBytes(progress.bytesTotal);
    window_.ShowProgress(std::to_wstring(percent) + L"% " + workVerb_ + L" " + FileNamePart(openedFile_), text, percent);
}

void MainDialog::EndWork() {
    if (!IsWorking()) return;
    KillTimer(kWorkTimer);
    if (!quietWork_) {
        window_.HideProgress();
        window_.ShowBusy(false);
        for (const auto& [command, state] : menuStates_) window_.ShowMenuState(command, state);
    }
    // What the work said comes first, as the command's own messages came before its end.
    work_.Finish();
    const std::function<void(WorkEnd)> end = std::move(endWork_);
    endWork_ = nullptr;
    RunHandler([&] { end(workEnd_); });
}

void MainDialog::OnCancelWork() { work_.Cancel(); }

void MainDialog::OnClosing() {
    if (!IsWorking()) return;
    work_.Cancel();
    EndWork();
}

void MainDialog::OnEnterKey(int row) {
    const int member = table_.MemberAt(row);
    if (member >= 0) OnSelchangeList(member);
}

void MainDialog::OnEscapeKey() {
    StopLooking();
    if (IsWorking()) {
        OnCancelWork();
        return;
    }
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
    // The Work menu acts on the file listed.
    const unsigned workState = viewMode != kViewNone ? kMenuEnabled : kMenuDisabled | kMenuGrayed;
    for (const MenuItemLayout& item : WorkMenuLayout().items) {
        EnableMenuItem(item.command, workState | (item.command == kCmdWorkRebuildOnSave && rebuildOnSave_ ? kMenuChecked : 0));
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
    UseRememberedWorkFolder(path);
    std::optional<std::vector<std::wstring>> items = OpenFamilyFile(family, path);
    if (!items) {
        SetViewMode(kViewNone);
        window_.ShowTitle(kProgramTitle);
        // Nothing listed, nothing to watch.
        looseEdits_.clear();
        watch_.reset();
        KillTimer(kWatchTimer);
        KillTimer(kSettleTimer);
        return false;
    }
    const std::size_t count = items->size();
    SetListItems(&family, std::move(*items));
    SetViewMode(family.viewMode);
    openedFile_ = path;
    looseEdits_.clear();
    WatchWorkFolder();
    // Edits made before the file was opened are looked for once the window has settled (a
    // rebuild on save waits for a change).
    if (!rebuildOnSave_) {
        lookedAt_ = FolderState();
        SetTimer(kSettleTimer, kSettleMilliseconds);
    }
    window_.ShowTitle(FileNamePart(path) + L" - " + kProgramTitle);
    SetStatus(L"Opened " + path + L": " + Count(count, L"member", L"members"));
    return true;
}

void MainDialog::OpenFile(const std::wstring& path) {
    StopLooking();
    if (IsWorking()) return;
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

void MainDialog::OnFamilyExtract(const Family& family) { OnExtractMembers(family, {}, {}, CurrentFolder(), true); }

void MainDialog::OnFamilyRebuild(const Family& family, bool reopen, bool onSave) {
    const std::wstring path = openedFile_;
    auto changes = std::make_shared<std::vector<std::wstring>>();
    auto said = std::make_shared<std::vector<std::wstring>>();
    StartWork(
        L"Rebuilding",
        [&family, path, reopen, onSave, changes, said] {
            // A rebuild the window started by itself says a failure on the status line, without a
            // box for each message; its progress shows as any rebuild's.
            std::optional<HeldMessages> kept;
            if (onSave) kept.emplace();
            // A work folder chosen since the file was opened is where the module reads its lists.
            if (reopen && !OpenFamilyFile(family, path)) return false;
            bool rebuilt = false;
            try {
                rebuilt = RebuildFile(family, path, changes.get());
            } catch (const CommandCancelled&) {
                // The packed file is as it was; the module holds it again, as after its Open.
                OpenFamilyFile(family, path);
                throw;
            }
            if (onSave) {
                *said = kept->Texts();
                // The packed file is as it was, and stays listed, for the next change.
                if (!rebuilt) OpenFamilyFile(family, path);
            }
            return rebuilt;
        },
        [this, &family, path, changes, said, onSave](WorkEnd end) {
            const std::wstring command = CommandName(family, family.rebuildCommand);
            if (end == WorkEnd::Cancelled) {
                SetStatus(CancelledText(command) + L": " + path + L" is as it was");
                return;
            }
            if (onSave && end != WorkEnd::Succeeded) {
                std::wstring why = said->empty() ? L"" : L": " + said->front();
                std::replace(why.begin(), why.end(), L'\n', L' ');
                SetStatus(L"Rebuild on save failed, " + FileNamePart(path) + L" is as it was" + why);
                return;
            }
            if (end != WorkEnd::Succeeded) {
                if (end == WorkEnd::Failed) SetViewMode(kViewNone);
                SetStatus(FailedText(command));
                return;
            }
            if (family.relistAfterRebuild) {
                SetListItems(&family, family.listItems());
                ClearPreview();
            }
            // What the loose files held is packed now.
            if (!looseEdits_.empty()) ShowEdits({});
            lookedAt_ = FolderState::Of(WorkFolderOf(path), FileNamePart(path));
            SetViewMode(family.viewMode);
            Ui().Beep();
            // What the rebuild changed of the file it held: the first change, and how many more.
            std::wstring note;
            if (!changes->empty()) note = L". " + changes->front();
            if (changes->size() > 1) note += L" (" + Count(changes->size() - 1, L"more change", L"more changes") + L")";
            SetStatus(L"Rebuilt " + path + L": " + Count(FileSize(path), L"byte", L"bytes") + note);
        });
}

void MainDialog::RedrawWindow() {
    canvas_.Erase();
    window_.RepaintCanvas();
}

void MainDialog::OnSelchangeList(int index) {
    StopLooking();
    // The preview would read the module state the work uses.
    if (IsWorking()) return;
    RunHandler([&] {
        RedrawWindow();
        if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
        m_nRepeatCount = index == m_nLastSel ? m_nRepeatCount + 1 : 0;
        // What the last selection animates ends with it, so that no tick of it draws over
        // what this one shows.
        StopPreviewTimers();
        const Family* family = FindFamilyByViewMode(m_nViewMode);
        if (const std::wstring loose = LooseImageOf(index);
            !loose.empty() && DrawLooseImage(canvas_, loose, ShownName(items_[static_cast<std::size_t>(index)]))) {
            Sound().Stop();
            window_.RepaintCanvas();
        } else if (family != nullptr && family->select != nullptr) {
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
    if (id == kWorkTimer) {
        if (work_.ServeQuestion()) return;
        if (work_.Ended()) {
            EndWork();
        } else if (!quietWork_) {
            ShowWorkProgress();
        }
        return;
    }
    if (id == kWatchTimer) {
        // Each change starts the settling time again.
        if (watch_ != nullptr && watch_->TakeChange()) SetTimer(kSettleTimer, kSettleMilliseconds);
        return;
    }
    if (id == kSettleTimer) {
        // A command that runs is let end first; the timer ticks again.
        if (IsWorking()) return;
        KillTimer(kSettleTimer);
        RunHandler([this] { LookAtLooseFiles(); });
        return;
    }
    // The previews hold still while a command's work uses the module state they draw from.
    if (IsWorking()) return;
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
    // erase returns how many entries it removed, so the window is told to stop only timers started
    // here, and a second call does nothing.
    if (timers_.erase(id) != 0) window_.StopTimer(id);
}

int MainDialog::TimerInterval(int id) const {
    const auto it = timers_.find(id);
    // 0 stands for a timer that isn't running.
    return it == timers_.end() ? 0 : it->second;
}

}  // namespace tarnwick
