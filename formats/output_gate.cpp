/*
 * Decides which owner may write which output file, and checks the names a rebuild reads. The
 * outermost OutputGateScope makes one gate in a static state, nested scopes share it, and it goes
 * when the last scope closes. Names are reserved first, then planned owner by owner, and the free
 * functions at the end ask the gate about the innermost owner. RebuildNames works apart from all
 * this, with its own record for each rebuild.
 */
#include "formats/output_gate.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "platform/folder.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

// `depth` counts the open gate scopes. Owners have a stack of their own, because an owner scope
// can open while there is no gate.
struct GateState {
    int depth = 0;
    std::unique_ptr<OutputGate> gate;
    std::vector<OutputOwner> owners;  // the innermost last
};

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

void OutputGate::Reserve(const std::wstring& fileName, const wchar_t* role) {
    const std::wstring name = FileNamePart(fileName);
    if (name.empty()) return;
    // A file reserved again, under any spelling, takes the last role and spelling.
    if (const std::optional<FoldedNames::Id> claimed = Claimed(files_, name)) files_.Remove(*claimed);
    // Each Add is paired with one push to `holders_`, also after a Remove, because a file's id is
    // its index there.
    files_.Add(name);
    // The flag tells an index into `roles_` from one into `owners_`: the second role is held as
    // kReserved | 1, and Refuse masks the flag off again.
    holders_.push_back(kReserved | static_cast<std::uint32_t>(roles_.size()));
    roles_.push_back(role);
}

std::uint32_t OutputGate::Holder(const OutputOwner& owner) {
    // An owner plans its files one after another, so only the last owner can be this one.
    if (owners_.empty() || !(owners_.back() == owner)) {
        // An index that reached kReserved would read as a role.
        if (owners_.size() >= kReserved) throw std::bad_alloc();
        owners_.push_back(owner);
    }
    return static_cast<std::uint32_t>(owners_.size() - 1);
}

bool OutputGate::Plan(const OutputOwner& owner, const std::wstring& fileName) {
    // A refused owner claims no more names, but keeps those it claimed before, so a later owner
    // that wants one of them is refused too.
    if (IsRefused(owner)) return false;
    // A name that is no plain file name is never written: the writers refuse it on its own.
    if (!IsPlainFileName(fileName)) return true;
    const std::optional<FoldedNames::Id> claimed = Claimed(files_, fileName);
    if (!claimed) {
        files_.Add(fileName);
        holders_.push_back(Holder(owner));
        return true;
    }
    const std::uint32_t holder = holders_[*claimed];
    // The flag is tested first, since a reserved holder is no index into `owners_`. An owner may
    // plan its own file twice.
    if ((holder & kReserved) == 0 && owners_[holder] == owner) return true;
    Refuse(owner, fileName, *claimed);
    return false;
}

bool OutputGate::IsRefused(const OutputOwner& owner) const {
    return std::find(refused_.begin(), refused_.end(), owner) != refused_.end();
}

void OutputGate::Refuse(const OutputOwner& owner, const std::wstring& fileName, FoldedNames::Id claimed) {
    // Once the owner is recorded, Plan turns it away early, so its further files bring no second
    // message.
    refused_.push_back(owner);
    const std::uint32_t holder = holders_[claimed];
    const std::wstring holderFile(files_.Name(claimed));
    if ((holder & kReserved) != 0) {
        ShowModuleMessage(Format(L"The %s '%s' was not extracted: its file '%s' would be '%s', %s.",
                                 {std::wstring(owner.noun), ShownName(owner.name), ShownName(fileName),
                                  ShownName(holderFile), std::wstring(roles_[holder & ~kReserved])}));
        return;
    }
    ShowModuleMessage(Format(L"The %s '%s' was not extracted: its file '%s' would be '%s', the file of the %s '%s'.",
                             {std::wstring(owner.noun), ShownName(owner.name), ShownName(fileName),
                              ShownName(holderFile), std::wstring(owners_[holder].noun),
                              ShownName(owners_[holder].name)}));
}

OutputGateScope::OutputGateScope() : outermost_(State().depth == 0) {
    GateState& state = State();
    if (outermost_) state.gate = std::make_unique<OutputGate>();
    // Raised last: if making the gate throws, no destructor runs to lower the count again.
    ++state.depth;
}

OutputGateScope::~OutputGateScope() {
    GateState& state = State();
    if (--state.depth == 0) {
        state.gate.reset();
        state.owners.clear();
    }
}

OutputGate& OutputGateScope::Gate() { return *State().gate; }

bool HasOutputGate() { return State().depth > 0; }

// With `keepOuter`, an owner already on the stack stays in charge and `set_` is false, so the
// destructor pops nothing.
OutputOwnerScope::OutputOwnerScope(OutputOwner owner, bool keepOuter)
    : set_(!(keepOuter && !State().owners.empty())) {
    if (set_) State().owners.push_back(std::move(owner));
}

OutputOwnerScope::~OutputOwnerScope() {
    // The stack can be empty here if the last gate scope closed first and cleared it.
    if (set_ && !State().owners.empty()) State().owners.pop_back();
}

bool MayWriteOutput(const std::wstring& fileName) {
    GateState& state = State();
    // Without a gate or an owner there is nothing to check against, so the write goes ahead.
    if (state.gate == nullptr || state.owners.empty()) return true;
    return state.gate->MayWrite(state.owners.back(), fileName);
}

bool IsOutputOwnerRefused() {
    GateState& state = State();
    return state.gate != nullptr && !state.owners.empty() && state.gate->IsRefused(state.owners.back());
}

RebuildNames::RebuildNames(const std::vector<std::wstring>& reserved, std::wstring listName)
    : listName_(std::move(listName)) {
    for (const std::wstring& file : reserved) {
        // Add compares folded file names without cutting folders off, so a reserved path is cut to
        // its last part here.
        if (!FileNamePart(file).empty()) reserved_.emplace(FoldedName(FileNamePart(file)), true);
    }
}

bool RebuildNames::Add(const std::wstring& name, const std::wstring& fileName) {
    const std::wstring folded = FoldedName(fileName);
    if (reserved_.contains(folded)) {
        ShowModuleMessage(Format(L"The name '%s' in %s leads to '%s', a file the rebuild reads or writes itself, so "
                                 L"nothing was rebuilt.",
                                 {ShownName(name), listName_, ShownName(fileName)}));
        return false;
    }
    // The first name stays stored for its fold: "a.tga" followed by "A.tga" fails below, as two
    // names for one file.
    const auto [at, added] = seen_.try_emplace(folded, name);
    // A name listed twice is the modder's own choice to pack one file twice.
    if (added || at->second == name) return true;
    ShowModuleMessage(Format(L"The names '%s' and '%s' in %s lead to one file, '%s', so nothing was rebuilt.",
                             {ShownName(at->second), ShownName(name), listName_, ShownName(fileName)}));
    return false;
}

}  // namespace tarnwick
