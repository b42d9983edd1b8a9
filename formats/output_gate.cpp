/*
 * Decides which output files a command may write, so that two owners don't write to one name. A
 * name is claimed for an owner or reserved for a role; a clash refuses the owner and keeps a
 * message for later, while a granted claim leads to the path that is opened and then noted as
 * created. A gate scope keeps the one gate alive and owner scopes stack the owner that files are
 * charged to, so CreateOutput checks names only while both are in force. RebuildNames makes a
 * similar check for a rebuild, on state of its own.
 */
#include "formats/output_gate.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "platform/folder.h"
#include "platform/replacement_file.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

// `depth` counts the nested gate scopes; the gate exists from the first one's start to the last
// one's end.
struct GateState {
    int depth = 0;
    std::unique_ptr<OutputGate> gate;
    std::vector<OutputOwner> owners;  // the innermost last
};

// All scopes of the program share this one state and nothing here locks it, so gates and owners
// belong on one thread at a time.
GateState& State() {
    static GateState state;
    return state;
}

// The number of the file claimed under `fileName`'s fold, if any: no two claimed files share a
// fold.
std::optional<FoldedNames::Id> Claimed(const FoldedNames& files, std::wstring_view fileName) {
    std::optional<FoldedNames::Id> found;
    files.ForEachMatch(fileName, [&](FoldedNames::Id id) { found = id; });
    return found;
}

}  // namespace

// The id of a name in files_ is used as its index in holders_, so the two have to grow together.
// Removing a name from files_ leaves its slot in holders_, which keeps later ids in step.
void OutputGate::Hold(const std::wstring& fileName, std::uint32_t holder) {
    files_.Add(fileName);
    holders_.push_back(holder);
}

void OutputGate::AddReserved(const std::wstring& fileName, Role role) {
    // The kReserved bit tells the two kinds of holder apart: with it the rest of the value is an
    // index into roles_, without it the value is an index into owners_.
    Hold(fileName, kReserved | static_cast<std::uint32_t>(roles_.size()));
    roles_.push_back(role);
}

void OutputGate::Reserve(const std::wstring& fileName, const wchar_t* role) {
    const std::wstring name = FileNamePart(fileName);
    if (name.empty()) return;
    // A file reserved again, under any spelling, takes the last role and spelling, unless it
    // was written already.
    if (const std::optional<FoldedNames::Id> claimed = Claimed(files_, name)) {
        if (IsCreated(*claimed)) return;
        // This also takes a name that an owner has planned but not yet written. When that owner
        // comes to create it, Claim finds the role in its place and refuses the owner.
        files_.Remove(*claimed);
    }
    AddReserved(name, {role, false});
}

// A list may take over an owner's planned name or an earlier list's entry, but neither a file
// already written nor one reserved for another role. It returns without a word in those cases, so
// ClaimList looks at the outcome afterwards.
void OutputGate::ReserveList(const std::wstring& fileName, const wchar_t* role) {
    const std::wstring name = FileNamePart(fileName);
    if (name.empty()) return;
    if (const std::optional<FoldedNames::Id> claimed = Claimed(files_, name)) {
        const std::uint32_t holder = holders_[*claimed];
        // A list named like the packed file would empty it.
        if (IsCreated(*claimed) || ((holder & kReserved) != 0 && !roles_[holder & ~kReserved].list)) return;
        files_.Remove(*claimed);
    }
    AddReserved(name, {role, true});
}

// Returns the owner's index in owners_. Owners coming in the order A, B, A get 0, 1 and 2; the
// second entry for A does no harm to its earlier claims, because Claim compares owners by value
// and not by index.
std::uint32_t OutputGate::Holder(const OutputOwner& owner) {
    // An owner plans its files one after another, so only the last owner can be this one.
    if (owners_.empty() || !(owners_.back() == owner)) {
        // An index that reached kReserved would read as a role, so the count has to stay below
        // that bit.
        if (owners_.size() >= kReserved) throw std::bad_alloc();
        owners_.push_back(owner);
    }
    return static_cast<std::uint32_t>(owners_.size() - 1);
}

// Gives the id under which `owner` may write `fileName`, or nothing after recording why not. A new
// name is claimed, and a name the owner already has returns its old id, so planning a file and
// creating it later, or creating it twice, passes.
std::optional<FoldedNames::Id> OutputGate::Claim(const OutputOwner& owner, const std::wstring& fileName) {
    // One refusal stops all further files of the owner, which also keeps a second message for the
    // same owner from being recorded here.
    if (IsRefused(owner)) return std::nullopt;
    // A name that leads out of the folder, or that Windows can't hold, is never written; nor
    // is a file named after an owner without a name.
    if (owner.name.empty() || !IsPlainFileName(fileName)) {
        RefuseName(owner);
        return std::nullopt;
    }
    const std::optional<FoldedNames::Id> claimed = Claimed(files_, fileName);
    if (!claimed) {
        // CreateFor passes an element of owners_ as `owner`, and Holder may append to owners_, so
        // `owner` should not be read after this call.
        Hold(fileName, Holder(owner));
        // Hold has just appended the holder, so its last index is the new name's id.
        return static_cast<FoldedNames::Id>(holders_.size() - 1);
    }
    const std::uint32_t holder = holders_[*claimed];
    if ((holder & kReserved) == 0 && owners_[holder] == owner) return claimed;
    Refuse(owner, fileName, *claimed);
    return std::nullopt;
}

