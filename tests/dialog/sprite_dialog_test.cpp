#include <filesystem>

#include "commands/view_mode.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/sprite_fixtures.h"

namespace tarnwick::test {
namespace {

using Items = std::vector<std::string>;
using Texts = std::vector<std::wstring>;

// Each sprite has one colour of its own, so a single pixel tells which of them is drawn.
constexpr std::uint32_t kFirst = 0xFF2040C0;
constexpr std::uint32_t kSecond = 0xFFC04020;

// Two 4 × 4 sprites of one colour each; a sequence showing them in turn, one showing the
// second only, and a roto sprite of both.
SprFixture Soldier() {
    SprFixture file;
    // The 1 and 2 after the size come back in the name of the extracted picture,
    // Soldier.000.1.2.tga; the second sprite gives Soldier.001.0.0.tga.
    file.sprites = {{4, 4, 1, 2, Bgra(std::vector<std::uint32_t>(16, kFirst))},
                    {4, 4, 0, 0, Bgra(std::vector<std::uint32_t>(16, kSecond))}};
    file.sequences = {{0, {0, 1}}, {0, {1}}};
    file.rotoSprites = {{{0, 1}}};
    return file;
}

class SpriteDialogTest : public DialogTest {
protected:
    const Family& Sprite() const { return *FindFamily("sprite"); }
    std::filesystem::path SpritePath() const { return folder.Path() / "Soldier"; }

    void OpenSoldier() {
        WriteFileBytes(SpritePath(), SprBytes(Soldier()));
        Open(Sprite(), "Soldier");
    }

    // The colour at the preview's anchor, half the client area across and 80 pixels down.
    std::uint32_t AtAnchor() {
        Canvas& canvas = dialog->WindowCanvas();
        // The top byte is forced to FF so that the result compares with kFirst and kSecond
        // whatever the canvas keeps there.
        return canvas.PixelAt(canvas.ClientRect().Width() / 2, 80) | 0xFF000000u;
    }

    // Delivers one tick of the running window timer `id`, as its period ending would.
    void Tick(int id) {
        // A failed assertion leaves only this helper: no tick is delivered, and the calling test
        // goes on.
        ASSERT_TRUE(window.timers.contains(id));
        dialog->OnTimer(id);
    }
};

TEST_F(SpriteDialogTest, OpenListsSequencesThenRotoSprites) {
    OpenSoldier();
    ASSERT_FALSE(ui.Events().empty());
    // The three sprite files of the game by name, then any sprite file by its extension.
    EXPECT_EQ(ui.Events()[0].filter,
              L"Terrain Sprites|Terrain|Terrain Alpha|TerrainA.stm|Soldier Sprites|Soldier|"
              L"Sprite Files (*.spr;*.stm)|*.spr;*.stm|");
    EXPECT_EQ(ListItems(), (Items{"Sequence 000", "Sequence 001", "Roto 000"}));
    EXPECT_EQ(dialog->ViewMode(), kViewSprite);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&Sprite()));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(SpriteDialogTest, AFileThatIsNoSpriteFileIsNotOpened) {
    WriteFileBytes(SpritePath(), Bytes(30, 1));
    Open(Sprite(), "Soldier");
    EXPECT_EQ(ui.MessageTexts(), Texts{L"Error loading Sprite File"});
    EXPECT_TRUE(ListItems().empty());
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

TEST_F(SpriteDialogTest, ExtractThenRebuildBeepsAndKeepsTheFile) {
    OpenSoldier();
    Extract(Sprite());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Soldier.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Soldier.000.1.2.tga"));
    std::string text = ReadFileText(folder.Path() / "Soldier.txt");
    // 14 is the length of the replaced text. If the line were missing, find would give npos and
    // replace would throw, ending the test as a failure.
    text.replace(text.find("NumSequences=2"), 14, "NumSequences=1");
    WriteFileText(folder.Path() / "Soldier.txt", text);
    Select(1);
    Rebuild(Sprite());
    EXPECT_EQ(ui.BeepCount(), 2);
    EXPECT_TRUE(ui.Messages().empty());
    SprFixture expected = Soldier();
    // Only the second sequence goes; both sprites and the roto sprite must survive the rebuild.
    expected.sequences.resize(1);
    EXPECT_EQ(ReadFileBytes(SpritePath()), SprBytes(expected));
    EXPECT_EQ(ListItems(), (Items{"Sequence 000", "Roto 000"})) << "the list shows the rebuilt file";
    EXPECT_EQ(dialog->LastSelection(), -1);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&Sprite()));
}

