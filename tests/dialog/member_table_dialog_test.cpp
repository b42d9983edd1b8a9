// The list as a table, in the behaviour both windows share: each member's facts in its
// columns, sorting and filtering that reorder and narrow the rows while every row keeps the
// member's index in the file, and several rows selected at once.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/bank_fixtures.h"

namespace tarnwick::test {
namespace {

using Items = std::vector<std::string>;

const Family& Pix() { return *FindFamily("pix"); }
const Family& Sfx() { return *FindFamily("sfx"); }

// Pictures of different sizes and depths, names in no order: 32-bit ones have 4 bytes a pixel,
// 16-bit ones 2. The second picture is red, the others differ, so a preview tells them apart.
const std::vector<PictureFixture> kPictures = {
    {"Tiles", 4, 2, RampBytes(32, 1)},
    {"badge", 1, 1, {0, 0, 255, 255}},
    {"Map Key", 3, 1, RampBytes(6, 7)},
    {"Arrow", 2, 2, RampBytes(16, 9)},
};

class MemberTableDialogTest : public DialogTest {
protected:
    void OpenPictures() {
        WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(kPictures));
        Open(Pix(), "KRImages.pix");
        ui.Clear();
    }
    // Every cell of the rows shown, top to bottom, in UTF-8.
    std::vector<Items> Cells() const {
        std::vector<Items> rows;
        const MemberTable& table = dialog->Table();
        for (int row = 0; row < table.RowCount(); ++row) {
            Items cells;
            for (int column = 0; column < kMemberColumnCount; ++column) {
                cells.push_back(WideToUtf8(table.Cell(row, static_cast<MemberColumn>(column))));
            }
            rows.push_back(cells);
        }
        return rows;
    }
    // The members of the rows shown, by their index in the file.
    std::vector<int> Rows() const { return dialog->Table().Rows(); }
};

TEST_F(MemberTableDialogTest, ColumnsShowTheNameAsListedThenTheMembersFacts) {
    OpenPictures();
    std::vector<std::string> titles;
    for (int column = 0; column < kMemberColumnCount; ++column) {
        titles.push_back(WideToUtf8(MemberColumnTitle(static_cast<MemberColumn>(column))));
    }
    EXPECT_EQ(titles, (Items{"Name", "Bytes", "Size", "Depth", "Frames", "Rate", "Length"}));
    EXPECT_EQ(Cells(), (std::vector<Items>{{"Tiles", "32", "4 x 2", "32 bit", "", "", ""},
                                           {"badge", "4", "1 x 1", "32 bit", "", "", ""},
                                           {"Map Key", "6", "3 x 1", "16 bit", "", "", ""},
                                           {"Arrow", "16", "2 x 2", "32 bit", "", "", ""}}));
    EXPECT_EQ(ListItems(), (Items{"Tiles", "badge", "Map Key", "Arrow"})) << "the window shows the rows";

    // A sound's rate is of samples, its length in seconds.
    const std::vector<SoundFixture> sounds = {
        {.channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 16, .samples = RampBytes(88200 + 4, 1)},
        {.channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = RampBytes(10, 2)},
    };
    WriteFileBytes(folder.Path() / "music.sfx", SoundBankBytes(sounds));
    Open(Sfx(), "music.sfx");
    EXPECT_EQ(Cells(), (std::vector<Items>{{"sound_000.wav", "88204", "", "", "", "22050 Hz", "1.000 s"},
                                           {"sound_001.wav", "10", "", "", "", "11025 Hz", "0.000 s"}}));
}

TEST_F(MemberTableDialogTest, SortingByAnyColumnKeepsEachMembersIndexInTheFile) {
    OpenPictures();
    struct Case {
        MemberColumn column;
        std::vector<int> ascending;  // members, top to bottom
    };
    const std::vector<Case> cases = {
        // Names ignore letter case; equal values keep file order.
        {MemberColumn::Name, {3, 1, 2, 0}},
        {MemberColumn::Bytes, {1, 2, 3, 0}},
        {MemberColumn::Size, {1, 2, 3, 0}},
        {MemberColumn::Depth, {2, 0, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(MemberColumnTitle(c.column)));
        dialog->OnSortColumn(c.column);
        EXPECT_EQ(Rows(), c.ascending);
        EXPECT_TRUE(dialog->Table().SortAscending());
        dialog->OnSortColumn(c.column);
        std::vector<int> descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        if (c.column == MemberColumn::Depth) descending = {0, 1, 3, 2};  // equal depths stay in file order
        EXPECT_EQ(Rows(), descending) << "a second click sorts the other way";
        EXPECT_FALSE(dialog->Table().SortAscending());
    }

    // Sorted by name, the top row is Arrow, member 3: a selection of it shows that picture, and
    // the member commands act on it.
    dialog->OnSortColumn(MemberColumn::Name);
    dialog->OnSortColumn(MemberColumn::Name);
    ASSERT_EQ(Rows(), (std::vector<int>{0, 2, 1, 3}));
    dialog->OnSelectRows({2}, 2);
    EXPECT_EQ(dialog->LastSelection(), 1) << "the member's index in the file";
    EXPECT_EQ(dialog->SelectedMembers(), std::vector<int>{1});
    const Canvas& canvas = dialog->WindowCanvas();
    ASSERT_FALSE(canvas.TextRuns().empty());
    EXPECT_EQ(canvas.TextRuns()[0].text, L"1 x 1, 32 bit") << "badge's caption";

    // The repeat count follows the member, not the row: sorting anew and selecting it where it
    // now lies is selecting it again.
    dialog->OnSortColumn(MemberColumn::Bytes);
    ASSERT_EQ(dialog->Table().RowOf(1), 0);
    dialog->OnSelectRows({0}, 0);
    EXPECT_EQ(dialog->LastSelection(), 1);
    EXPECT_EQ(dialog->RepeatCount(), 1);

    // A file opened anew keeps the order the user chose.
    OpenPictures();
    EXPECT_EQ(Rows(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_TRUE(dialog->SelectedMembers().empty());
}

TEST_F(MemberTableDialogTest, TheFilterNarrowsTheRowsAsOneTypes) {
    OpenPictures();
    struct Case {
        const wchar_t* text;
        std::vector<int> rows;
    };
    const std::vector<Case> cases = {
        {L"a", {1, 2, 3}},
        {L"ap", {2}},
        {L"A", {1, 2, 3}},  // letter case ignored
        {L"ar", {3}},
        {L"arx", {}},
        {L"", {0, 1, 2, 3}},
        {L" k", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        dialog->OnFilterText(c.text);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(window.items.size(), c.rows.size()) << "the window shows the rows left";
    }

    // Filtered and sorted, a row still reaches the member it shows.
    dialog->OnSortColumn(MemberColumn::Bytes);
    dialog->OnFilterText(L"e");
    EXPECT_EQ(Rows(), (std::vector<int>{1, 2, 0})) << "badge (4 bytes), Map Key (6), Tiles (32)";
    dialog->OnSelectRows({2}, 2);
    EXPECT_EQ(dialog->LastSelection(), 0);
    // A member the filter hides leaves the selection; clearing the filter shows every row again.
    dialog->OnSelectRows({0, 2}, 0);
    EXPECT_EQ(dialog->SelectedMembers(), (std::vector<int>{0, 1}));
    dialog->OnFilterText(L"ti");
    EXPECT_EQ(dialog->SelectedMembers(), std::vector<int>{0});
    EXPECT_EQ(window.selectedMembers, std::vector<int>{0}) << "and the window shows it so";
    dialog->OnFilterText(L"");
    EXPECT_EQ(Rows().size(), 4u);
    EXPECT_EQ(dialog->SelectedMembers(), std::vector<int>{0});
}

TEST_F(MemberTableDialogTest, SeveralRowsSelectedReachSelectedMembersInFileOrder) {
    OpenPictures();
    dialog->OnSortColumn(MemberColumn::Name);  // Arrow, badge, Map Key, Tiles: members 3, 1, 2, 0
    dialog->OnSelectRows({0, 1, 3}, 3);
    EXPECT_EQ(dialog->SelectedMembers(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(dialog->LastSelection(), 0) << "the row selected last is previewed";
    // Sorting keeps the selection, as members.
    dialog->OnSortColumn(MemberColumn::Name);
    EXPECT_EQ(dialog->SelectedMembers(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(window.selectedMembers, (std::vector<int>{0, 1, 3}));

    // A row taken out of the selection is not previewed: the preview ends with it.
    const int last = dialog->LastSelection();
    dialog->OnSelectRows({0}, 2);
    EXPECT_EQ(dialog->SelectedMembers(), std::vector<int>{0});
    EXPECT_EQ(dialog->LastSelection(), last);
    EXPECT_TRUE(dialog->WindowCanvas().IsEmpty());
    // Rows that aren't shown are no selection; nothing selected is an empty one.
    dialog->OnSelectRows({7, -1}, 7);
    EXPECT_TRUE(dialog->SelectedMembers().empty());
    // A Rebuild or another Open lists anew, with nothing selected.
    dialog->OnSelectRows({0, 1}, 1);
    ASSERT_EQ(dialog->SelectedMembers().size(), 2u);
    Open(Pix(), std::nullopt);
    EXPECT_TRUE(dialog->SelectedMembers().empty());
    EXPECT_EQ(dialog->Table().RowCount(), 0);
}

}  // namespace
}  // namespace tarnwick::test
