/*
 * Keeps the members of a file as a table and works out which of them show, in what order and with
 * what text in each column. A member is known by its index in the names last given to SetMembers,
 * a row by its position in rows_; MemberAt and RowOf translate between the two. The selection and
 * the edit marks hold member indices, so a new sort leaves them valid. A change of names, sort or
 * filter ends in Arrange, which builds rows_ anew, so a row number from before may then mean
 * another member.
 */
#include "dialog/member_table.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace tarnwick {

namespace {

// "1.234 s" for a length in milliseconds.
std::wstring Seconds(long long milliseconds) {
    std::wstring fraction = std::to_wstring(milliseconds % 1000);
    // The remainder loses its leading zeros as text: 1050 ms leaves "50", padded to "050" for
    // "1.050 s".
    fraction.insert(0, 3 - fraction.size(), L'0');
    return std::to_wstring(milliseconds / 1000) + L"." + fraction + L" s";
}

}  // namespace

const wchar_t* MemberColumnTitle(MemberColumn column) {
    switch (column) {
        case MemberColumn::Name:
            return L"Name";
        case MemberColumn::Bytes:
            return L"Bytes";
        case MemberColumn::Size:
            return L"Size";
        case MemberColumn::Depth:
            return L"Depth";
        case MemberColumn::Frames:
            return L"Frames";
        case MemberColumn::Rate:
            return L"Rate";
        case MemberColumn::Length:
            return L"Length";
    }
    return L"";
}

bool IsNumericColumn(MemberColumn column) { return column != MemberColumn::Name; }

void MemberTable::SetMembers(std::vector<std::wstring> names, std::vector<MemberFacts> facts) {
    names_ = std::move(names);
    facts_ = std::move(facts);
    // Only ever shrinks: facts beyond the last name are dropped, and when there are fewer facts
    // than names, FactOf finds nothing for the members left over.
    facts_.resize(std::min(facts_.size(), names_.size()));
    shownNames_.clear();
    foldedNames_.clear();
    for (const std::wstring& name : names_) {
        shownNames_.push_back(ShownName(name));
        // Folded from the shown name, so that filtering and sorting go by the text in the list.
        foldedNames_.push_back(FoldedName(shownNames_.back()));
    }
    // Indices into the former list mean nothing in the new one. The sort and filter stay, and
    // Arrange applies them to the new names.
    selected_.clear();
    edited_.clear();
    Arrange();
}

void MemberTable::MarkEdited(std::vector<int> members) {
    std::erase_if(members, [&](int member) { return member < 0 || member >= MemberCount(); });
    // IsEdited searches by halves, so the indices must be sorted: with five members, {4, 1, 4, 9}
    // ends as {1, 4}.
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    edited_ = std::move(members);
}

bool MemberTable::IsEdited(int member) const { return std::binary_search(edited_.begin(), edited_.end(), member); }

std::optional<long long> MemberTable::FactOf(int member, const char* key) const {
    if (member < 0 || static_cast<std::size_t>(member) >= facts_.size()) return std::nullopt;
    for (const MemberFact& fact : facts_[static_cast<std::size_t>(member)].facts) {
        if (std::strcmp(fact.key, key) == 0) return fact.value;
    }
    return std::nullopt;
}

// The value a column sorts by. Size counts as an area, so 320 x 200 (64000) comes before 300 x 300
// (90000).
std::optional<long long> MemberTable::Number(int member, MemberColumn column) const {
    switch (column) {
        case MemberColumn::Bytes:
            return FactOf(member, "bytes");
        case MemberColumn::Size: {
            const std::optional<long long> width = FactOf(member, "width");
            const std::optional<long long> height = FactOf(member, "height");
            if (!width || !height) return std::nullopt;
            return *width * *height;
        }
        case MemberColumn::Depth:
            return FactOf(member, "depth");
        case MemberColumn::Frames:
            return FactOf(member, "frames");
        case MemberColumn::Rate:
            return FactOf(member, "rate");
        case MemberColumn::Length:
            return FactOf(member, "milliseconds");
        case MemberColumn::Name:
            break;
    }
    return std::nullopt;
}

