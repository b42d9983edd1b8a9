/*
 * Runs an effects archive through the dialog: a selected sequence plays frame by frame, and
 * extract and rebuild take the archive apart and put it together, with two ways for a rebuild to
 * fail. Tests start with OpenEffects, which writes the archive to the temporary folder and opens
 * it through the menu command. Playback depends on the fixture's clock, not on real time:
 * TickAfter moves the clock and then delivers the timer call, and the canvas and the recording
 * window show the outcome.
 */
#include <filesystem>

#include "commands/menu_commands.h"
#include "commands/view_mode.h"
#include "platform/clock.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/archive_builder.h"
#include "tests/support/effects_fixtures.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

const Family& Fx() { return *FindFamily("fx"); }

// The two frames differ in size and anchor, so they cover different pixels around the window's
// centre. The playback test relies on that to see the first one erased.
FxSequenceFixture Boom() {
    return {.name = "BOOM.SEQ", .frames = {OpaqueFrame(4, 2, 1, 1, 10), OpaqueFrame(2, 2, 0, 0, 70)}, .rate = 2};
}

// The rebuild test picks members by index, so the order matters: 0 is FXData.fx, 1 is BOOM.SEQ, 2
// is Credits.txt.
std::vector<Member> EffectsArchive() {
    return EffectsMembers({.fx = {{1, 2, 3, 4, {0}}}, .sequences = {Boom()}}, {{"Credits.txt", {'h', 'i'}}});
}

class FxDialogTest : public DialogTest {
protected:
    // The tests deliver the ticks themselves, at moments of the replaceable clock.
    FxDialogTest() { SetTickSource([this] { return now; }); }
    // The tick source holds this fixture's `this`, so it is replaced before `now` goes away.
    ~FxDialogTest() override { SetTickSource({}); }

    void OpenEffects() {
        WriteFileBytes(folder.Path() / "Effects.azp", BuildAzp(EffectsArchive()));
        Open(Fx(), "Effects.azp");
    }
    // Timer 1 fires `later` milliseconds after the clock's last move.
    void TickAfter(std::uint32_t later) {
        // The clock moves first, because the handler must see the new time when it runs.
        now += later;
        dialog->OnTimer(1);
    }
    Canvas& WindowCanvas() { return dialog->WindowCanvas(); }
    // The centre of the whole window, where a frame's anchor is placed.
    struct Point {
        int x;
        int y;
    };
    Point Centre() {
        const Rect& whole = WindowCanvas().WindowRect();
        return {whole.Width() / 2, whole.Height() / 2};
    }

    std::uint32_t now = 1000;
};

TEST_F(FxDialogTest, SelectingASequencePlaysItOnTimerOne) {
    OpenEffects();
    ASSERT_EQ(ListItems(), (std::vector<std::string>{"FXData.fx", "BOOM.SEQ", "Credits.txt"}));
    Select(1);

    ASSERT_EQ(WindowCanvas().TextRuns().size(), 1u);
    EXPECT_EQ(WindowCanvas().TextRuns()[0].text, L"Playing: 'BOOM.SEQ' from 'Effects.azp' Frames: 2  Rate: 2 ");
    EXPECT_EQ(WindowCanvas().TextRuns()[0].x, WindowCanvas().WindowRect().Width() / 3);
    EXPECT_EQ(WindowCanvas().TextRuns()[0].y, 48);
    EXPECT_TRUE(window.timers.contains(1));
    EXPECT_EQ(window.timers.at(1), 500);

    const Point c = Centre();
    // At 100 ms after the selection nothing is drawn yet; the first frame comes at 101 ms.
    TickAfter(100);
    EXPECT_FALSE(WindowCanvas().IsPainted(c.x, c.y));
    TickAfter(1);
    const FxSequenceFixture boom = Boom();
    // Puts bytes 2, 1 and 0 of a pixel into one 0xRRGGBB value, as PixelAt returns it, and leaves
    // out the fourth byte.
    const auto shown = [](const FxFrameFixture& f, int at) {
        return std::uint32_t{f.pixels[at * 4 + 2]} << 16 | std::uint32_t{f.pixels[at * 4 + 1]} << 8 | f.pixels[at * 4];
    };
    // Anchor (1, 1) puts the first frame's top left pixel one left of and one above the centre.
    // The second frame, with anchor (0, 0), starts at the centre and never covers that pixel.
    EXPECT_EQ(WindowCanvas().PixelAt(c.x - 1, c.y - 1), shown(boom.frames[0], 0));
    TickAfter(101);
    EXPECT_EQ(WindowCanvas().PixelAt(c.x, c.y), shown(boom.frames[1], 0));
    EXPECT_EQ(WindowCanvas().PixelAt(c.x - 1, c.y - 1), 0x808080u) << "the frame before is erased";
    EXPECT_TRUE(window.timers.contains(1));

    TickAfter(1);
    EXPECT_FALSE(window.timers.contains(1)) << "the sequence has ended";
    EXPECT_EQ(WindowCanvas().PixelAt(c.x, c.y), shown(boom.frames[1], 0)) << "its last frame stays";
    EXPECT_TRUE(ui.Events().size() == 1u) << "only the file dialog";
}

