#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/step_result.h"
#include "platform/binary_file.h"
#include "platform/folded_names.h"
#include "platform/text_file.h"

// One gate for every file an extract writes, and the one way such a file is created.
//
// Each writer checking its own file name on its own can't see that two outputs of one command
// meet: members "Note.bin" and "note.bin", a texture "shadow" and one "shadow.tex" that both
// unpack to "shadow_000.tga", a member named like the list the extract writes. Folders are
// treated as Windows treats them, letter case ignored, so these are one file. The gate sees
// every file name of the command together: the files the command itself reads and writes
// (the packed file, its lists), reserved first, then each member's files as the member's
// owner plans them. The first owner of a file keeps it; a later owner whose file meets it is
// refused, with a message that names both, and writes nothing, while the rest extracts. So is
// an owner whose file name is not a plain file name (folder.h): it would leave the folder or
// not survive a copy to Windows.
//
// A command plans all its outputs before its first write, so a refusal comes before anything
// is written. The writers then open each file through the gate, which claims a file that was
// not planned under the same rule; nothing else creates an extract's output. What the gate
// created is the command's list of the files it wrote.
namespace tarnwick {

class ReplacementFile;

// What messages call a list an extract writes (a manifest), as a reserved file.
inline constexpr const wchar_t* kExtractListRole = L"the list the extract writes";
// What messages call the packed file a rebuild writes and the lists it reads, as reserved files
// of the gate through which a rebuild creates the member files it packs next.
inline constexpr const wchar_t* kRebuiltFileRole = L"the file being rebuilt";
inline constexpr const wchar_t* kRebuildListRole = L"a list the rebuild reads";

// Whose files they are: a member, a picture, a sequence... `index` tells apart owners of the
// same name (an archive may hold two members of one name).
struct OutputOwner {
    const wchar_t* noun;  // "member", "picture", ...
    std::wstring name;  // as the packed file gives it
    std::size_t index = 0;

    bool operator==(const OutputOwner& other) const {
        return index == other.index && name == other.name && std::wstring(noun) == other.noun;
    }
};

class OutputGate {
public:
    // The files are created in `folder` (empty: the current folder).
    explicit OutputGate(std::wstring folder = {}) : folder_(std::move(folder)) {}

    // A file the command reads or keeps as it is, which nothing may write: `role` says what
    // it is in a message ("the file being extracted").
    void Reserve(const std::wstring& fileName, const wchar_t* role);
    // A list the command writes itself (a manifest), which no owner may write; CreateList
    // creates it. A reserved file of its name stays reserved.
    void ReserveList(const std::wstring& fileName, const wchar_t* role);
    // `owner` will write `fileName`, a name in the gate's folder. When it is not a plain file
    // name, or the file is another owner's or reserved, the owner is refused: keeps a message
    // that names both (TakeRefusals, Refusal), and returns false. Also false for an owner refused before.
    bool Plan(const OutputOwner& owner, const std::wstring& fileName);

    // Opens `fileName` for writing for `owner` (new, or emptied), once Plan gives it to the
    // owner. False, keeping why, when the gate refuses it (Refusal), or, saying nothing, when the
    // system does: the file's OpenError (the system error, for ReplacementFile) then says why.
    bool Create(const OutputOwner& owner, const std::wstring& fileName, BinaryFile& file, ShareMode share);
    bool Create(const OutputOwner& owner, const std::wstring& fileName, TextFile& file, ShareMode share);
    // The same through a file that takes the place of what is there only once committed.
    bool Create(const OutputOwner& owner, const std::wstring& fileName, ReplacementFile& file);
    // Creates the list at `path` (a folder part, then the name), reserving it as ReserveList
    // does with `role`. False, saying nothing, when its name is a reserved file's or the system
    // refuses it.
    bool CreateList(const std::wstring& path, const wchar_t* role, TextFile& file);
    // The same for a list the command writes in parts: opened for writing at its end, created
    // when there is none.
    bool AppendToList(const std::wstring& path, const wchar_t* role, TextFile& file);
    // Creates `fileName` (it may be `ownersFile` itself) for whoever created `ownersFile`
    // through the gate, as Create or CreateList does: the form of a written file that a later
    // step turns it into, such as a PNG image of a TGA file. False, saying nothing, when the
    // gate created no `ownersFile`.
    bool CreateFor(const std::wstring& ownersFile, const std::wstring& fileName, BinaryFile& file, ShareMode share);

    // Files of the gate's folder the command leaves as they are: whatever it writes under
    // those names goes into the folder `scratch` instead and is forgotten with it.
    void LeaveAsTheyAre(const std::vector<std::wstring>& fileNames, std::wstring scratch);
    bool IsLeftAsItIs(std::wstring_view fileName) const;
    // Where the gate creates `fileName`.
    std::wstring PathOf(const std::wstring& fileName) const;

    bool IsRefused(const OutputOwner& owner) const;
    // Whether `owner` was refused because a file name of it is not a plain file name.
    bool IsRefusedForItsName(const OutputOwner& owner) const;
    bool AnyRefused() const { return !refused_.empty(); }

    // What the gate refused and no one has taken yet, in the order refused, as notices: what
    // planning found, which the command shows before its steps run.
    StepResult TakeRefusals();
    // A failure carrying what the gate refused `owner` and no one has taken yet: what a writer
    // whose file the gate refused returns, so that the refusal keeps its place among the
    // step's problems. Carries nothing when the refusal was taken already.
    StepResult Refusal(const OutputOwner& owner);

