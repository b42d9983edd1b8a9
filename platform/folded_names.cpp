#include "platform/folded_names.h"

#include <algorithm>
#include <limits>
#include <new>

namespace tarnwick {

namespace {

// Characters of a block: enough that the blocks' own bookkeeping is small beside them. A
// command reads few folders, so the unused end of each set's last block matters little.
constexpr std::size_t kBlockLength = 16 * 1024;

}  // namespace

std::uint32_t FoldedNames::FoldedHash(std::wstring_view name) {
    // FNV-1a over the folded characters.
    std::uint32_t hash = 2166136261u;
    for (const wchar_t c : name) {
        hash ^= static_cast<std::uint32_t>(FoldCase(c));
        hash *= 16777619u;
    }
    return hash;
}

const wchar_t* FoldedNames::Keep(std::wstring_view name) {
    // Never null, which marks a removed name, even for an empty name before the first block.
    if (name.empty()) return L"";
    if (name.size() > freeLength_) {
        const std::size_t length = std::max(kBlockLength, name.size());
        blocks_.push_back(std::make_unique<wchar_t[]>(length));
        free_ = blocks_.back().get();
        freeLength_ = length;
    }
    wchar_t* kept = free_;
    std::copy(name.begin(), name.end(), kept);
    free_ += name.size();
    freeLength_ -= name.size();
    return kept;
}

void FoldedNames::Link(Id id) {
    Id& first = buckets_[entries_[id].hash & (buckets_.size() - 1)];
    entries_[id].next = first;
    first = id;
}

void FoldedNames::Unlink(Id id) {
    Id* link = &buckets_[entries_[id].hash & (buckets_.size() - 1)];
    while (*link != id) link = &entries_[*link].next;
    *link = entries_[id].next;
}

FoldedNames::Id FoldedNames::Add(std::wstring_view name) {
    if (entries_.size() >= kEnd || name.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    const Id id = static_cast<Id>(entries_.size());
    entries_.push_back(Entry{Keep(name), static_cast<std::uint32_t>(name.size()), FoldedHash(name), kEnd});
    ++held_;
    // As many chains as names, so that a chain is about one name long.
    if (held_ > buckets_.size()) {
        buckets_.assign(std::max<std::size_t>(16, buckets_.size() * 2), kEnd);
        ForEach([&](Id held) { Link(held); });
    } else {
        Link(id);
    }
    return id;
}

void FoldedNames::Remove(Id id) {
    if (id >= entries_.size() || entries_[id].text == nullptr) return;
    Unlink(id);
    entries_[id].text = nullptr;
    --held_;
}

}  // namespace tarnwick