TEST_F(FxDialogTest, SelectingAnotherMemberStopsThePlayback) {
    OpenEffects();
    Select(1);
    Select(0);  // FXData.fx
    EXPECT_TRUE(WindowCanvas().IsEmpty());
    EXPECT_FALSE(window.timers.contains(1)) << "the selection ends the playback at once";
    // A tick of it that was on its way already draws nothing.
    TickAfter(200);
    EXPECT_FALSE(window.timers.contains(1));
    EXPECT_TRUE(WindowCanvas().IsEmpty());
}

TEST_F(FxDialogTest, ExtractAndRebuildRunTheEffectSteps) {
    OpenEffects();
    Extract(Fx());
    EXPECT_EQ(ui.BeepCount(), 1);
    EXPECT_TRUE(fs::exists(folder.Path() / "FXDATA.TXT"));
    EXPECT_TRUE(fs::exists(folder.Path() / "BOOM.SEQ_1_0_0.tga"));

    // A count, then the names in their new order; Credits.txt is left out and so drops from the
    // archive.
    WriteFileText(folder.Path() / "AZPDATA.TXT", "2\r\nBOOM.SEQ\r\nFXData.fx\r\n");
    Rebuild(Fx());
    EXPECT_EQ(ui.BeepCount(), 2);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"BOOM.SEQ", "FXData.fx"}));
    EXPECT_EQ(dialog->ViewMode(), kViewFx);
    const std::vector<Member> members = EffectsArchive();
    EXPECT_EQ(ReadFileBytes(folder.Path() / "Effects.azp"), BuildAzp({members[1], members[0]}));
    EXPECT_FALSE(fs::exists(folder.Path() / "BOOM.SEQ"));
    EXPECT_FALSE(fs::exists(folder.Path() / "FXData.fx"));
}

TEST_F(FxDialogTest, AFailedEffectStepShowsItsMessagesAndLeavesTheView) {
    OpenEffects();
    Extract(Fx());
    fs::remove(folder.Path() / "BOOM.SEQ_1_0_0.tga");
    Rebuild(Fx());

    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, ErrorMessage(2, L"finding expected file 'BOOM.SEQ_1_*_*.tga'"));
    EXPECT_EQ(messages[0].owner, MessageOwner::None);
    EXPECT_EQ(messages[1].text, L"Error rebuilding FX files");
    EXPECT_EQ(messages[1].owner, MessageOwner::MainWindow);
    EXPECT_EQ(dialog->ViewMode(), kViewNone);
    EXPECT_EQ(ReadFileBytes(folder.Path() / "Effects.azp"), BuildAzp(EffectsArchive()));
}

TEST_F(FxDialogTest, AnInvalidArgumentAbandonsTheRebuildWithTheGeneralErrorReport) {
    OpenEffects();
    Extract(Fx());
    WriteFileText(folder.Path() / "FXDATA.TXT", "1\r\n1\t2\t3\r\n0\r\n");
    // Forgets the file dialog and the extract's beep, so what is counted below comes from the
    // rebuild alone.
    ui.Clear();
    Rebuild(Fx());

    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"An invalid argument was encountered.");
    EXPECT_EQ(messages[0].title, L"Tarnwick");
    EXPECT_EQ(dialog->ViewMode(), kViewFx) << "the view stays as it was";
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&Fx()));
    EXPECT_EQ(ui.BeepCount(), 0);
}

}  // namespace
}  // namespace tarnwick::test
