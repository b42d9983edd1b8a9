#pragma once
#include <optional>
#include <string>
#include <vector>

#include "commands/family.h"

// The list as a table: one row per member of the file listed, the name as the family lists
// it and then the member's facts. The user sorts it by any column and narrows it with a
// filter; the rows shown are then a reordered subset of the members, so every row keeps the
// member's index in the file, which is what the previews and the member commands take.
namespace tarnwick {

enum class MemberColumn { Name, Bytes, Size, Depth, Frames, Rate, Length };

inline constexpr int kMemberColumnCount = 7;

// The column's heading, such as "Bytes".
const wchar_t* MemberColumnTitle(MemberColumn column);

// What the name of a member with edits not packed yet starts with in the table, as the title
// of a file with such edits does.
inline constexpr const wchar_t* kEditedMark = L"*";
// Whether the column holds numbers, which a window aligns right.
bool IsNumericColumn(MemberColumn column);

class MemberTable {
public:
    // The members of a newly listed file, names as the family lists them, facts in the same
    // order (fewer facts than names: the rest have none). The filter and the sort order stay;
    // the selection is emptied.
    void SetMembers(std::vector<std::wstring> names, std::vector<MemberFacts> facts);

    // Sorts by `column`, ascending or descending; rows that are equal keep file order.
    void SortBy(MemberColumn column, bool ascending);
    // Sorts by `column`: ascending the first time, the other way round when it sorts by that
    // column already, as a click on a column's heading does.
    void ToggleSort(MemberColumn column);
    std::optional<MemberColumn> SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return ascending_; }

    // Shows only the members whose name, as shown, holds `text` (letter case ignored); an
    // empty text shows every member. Members no longer shown leave the selection.
    void SetFilter(std::wstring text);
    const std::wstring& Filter() const { return filter_; }

    // The rows shown, top to bottom, each as the member's index in the file.
    const std::vector<int>& Rows() const { return rows_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The member's index in the file of shown row `row`; -1 for a row that isn't shown.
    int MemberAt(int row) const;
    // The row that shows member `member`; -1 when it is filtered out or unknown.
    int RowOf(int member) const;
    // The text of a cell of shown row `row`: the name as shown (control characters escaped,
    // a long name cut), or the fact, empty where the member has none.
    std::wstring Cell(int row, MemberColumn column) const;
    int MemberCount() const { return static_cast<int>(names_.size()); }

    // The members whose loose files hold edits not packed yet, by index in the file; their
    // name cells start with kEditedMark. Emptied with the members.
    void MarkEdited(std::vector<int> members);
    bool IsEdited(int member) const;
    int EditedCount() const { return static_cast<int>(edited_.size()); }

    // The selection, from shown rows (rows not shown are ignored); kept as members, in file
    // order, so that sorting keeps it.
    void SelectRows(const std::vector<int>& rows);
    const std::vector<int>& SelectedMembers() const { return selected_; }
    bool IsSelected(int member) const;

private:
    // A member's value in a numeric column; nothing where it has no such fact.
    std::optional<long long> Number(int member, MemberColumn column) const;
    std::optional<long long> FactOf(int member, const char* key) const;
    void Arrange();

    std::vector<std::wstring> names_;
    // The names as shown, which the name column shows, and folded, which the filter and the
    // sort by name compare, letter case ignored.
    std::vector<std::wstring> shownNames_;
    std::vector<std::wstring> foldedNames_;
    std::vector<MemberFacts> facts_;
    std::optional<MemberColumn> sortColumn_;
    bool ascending_ = true;
    std::wstring filter_;
    std::vector<int> rows_;
    std::vector<int> selected_;
    std::vector<int> edited_;  // in file order
};

}  // namespace tarnwick
