// tarnwick-cli's replace on packed files holding what no loose file carries (bytes past a
// picture's pixels, a header word a rebuild writes as it likes, name bytes after the
// terminator, a sound's extra format size, data in another order than the directory and bytes
// between the members' data): everything but the replaced member's entry and data comes back
// byte for byte, the offsets of the data after it moved by its change in size. A loose file
// of the member beside the packed file is brought up to date; a SOURCE that is no regular file
// of a size the member can have is refused before it is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "imaging/png_image.h"
#include "platform/binary_file.h"
#include "platform/text.h"
#include "tests/support/archive_builder.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/cli_runner.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// A member as a test lays it out: its directory entry, given where its data lies, and its data.
struct LaidOutMember {
    std::function<Bytes(std::uint32_t offset, std::uint32_t size)> entry;
    Bytes data;
};

// A packed file of a header, a directory and the members' data in `dataOrder`, each followed
// by `gap`.
struct Layout {
    Bytes header;
    std::vector<LaidOutMember> members;  // in directory order
    std::vector<std::size_t> dataOrder;
    Bytes gap;

    Bytes Build() const {
        std::size_t position = header.size();
        for (const LaidOutMember& member : members) position += member.entry(0, 0).size();
        std::vector<std::uint32_t> offsets(members.size());
        for (const std::size_t i : dataOrder) {
            offsets[i] = static_cast<std::uint32_t>(position);
            position += members[i].data.size() + gap.size();
        }
        ByteWriter w;
        w.Append(header);
        for (std::size_t i = 0; i < members.size(); ++i) {
            w.Append(members[i].entry(offsets[i], static_cast<std::uint32_t>(members[i].data.size())));
        }
        for (const std::size_t i : dataOrder) w.Append(members[i].data).Append(gap);
        return w.Data();
    }
    // The same file with member `index` in another form.
    Layout With(std::size_t index, LaidOutMember member) const {
        Layout changed = *this;
        changed.members[index] = std::move(member);
        return changed;
    }
};

// A fixed name field holding `name`, its terminator and then `tail`.
Bytes NameField(const std::string& name, const Bytes& tail, std::size_t size) {
    Bytes field(size, 0);
    std::copy(name.begin(), name.end(), field.begin());
    std::copy(tail.begin(), tail.end(), field.begin() + static_cast<std::ptrdiff_t>(name.size() + 1));
    return field;
}

LaidOutMember AzpMember(const std::string& name, const Bytes& tail, Bytes data) {
    const Bytes field = NameField(name, tail, 256);
    return {[field](std::uint32_t offset, std::uint32_t size) {
                return ByteWriter().Append(field).U32(offset).U32(size).Data();
            },
            std::move(data)};
}

Bytes AzpHeader(std::int32_t count) { return ByteWriter().I32(count).Data(); }

LaidOutMember PixPicture(const std::string& name, const Bytes& tail, std::uint32_t width, std::uint32_t height,
                         Bytes data) {
    const Bytes field = NameField(name, tail, 32);
    return {[=](std::uint32_t offset, std::uint32_t size) {
                return ByteWriter().Append(field).U32(width).U32(height).U32(size).U32(offset).Data();
            },
            std::move(data)};
}

LaidOutMember SfxSound(const SoundFixture& sound, std::uint16_t extraSize, std::uint16_t reserved) {
    return {[=](std::uint32_t offset, std::uint32_t size) {
                return ByteWriter()
                    .U32(size)
                    .U32(offset)
                    .U16(sound.formatTag)
                    .U16(sound.channels)
                    .U32(sound.samplesPerSecond)
                    .U32(sound.AverageBytesPerSecond())
                    .U16(sound.BlockAlign())
                    .U16(sound.bitsPerSample)
                    .U16(extraSize)
                    .U16(reserved)
                    .Data();
            },
            sound.samples};
}

const Bytes kTail = {0xA5, 'o', 'l', 'd', 0x01};
const Bytes kGap = {0xEE, 0xEF, 0xF0};

Layout Effects() {
    return {AzpHeader(4),
            {AzpMember("Credits.txt", kTail, Bytes{'o', 'l', 'd', '!', '\n'}),
             AzpMember("FXData.fx", {}, SampleMembers()[2].second), AzpMember("Logo.bin", kTail, RampBytes(9, 3)),
             AzpMember("Notes.txt", {0x7F}, Bytes{'n', 'o', 't', 'e'})},
            {3, 0, 1, 2},
            kGap};
}

