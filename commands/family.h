#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/step_result.h"
#include "formats/step_result.h"

// The six families of packed files, described once for both front ends: the menu, the file
// dialog's filter, the view mode, the command numbers, the operations that Open, Extract and
// Rebuild call in order with their failure messages, and the list items.
namespace tarnwick {

class Canvas;
class OutputGate;

// A selection in the list box, as the family's preview receives it.
struct ListSelection {
    Canvas& canvas;  // the whole window's canvas
    const std::wstring& itemText;
    int index;
    int repeatCount;  // 0 on the first selection of the item, 1 on the next selection of it, ...
};

// What the preview asks of the window after a selection.
struct PreviewRequest {
    // False when there was nothing to show; the next selection of the same item then counts
    // as its first again.
    bool shown = true;
    // A window timer to start (0: none), and its period in milliseconds.
    int timerId = 0;
    int timerPeriod = 0;
    // What the status line says about the selection; empty: it stays as it is.
    std::wstring statusText = {};
};

// What a step runs: a module operation that returns its success, or a step of its own
// module (one that runs over the packing list, say) that returns a StepResult.
class StepOperation {
public:
    StepOperation(bool (*operation)()) : operation_(operation) {}
    StepOperation(StepResult (*step)()) : step_(step) {}

    StepResult operator()() const { return step_ != nullptr ? step_() : StepResult{operation_(), {}}; }

private:
    bool (*operation_)() = nullptr;
    StepResult (*step_)() = nullptr;
};

// What `list --long` and `list --json` tell of a member besides its name, and what a verify
// compares: bytes in the file; width, height and depth of pictures and images; frames and rate
// of sequences; length and rate of sounds.
struct MemberFact {
    const char* key;
    long long value;
};

struct MemberFacts {
    std::vector<MemberFact> facts;
    // A digest of the member's bytes in the packed file, where they lie in one piece.
    std::optional<std::uint64_t> digest = std::nullopt;
};

// What a member is as loose files, for extracting or replacing it alone.
enum class MemberSource {
    Picture,      // one TGA (or PNG) file
    Sound,        // one WAV file
    AnyFile,      // the member's own bytes, as they lie in the packed file
    SeveralFiles  // several loose files, or a part of a description of the whole file
};

// Which loose files a member's are is the extract's to say: what its output gate created for
// the member (formats/output_gate.h).
struct MemberLooseForm {
    MemberSource source;
    // Where one member is one file: the loose file that the member steps pack it from.
    std::wstring sourceFile = {};
};

struct FamilyStep {
    StepOperation run;
    // Shown, owned by the main window, when the step fails and gives no message of its own;
    // null: nothing is shown. The steps after a failed one don't run.
    const wchar_t* failureMessage;
    // A step whose result is ignored: the command goes on and succeeds whatever it returns.
    bool resultIgnored = false;
};

struct Family {
    const char* key;  // the family's name on the command line
    const wchar_t* menuTitle;
    const wchar_t* openText;
    int viewMode;
    int openCommand;
    int extractCommand;
    int rebuildCommand;
    unsigned initialExtractState;  // the items' states when the program starts
    unsigned initialRebuildState;
    const wchar_t* filter;  // description|pattern| pairs
    // The same in every menu.
    const wchar_t* extractText = L"&Extract";
    const wchar_t* rebuildText = L"&Rebuild";
    const wchar_t* loadFailure;
    bool (*load)(const std::wstring& path) = nullptr;
    // Runs after a successful load, once the list items are taken; may be null.
    void (*afterOpen)() = nullptr;
    std::vector<FamilyStep> extractSteps = {};
    // Puts every file the extract steps will write before the command's output gate, before
    // the first of them runs (formats/output_gate.h). Every family has one: a command without
    // it extracts nothing.
    void (*planExtract)(OutputGate& gate) = nullptr;
    std::vector<FamilyStep> rebuildSteps = {};
    // The list-box items of the file held by the family's module.
    std::vector<std::wstring> (*listItems)() = nullptr;
    bool relistAfterRebuild = true;
    // Makes the module rebuild into this file and read its manifest beside it, for a packed
    // file that is created rather than opened.
    void (*setPackedFilePath)(const std::wstring& path) = nullptr;
    // What a selection does in the family's view; null: the window is only repainted.
    PreviewRequest (*select)(const ListSelection& selection) = nullptr;
    // The window timer of the family's preview and what a tick of it does: false when there
    // is nothing more to show, which stops that timer. Null: a tick stops the timer that fired.
    int previewTimer = 0;
    bool (*timerTick)(Canvas& canvas) = nullptr;
    // The facts of each listed member, in list order, of the file held by the family's module.
    std::vector<MemberFacts> (*memberFacts)() = nullptr;
    // A member's loose form, for a member name as listed; null where the loose form is one
    // description of the whole file, so that a member can't be taken out or put in alone.
    MemberLooseForm (*memberLooseForm)(const std::wstring& member) = nullptr;
    // The files that describe every member: writing one member out writes these only where
    // none exists yet.
    std::vector<const wchar_t*> manifests = {};
    // For a member of one loose file (MemberLooseForm's sourceFile), by its index in the list:
    // writes the packed file held anew with the member packed from the file `source` and every
    // other byte copied from where it lies, and holds the new file (otherwise the packed file
    // stays as it was, and the result says why); and writes the member's loose file in the current
    // folder, as an extract does.
    StepResult (*replaceMember)(std::size_t index, const std::wstring& source) = nullptr;
    StepResult (*extractMember)(std::size_t index) = nullptr;
    // What a rebuild changes of a file it read, when it changes anything; shown by a verify.
    const wchar_t* rebuildChanges = nullptr;
    // Empties the module's state, as at program start; tests start from it.
    void (*resetState)() = nullptr;
};

// All six, in the order of their menus.
const std::vector<Family>& Families();
const Family* FindFamily(std::string_view key);
// The family whose view mode this is; null for view mode none.
const Family* FindFamilyByViewMode(int viewMode);

}  // namespace tarnwick