// Claims the name without touching the disk. Planning all files of an owner before creating the
// first finds a clash while nothing of that owner is written yet.
bool OutputGate::Plan(const OutputOwner& owner, const std::wstring& fileName) {
    return Claim(owner, fileName).has_value();
}

// From here on a write to one of these names goes to the folder `scratch`, so the file of that
// name keeps its content. A second call adds to the names but replaces the folder for all of them.
void OutputGate::LeaveAsTheyAre(const std::vector<std::wstring>& fileNames, std::wstring scratch) {
    for (const std::wstring& name : fileNames) left_.Add(name);
    scratch_ = std::move(scratch);
}

bool OutputGate::IsLeftAsItIs(std::wstring_view fileName) const {
    bool left = false;
    if (left_.Size() > 0) left_.ForEachMatch(fileName, [&](FoldedNames::Id) { left = true; });
    return left;
}

// Unlike PathOf, this keeps the path the caller gave and never puts the gate's folder before it.
std::wstring OutputGate::ListPath(const std::wstring& path) const {
    return IsLeftAsItIs(FileNamePart(path)) ? JoinPath(scratch_, FileNamePart(path)) : path;
}

std::wstring OutputGate::PathOf(const std::wstring& fileName) const {
    if (IsLeftAsItIs(fileName)) return JoinPath(scratch_, FileNamePart(fileName));
    return folder_.empty() ? fileName : JoinPath(folder_, fileName);
}

// The claim comes before the file is opened, so a refused name can't truncate what another owner
// wrote. When opening fails the claim stays, but the file is not counted as created.
bool OutputGate::Create(const OutputOwner& owner, const std::wstring& fileName, BinaryFile& file, ShareMode share) {
    const std::optional<FoldedNames::Id> claimed = Claim(owner, fileName);
    if (!claimed || !file.Create(PathOf(fileName), share)) return false;
    NoteCreated(*claimed);
    return true;
}

bool OutputGate::Create(const OutputOwner& owner, const std::wstring& fileName, TextFile& file, ShareMode share) {
    const std::optional<FoldedNames::Id> claimed = Claim(owner, fileName);
    if (!claimed || !file.Create(PathOf(fileName), share)) return false;
    NoteCreated(*claimed);
    return true;
}

bool OutputGate::Create(const OutputOwner& owner, const std::wstring& fileName, ReplacementFile& file) {
    const std::optional<FoldedNames::Id> claimed = Claim(owner, fileName);
    if (!claimed || !file.Create(PathOf(fileName))) return false;
    NoteCreated(*claimed);
    return true;
}

// ReserveList may have left the name with an owner or another role, so the holder is read again
// and only a list's entry is accepted.
std::optional<FoldedNames::Id> OutputGate::ClaimList(const std::wstring& name, const wchar_t* role) {
    ReserveList(name, role);
    const std::optional<FoldedNames::Id> claimed = Claimed(files_, name);
    if (!claimed || (holders_[*claimed] & kReserved) == 0 || !roles_[holders_[*claimed] & ~kReserved].list) {
        return std::nullopt;
    }
    return claimed;
}

bool OutputGate::CreateList(const std::wstring& path, const wchar_t* role, TextFile& file) {
    const std::optional<FoldedNames::Id> claimed = ClaimList(FileNamePart(path), role);
    if (!claimed || !file.Create(ListPath(path), ShareMode::Exclusive)) return false;
    NoteCreated(*claimed);
    return true;
}

// The first append reserves the name and notes it as created; later ones find that same entry and
// pass, so a list can grow over many calls.
bool OutputGate::AppendToList(const std::wstring& path, const wchar_t* role, TextFile& file) {
    const std::optional<FoldedNames::Id> claimed = ClaimList(FileNamePart(path), role);
    if (!claimed || !file.OpenForAppend(ListPath(path), ShareMode::Exclusive)) return false;
    NoteCreated(*claimed);
    return true;
}

void OutputGate::NoteCreated(FoldedNames::Id id) {
    // The flags grow only when needed: noting id 5 with two flags held makes six, the new ones
    // false.
    if (isCreated_.size() <= id) isCreated_.resize(std::size_t{id} + 1, false);
    // A file opened again keeps its first place in created_, so each id is listed once.
    if (isCreated_[id]) return;
    isCreated_[id] = true;
    created_.push_back(id);
}

