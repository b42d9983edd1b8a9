/*
 * Takes a vehicle archive through the main dialog as the tanks family: open, extract, rebuild, and
 * the failures of each. OpenVehicles writes the archive, keeps its bytes and opens it, so a test
 * can later ask whether the file on disk is still the same. It also serves to start afresh after a
 * failure, which leaves Extract and Rebuild disabled. Loose files go to the fixture's folder,
 * where tests remove or look for them.
 */
#include <filesystem>

#include "commands/view_mode.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/archive_builder.h"
#include "tests/support/vehicle_fixtures.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;
using Items = std::vector<std::string>;
using Texts = std::vector<std::wstring>;
using Kind = RecordingUi::Event::Kind;

// The names in archive order and in their stored case, as the list must show them.
const Items kMembers = {"tank.tex", "gun.SPR", "shadow", "notes.txt"};

class TanksDialogTest : public DialogTest {
protected:
    const Family& Tanks() const { return *FindFamily("tanks"); }
    fs::path ArchivePath() const { return folder.Path() / "Vehicles.azp"; }

    void OpenVehicles() {
        archive = BuildAzp(VehicleMembers());
        WriteFileBytes(ArchivePath(), archive);
        Open(Tanks(), "Vehicles.azp");
    }

    // The bytes last written by OpenVehicles, empty until it is called.
    Bytes archive;
};

TEST_F(TanksDialogTest, OpenListsTheMembersAndEnablesOnlyTheTanksMenu) {
    OpenVehicles();
    ASSERT_EQ(ui.Events().size(), 1u);
    EXPECT_EQ(ui.Events()[0].kind, Kind::FileDialog);
    EXPECT_EQ(ui.Events()[0].filter, L"AZP Files (*.azp)|*.azp|");
    EXPECT_EQ(ListItems(), kMembers);
    EXPECT_EQ(dialog->ViewMode(), kViewTanks);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&Tanks()));
    EXPECT_EQ(fs::current_path(), folder.Path());

    // A selection only repaints the window; the view stays.
    Select(2);
    EXPECT_EQ(dialog->LastSelection(), 2);
    EXPECT_FALSE(window.timers.contains(1));
    EXPECT_FALSE(window.timers.contains(2));

    Open(Tanks(), std::nullopt);
    EXPECT_TRUE(ListItems().empty());
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
    EXPECT_TRUE(ui.Messages().empty());

    // A lone 32-bit zero must be refused as an archive, not opened as an empty one.
    WriteFileBytes(folder.Path() / "Broken.azp", ByteWriter().I32(0).Data());
    Open(Tanks(), "Broken.azp");
    EXPECT_EQ(ui.MessageTexts(), Texts{L"Error loading AZP File"});
    EXPECT_TRUE(ListItems().empty());
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

TEST_F(TanksDialogTest, ExtractThenRebuildBeepsAndGivesBackTheArchive) {
    OpenVehicles();
    Select(1);
    Extract(Tanks());
    EXPECT_EQ(ui.BeepCount(), 1);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ListItems(), kMembers) << "the list and the view stay";
    EXPECT_EQ(dialog->LastSelection(), 1);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&Tanks()));
    // A texture member is written as pictures, and the .tex file itself is not left beside them.
    EXPECT_TRUE(fs::exists(folder.Path() / "tank_016.tga"));
    EXPECT_FALSE(fs::exists(folder.Path() / "tank.tex"));

    Rebuild(Tanks());
    EXPECT_EQ(ui.BeepCount(), 2);
    EXPECT_TRUE(ui.Messages().empty());
    // With no loose file edited, unpacking and packing again must give the same archive byte for
    // byte.
    EXPECT_EQ(ReadFileBytes(ArchivePath()), archive);
    EXPECT_EQ(ListItems(), kMembers);
    EXPECT_EQ(dialog->ViewMode(), kViewTanks);
    EXPECT_EQ(dialog->LastSelection(), -1) << "the view is entered again";
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&Tanks()));
}

TEST_F(TanksDialogTest, FailuresShowTheirMessagesInOrderAndResetTheView) {
    OpenVehicles();
    // Nothing has been extracted yet, so the rebuild already fails at the packing list.
    Rebuild(Tanks());
    EXPECT_EQ(ui.MessageTexts(), (Texts{L"Could not open AZPDATA.TXT.", L"Error reloading AZP packing list"}));
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
    EXPECT_EQ(ListItems(), kMembers) << "the list keeps its items";

    ui.Clear();
    OpenVehicles();
    Extract(Tanks());
    // One missing frame of gun.SPR is enough to stop the rebuild before it touches the archive.
    fs::remove(folder.Path() / "gun.SPR.000.-3.4.tga");
    Rebuild(Tanks());
    // The second message names the full path, so the expected text is built from the current
    // folder, which Open has set.
    const std::wstring spritePath = JoinPath(CurrentFolder(), L"gun.SPR");
    EXPECT_EQ(ui.MessageTexts(),
              (Texts{L"Error loading file gun.SPR.000.-3.4.tga.", L"Error rebuilding SPR file " + spritePath}));
    const std::vector<RecordingUi::Message> messages = ui.Messages();
    EXPECT_EQ(messages[0].owner, MessageOwner::None);
    EXPECT_EQ(messages[1].owner, MessageOwner::MainWindow);
    EXPECT_EQ(messages[1].title, L"Tarnwick");
    // The count starts again at ui.Clear, so the extract since then gives the one beep and the
    // failed rebuild adds none.
    EXPECT_EQ(ui.BeepCount(), 1) << "only the extract beeped";
    EXPECT_EQ(ReadFileBytes(ArchivePath()), archive);
    EXPECT_EQ(dialog->ViewMode(), kViewNone);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));

    ui.Clear();
    // The archive itself is well formed, so it opens and lists hull; only the extract looks inside
    // and finds too few bytes for a texture.
    WriteFileBytes(ArchivePath(), BuildAzp({{"hull", ByteWriter().Ascii("not a texture").Data()}}));
    Open(Tanks(), "Vehicles.azp");
    Extract(Tanks());
    EXPECT_EQ(ui.MessageTexts(),
              (Texts{L"hull is not a TEX file: it is shorter than a TEX header.", L"Error extracting TEX files"}));
    EXPECT_EQ(ui.BeepCount(), 0);
    EXPECT_EQ(ListItems(), Items{"hull"});
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

}  // namespace
}  // namespace tarnwick::test