Layout Vehicles() {
    return {AzpHeader(3),
            {AzpMember("Flag.bin", kTail, RampBytes(7, 1)), AzpMember("Readme.txt", kTail, RampBytes(40, 9)),
             AzpMember("Shadow.bin", {0x01}, RampBytes(5, 2))},
            {1, 2, 0},
            kGap};
}

// A picture bank whose header word is 7, not the 2 a rebuild writes; its 16-bit picture holds
// 2 bytes past its pixels.
Layout Pictures() {
    return {ByteWriter().U32(0x01020304).U32(7).U32(3).Data(),
            {PixPicture("Badge", kTail, 2, 2, RampBytes(16, 5)), PixPicture("Tiles", kTail, 2, 2, RampBytes(10, 6)),
             PixPicture("Sky", {0x42}, 1, 1, RampBytes(4, 7))},
            {2, 0, 1},
            kGap};
}

SoundFixture Sound(std::uint16_t channels, std::uint16_t bits, Bytes samples) {
    return {.channels = channels, .samplesPerSecond = 11025, .bitsPerSample = bits, .samples = std::move(samples)};
}

// A sound bank whose header words and extra format sizes are not those a rebuild writes.
Layout Sounds() {
    return {ByteWriter().I32(3).U32(7).U32(8).U32(9).Data(),
            {SfxSound(Sound(1, 16, RampBytes(8, 1)), 18, 0x5A5A), SfxSound(Sound(2, 16, RampBytes(12, 2)), 18, 0x5A5A),
             SfxSound(Sound(1, 8, RampBytes(3, 3)), 18, 0x5A5A)},
            {2, 1, 0},
            kGap};
}

const Bytes kNewPixels = RampBytes(12, 40);  // 3 × 1 pixels of 32 bits
const SoundFixture kNewSound = Sound(2, 8, RampBytes(6, 50));

struct ReplaceCase {
    const char* what;
    const char* family;
    const char* packedName;
    Layout before;
    const char* member;
    std::size_t index;
    const char* sourceName;
    Bytes source;
    // The member as the source makes it: every field of its entry but the place of its data.
    LaidOutMember replaced;
    // The member's loose file that lies beside the packed file, and the extract that writes it.
    const char* looseName;
    std::vector<std::string> extractOptions = {};
};

