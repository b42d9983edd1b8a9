// The previews of the archive families as the window shows them: a vehicle archive's textures
// and sprite members, plain text members, and WAV members that play.
#include <filesystem>

#include "commands/member_preview.h"
#include "commands/view_mode.h"
#include "platform/text.h"
#include "sprites/sprite_preview.h"
#include "sprites/sprite_store.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/archive_builder.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/recording_sound.h"
#include "tests/support/vehicle_fixtures.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;
using Kind = RecordingUi::Event::Kind;

// Where the dialog tests' window draws a captioned preview: the caption a third of the window's
// 863 pixels in, 48 down; the content at (240, 80), text one line every 16 pixels. The sprite
// anchor lies at half the client area's 857 pixels.
constexpr int kCaptionX = 863 / 3;
constexpr int kCaptionY = 48;
constexpr int kContentX = 240;
constexpr int kContentY = 80;
constexpr int kAnchorX = 857 / 2;
constexpr int kAnchorY = 80;

// The colour a preview shows for pixel `p` of a texture image: a 16-bit pixel's five-bit
// channels times 8, an opaque 32-bit pixel's colour as it is.
std::uint32_t ShownColour(const TexImageFixture& image, std::size_t p) {
    const std::size_t count = std::size_t{image.width} * image.height;
    // The depth follows from the byte count: 4 x 2 pixels are 32 bytes at 32 bits and 16 bytes at
    // 16 bits.
    if (image.pixels.size() == count * 4) {
        const std::uint8_t* bgra = image.pixels.data() + p * 4;
        return std::uint32_t{bgra[2]} << 16 | std::uint32_t{bgra[1]} << 8 | bgra[0];
    }
    // The low byte comes first, so bytes 0x21 and 0x04 make 0x0421.
    const unsigned v = image.pixels[p * 2] | image.pixels[p * 2 + 1] << 8;
    // Five bits each, red highest; the top bit is left out. For example 0x0421 has 1 in each
    // channel, and 1 * 8 gives 0x080808; a full channel, 31, gives 248 and not 255.
    return ((v >> 10) & 31u) * 8 << 16 | ((v >> 5) & 31u) * 8 << 8 | (v & 31u) * 8;
}

// Writes an archive, opens it in a family and reads back what the window's canvas recorded. What a
// preview shows depends on earlier selections of the same member, so the order and number of
// Select calls in a test are part of what it checks.
class ArchivePreviewTest : public DialogTest {
protected:
    const Family& Tanks() const { return *FindFamily("tanks"); }
    const Family& Fx() const { return *FindFamily("fx"); }
    const Canvas& Shown() const { return dialog->WindowCanvas(); }

    // Each call writes over the same file, which is how a test goes through several families. A
    // failed ASSERT_EQ returns from this helper and not from the test that called it.
    void OpenArchive(const Family& family, const std::vector<Member>& members) {
        archive = BuildAzp(members);
        WriteFileBytes(folder.Path() / "Vehicles.azp", archive);
        Open(family, "Vehicles.azp");
        ASSERT_EQ(dialog->ViewMode(), family.viewMode);
    }
    void Tick(int timer) { dialog->OnTimer(timer); }

    // The texts drawn, in order.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const TextRun& run : Shown().TextRuns()) texts.push_back(run.text);
        return texts;
    }
    // The caption, which every captioned preview draws first.
    std::wstring Caption() const {
        const std::vector<TextRun>& runs = Shown().TextRuns();
        // Gives a text no caption has, so a test that expects a caption fails with a readable
        // difference instead of indexing an empty list.
        if (runs.empty()) return L"(nothing)";
        EXPECT_EQ(runs[0].x, kCaptionX);
        EXPECT_EQ(runs[0].y, kCaptionY);
        return runs[0].text;
    }

    Bytes archive;
};