// Creates a file on behalf of whoever holds `ownersFile`, which must have been created through
// this gate. For an owner's file the new name goes through the usual claim and can be refused.
bool OutputGate::CreateFor(const std::wstring& ownersFile, const std::wstring& fileName, BinaryFile& file,
                           ShareMode share) {
    const std::optional<FoldedNames::Id> owners = Claimed(files_, ownersFile);
    if (!owners || !IsCreated(*owners)) return false;
    const std::uint32_t holder = holders_[*owners];
    if ((holder & kReserved) == 0) return Create(owners_[holder], fileName, file, share);
    // A list is rewritten under its own name only.
    if (!EqualsIgnoringCase(ownersFile, fileName)) return false;
    return file.Create(PathOf(fileName), share);
}

bool OutputGate::IsRefused(const OutputOwner& owner) const {
    return std::any_of(refused_.begin(), refused_.end(),
                       [&](const RefusedOwner& refusal) { return refusal.owner == owner; });
}

bool OutputGate::IsRefusedForItsName(const OutputOwner& owner) const {
    return std::any_of(refused_.begin(), refused_.end(),
                       [&](const RefusedOwner& refusal) { return refusal.forItsName && refusal.owner == owner; });
}

std::vector<std::wstring> OutputGate::CreatedFiles() const {
    std::vector<std::wstring> names;
    names.reserve(created_.size());
    for (const FoldedNames::Id id : created_) names.emplace_back(files_.Name(id));
    return names;
}

// Only names are compared, so the files of two owners with the same name but different nouns come
// back together.
std::vector<std::wstring> OutputGate::CreatedFilesOf(std::wstring_view ownerName) const {
    std::vector<std::wstring> names;
    for (const FoldedNames::Id id : created_) {
        const std::uint32_t holder = holders_[id];
        if ((holder & kReserved) == 0 && EqualsIgnoringCase(owners_[holder].name, ownerName)) {
            names.emplace_back(files_.Name(id));
        }
    }
    return names;
}

// Planned files are tested as well as written ones, and reserved names are left out. The walk
// can't be broken off, so `found` keeps `test` from being called again after a hit.
bool OutputGate::AnyOwnedFile(const std::function<bool(const std::wstring&)>& test) const {
    bool found = false;
    files_.ForEach([&](FoldedNames::Id id) {
        if (!found && (holders_[id] & kReserved) == 0) found = test(std::wstring(files_.Name(id)));
    });
    return found;
}

void OutputGate::RefuseName(const OutputOwner& owner) {
    refused_.push_back({owner, true,
                        Format(L"The %s name '%s' is not a plain file name, so it was not extracted.",
                               {std::wstring(owner.noun), ShownName(owner.name)})});
}

// Names the file already claimed in its own spelling, which may differ from `fileName`, and then
// says who holds it: a role's text or another owner.
void OutputGate::Refuse(const OutputOwner& owner, const std::wstring& fileName, FoldedNames::Id claimed) {
    const std::uint32_t holder = holders_[claimed];
    const std::wstring holderFile(files_.Name(claimed));
    if ((holder & kReserved) != 0) {
        refused_.push_back({owner, false,
                            Format(L"The %s '%s' was not extracted: its file '%s' would be '%s', %s.",
                                   {std::wstring(owner.noun), ShownName(owner.name), ShownName(fileName),
                                    ShownName(holderFile), std::wstring(roles_[holder & ~kReserved].text)})});
        return;
    }
    refused_.push_back({owner, false,
                        Format(L"The %s '%s' was not extracted: its file '%s' would be '%s', the file of the %s '%s'.",
                               {std::wstring(owner.noun), ShownName(owner.name), ShownName(fileName),
                                ShownName(holderFile), std::wstring(owners_[holder].noun),
                                ShownName(owners_[holder].name)})});
}

// TakeRefusals and Refusal share the `taken` mark, so a message comes out once, through whichever
// asks first. The owner stays refused after that.
StepResult OutputGate::TakeRefusals() {
    StepResult refusals;
    for (RefusedOwner& refusal : refused_) {
        if (refusal.taken) continue;
        refusal.taken = true;
        refusals.Notice(refusal.text);
    }
    return refusals;
}

// The result is a failure even when the message was taken before; it then carries no notice.
StepResult OutputGate::Refusal(const OutputOwner& owner) {
    StepResult refusal = StepResult::Failure();
    for (RefusedOwner& found : refused_) {
        if (found.taken || !(found.owner == owner)) continue;
        found.taken = true;
        refusal.Notice(found.text);
    }
    return refusal;
}