TEST_F(SpriteDialogTest, FailuresShowTheirMessagesAndResetTheView) {
    OpenSoldier();
    // A directory of that name keeps the text file from being created, so the extract fails at
    // once.
    std::filesystem::create_directory(folder.Path() / "Soldier.txt");
    Extract(Sprite());
    EXPECT_EQ(ui.MessageTexts(), (Texts{L"Could not create Soldier.txt.", L"Error extracting sprites file."}));
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
    EXPECT_EQ(ListItems(), (Items{"Sequence 000", "Sequence 001", "Roto 000"}));

    std::filesystem::remove(folder.Path() / "Soldier.txt");
    ui.Clear();
    // The failed extract disabled both commands, so the file has to be opened again before the
    // next one.
    OpenSoldier();
    Extract(Sprite());
    std::filesystem::remove(folder.Path() / "Soldier.001.0.0.tga");
    Rebuild(Sprite());
    EXPECT_EQ(ui.MessageTexts(), (Texts{L"Error loading file Soldier.001.0.0.tga.", L"Error rebuilding Sprite File"}));
    const std::vector<RecordingUi::Message> messages = ui.Messages();
    EXPECT_EQ(messages[0].owner, MessageOwner::None);
    EXPECT_EQ(messages[1].owner, MessageOwner::MainWindow);
    EXPECT_EQ(ReadFileBytes(SpritePath()), SprBytes(Soldier()));
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

TEST_F(SpriteDialogTest, SelectingASequencePlaysItOnTimerTwo) {
    OpenSoldier();
    Select(0);
    // The first frame is drawn by the selection itself, before any tick.
    EXPECT_EQ(AtAnchor(), kFirst);
    ASSERT_TRUE(window.timers.contains(2));
    EXPECT_EQ(window.timers.at(2), 100);
    Tick(2);
    EXPECT_EQ(AtAnchor(), kSecond);
    EXPECT_TRUE(window.timers.contains(2));
    // With two frames, the first tick shows the second frame and this one finds none left, so it
    // stops the timer.
    Tick(2);
    EXPECT_FALSE(window.timers.contains(2)) << "the sequence ended";
    EXPECT_EQ(AtAnchor(), kSecond) << "its last frame stays";

    // Two sequences come first in the list, so item 2 is the roto sprite.
    Select(2);
    Canvas& canvas = dialog->WindowCanvas();
    const int ax = canvas.ClientRect().Width() / 2;
    EXPECT_EQ(canvas.PixelAt(ax - 4, 80) | 0xFF000000u, kFirst) << "facing 0 left of the anchor";
    EXPECT_EQ(canvas.PixelAt(ax, 80) | 0xFF000000u, kSecond) << "facing 1 at the anchor";
    EXPECT_TRUE(window.timers.contains(2));
}

// A sequence that plays is stepped no more once a roto sprite is selected: no tick of it draws
// its next frame over the facings, and its timer ends.
TEST_F(SpriteDialogTest, ARotoSpriteIsNotDrawnOverByTheSequenceBeforeIt) {
    OpenSoldier();
    Select(0);
    ASSERT_EQ(AtAnchor(), kFirst);
    Select(2);
    Canvas& canvas = dialog->WindowCanvas();
    const int ax = canvas.ClientRect().Width() / 2;
    ASSERT_EQ(canvas.PixelAt(ax - 2, 80) | 0xFF000000u, kFirst) << "facing 0, where frame 1 would be drawn";
    for (int tick = 0; tick < 3 && window.timers.contains(2); ++tick) Tick(2);
    EXPECT_FALSE(window.timers.contains(2)) << "nothing is left to step";
    EXPECT_EQ(canvas.PixelAt(ax - 2, 80) | 0xFF000000u, kFirst);
    EXPECT_EQ(canvas.PixelAt(ax, 80) | 0xFF000000u, kSecond);

    // Coming back to the sequence goes on from the frame it had reached.
    Select(0);
    EXPECT_EQ(AtAnchor(), kFirst);
    Tick(2);
    EXPECT_EQ(AtAnchor(), kSecond);
}

// Escape stops the animation where it is; Enter on a row starts it as selecting the row does.
TEST_F(SpriteDialogTest, EscapeStopsTheAnimationAndEnterPlaysTheRow) {
    OpenSoldier();
    dialog->OnEnterKey(0);
    EXPECT_EQ(AtAnchor(), kFirst);
    ASSERT_TRUE(window.timers.contains(2));
    dialog->OnEscapeKey();
    // Only the work folder's watch goes on, and the look for edits the opened file has.
    EXPECT_EQ(window.timers,
              (std::map<int, int>{{kWatchTimer, kWatchTimerPeriod}, {kSettleTimer, kSettleMilliseconds}}));
    EXPECT_FALSE(dialog->IsTimerRunning(2));
    EXPECT_EQ(AtAnchor(), kFirst) << "what was drawn stays";
    // Sorted by name the other way round, the top row is the second sequence, which shows
    // the second sprite only.
    dialog->OnSortColumn(MemberColumn::Name);
    dialog->OnSortColumn(MemberColumn::Name);
    ASSERT_EQ(ListItems(), (Items{"Sequence 001", "Sequence 000", "Roto 000"}));
    dialog->OnEnterKey(0);
    EXPECT_EQ(dialog->LastSelection(), 1);
    EXPECT_EQ(AtAnchor(), kSecond);
    EXPECT_TRUE(window.timers.contains(2));
}

}  // namespace
}  // namespace tarnwick::test