// The PNG file our own converter makes of 1 × 2 opaque pixels.
Bytes PngOfTwoPixels(const fs::path& folder) {
    WriteFileBytes(folder / "two.tga", TgaBytes(1, 2, 32, 0x28, Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
    const auto createPng = [&](BinaryFile& file) {
        return file.Create((folder / "two.png").wstring(), ShareMode::DenyWrite);
    };
    ImageForm form = ImageForm::Tga;
    EXPECT_TRUE(WritePngOfTga((folder / "two.tga").wstring(), L"two.png", createPng, form));
    EXPECT_EQ(form, ImageForm::Png);
    return ReadFileBytes(folder / "two.png");
}

std::vector<ReplaceCase> ReplaceCases(const fs::path& scratch) {
    const Bytes newText = {'a', ' ', 'n', 'e', 'w', ' ', 't', 'e', 'x', 't', ' ', 'o', 'f', ' ', 'm', 'o', 'r', 'e'};
    return {
        {"an effects archive's plain member", "fx", "Effects.azp", Effects(), "Credits.txt", 0, "new.txt", newText,
         AzpMember("Credits.txt", kTail, newText), "Credits.txt"},
        {"a vehicle archive's plain member, smaller", "tanks", "Vehicles.azp", Vehicles(), "Readme.txt", 1, "r.txt",
         Bytes{'r'}, AzpMember("Readme.txt", kTail, Bytes{'r'}), "Readme.txt"},
        {"a picture from a TGA file", "pix", "KRImages.pix", Pictures(), "Badge", 0, "new.tga",
         TgaBytes(3, 1, 32, 0x28, kNewPixels), PixPicture("Badge", kTail, 3, 1, kNewPixels), "Badge.tga"},
        {"a picture from a PNG file, its loose PNG beside", "pix", "KRImages.pix", Pictures(), "Badge", 0, "new.png",
         PngOfTwoPixels(scratch), PixPicture("Badge", kTail, 1, 2, Bytes{1, 2, 3, 255, 4, 5, 6, 255}), "Badge.png",
         {"--png"}},
        {"a sound", "sfx", "music.sfx", Sounds(), "sound_001.wav", 1, "new.wav", CanonicalWavBytes(kNewSound),
         SfxSound(kNewSound, 0, 0x5A5A), "sound_001.wav"},
    };
}

TEST(ReplaceCli, EverythingButTheMemberComesBackByteForByte) {
    TempFolder scratch;
    for (const ReplaceCase& c : ReplaceCases(scratch.Path())) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const fs::path packed = folder.Path() / c.packedName;
        WriteFileBytes(packed, c.before.Build());
        fs::create_directory(folder.Path() / "in");
        WriteFileBytes(folder.Path() / "in" / c.sourceName, c.source);
        WriteFileText(folder.Path() / c.looseName, "the member as it was");

        const ProcessResult r =
            RunCli({c.family, "replace", c.packedName, c.member, (fs::path("in") / c.sourceName).string()}, folder.Path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "Tarnwick: '" + std::string(c.looseName) + "' beside '" + c.packedName +
                             "' now holds the new member too, so a rebuild keeps it.\n");
        EXPECT_EQ(ReadFileBytes(packed), c.before.With(c.index, c.replaced).Build());
        std::vector<std::string> listed = {c.looseName, c.packedName, "in"};
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(FolderListing(folder.Path()), listed);

        // The loose file is the one an extract of the new member writes.
        const fs::path check = folder.Path() / "check";
        fs::create_directory(check);
        fs::copy_file(packed, check / c.packedName);
        std::vector<std::string> extract = {c.family, "extract"};
        extract.insert(extract.end(), c.extractOptions.begin(), c.extractOptions.end());
        extract.insert(extract.end(), {c.packedName, c.member});
        ASSERT_EQ(RunCli(extract, check).exitCode, 0);
        EXPECT_EQ(ReadFileBytes(folder.Path() / c.looseName), ReadFileBytes(check / c.looseName));
    }
}

// What lies beside the packed file decides what a replace writes there: the source itself is
// left as it is, a PNG that can't keep the new pixels gives way to the TGA file, and a file
// named like one of the family's lists is no member's loose file.
TEST(ReplaceCli, OnlyTheMembersOwnLooseFileBesideIsWrittenAnew) {
    const Bytes sixteenBits = RampBytes(6, 60);  // 3 × 1 pixels of 16 bits
    const struct {
        const char* what;
        const char* family;
        const char* packedName;
        Bytes packed;
        const char* member;
        std::string source;  // a file beside the packed file
        Bytes sourceBytes;
        std::vector<std::pair<std::string, Bytes>> beside;  // besides the source
        std::string message;
        std::vector<std::pair<std::string, Bytes>> after;  // the folder afterwards, but the packed file
    } cases[] = {
        {"the source is the loose file", "pix", "KRImages.pix", Pictures().Build(), "Badge", "Badge.tga",
         TgaBytes(3, 1, 32, 0x28, kNewPixels), {}, "", {{"Badge.tga", TgaBytes(3, 1, 32, 0x28, kNewPixels)}}},
        {"a PNG beside, a 16-bit picture", "pix", "KRImages.pix", Pictures().Build(), "Badge", "in.tga",
         TgaBytes(3, 1, 16, 0x20, sixteenBits), {{"Badge.png", Bytes{'o', 'l', 'd'}}},
         "Tarnwick: 'Badge.png' beside 'KRImages.pix' became 'Badge.tga', which holds the new member, so a rebuild "
         "keeps it: a PNG file can't keep all the bits of its pixels.\n",
         {{"Badge.tga", TgaBytes(3, 1, 16, 0x20, sixteenBits)}, {"in.tga", TgaBytes(3, 1, 16, 0x20, sixteenBits)}}},
        {"a member named like a list", "tanks", "Vehicles.azp", BuildAzp({{"AZPDATA.TXT", Bytes{1, 2}}, {"b", Bytes{3}}}),
         "AZPDATA.TXT", "in.bin", Bytes{9, 9, 9}, {{"AZPDATA.TXT", Bytes{'2'}}}, "",
         {{"AZPDATA.TXT", Bytes{'2'}}, {"in.bin", Bytes{9, 9, 9}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteFileBytes(folder.Path() / c.packedName, c.packed);
        WriteFileBytes(folder.Path() / c.source, c.sourceBytes);
        for (const auto& [name, bytes] : c.beside) WriteFileBytes(folder.Path() / name, bytes);
        const ProcessResult r = RunCli({c.family, "replace", c.packedName, c.member, c.source}, folder.Path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, c.message);
        std::vector<std::string> listed = {c.packedName};
        for (const auto& [name, bytes] : c.after) {
            listed.push_back(name);
            EXPECT_EQ(ReadFileBytes(folder.Path() / name), bytes) << name;
        }
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(FolderListing(folder.Path()), listed);
    }
}

// Replacing a member whose bytes are not its own alone would change another member, or read
// past the file's end: refused, naming it, with the file as it was.
TEST(ReplaceCli, AMemberThatDoesNotLieAloneIsRefused) {
    const auto picture = [](const char* name, std::uint32_t offset, std::uint32_t size) {
        return ByteWriter().Field(name, 32).U32(2).U32(1).U32(size).U32(offset).Data();
    };
    const auto bank = [&](Bytes first, Bytes second, std::size_t data) {
        return ByteWriter().U32(0).U32(2).U32(2).Append(first).Append(second).Append(RampBytes(data, 1)).Data();
    };
    constexpr std::uint32_t kData = 12 + 2 * 48;
    const struct {
        const char* what;
        Bytes packed;
        std::string message;
    } cases[] = {
        {"two pictures of the same pixels", bank(picture("Badge", kData, 8), picture("Sky", kData + 4, 8), 12),
         "The picture 'Badge' shares bytes with the picture 'Sky' in 'KRImages.pix', so it can't be replaced alone: "
         "extract the file and rebuild it."},
        {"pixels past the end", bank(picture("Badge", kData, 8), picture("Sky", kData, 0), 6),
         "The picture 'Badge' does not lie whole in 'KRImages.pix' after its directory, so it can't be replaced alone: "
         "extract the file and rebuild it."},
        {"pixels in the directory", bank(picture("Badge", 12, 8), picture("Sky", kData, 8), 8),
         "The picture 'Badge' does not lie whole in 'KRImages.pix' after its directory, so it can't be replaced alone: "
         "extract the file and rebuild it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteFileBytes(folder.Path() / "KRImages.pix", c.packed);
        WriteFileBytes(folder.Path() / "in.tga", TgaBytes(2, 1, 32, 0x28, RampBytes(8, 3)));
        const ProcessResult r = RunCli({"pix", "replace", "KRImages.pix", "Badge", "in.tga"}, folder.Path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "Tarnwick: " + c.message + "\n");
        EXPECT_EQ(ReadFileBytes(folder.Path() / "KRImages.pix"), c.packed);
        EXPECT_EQ(FolderListing(folder.Path()), (std::vector<std::string>{"KRImages.pix", "in.tga"}));
    }
}

// A packed file that can't be written anew is left as it was, and the messages say so.
TEST(ReplaceCli, AReadOnlyPackedFileIsNotChanged) {
    TempFolder folder;
    const fs::path packed = folder.Path() / "KRImages.pix";
    const Bytes original = Pictures().Build();
    WriteFileBytes(packed, original);
    WriteFileBytes(folder.Path() / "in.tga", TgaBytes(3, 1, 32, 0x28, kNewPixels));
    fs::permissions(packed, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const ProcessResult r = RunCli({"pix", "replace", "KRImages.pix", "Badge", "in.tga"}, folder.Path());
    fs::permissions(packed, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "Tarnwick: Could not create new PIX file. Is the original open or read-only?\n"
              "Tarnwick: 'KRImages.pix' was not changed.\n");
    EXPECT_EQ(ReadFileBytes(packed), original);
    EXPECT_EQ(FolderListing(folder.Path()), (std::vector<std::string>{"KRImages.pix", "in.tga"}));
}

// The offsets are 32-bit: a member that would push the data after it past 4 GB is refused with
// the rebuild's message, and the archive stays as it was.
TEST(ReplaceCli, TheArchiveStaysWithin4Gb) {
    if (OnWindows()) GTEST_SKIP() << "a file of 4 GB takes no room only where the file system keeps it sparse";
    TempFolder folder;
    constexpr std::uint32_t kDataStart = 4 + 2 * 264;
    const std::uint64_t length = std::uint64_t{UINT32_MAX} - 100;
    const Bytes head = ByteWriter()
                           .I32(2)
                           .Field("a.txt", 256)
                           .U32(kDataStart)
                           .U32(5)
                           .Field("big.bin", 256)
                           .U32(kDataStart + 5)
                           .U32(static_cast<std::uint32_t>(length - kDataStart - 5))
                           .Ascii("hello")
                           .Data();
    const fs::path packed = folder.Path() / "Vehicles.azp";
    WriteFileBytes(packed, head);
    fs::resize_file(packed, length);
    WriteFileBytes(folder.Path() / "in.txt", RampBytes(200, 1));
    const ProcessResult r = RunCli({"tanks", "replace", "Vehicles.azp", "a.txt", "in.txt"}, folder.Path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Tarnwick: The archive would grow past 4 GB with '" +
                         WideToUtf8(ShownName((folder.Path() / "in.txt").wstring())) + "'.\n");
    EXPECT_EQ(fs::file_size(packed), length);
    std::ifstream file(packed, std::ios::binary);
    Bytes start(head.size());
    file.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, head);
    EXPECT_EQ(FolderListing(folder.Path()), (std::vector<std::string>{"Vehicles.azp", "in.txt"}));
}

TEST(ReplaceCli, ASourceThatIsNoFileOfTheMembersSizeIsRefusedUnread) {
    TempFolder folder;
    const fs::path in = folder.Path() / "in";
    fs::create_directory(in);
    fs::create_directory(in / "folder.wav");
    WriteFileBytes(in / "empty.wav", {});
    const bool fifo = MakeFifo(in / "fifo.wav");
    // Sparse: their sizes take no room on the disk, and a read of them whole would take gigabytes.
    for (const auto& [name, size] : {std::pair{"huge.bin", (std::uint64_t{4} << 30) + 1},
                                     std::pair{"huge.png", std::uint64_t{3} << 30}}) {
        WriteFileBytes(in / name, {});
        fs::resize_file(in / name, size);
    }
    const auto shown = [&](const std::string& name) { return WideToUtf8(ShownName((in / name).wstring())); };
    const struct {
        std::string source;
        std::string message;
        bool runs = true;
    } sources[] = {
        {"folder.wav", "'" + shown("folder.wav") + "' is a folder, not a file a member can be replaced from."},
        {"fifo.wav", "'" + shown("fifo.wav") + "' is a fifo (a named pipe), not a file a member can be replaced from.",
         fifo},
        {"/dev/zero", "'/dev/zero' is a device, not a file a member can be replaced from.", !OnWindows()},
        {"empty.wav", "'" + shown("empty.wav") + "' is empty, and a member can't be replaced from an empty file."},
    };
    const struct {
        const char* family;
        const char* packedName;
        Layout layout;
        const char* member;
    } files[] = {
        {"fx", "Effects.azp", Effects(), "Credits.txt"},
        {"tanks", "Vehicles.azp", Vehicles(), "Readme.txt"},
        {"pix", "KRImages.pix", Pictures(), "Badge"},
        {"sfx", "music.sfx", Sounds(), "sound_001.wav"},
    };
    const auto refused = [&](const auto& file, const std::string& source, const std::string& message) {
        SCOPED_TRACE(std::string(file.packedName) + " from " + source);
        const Bytes original = file.layout.Build();
        WriteFileBytes(folder.Path() / file.packedName, original);
        const std::vector<std::string> listed = FolderListing(folder.Path());
        const std::string path = source.front() == '/' ? source : (fs::path("in") / source).string();
        const ProcessResult r = RunCli({file.family, "replace", file.packedName, file.member, path}, folder.Path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "Tarnwick: " + message + "\n");
        EXPECT_EQ(ReadFileBytes(folder.Path() / file.packedName), original);
        EXPECT_EQ(FolderListing(folder.Path()), listed);
    };
    for (const auto& file : files) {
        for (const auto& source : sources) {
            if (source.runs) refused(file, source.source, source.message);
        }
    }
    // Too large for the member: over the 4 GB a member can hold, or a PNG larger than any of a
    // picture within the image limit.
    refused(files[0], "huge.bin",
            "'" + shown("huge.bin") + "' holds 4294967297 bytes, more than a member of its kind can be made from "
                                      "(4294967295).");
    refused(files[2], "huge.png",
            "'" + shown("huge.png") + "' holds 3221225472 bytes, more than a member of its kind can be made from "
                                      "(301989888).");
}

}  // namespace
}  // namespace tarnwick::test
