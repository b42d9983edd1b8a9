/*
 * Checks both directions of a sequence's frames: importing TGA images into one frame file, and
 * loading a frame file so that its frames can be exported. An import starts from a record holding
 * a name and a frame count, picks an image for each frame, fills in sizes and anchors and writes
 * the frame file; the tests then read record and file back. A load combines the sizes in the
 * record with the offsets in the file, so it must refuse a pair that reaches outside the pixels.
 * The last test runs a whole extraction, in which damaged frame files must not stop the others.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/fx_data.h"
#include "effects/sequence_frames.h"
#include "formats/checked_reader.h"
#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "tests/support/bank_fixtures.h"
#include "tests/unit/fx_test_fixture.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Copies the fixture's bytes over the struct, so the record has the exact layout that the packed
// form has. This needs SequenceRecordBytes to give at least sizeof record bytes.
FxSequence Record(const FxSequenceFixture& fixture) {
    FxSequence record{};
    const Bytes bytes = SequenceRecordBytes(fixture);
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

// A sequence record that asks for `frames` frames, the way RebuildFx leaves it before the
// images are read.
FxSequence RecordOf(const std::string& name, int frames) {
    // No frames are given, just the count, so the sizes and anchors a test finds afterwards were
    // put there by the import.
    return Record({.name = name, .recordFrameCount = frames});
}

// `width` × `height` pixels, transparent except for the rectangle of `opaque` pixels whose
// top-left corner is at (left, top).
Bytes Padded(std::uint16_t width, std::uint16_t height, int left, int top, std::uint16_t opaqueWidth,
             std::uint16_t opaqueHeight, const Bytes& opaque) {
    // Four bytes a pixel, all zero, so the border has alpha 0 and counts as transparent.
    Bytes pixels(std::size_t{width} * height * 4, 0);
    for (int y = 0; y < opaqueHeight; ++y) {
        // Row y of the rectangle starts at pixel (top + y) * width + left. With width 8, left 4
        // and top 2 the first row goes to byte (2 * 8 + 4) * 4 = 80, and a row 3 pixels wide
        // copies 12 bytes. The rectangle has to fit inside the image, since nothing here clips it.
        std::memcpy(pixels.data() + ((top + y) * width + left) * 4, opaque.data() + y * opaqueWidth * 4,
                    std::size_t{opaqueWidth} * 4);
    }
    return pixels;
}

// Runs the import step alone, without an archive. The results to look at are the record, which is
// changed in place, the frame file in the folder and the messages in the recorded UI.
class SequenceFramesTest : public FxFamilyTest {
protected:
    // Builds the frame file of `record` from the images in the folder; what it reports is shown
    // as the family operation that runs it shows it.
    bool Import(FxSequence& record) {
        // Built anew on each call, so a second import in the same test sees the images written
        // since the first.
        FrameImages images;
        images.Build();
        FxSequenceFrames frames;
        const StepResult result = ImportFrameImages(frames, record, images);
        // A reported problem becomes a message in `ui`; an exception from the import skips this
        // and reaches the test.
        ShowProblems(result);
        return result.succeeded;
    }
    // The name matters as much as the bytes: the import takes the frame number and both anchor
    // coordinates from it.
    void WriteImage(const std::string& name, const Bytes& tga) { WriteFileBytes(folder.Path() / name, tga); }
};

TEST_F(SequenceFramesTest, ImportTakesSizeAndAnchorFromTheImageAndItsName) {
    const Bytes opaque = FramePixels(3, 3, 40);
    struct Case {
        const char* what;
        std::string file;
        Bytes tga;
        std::int32_t width, height, anchorX, anchorY;
        Bytes stored;  // the pixels in the frame file
    };
    // In the second case the opaque 3 × 3 rectangle sits at column 4, row 2. The import crops the
    // border and moves the anchor by the same amounts: 10 - 4 = 6 and 10 - 2 = 8. An image without
    // an opaque pixel has nothing to crop to and keeps its full size. Pixels of 16 and 24 bits are
    // stored as four bytes, blue first, with alpha 255: below bit 15, 0x801F has just its five
    // blue bits set, which gives 255, 0, 0, 255.
    const std::vector<Case> cases = {
        {"as extracted", "BOOM.SEQ_0_10_10.tga", FrameTgaBytes(3, 3, opaque), 3, 3, 10, 10, opaque},
        {"a border added: 4 columns left, 2 rows on top, 1 column right", "BOOM.SEQ_0_10_10.tga",
         FrameTgaBytes(8, 5, Padded(8, 5, 4, 2, 3, 3, opaque)), 3, 3, 6, 8, opaque},
        {"the anchor renamed", "BOOM.SEQ_0_20_-10.tga", FrameTgaBytes(3, 3, opaque), 3, 3, 20, -10, opaque},
        {"fully transparent", "BOOM.SEQ_0_7_8.tga", FrameTgaBytes(2, 2, Bytes(16, 0)), 2, 2, 7, 8, Bytes(16, 0)},
        // Bit 15 of a 16-bit pixel is not part of its colour.
        {"16 bits", "BOOM.SEQ_0_1_2.tga", TgaBytes(2, 1, 16, 0x20, ByteWriter().U16(0x7FFF).U16(0x801F).Data()), 2,
         1, 1, 2, {255, 255, 255, 255, 255, 0, 0, 255}},
        {"24 bits, rows bottom-up", "BOOM.SEQ_0_0_0.tga", TgaBytes(1, 2, 24, 0x00, {1, 2, 3, 4, 5, 6}), 1, 2, 0, 0,
         {4, 5, 6, 255, 1, 2, 3, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An image left from the case before could also match frame 0 and be taken instead:
        // "BOOM.SEQ_0_10_10.tga" sorts before "BOOM.SEQ_0_20_-10.tga".
        for (const auto& entry : fs::directory_iterator(folder.Path())) fs::remove(entry.path());
        WriteImage(c.file, c.tga);
        FxSequence record = RecordOf("BOOM.SEQ", 1);
        ASSERT_TRUE(Import(record));
        EXPECT_EQ(record.frameSizes[0].width, c.width);
        EXPECT_EQ(record.frameSizes[0].height, c.height);
        EXPECT_EQ(record.anchors[0].x, c.anchorX);
        EXPECT_EQ(record.anchors[0].y, c.anchorY);
        // The file is the version 970, the size of the pixel data, the frame count, one offset per
        // frame and then the pixels. A single frame starts at offset 0.
        EXPECT_EQ(ReadFileBytes(folder.Path() / "BOOM.SEQ"),
                  ByteWriter().I32(970).U32(static_cast<std::uint32_t>(c.stored.size())).I32(1).I32(0)
                      .Append(c.stored).Data());
    }
    EXPECT_TRUE(ui.Events().empty());
}

// Uses 64 frames, the most a sequence can hold; the load test below has 65 refused.
TEST_F(SequenceFramesTest, ImportLaysTheFramesOutOneAfterTheOther) {
    FxSequenceFixture fixture{.name = "BIG_BOOM.SEQ"};
    for (int i = 0; i < 64; ++i) {
        // Widths run 1, 2, 3, 1 and so on at height 2, so frames take 8, 16 or 24 bytes and the
        // offsets begin 0, 8, 24, 48. Equal sizes would not show an offset worked out from the
        // wrong frame.
        const auto size = static_cast<std::uint16_t>(1 + i % 3);
        fixture.frames.push_back(OpaqueFrame(size, 2, i, -i, static_cast<std::uint8_t>(i)));
        // The reference is good until the next push_back, which may move the vector's elements.
        const FxFrameFixture& frame = fixture.frames.back();
        WriteImage("BIG_BOOM.SEQ_" + std::to_string(i) + "_" + std::to_string(i) + "_" + std::to_string(-i) + ".tga",
                   FrameTgaBytes(frame.width, frame.height, frame.pixels));
    }
    FxSequence record = RecordOf("BIG_BOOM.SEQ", 64);
    ASSERT_TRUE(Import(record));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "BIG_BOOM.SEQ"), FrameFileBytes(fixture));
    const Bytes expected = SequenceRecordBytes(fixture);
    // Compares the whole struct byte by byte, so a field the import should have left alone shows
    // up as well as a wrong size or anchor.
    EXPECT_EQ(Bytes(reinterpret_cast<const std::uint8_t*>(&record),
                    reinterpret_cast<const std::uint8_t*>(&record) + sizeof record),
              expected);
}

TEST_F(SequenceFramesTest, OfSeveralMatchingImagesTheLowestNameIgnoringCaseIsTaken) {
    const Bytes pixel = FramePixels(1, 1, 9);
    // For frame 0 the lowest name is the one in small letters, with anchor 1; an order that
    // respects case would put the capitals first and give 3. For frame 1, "BOOM.SEQ_10_9_9.tga"
    // would sort ahead of "BOOM.SEQ_1_4_4.tga" if the number were matched as a mere prefix, since
    // '0' comes before '_'.
    for (const char* name : {"BOOM.SEQ_0_5_5.tga", "boom.seq_0_1_1.tga", "BOOM.SEQ_0_3_3.TGA",
                             // never frame 1: another frame, or no anchor y
                             "BOOM.SEQ_10_9_9.tga", "BOOM.SEQ_1_7.tga", "BOOM.SEQ_1_4_4.tga"}) {
        WriteImage(name, FrameTgaBytes(1, 1, pixel));
    }
    FxSequence record = RecordOf("BOOM.SEQ", 2);
    ASSERT_TRUE(Import(record));
    EXPECT_EQ(record.anchors[0].x, 1);
    EXPECT_EQ(record.anchors[1].x, 4);
}

TEST_F(SequenceFramesTest, ImportFailuresSayWhatIsMissing) {
    WriteImage("BOOM.SEQ_0_0_0.tga", FrameTgaBytes(1, 1, FramePixels(1, 1, 1)));
    WriteImage("BOOM.SEQ_1_0_0.tga", FrameTgaBytes(1, 1, FramePixels(1, 1, 2)));
    // Frames 0 and 1 have images, so the search gets as far as frame 2, and the message must name
    // that one.
    FxSequence record = RecordOf("BOOM.SEQ", 3);
    EXPECT_FALSE(Import(record));
    auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, ErrorMessage(2, L"finding expected file 'BOOM.SEQ_2_*_*.tga'"));
    EXPECT_EQ(messages[0].title, L"Tarnwick");
    // A failed import leaves no frame file behind, not even one with the frames that were found.
    EXPECT_FALSE(fs::exists(folder.Path() / "BOOM.SEQ"));

    ui.Clear();
    // These 12 bytes are fewer than the 18 of a TGA header, hence the wording of the message. The
    // name is valid, so the search succeeds and the reading fails.
    WriteFileText(folder.Path() / "BOOM.SEQ_2_0_0.tga", "not an image");
    EXPECT_FALSE(Import(record));
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::wstring>{L"'BOOM.SEQ_2_0_0.tga' is not a TGA image: it is shorter than a TGA header. "
                                        L"Please save it as a 24- or 32-bit TGA or as a PNG."});
}

// Split at its first "." the image name of a sequence without one has no anchor y.
TEST_F(SequenceFramesTest, ASequenceNameWithoutADotAbandonsTheCommand) {
    // The image exists, so the exception comes from the name and not from a missing file.
    WriteImage("NODOT_0_1_1.tga", FrameTgaBytes(1, 1, FramePixels(1, 1, 1)));
    FxSequence record = RecordOf("NODOT", 1);
    EXPECT_THROW(Import(record), InvalidArgumentError);
    EXPECT_FALSE(fs::exists(folder.Path() / "NODOT"));
}

TEST_F(SequenceFramesTest, LoadRefusesFrameFilesWhoseFramesReachPastTheirPixels) {
    // The frames take 2 * 2 * 4 = 16 and 4 bytes, so their offsets are 0 and 16 and the whole file
    // is 40 bytes long.
    const FxSequenceFixture fixture{.name = "BOOM.SEQ", .frames = {OpaqueFrame(2, 2, 0, 0, 1), OpaqueFrame(1, 1, 0, 0, 2)}};
    const FxSequence record = Record(fixture);
    const Bytes good = FrameFileBytes(fixture);  // 12 + 8 bytes of header and offsets, 20 of pixels
    // Works on a copy, so each patched case differs from the good file in one field. Byte 0 is the
    // version, 4 the data size, 8 the frame count, and 12 and 16 are the two offsets.
    const auto patched = [&](std::size_t offset, std::int32_t value) {
        Bytes bytes = good;
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    // What the load says: nothing for a file that loads, or one that is no frame file at all
    // (it fails as a missing one does).
    const std::wstring loaded;
    const std::wstring notAFrameFile;
    const std::wstring badFrameCount =
        L"The frame file 'BOOM.SEQ' counts more frames than a sequence can hold, so its frames were not extracted.";
    const std::wstring framesOutside =
        L"The frames of 'BOOM.SEQ' reach past the pixels its frame file holds, so they were not extracted.";
    struct Case {
        const char* what;
        Bytes file;
        bool loads;
        // A reference, so the texts above must be declared before the cases and outlive them.
        const std::wstring& problem;
    };
    // The load judges frames by the bytes really present and not by the stated data size, so an
    // oversized size field alone does no harm. The second frame needs 4 bytes: moved to offset 20
    // it would end at 24 of 20, and with the last byte cut off it ends at 20 of 19. A file of 18
    // bytes ends inside the second offset.
    const std::vector<Case> cases = {
        {"whole", good, true, loaded},
        {"no frames", ByteWriter().I32(970).I32(0).I32(0).Data(), true, loaded},
        {"five-bit pixels", patched(0, 969), true, loaded},
        {"a data size beyond the file, frames inside it", patched(4, 0x7FFFFFFF), true, loaded},
        {"another version", patched(0, 971), false, notAFrameFile},
        {"a negative data size", patched(4, -1), false, notAFrameFile},
        {"a short header", Bytes(good.begin(), good.begin() + 8), false, notAFrameFile},
        {"65 frames", patched(8, 65), false, badFrameCount},
        {"-1 frames", patched(8, -1), false, badFrameCount},
        {"a cut offset table", Bytes(good.begin(), good.begin() + 18), false, framesOutside},
        {"a frame past the data", patched(16, 20), false, framesOutside},
        {"a negative offset", patched(16, -4), false, framesOutside},
        {"a frame past the end of a short file", Bytes(good.begin(), good.end() - 1), false, framesOutside},
    };
    const auto problemOf = [](const StepResult& result) {
        return result.problems.empty() ? std::wstring() : result.problems.front().text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(folder.Path() / "frames", c.file);
        BinaryFile file;
        ASSERT_TRUE(file.OpenForReading(L"frames"));
        FxSequenceFrames frames;
        CheckedReader reader(file);
        const StepResult result = LoadSequenceFrames(&record, reader, frames);
        EXPECT_EQ(result.succeeded, c.loads);
        EXPECT_EQ(problemOf(result), c.problem);
        EXPECT_LE(result.problems.size(), 1u);
        // A refused load leaves both vectors empty, never half filled. The 12-byte file is the one
        // that loads and still has nothing in them, as it counts no frames.
        EXPECT_EQ(frames.frameData.empty() && frames.frameOffsets.empty(), !c.loads || c.file.size() == 12);
    }

    // Within an archive only the member's own bytes count, at offsets from its first byte.
    Bytes archive = {0xDD};  // the byte before the member
    // The archive is 1 + 39 + 1 bytes: the good file lacks its last byte, and 0xEE stands where
    // that byte was.
    archive.insert(archive.end(), good.begin(), good.end() - 1);
    archive.push_back(0xEE);  // the byte after the member
    WriteFileBytes(folder.Path() / "archive", archive);
    BinaryFile file;
    ASSERT_TRUE(file.OpenForReading(L"archive"));
    FxSequenceFrames frames;
    // The member is given as 39 bytes from byte 1. The missing pixel byte could be read from the
    // archive, but it lies outside the member, so the load must refuse.
    CheckedReader cut(file, 1, good.size() - 1);
    EXPECT_EQ(problemOf(LoadSequenceFrames(&record, cut, frames)), framesOutside);
    // With a length of 40 the 0xEE counts as the last pixel byte and the same data loads, so it
    // was the member's length that decided.
    CheckedReader whole(file, 1, good.size());
    EXPECT_TRUE(LoadSequenceFrames(&record, whole, frames).succeeded);
    // Without a record the load fails and reports no problem of its own.
    const StepResult noSequence = LoadSequenceFrames(nullptr, whole, frames);
    EXPECT_FALSE(noSequence.succeeded);
    EXPECT_TRUE(noSequence.problems.empty());
}

// Every cut of a whole frame file loads what it still holds or is refused; nothing is read
// outside it (the sanitizers watch).
TEST_F(SequenceFramesTest, EveryTruncationOfAFrameFileIsLoadedOrRefused) {
    // Pixels take 16 + 12 = 28 bytes after 20 of header and offsets. The last frame ends on the
    // last of the 48 bytes, so every shorter size cuts something that is needed.
    const FxSequenceFixture fixture{.name = "BOOM.SEQ", .frames = {OpaqueFrame(2, 2, 0, 0, 1), OpaqueFrame(1, 3, 0, 0, 2)}};
    const FxSequence record = Record(fixture);
    const Bytes whole = FrameFileBytes(fixture);
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        WriteFileBytes(folder.Path() / "frames", Bytes(whole.begin(), whole.begin() + static_cast<long>(size)));
        BinaryFile file;
        ASSERT_TRUE(file.OpenForReading(L"frames"));
        FxSequenceFrames frames;
        CheckedReader reader(file);
        const bool loaded = LoadSequenceFrames(&record, reader, frames).succeeded;
        EXPECT_EQ(loaded, size == whole.size());
        if (loaded) {
            // Exporting makes the code read the pixels through the loaded offsets, which the load
            // alone might not do.
            EXPECT_TRUE(ExportFrameImages(frames).succeeded);
        }
    }
}

TEST_F(SequenceFramesTest, ExtractRefusesADamagedFrameFileAndGoesOn) {
    const EffectsFixture effects{
        .sequences = {{.name = "BAD.SEQ", .frames = {OpaqueFrame(2, 2, 0, 0, 1)}},
                      {.name = "MANY.SEQ", .frames = {OpaqueFrame(1, 1, 0, 0, 1)}},
                      {.name = "GOOD.SEQ", .frames = {OpaqueFrame(1, 1, 0, 0, 2)}}}};
    std::vector<Member> members = EffectsMembers(effects);
    // Member 1 is the frame file of BAD.SEQ: its one frame needs 16 bytes of pixels and now has
    // 15.
    members[1].second.resize(members[1].second.size() - 1);
    const std::int32_t many = 65;
    // Byte 8 of a frame file is its frame count, so MANY.SEQ now claims one more than the limit of
    // 64.
    std::memcpy(members[2].second.data() + 8, &many, sizeof many);
    ASSERT_TRUE(OpenArchive(members));
    EXPECT_FALSE(Extract());
    // Each damaged file gets its own message, in the order of the sequences, and one closing
    // message covers the whole command.
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::wstring>{
                  L"The frames of 'BAD.SEQ' reach past the pixels its frame file holds, so they were not extracted.",
                  L"The frame file 'MANY.SEQ' counts more frames than a sequence can hold, so its frames were not "
                  L"extracted.",
                  L"Error extracting FX files"}));
    EXPECT_FALSE(fs::exists(folder.Path() / "BAD.SEQ_0_0_0.tga"));
    EXPECT_TRUE(fs::exists(folder.Path() / "GOOD.SEQ_0_0_0.tga"));
}

}  // namespace
}  // namespace tarnwick::test