// `outermost_` is worked out before the depth goes up. A nested scope joins the gate that exists,
// and its own `folder` is ignored.
OutputGateScope::OutputGateScope(std::wstring folder) : outermost_(State().depth == 0) {
    GateState& state = State();
    if (outermost_) state.gate = std::make_unique<OutputGate>(std::move(folder));
    // Raised only after the gate was made: if that throws, no destructor runs and the depth must
    // still be right.
    ++state.depth;
}

OutputGateScope::~OutputGateScope() {
    GateState& state = State();
    if (--state.depth == 0) {
        state.gate.reset();
        state.owners.clear();
    }
}

// The reference is good only while a gate scope is alive.
OutputGate& OutputGateScope::Gate() { return *State().gate; }

bool HasOutputGate() { return State().depth > 0; }

// With `keepOuter`, an owner already set stays the one charged and nothing is pushed; with no
// owner set, this one is pushed as usual.
OutputOwnerScope::OutputOwnerScope(OutputOwner owner, bool keepOuter)
    : set_(!(keepOuter && !State().owners.empty())) {
    if (set_) State().owners.push_back(std::move(owner));
}

OutputOwnerScope::~OutputOwnerScope() {
    // The last gate scope clears the owners when it ends, so the stack may already be empty here.
    if (set_ && !State().owners.empty()) State().owners.pop_back();
}

namespace {

template <typename File>
bool CreateForOwner(const std::wstring& fileName, File& file, ShareMode share) {
    GateState& state = State();
    // Without a gate or an owner the file is created directly: no claim is made, the gate's folder
    // is not used and CreatedFiles won't list it.
    if (state.gate == nullptr || state.owners.empty()) return file.Create(fileName, share);
    return state.gate->Create(state.owners.back(), fileName, file, share);
}

}  // namespace

bool CreateOutput(const std::wstring& fileName, BinaryFile& file, ShareMode share) {
    return CreateForOwner(fileName, file, share);
}

bool CreateOutput(const std::wstring& fileName, TextFile& file, ShareMode share) {
    return CreateForOwner(fileName, file, share);
}

// For a name that is to be left as it is, the copy in the scratch folder is deleted and the real
// file stays. The gate's claims don't change either way.
bool DeleteOutput(const std::wstring& fileName) {
    const GateState& state = State();
    if (state.gate != nullptr && state.gate->IsLeftAsItIs(fileName)) return DeleteFileByName(state.gate->PathOf(fileName));
    return DeleteFileByName(fileName);
}

bool CreateOutput(const std::wstring& fileName, ReplacementFile& file) {
    GateState& state = State();
    if (state.gate == nullptr || state.owners.empty()) return file.Create(fileName);
    return state.gate->Create(state.owners.back(), fileName, file);
}

// Needs a gate but no owner, since a list is held by its role.
bool AppendToOutputList(const std::wstring& path, const wchar_t* role, TextFile& file) {
    GateState& state = State();
    if (state.gate == nullptr) return file.OpenForAppend(path, ShareMode::Exclusive);
    return state.gate->AppendToList(path, role, file);
}

bool IsOutputOwnerRefused() {
    GateState& state = State();
    return state.gate != nullptr && !state.owners.empty() && state.gate->IsRefused(state.owners.back());
}

StepResult OutputOwnerRefusal() {
    GateState& state = State();
    if (state.gate == nullptr || state.owners.empty()) return StepResult::Failure();
    return state.gate->Refusal(state.owners.back());
}

RebuildNames::RebuildNames(const std::vector<std::wstring>& reserved, std::wstring listName)
    : listName_(std::move(listName)) {
    for (const std::wstring& file : reserved) {
        if (!FileNamePart(file).empty()) reserved_.emplace(FoldedName(FileNamePart(file)), true);
    }
}

// Compares the files that names lead to, by their fold, and keeps the first name seen for each.
// 'Rock' listed twice for 'rock.tga' passes, while 'Rock' and then 'ROCK' for that file is
// refused, because the names themselves are compared exactly.
StepResult RebuildNames::Claim(const std::wstring& name, const std::wstring& fileName) {
    const std::wstring folded = FoldedName(fileName);
    if (reserved_.contains(folded)) {
        return StepResult::Refused(Format(L"The name '%s' in %s leads to '%s', a file the rebuild reads or writes "
                                          L"itself, so nothing was rebuilt.",
                                          {ShownName(name), listName_, ShownName(fileName)}));
    }
    const auto [at, added] = seen_.try_emplace(folded, name);
    // A name listed twice is the modder's own choice to pack one file twice.
    if (added || at->second == name) return StepResult::Success();
    return StepResult::Refused(Format(L"The names '%s' and '%s' in %s lead to one file, '%s', so nothing was rebuilt.",
                                      {ShownName(at->second), ShownName(name), listName_, ShownName(fileName)}));
}

}  // namespace tarnwick