std::wstring MemberTable::Cell(int row, MemberColumn column) const {
    const int member = MemberAt(row);
    if (member < 0) return {};
    if (column == MemberColumn::Name) {
        const std::wstring& name = shownNames_[static_cast<std::size_t>(member)];
        // The mark is added to the cell only; foldedNames_ lacks it, so it affects neither filter
        // nor order.
        return IsEdited(member) ? kEditedMark + name : name;
    }
    const std::optional<long long> value = Number(member, column);
    if (!value) return {};
    switch (column) {
        case MemberColumn::Size:
            // Number gives a Size only when both facts exist, so both can be dereferenced here.
            return std::to_wstring(*FactOf(member, "width")) + L" x " + std::to_wstring(*FactOf(member, "height"));
        case MemberColumn::Depth:
            return std::to_wstring(*value) + L" bit";
        case MemberColumn::Rate:
            // Sequences play at frames a second, sounds at samples a second.
            return std::to_wstring(*value) + (FactOf(member, "frames") ? L" fps" : L" Hz");
        case MemberColumn::Length:
            return Seconds(*value);
        default:
            return std::to_wstring(*value);
    }
}

void MemberTable::SortBy(MemberColumn column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
    Arrange();
}

void MemberTable::ToggleSort(MemberColumn column) {
    SortBy(column, sortColumn_ == column ? !ascending_ : true);
}

void MemberTable::SetFilter(std::wstring text) {
    filter_ = std::move(text);
    Arrange();
    // Must follow Arrange, since RowOf reads the new rows. Members the filter hides leave the
    // selection and don't return to it when the filter is cleared.
    std::erase_if(selected_, [this](int member) { return RowOf(member) < 0; });
}

void MemberTable::Arrange() {
    rows_.clear();
    const std::wstring wanted = FoldedName(filter_);
    for (int member = 0; member < MemberCount(); ++member) {
        if (wanted.empty() || foldedNames_[static_cast<std::size_t>(member)].find(wanted) != std::wstring::npos) {
            rows_.push_back(member);
        }
    }
    if (!sortColumn_) return;
    const MemberColumn column = *sortColumn_;
    // Members without the fact come first going up, and last going down.
    auto less = [&](int a, int b) {
        if (column == MemberColumn::Name) {
            return foldedNames_[static_cast<std::size_t>(a)] < foldedNames_[static_cast<std::size_t>(b)];
        }
        return Number(a, column) < Number(b, column);
    };
    // Going down swaps the arguments instead of negating the result, which would call equal
    // members less than each other and break the ordering the sort requires. Being stable, it
    // leaves equal members in file order both ways.
    std::stable_sort(rows_.begin(), rows_.end(), [&](int a, int b) { return ascending_ ? less(a, b) : less(b, a); });
}

int MemberTable::MemberAt(int row) const {
    return row >= 0 && row < RowCount() ? rows_[static_cast<std::size_t>(row)] : -1;
}

int MemberTable::RowOf(int member) const {
    const auto it = std::find(rows_.begin(), rows_.end(), member);
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

// Replaces the selection, skipping rows out of range. With rows_ {3, 0, 2}, rows {0, 2, 7} select
// members {2, 3}, sorted for the binary search in IsSelected.
void MemberTable::SelectRows(const std::vector<int>& rows) {
    selected_.clear();
    for (const int row : rows) {
        const int member = MemberAt(row);
        if (member >= 0) selected_.push_back(member);
    }
    std::sort(selected_.begin(), selected_.end());
    selected_.erase(std::unique(selected_.begin(), selected_.end()), selected_.end());
}

bool MemberTable::IsSelected(int member) const {
    return std::binary_search(selected_.begin(), selected_.end(), member);
}

}  // namespace tarnwick
