#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/folded_names.h"
#include "platform/text.h"

namespace tarnwick {
namespace {

std::vector<std::wstring> Matches(const FoldedNames& names, std::wstring_view name) {
    std::vector<std::wstring> found;
    names.ForEachMatch(name, [&](FoldedNames::Id id) { found.emplace_back(names.Name(id)); });
    std::sort(found.begin(), found.end());
    return found;
}

// The set against a plain map of folded names, through enough names that its chains are
// regrown several times, names that share a fold, removals from every place in a chain, an
// empty name, and a name longer than a block of characters.
TEST(FoldedNames, FindsWhatAMapOfFoldedNamesFinds) {
    FoldedNames names;
    std::multimap<std::wstring, std::pair<std::wstring, FoldedNames::Id>> model;
    auto add = [&](const std::wstring& name) { model.emplace(FoldedName(name), std::pair(name, names.Add(name))); };
    add(L"");  // before any characters are kept
    for (int i = 0; i < 3000; ++i) {
        const std::wstring name = L"Frame_" + std::to_wstring(i) + L".tga";
        add(name);
        if (i % 7 == 0) add(L"FRAME_" + std::to_wstring(i) + L".TGA");
        if (i % 11 == 0) add(L"frame_" + std::to_wstring(i) + L".tga");
    }
    add(std::wstring(40000, L'\xE9'));
    add(L"\xFFsp\x161");
    const std::wstring_view early = names.Name(1);
    int step = 0;
    for (auto it = model.begin(); it != model.end();) {
        if (++step % 3 == 0) {
            names.Remove(it->second.second);
            it = model.erase(it);
        } else {
            ++it;
        }
    }

    for (const std::wstring& asked : {std::wstring(L"frame_0.TGA"), std::wstring(L"FRAME_77.tga"),
                                      std::wstring(L"fRaMe_2999.tGa"), std::wstring(L"Frame_3000.tga"),
                                      std::wstring(40000, L'\xC9'), std::wstring(L"\x178SP\x160"),
                                      std::wstring(L"Frame_1.tg"), std::wstring()}) {
        std::vector<std::wstring> expected;
        const auto [from, to] = model.equal_range(FoldedName(asked));
        for (auto it = from; it != to; ++it) expected.push_back(it->second.first);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Matches(names, asked), expected) << asked.substr(0, 20);
    }
    std::vector<std::wstring> all;
    names.ForEach([&](FoldedNames::Id id) { all.emplace_back(names.Name(id)); });
    std::vector<std::wstring> expected;
    for (const auto& [folded, held] : model) expected.push_back(held.first);
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    EXPECT_EQ(names.Size(), model.size());
    // Names don't move as the set grows.
    EXPECT_EQ(early, L"Frame_0.tga");
}

}  // namespace
}  // namespace tarnwick