    // The files created through the gate, lists included, in the order of their creation;
    // with `ownerName`, only those of owners of that name (letter case ignored).
    std::vector<std::wstring> CreatedFiles() const;
    std::vector<std::wstring> CreatedFilesOf(std::wstring_view ownerName) const;
    // Whether `test` holds for any file owners planned or created (what the command will
    // write), asked in the order claimed until it does.
    bool AnyOwnedFile(const std::function<bool(const std::wstring&)>& test) const;

private:
    // Who holds a claimed file: the number of an owner in `owners_`, or with kReserved, of a
    // role in `roles_`.
    static constexpr std::uint32_t kReserved = 1u << 31;
    struct Role {
        const wchar_t* text;
        bool list;  // written by the command itself
    };
    struct RefusedOwner {
        OutputOwner owner;
        bool forItsName;
        std::wstring text;   // what the user is told
        bool taken = false;  // given to whoever tells the user
    };
    std::uint32_t Holder(const OutputOwner& owner);
    std::optional<FoldedNames::Id> Claim(const OutputOwner& owner, const std::wstring& fileName);
    void Hold(const std::wstring& fileName, std::uint32_t holder);
    void AddReserved(const std::wstring& fileName, Role role);
    void Refuse(const OutputOwner& owner, const std::wstring& fileName, FoldedNames::Id claimed);
    void RefuseName(const OutputOwner& owner);
    std::wstring ListPath(const std::wstring& path) const;
    std::optional<FoldedNames::Id> ClaimList(const std::wstring& name, const wchar_t* role);
    void NoteCreated(FoldedNames::Id id);
    bool IsCreated(FoldedNames::Id id) const { return id < isCreated_.size() && isCreated_[id]; }

    std::wstring folder_;
    FoldedNames left_;  // LeaveAsTheyAre's names
    std::wstring scratch_;
    FoldedNames files_;                    // every file claimed, named as it was claimed
    std::vector<std::uint32_t> holders_;   // by the file's number in files_
    std::vector<OutputOwner> owners_;      // each owner once for each run of files it claims
    std::vector<Role> roles_;
    std::vector<RefusedOwner> refused_;
    std::vector<FoldedNames::Id> created_;  // each file once, in the order of its first creation
    std::vector<bool> isCreated_;           // by the file's number
};

// The gate of the command that runs: the outermost scope makes one, inner scopes share it, so
// an operation that runs on its own plans for itself and one that runs inside a command
// plans into the command's gate.
class OutputGateScope {
public:
    // `folder`: where the gate this scope makes creates its files (empty: the current folder).
    explicit OutputGateScope(std::wstring folder = {});
    ~OutputGateScope();
    OutputGateScope(const OutputGateScope&) = delete;
    OutputGateScope& operator=(const OutputGateScope&) = delete;

    OutputGate& Gate();
    // Whether this scope made the gate: the operation is the whole command, and answers for
    // its refusals itself.
    bool IsOutermost() const { return outermost_; }

private:
    bool outermost_;
};

// Whether any scope is open.
bool HasOutputGate();

// Makes `owner` the one whose files the writers below write, while the scope lasts; with
// `keepOuter`, only when no owner is set yet.
class OutputOwnerScope {
public:
    explicit OutputOwnerScope(OutputOwner owner, bool keepOuter = false);
    ~OutputOwnerScope();
    OutputOwnerScope(const OutputOwnerScope&) = delete;
    OutputOwnerScope& operator=(const OutputOwnerScope&) = delete;

private:
    bool set_;
};

// For writers that don't know whose files they write: creates `fileName` for the current owner
// through the command's gate (OutputGate::Create). Outside a command, or with no owner set,
// the file is created as it is named: a writer used on its own.
bool CreateOutput(const std::wstring& fileName, BinaryFile& file, ShareMode share);
bool CreateOutput(const std::wstring& fileName, TextFile& file, ShareMode share);
// The same through a file that takes the place of what is there only once committed: a file a
// rebuild makes anew, such as a member file it packs next.
bool CreateOutput(const std::wstring& fileName, ReplacementFile& file);
// Deletes the file `fileName` of the current folder that the command writes anew or made only
// for its next step; of a file the command's gate leaves as it is, only what the command wrote
// in its place.
bool DeleteOutput(const std::wstring& fileName);
// Opens the list at `path` for writing at its end through the command's gate
// (OutputGate::AppendToList); outside a command, as it is named.
bool AppendToOutputList(const std::wstring& path, const wchar_t* role, TextFile& file);
// Whether the gate has refused the current owner.
bool IsOutputOwnerRefused();
// What the gate refused the current owner, as OutputGate::Refusal gives it; outside a command,
// or with no owner set, a failure carrying nothing.
StepResult OutputOwnerRefusal();

// The rebuild's side of the gate, fed the names of a list one by one with the file each leads
// to: refuses, before the packed file is written, two names that lead to one file (letter case
// ignored; the second would be packed from the first one's file) and a name that leads to a
// file the rebuild reads or writes itself (the packed file, the lists). The same name listed
// twice packs its file twice, as the list asks.
class RebuildNames {
public:
    // `listName` is the list the names come from, as messages name it.
    RebuildNames(const std::vector<std::wstring>& reserved, std::wstring listName);
    // Fails, saying why, when `fileName`, the file `name` leads to, is one of the reserved
    // files or another name's.
    StepResult Claim(const std::wstring& name, const std::wstring& fileName);

private:
    std::wstring listName_;
    std::unordered_map<std::wstring, std::wstring> seen_;  // folded file name: the name that led there
    std::unordered_map<std::wstring, bool> reserved_;
};

}  // namespace tarnwick
