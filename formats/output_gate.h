#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/folded_names.h"

// One gate for every file an extract writes.
//
// Each writer checking its own file name on its own can't see that two outputs of one command
// meet: members "Note.bin" and "note.bin", a texture "shadow" and one "shadow.tex" that both
// unpack to "shadow_000.tga", a member named like the list the extract writes. Folders are
// treated as Windows treats them, letter case ignored, so these are one file. The gate sees
// every file name of the command together: the files the command itself reads and writes
// (the packed file, its lists), reserved first, then each member's files as the member's
// owner plans them. The first owner of a file keeps it; a later owner whose file meets it is
// refused, with a message that names both, and writes nothing, while the rest extracts.
//
// A command plans all its outputs before its first write, so a refusal comes before anything
// is written. The writers ask the gate again just before each write: a file that was not
// planned is claimed then, under the same rule.
namespace tarnwick {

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
    // A file the command reads or writes itself, which no owner may write: `role` says what
    // it is in a message ("the file being extracted").
    void Reserve(const std::wstring& fileName, const wchar_t* role);
    // `owner` will write `fileName`, a name in the current folder. When the file is another
    // owner's or reserved, the owner is refused: says so, naming both, and returns false. Also
    // false for an owner refused before. A name that is no plain file name passes: it is never
    // written, and its writer says so.
    bool Plan(const OutputOwner& owner, const std::wstring& fileName);
    // Whether `owner` may write `fileName` now: Plan, for a file the owner may not have
    // planned.
    bool MayWrite(const OutputOwner& owner, const std::wstring& fileName) { return Plan(owner, fileName); }
    bool IsRefused(const OutputOwner& owner) const;
    bool AnyRefused() const { return !refused_.empty(); }

private:
    // Who holds a claimed file: the number of an owner in `owners_`, or with kReserved, of a
    // role in `roles_`.
    static constexpr std::uint32_t kReserved = 1u << 31;
    std::uint32_t Holder(const OutputOwner& owner);
    void Refuse(const OutputOwner& owner, const std::wstring& fileName, FoldedNames::Id claimed);

    FoldedNames files_;                    // every file claimed, named as it was claimed
    std::vector<std::uint32_t> holders_;   // by the file's number in files_
    std::vector<OutputOwner> owners_;      // each owner once for each run of files it claims
    std::vector<const wchar_t*> roles_;
    std::vector<OutputOwner> refused_;
};

// The gate of the command that runs: the outermost scope makes one, inner scopes share it, so
// an operation that runs on its own plans for itself and one that runs inside a command
// plans into the command's gate.
class OutputGateScope {
public:
    OutputGateScope();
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

// For writers that don't know whose files they write: whether the current owner may write
// `fileName` in the command's gate (OutputGate::MayWrite). Always true outside a command.
bool MayWriteOutput(const std::wstring& fileName);
// Whether the gate has refused the current owner.
bool IsOutputOwnerRefused();

// The rebuild's side of the gate, fed the names of a list one by one with the file each leads
// to: refuses, before the packed file is written, two names that lead to one file (letter case
// ignored; the second would be packed from the first one's file) and a name that leads to a
// file the rebuild reads or writes itself (the packed file, the lists). The same name listed
// twice packs its file twice, as the list asks.
class RebuildNames {
public:
    // `listName` is the list the names come from, as messages name it.
    RebuildNames(const std::vector<std::wstring>& reserved, std::wstring listName);
    // False, after saying why, when `fileName`, the file `name` leads to, is one of the
    // reserved files or another name's.
    bool Add(const std::wstring& name, const std::wstring& fileName);

private:
    std::wstring listName_;
    std::unordered_map<std::wstring, std::wstring> seen_;  // folded file name: the name that led there
    std::unordered_map<std::wstring, bool> reserved_;
};

}  // namespace tarnwick