TEST_F(ArchivePreviewTest, ATextureShowsOneImageASelectionThenNothingThenTheFirstAgain) {
    const std::vector<Member> members = VehicleMembers();
    OpenArchive(Tanks(), members);
    TexFixture shadow;
    shadow.images = {PatternImage(4, 2, 2, 0x55)};
    struct Case {
        int member;
        std::vector<TexImageFixture> images;
    };
    const Case cases[] = {{0, SeventeenImageTexture().images}, {2, shadow.images}};
    for (const Case& c : cases) {
        SCOPED_TRACE(members[static_cast<std::size_t>(c.member)].first);
        for (std::size_t i = 0; i < c.images.size(); ++i) {
            SCOPED_TRACE(i);
            const TexImageFixture& image = c.images[i];
            Select(c.member);
            const bool wide = image.pixels.size() == std::size_t{image.width} * image.height * 4;
            EXPECT_EQ(Caption(), L"IMAGE " + std::to_wstring(i) + L": " + std::to_wstring(image.width) + L" x " +
                                     std::to_wstring(image.height) + (wide ? L", 32 bit" : L", 16 bit"));
            for (std::uint32_t y = 0; y < image.height; ++y) {
                for (std::uint32_t x = 0; x < image.width; ++x) {
                    const int sx = kContentX + static_cast<int>(x);
                    const int sy = kContentY + static_cast<int>(y);
                    ASSERT_EQ(Shown().PixelAt(sx, sy), ShownColour(image, std::size_t{y} * image.width + x)) << x << "," << y;
                }
            }
            EXPECT_EQ(Shown().PixelAt(kContentX + static_cast<int>(image.width), kContentY), Shown().BackgroundColor())
                << "nothing of an earlier, wider image shows";
        }
        Select(c.member);
        EXPECT_TRUE(Shown().IsEmpty()) << "past the last image nothing is shown";
        Select(c.member);
        EXPECT_EQ(Caption().substr(0, 8), L"IMAGE 0:") << "and then the first again";
    }
    EXPECT_FALSE(window.timers.contains(kSpritePreviewTimer));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ArchivePreviewTest, ASpriteMemberPlaysItsItemsOneASelectionFromAStoreOfItsOwn) {
    // Each frame's shape and colour differ, so that each has a pixel of its own to look for: with
    // the anchor at (428, 80) the 2 x 2 sprite starts at (427, 79), the 4 x 2 one at (426, 79) and
    // the 2 x 4 one at (427, 78).
    SprFixture sprite;
    sprite.sprites = {{2, 2, 0, 0, Bgra({0xFF110000, 0xFF110000, 0xFF110000, 0xFF110000})},
                      {4, 2, 0, 0, Bgra(std::vector<std::uint32_t>(8, 0xFF002200))},
                      {2, 4, 0, 0, Bgra(std::vector<std::uint32_t>(8, 0xFF000033))}};
    // Two sequences, the second without frames, and one roto make the three items that the
    // captions count.
    sprite.sequences = {{0, {0, 1, 2}}, {0, {}}};
    sprite.rotoSprites = {{{1, 2}}};
    sprite.numRotoFacings = 2;
    OpenArchive(Tanks(), {{"notes.txt", ByteWriter().Ascii("Desert paint.").Data()},
                          {"turret.spr", SprBytes(sprite)}});

    Select(1);
    EXPECT_EQ(Caption(), L"turret.spr: Sequence 000 (1 of 3)");
    EXPECT_EQ(window.timers.at(kSpritePreviewTimer), 100);
    // Each frame is centred on the anchor and drawn over the last.
    EXPECT_EQ(Shown().PixelAt(kAnchorX - 1, kAnchorY - 1), 0x110000u);
    // The selection drew the first frame itself, so two ticks draw the other two frames, and the
    // third finds none left and stops the timer.
    Tick(kSpritePreviewTimer);
    EXPECT_EQ(Shown().PixelAt(kAnchorX - 2, kAnchorY - 1), 0x002200u);
    Tick(kSpritePreviewTimer);
    EXPECT_EQ(Shown().PixelAt(kAnchorX - 1, kAnchorY - 2), 0x000033u);
    // Column 426 lies outside the last frame, which covers 427 and 428, so the second frame still
    // shows there.
    EXPECT_EQ(Shown().PixelAt(kAnchorX - 2, kAnchorY - 1), 0x002200u) << "nothing is erased between frames";
    Tick(kSpritePreviewTimer);
    EXPECT_FALSE(window.timers.contains(kSpritePreviewTimer)) << "the sequence has ended";
    EXPECT_EQ(Shown().PixelAt(kAnchorX - 1, kAnchorY - 2), 0x000033u) << "its last frame stays";

    Select(1);
    EXPECT_EQ(Caption(), L"turret.spr: Sequence 001 (2 of 3)");
    EXPECT_FALSE(window.timers.contains(kSpritePreviewTimer)) << "a sequence without frames plays nothing";
    Select(1);
    EXPECT_EQ(Caption(), L"turret.spr: Roto 000 (3 of 3)");
    // The facings lie in a row, the middle one starting at the anchor.
    EXPECT_EQ(Shown().PixelAt(kAnchorX - 4, kAnchorY - 1), 0x002200u);
    // Of two facings the second, index 1, counts as the middle: it starts at column 428, and the
    // first, four pixels wide, lies before it from 424 on.
    EXPECT_EQ(Shown().PixelAt(kAnchorX, kAnchorY - 2), 0x000033u);
    Select(1);
    EXPECT_TRUE(Shown().IsEmpty()) << "past the last item nothing is shown";
    Select(1);
    EXPECT_EQ(Caption(), L"turret.spr: Sequence 000 (1 of 3)");

    // Another member stops the play: its next tick draws nothing over what that member shows.
    Select(0);
    // Sequence 000 was just started again, and its next frame would have coloured (426, 79), the
    // pixel looked at below.
    Tick(kSpritePreviewTimer);
    EXPECT_FALSE(window.timers.contains(kSpritePreviewTimer));
    EXPECT_NE(Shown().PixelAt(kAnchorX - 2, kAnchorY - 1), 0x002200u);

    // The program's sprite store, which the extract and rebuild convert sprite members in, was
    // never touched, and the archive comes back as it was.
    EXPECT_TRUE(TheSpriteStore().spriteFileName.empty());
    EXPECT_TRUE(TheSpriteStore().sprites.empty());
    // Has to come after the two checks above, because extracting and rebuilding do use the
    // program's store.
    Extract(Tanks());
    Rebuild(Tanks());
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ReadFileBytes(folder.Path() / "Vehicles.azp"), archive);
}

