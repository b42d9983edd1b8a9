#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text.h"

// A set of file names compared as Windows compares them, letter case ignored, held compactly.
//
// One command may write or find hundreds of thousands of files (a gadget bank of 16,000
// gadgets unpacks into 160,000), and the letter-case rules hold every one of their names while
// it runs. In a map of strings a name costs some two hundred bytes of bookkeeping on top of its
// characters, and its folded copy as much again; here it costs its characters, once, and about
// thirty bytes.
//
// Each name added gets a number, counting from 0 in the order of adding; a removed name's
// number is not given again, and its characters are kept until the set goes (the program
// removes few names: its temporary files). Names of one fold may be held together.
namespace tarnwick {

class FoldedNames {
public:
    using Id = std::uint32_t;

    // Adds `name`, also when a name of the same fold is held, and returns its number.
    Id Add(std::wstring_view name);
    // Forgets the name of that number.
    void Remove(Id id);
    // The name as it was added. Valid as long as the set is.
    std::wstring_view Name(Id id) const { return {entries_[id].text, entries_[id].length}; }
    // How many names are held.
    std::size_t Size() const { return held_; }

    // Calls `visit(id)` for each held name that matches `name` ignoring letter case.
    template <typename Visit>
    void ForEachMatch(std::wstring_view name, Visit&& visit) const {
        if (buckets_.empty()) return;
        const std::uint32_t hash = FoldedHash(name);
        for (Id id = buckets_[hash & (buckets_.size() - 1)]; id != kEnd; id = entries_[id].next) {
            const Entry& entry = entries_[id];
            if (entry.hash == hash && EqualsIgnoringCase(Name(id), name)) visit(id);
        }
    }
    // Calls `visit(id)` for every held name, in the order of adding.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (Id id = 0; id < entries_.size(); ++id) {
            if (entries_[id].text != nullptr) visit(id);
        }
    }

private:
    static constexpr Id kEnd = ~Id{0};
    struct Entry {
        const wchar_t* text;  // null once removed
        std::uint32_t length;
        std::uint32_t hash;  // of the folded name
        Id next;             // of the same bucket
    };

    static std::uint32_t FoldedHash(std::wstring_view name);
    const wchar_t* Keep(std::wstring_view name);
    void Link(Id id);
    void Unlink(Id id);

    std::vector<Entry> entries_;
    std::vector<Id> buckets_;  // a power of two of them, each the first entry of its chain
    std::size_t held_ = 0;
    // The characters of the names, in blocks that never move.
    std::vector<std::unique_ptr<wchar_t[]>> blocks_;
    wchar_t* free_ = nullptr;
    std::size_t freeLength_ = 0;
};

}  // namespace tarnwick
