#include "commands/family_commands.h"

#include "formats/file_in_use.h"
#include "formats/output_gate.h"
#include "formats/packed_file_scope.h"
#include "formats/work_folder.h"

#include "platform/binary_file.h"
#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/private_folder.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

// The packed file last opened, with its folder.
std::wstring& OpenedFile() {
    static std::wstring path;
    return path;
}

// Counts, when it goes, the files `gate` created that are still there into `written` (where
// given), however the steps ended: a file a step made only for the next one, and deleted, is
// not among them.
class WrittenFiles {
public:
    WrittenFiles(const OutputGate& gate, std::size_t* written) : gate_(gate), written_(written) {}
    ~WrittenFiles() {
        if (written_ == nullptr) return;
        for (const std::wstring& file : gate_.CreatedFiles()) {
            *written_ += !gate_.IsLeftAsItIs(file) && FileExists(file) ? 1 : 0;
        }
    }
    WrittenFiles(const WrittenFiles&) = delete;
    WrittenFiles& operator=(const WrittenFiles&) = delete;

private:
    const OutputGate& gate_;
    std::size_t* written_;
};

}  // namespace

bool EnterFolderOf(const std::wstring& path) {
    const std::wstring folder = WorkFolderOf(path);
    if (folder.empty() || SetCurrentFolder(folder)) return true;
    // Loose files would otherwise be read and written in whatever folder was current before.
    ShowModuleMessage(Format(L"The folder '%s' can't be made the current folder.", {folder}));
    return false;
}

std::optional<std::vector<std::wstring>> OpenFamilyFile(const Family& family, const std::wstring& path) {
    const FolderIndexScope command;
    // The load and what runs after it read the packed file through one open.
    const PackedFileScope reads;
    OpenedFile().clear();
    // Named before its work folder, which may lie elsewhere, becomes the current folder.
    const std::wstring opened = IsAbsolutePath(path) ? path : JoinPath(CurrentFolder(), path);
    // A name typed or dropped may lead nowhere; that is no damaged file of the family.
    if (!FileExists(path)) {
        ShowCommandMessage(Format(L"The file '%s' does not exist.", {EscapeControlCharacters(path)}));
        return std::nullopt;
    }
    if (!EnterFolderOf(path) || !family.load(path)) {
        ShowWhenInUseByAnotherProgram(path);
        ShowCommandMessage(family.loadFailure);
        return std::nullopt;
    }
    OpenedFile() = opened;
    std::vector<std::wstring> items = family.listItems();
    if (family.afterOpen != nullptr) family.afterOpen();
    return items;
}

bool RunExtractSteps(const Family& family, std::size_t* written, const std::vector<std::wstring>& leave) {
    if (written != nullptr) *written = 0;
    // The packed file is held open for reading while its loose files are written: no output
    // of the extract, whatever its name, can then write into it or delete it. The steps read
    // it through that one open.
    const PackedFileScope reads;
    if (!OpenedFile().empty()) OpenPackedFileForCommand(OpenedFile());
    const FolderIndexScope command;
    // Every file the steps write is known, and checked against the others, before the first
    // is written; a member whose file meets another output is refused and the rest extracted.
    OutputGateScope gateScope;
    OutputGate& gate = gateScope.Gate();
    // What the steps write of the files left as they are goes into a folder of its own, which
    // goes with what it holds.
    PrivateFolder scratch;
    if (!leave.empty()) {
        if (!scratch.Created()) {
            ShowModuleMessage(SystemErrorMessage(LastSystemError(), L"creating a private temporary folder"));
            return false;
        }
        gate.LeaveAsTheyAre(leave, scratch.Path());
    }
    const wchar_t* failure = family.extractSteps.empty() ? nullptr : family.extractSteps.front().failureMessage;
    if (family.planExtract == nullptr) {
        if (failure != nullptr) ShowCommandMessage(failure);
        return false;
    }
    if (!OpenedFile().empty()) gate.Reserve(OpenedFile(), L"the file being extracted");
    family.planExtract(gate);
    // What planning refused is said before anything is written.
    ShowProblems(gate.TakeRefusals());
    // Counted however the steps end: a cancelled extract keeps the files it completed and
    // says how many.
    const WrittenFiles count(gate, written);
    if (!RunFamilySteps(family.extractSteps)) return false;
    if (!gate.AnyRefused()) return true;
    // The refusals were said as they were found; the command still fails, so that a
    // member left out is never taken for a whole extract.
    if (failure != nullptr) ShowCommandMessage(failure);
    return false;
}

bool RunFamilySteps(const std::vector<FamilyStep>& steps, std::vector<std::wstring>* changes) {
    // Each folder is read once for all the files the steps open, create and delete, and the
    // packed file through one open.
    const FolderIndexScope command;
    const PackedFileScope reads;
    for (const FamilyStep& step : steps) {
        const StepResult result = step.run();
        if (changes != nullptr) changes->insert(changes->end(), result.changes.begin(), result.changes.end());
        if (step.resultIgnored) {
            ShowProblems(result);
            continue;
        }
        if (!ShowResult(result, step.failureMessage)) return false;
    }
    return true;
}

bool ShowResult(const StepResult& result, const wchar_t* failureMessage) {
    ShowProblems(result);
    if (result.succeeded) return true;
    if (!result.failureMessage.empty()) {
        ShowCommandMessage(result.failureMessage);
    } else if (failureMessage != nullptr) {
        ShowCommandMessage(failureMessage);
    }
    return false;
}

}  // namespace tarnwick