TEST_F(ArchivePreviewTest, PlainTextShowsTheFirstLinesThatFitWithControlCharactersEscaped) {
    std::string many;
    for (int i = 1; i <= 40; ++i) many += "line " + std::to_string(i) + "\r\n";
    // Only the start is read: bytes past it that are no text don't count.
    std::string longText(kTextPreviewBytes, 'a');
    longText[0] = 'b';
    Bytes bounded = ByteWriter().Ascii(longText).Data();
    // The zeros would make the member no text if they were read. Its caption still counts them, as
    // it gives the whole size.
    bounded.resize(bounded.size() + 100, 0);
    const std::vector<Member> members = {
        {"notes.txt", ByteWriter()
                          .Ascii("Camouflage\tfor the desert maps.\r\nSee \x1b[1mhere\x1b[0m.\r\n"
                                 "Every tank of the campaign wears it.\r\n")
                          .Data()},
        {"readme", ByteWriter().Ascii("A member without an extension that is no texture.").Data()},
        {"lines.cfg", ByteWriter().Ascii(many).Data()},
        {"long.log", bounded},
    };
    struct Case {
        const char* what;
        int member;
        std::wstring caption;
        // The lines to compare, from the top; lineCount says how many are drawn in all, so a long
        // member needs just its first two spelled out.
        std::vector<std::wstring> firstLines;
        std::size_t lineCount;
    };
    // The tab after the ten letters of Camouflage becomes two spaces, taking the next word to
    // column 12. The line too long to show is cut to 85 characters, one b and 84 of a, with three
    // dots after them.
    const Case cases[] = {
        {"tabs spread, escapes shown", 0, L"notes.txt: 90 bytes",
         {L"Camouflage  for the desert maps.", L"See \\x1b[1mhere\\x1b[0m.", L"Every tank of the campaign wears it."}, 3},
        {"no extension and no texture", 1, L"readme: 49 bytes",
         {L"A member without an extension that is no texture."}, 1},
        {"as many lines as fit", 2, L"lines.cfg: " + std::to_wstring(many.size()) + L" bytes", {L"line 1", L"line 2"}, 31},
        {"a bounded start", 3, L"long.log: " + std::to_wstring(bounded.size()) + L" bytes",
         {L"b" + std::wstring(84, L'a') + L"..."}, 1},
    };
    for (const Family* family : {&Tanks(), &Fx()}) {
        SCOPED_TRACE(WideToUtf8(family->menuTitle));
        OpenArchive(*family, members);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Select(c.member);
            EXPECT_EQ(Caption(), c.caption);
            const std::vector<TextRun>& runs = Shown().TextRuns();
            ASSERT_EQ(runs.size(), 1 + c.lineCount);
            for (std::size_t i = 0; i < c.firstLines.size(); ++i) {
                EXPECT_EQ(runs[1 + i].text, c.firstLines[i]);
                EXPECT_EQ(runs[1 + i].x, kContentX);
                EXPECT_EQ(runs[1 + i].y, kContentY + 16 * static_cast<int>(i));
            }
        }
    }
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ArchivePreviewTest, MembersThatAreNotWhatTheirNamesSayShowNothingAndSayNothing) {
    TexFixture texture;
    texture.images = {PatternImage(8, 8, 4, 1)};
    Bytes cutTexture = TexBytes(texture);
    cutTexture.resize(cutTexture.size() - 1);
    // Each member fails in its own way: a texture one byte short, a sprite file of 20 bytes in
    // all, bytes that are no text, a WAV without its fmt chunk, and a text whose end is cut off
    // below.
    std::vector<Member> members = {
        {"hull.tex", cutTexture},
        {"turret.spr", ByteWriter().Ascii("IRPS").U32(2).U16(1000).U16(60000).Zeros(8).Data()},
        {"binary.dat", Bytes{0x00, 0x01, 0x02, 0x03, 0xFF}},
        {"broken.wav", ByteWriter().Ascii("RIFF").U32(4).Ascii("WAVE").Ascii("data").U32(2).U16(0).Data()},
        {"cut.txt", ByteWriter().Ascii("text that the archive does not hold whole").Data()},
    };
    ScopedRecordingSound sound;
    OpenArchive(Tanks(), members);
    // The last member reaches past the archive's end.
    archive.resize(archive.size() - 10);
    // Cut after the open, so the list was read from the whole archive and still names all five
    // members, while the last one's data now ends ten bytes early.
    WriteFileBytes(folder.Path() / "Vehicles.azp", archive);
    for (int i = 0; i < static_cast<int>(members.size()); ++i) {
        SCOPED_TRACE(members[static_cast<std::size_t>(i)].first);
        // A mark to be wiped: a member that shows nothing must still clear what was there.
        dialog->WindowCanvas().FillRect({300, 100, 310, 110}, 0x123456);
        Select(i);
        EXPECT_TRUE(Shown().IsEmpty());
        EXPECT_FALSE(window.timers.contains(kSpritePreviewTimer));
    }
    EXPECT_TRUE(sound.PlayedSounds().empty());
    // The one event is the file dialog of OpenArchive, which doesn't clear the record.
    EXPECT_TRUE(ui.Events().size() == 1 && ui.Events()[0].kind == Kind::FileDialog) << "a preview says nothing";
}

