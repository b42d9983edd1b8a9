#include "formats/output_gate.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/folder.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

std::wstring Folded(std::wstring_view name) {
    std::wstring folded(name);
    for (wchar_t& c : folded) c = FoldCase(c);
    return folded;
}

struct GateState {
    int depth = 0;
    std::unique_ptr<OutputGate> gate;
    std::vector<OutputOwner> owners;  // the innermost last
};

GateState& State() {
    static GateState state;
    return state;
}

}  // namespace

void OutputGate::Reserve(const std::wstring& fileName, const wchar_t* role) {
    const std::wstring name = FileNamePart(fileName);
    if (name.empty()) return;
    Claim claim{true, role, OutputOwner{L"", std::wstring()}, name};
    claims_.insert_or_assign(Folded(name), std::move(claim));
}

bool OutputGate::Plan(const OutputOwner& owner, const std::wstring& fileName) {
    if (IsRefused(owner)) return false;
    // A name that is no plain file name is never written: the writers refuse it on its own.
    if (!IsPlainFileName(fileName)) return true;
    const std::wstring& name = fileName;
    const auto [claim, added] = claims_.try_emplace(Folded(name), Claim{false, nullptr, owner, name});
    if (added || (!claim->second.reserved && claim->second.owner == owner)) return true;
    Refuse(owner, name, claim->second);
    return false;
}

bool OutputGate::IsRefused(const OutputOwner& owner) const {
    return std::find(refused_.begin(), refused_.end(), owner) != refused_.end();
}

void OutputGate::Refuse(const OutputOwner& owner, const std::wstring& fileName, const Claim& holder) {
    refused_.push_back(owner);
    if (holder.reserved) {
        ShowModuleMessage(Format(L"The %s '%s' was not extracted: its file '%s' would be '%s', %s.",
                                 {std::wstring(owner.noun), ShownName(owner.name), ShownName(fileName),
                                  ShownName(holder.fileName), std::wstring(holder.role)}));
        return;
    }
    ShowModuleMessage(Format(L"The %s '%s' was not extracted: its file '%s' would be '%s', the file of the %s '%s'.",
                             {std::wstring(owner.noun), ShownName(owner.name), ShownName(fileName),
                              ShownName(holder.fileName), std::wstring(holder.owner.noun),
                              ShownName(holder.owner.name)}));
}

OutputGateScope::OutputGateScope() : outermost_(State().depth == 0) {
    GateState& state = State();
    if (outermost_) state.gate = std::make_unique<OutputGate>();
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

OutputOwnerScope::OutputOwnerScope(OutputOwner owner, bool keepOuter)
    : set_(!(keepOuter && !State().owners.empty())) {
    if (set_) State().owners.push_back(std::move(owner));
}

OutputOwnerScope::~OutputOwnerScope() {
    if (set_ && !State().owners.empty()) State().owners.pop_back();
}

bool MayWriteOutput(const std::wstring& fileName) {
    GateState& state = State();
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
        if (!FileNamePart(file).empty()) reserved_.emplace(Folded(FileNamePart(file)), true);
    }
}

bool RebuildNames::Add(const std::wstring& name, const std::wstring& fileName) {
    const std::wstring folded = Folded(fileName);
    if (reserved_.contains(folded)) {
        ShowModuleMessage(Format(L"The name '%s' in %s leads to '%s', a file the rebuild reads or writes itself, so "
                                 L"nothing was rebuilt.",
                                 {ShownName(name), listName_, ShownName(fileName)}));
        return false;
    }
    const auto [at, added] = seen_.try_emplace(folded, name);
    // A name listed twice is the modder's own choice to pack one file twice.
    if (added || at->second == name) return true;
    ShowModuleMessage(Format(L"The names '%s' and '%s' in %s lead to one file, '%s', so nothing was rebuilt.",
                             {ShownName(at->second), ShownName(name), listName_, ShownName(fileName)}));
    return false;
}

}  // namespace tarnwick