TEST_F(ArchivePreviewTest, AWavMemberSaysWhatItIsAndPlaysAndStops) {
    // At 22050 samples a second, 2 channels and 2 bytes each, a second takes 88200 bytes. The two
    // bytes more are half a sample pair; they are played too, but the length still reads 1.000 s.
    const SoundFixture boom{.formatTag = 1, .channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 16,
                            .samples = RampBytes(88200 + 2, 5)};
    // A WAV file as an editor saves it: a list chunk before the format.
    ByteWriter chunks;
    chunks.Ascii("LIST").U32(4).Ascii("INFO");
    chunks.Ascii("fmt ").U32(16).U16(1).U16(2).U32(22050).U32(88200).U16(4).U16(16);
    chunks.Ascii("data").U32(static_cast<std::uint32_t>(boom.samples.size())).Append(boom.samples);
    ByteWriter wav;
    // The RIFF size counts the four bytes of the WAVE tag and the chunks, but not the eight bytes
    // of its own header.
    wav.Ascii("RIFF").U32(static_cast<std::uint32_t>(chunks.Data().size() + 4)).Ascii("WAVE").Append(chunks.Data());
    const std::vector<Member> members = {{"readme.txt", ByteWriter().Ascii("Sounds of the tanks.").Data()},
                                         {"boom.wav", wav.Data()},
                                         {"click.wav", CanonicalWavBytes(boom)}};
    for (const Family* family : {&Tanks(), &Fx()}) {
        SCOPED_TRACE(WideToUtf8(family->menuTitle));
        // Made anew for each family, so the counts of sounds and stops start at zero and the
        // device removed at the end of one pass is back for the next.
        ScopedRecordingSound sound;
        OpenArchive(*family, members);
        Select(1);
        EXPECT_EQ(Caption(), L"boom.wav: 1.000 s, 22050 Hz, 2 channels, 16 bit");
        ASSERT_EQ(sound.PlayedSounds().size(), 1u);
        EXPECT_EQ(sound.PlayedSounds()[0].samples, boom.samples);
        EXPECT_EQ(sound.PlayedSounds()[0].format.samplesPerSecond, 22050u);
        EXPECT_EQ(sound.PlayedSounds()[0].format.channels, 2);
        EXPECT_EQ(sound.PlayedSounds()[0].format.bitsPerSample, 16);
        Select(1);
        EXPECT_FALSE(sound.IsPlaying()) << "selecting it again stops it";
        EXPECT_EQ(Caption(), L"boom.wav: 1.000 s, 22050 Hz, 2 channels, 16 bit") << "and it still says what it is";
        Select(1);
        EXPECT_TRUE(sound.IsPlaying()) << "and once more plays it again";
        Select(2);
        // The first stop was the second selection of boom.wav. Likewise three sounds have been
        // played by now: boom.wav twice, then click.wav.
        EXPECT_EQ(sound.Stops(), 2) << "another sound stops the one playing";
        ASSERT_EQ(sound.PlayedSounds().size(), 3u);
        Select(0);
        EXPECT_FALSE(sound.IsPlaying()) << "so does any other member";
        EXPECT_EQ(Caption(), L"readme.txt: 20 bytes");
        EXPECT_EQ(sound.PlayedSounds().size(), 3u);

        // Without a device the reason goes to the status line and not to a message, as the last
        // check of the test confirms.
        sound.RemoveDevice();
        Select(2);
        EXPECT_EQ(StatusText(), "click.wav is not played: this machine has no audio device.");
    }
    EXPECT_TRUE(ui.Messages().empty());
}

}  // namespace
}  // namespace tarnwick::test
