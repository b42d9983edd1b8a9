/*
 * Turns a sequence's frame file into loose TGA images and builds it again from them. On the way
 * out, LoadSequenceFrames checks the file against the sequence's record and fills an
 * FxSequenceFrames, which ExportFrameImages writes image by image or the preview plays. On the way
 * back, FrameImages lists the folder's images by key, and ImportFrameImages looks up each frame
 * there, streams its cropped pixels to the new file and writes the header last. Sizes and anchors
 * live in the sequence's record, not in the frame file, so the two must change together.
 * FrameImages::Build has to run before an import.
 */
#include "effects/sequence_frames.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "formats/checked_reader.h"
#include "formats/field_splitter.h"
#include "formats/file_in_use.h"
#include "imaging/loose_image_reader.h"
#include "formats/output_gate.h"
#include "imaging/tga_image.h"
#include "platform/folder.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

// Read and written as raw bytes, so the field order and the size of 12 are the file format; the
// offset table follows directly.
struct FrameFileHeader {
    std::int32_t version;
    std::int32_t dataSize;
    std::int32_t frameCount;
};
static_assert(sizeof(FrameFileHeader) == 12);

constexpr std::uint64_t kBytesPerPixel = 4;
// Frame files are 32-bit, rows from the top down, with 8 bits of alpha.
constexpr std::uint8_t kFrameFileDescriptor = 0x28;
constexpr const wchar_t* kLimitTitle = L"Error";

long long Number(std::int64_t value) { return static_cast<long long>(value); }

// Computed in 64 bits: sides go up to 65535, and 65535 × 65535 × 4 is about 17 billion, more than
// 32 bits hold.
std::uint64_t FrameBytes(const FxSequence& sequence, int frame) {
    return std::uint64_t{FrameWidth(sequence, frame)} * FrameHeight(sequence, frame) * kBytesPerPixel;
}

// Names that differ only in letter case are ordered by their exact text, so the image chosen
// doesn't depend on the order in which the folder is listed.
bool LowerName(const std::wstring& a, const std::wstring& b) {
    const std::wstring foldedA = FoldedName(a);
    const std::wstring foldedB = FoldedName(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
}

// The anchor in an image name "BASE.EXT_i_x_y.tga", split at the first ".", then at "_".
FxPoint AnchorFromName(const std::wstring& fileName) {
    // Each call moves `position` past the token it returns, so the calls must stay in this order.
    // "BOOM.SEQ_3_12_40.tga" gives up "BOOM", "SEQ" and "3", then 12 and 40 as the anchor.
    int position = 0;
    NextToken(fileName, L".", position);  // the sequence name's base
    NextToken(fileName, L"_", position);  // its extension
    NextToken(fileName, L"_", position);  // the frame number
    const std::int32_t x = ParseDecimal(NextToken(fileName, L"_", position));
    const std::int32_t y = ParseDecimal(NextToken(fileName, L".", position));
    return {x, y};
}

StepResult OutOfMemory() { return StepResult::Refused(L"Out of memory."); }

}  // namespace

// The record and the version stay. With a frame count of 0, a playback step ends at once instead
// of reaching for pixels that are gone.
void FxSequenceFrames::FreeFrameData() {
    dataSize = 0;
    frameCount = 0;
    frameOffsets = {};
    frameData = {};
}

void FxSequenceFrames::Reset() {
    FreeFrameData();
    dc = nullptr;
    playing = false;
    lastTick = 0;
    currentFrame = 0;
}

// `frame` must be below the loaded frame count. When there is no pixel data, each loaded frame has
// passed the size check with 0 bytes, so nothing is read through the stand-alone byte.
const std::uint8_t* FxSequenceFrames::FramePixels(int frame) const {
    // An empty frame at the end of empty pixel data still needs a place to start.
    static const std::uint8_t nothing = 0;
    return frameData.empty() ? &nothing : frameData.data() + frameOffsets[static_cast<std::size_t>(frame)];
}

// Everything read goes into locals and moves to `frames` only after the last check, so a refused
// file leaves no frames behind. The record is copied earlier, because the size checks use it.
StepResult LoadSequenceFrames(const FxSequence* sequence, CheckedReader& reader, FxSequenceFrames& frames) {
    frames.playing = false;
    // As with a missing frame file, the sequence just fails.
    const StepResult notAFrameFile = StepResult::Failure();
    if (sequence == nullptr) return notAFrameFile;
    frames.sequence = *sequence;
    frames.FreeFrameData();
    const std::string name = SequenceName(*sequence);
    const StepResult badFrameCount = StepResult::Refused(
        Format(L"The frame file '%s' counts more frames than a sequence can hold, so its frames were not extracted.",
               {ShownName(name)}));
    const auto framesOutside = [&name] {
        return StepResult::Refused(Format(
            L"The frames of '%s' reach past the pixels its frame file holds, so they were not extracted.",
            {ShownName(name)}));
    };

    FrameFileHeader header;
    if (!reader.ReadRecordAt(0, header)) return notAFrameFile;
    if (header.version != kFiveBitFrameVersion && header.version != kFxVersion) return notAFrameFile;
    if (header.dataSize < 0) return notAFrameFile;
    // Checked before the count sizes the offset table and indexes the record's arrays of
    // kMaxFrames sizes and anchors.
    if (header.frameCount < 0 || header.frameCount > kMaxFrames) return badFrameCount;

    const std::uint64_t offsetsAt = sizeof header;
    const std::uint64_t offsetBytes = sizeof(std::int32_t) * static_cast<std::uint64_t>(header.frameCount);
    std::vector<std::int32_t> offsets(static_cast<std::size_t>(header.frameCount));
    if (!reader.Contains(offsetsAt, offsetBytes)) return framesOutside();
    // With no frames there is nothing to read, and the empty vector's data() may be null.
    if (offsetBytes > 0 && !reader.ReadAt(offsetsAt, offsetBytes, offsets.data())) return framesOutside();

    // A file that ends before its pixel data does still loads the pixels it holds; only frames
    // that reach past them are refused.
    const std::uint64_t dataAt = offsetsAt + offsetBytes;
    // The offset table was found to lie inside the file, so the subtraction can't wrap. If the
    // header promises 1000 bytes and 600 follow the table, `held` is 600.
    const std::uint64_t held =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(header.dataSize), reader.Length() - dataAt);
    if (header.dataSize > 0 && held == 0) return notAFrameFile;
    for (int i = 0; i < header.frameCount; ++i) {
        const std::int32_t offset = offsets[static_cast<std::size_t>(i)];
        // The offset is compared with `held` first, so that the subtraction after it can't wrap.
        // With 600 bytes held, a frame at offset 500 has 100 left: 4 × 5 pixels take 80 and pass,
        // 6 × 5 take 120 and are refused.
        if (offset < 0 || !(static_cast<std::uint64_t>(offset) <= held &&
                            FrameBytes(frames.sequence, i) <= held - static_cast<std::uint64_t>(offset))) {
            return framesOutside();
        }
    }
    std::vector<std::uint8_t> data;
    if (!reader.ReadBytesAt(dataAt, held, data)) return OutOfMemory();

    frames.version = header.version;
    // This is the size the header gives, which may be more than frameData holds when the file
    // ended early.
    frames.dataSize = header.dataSize;
    frames.frameCount = header.frameCount;
    frames.frameOffsets = std::move(offsets);
    frames.frameData = std::move(data);
    return StepResult::Success();
}

StepResult ExportFrameImages(const FxSequenceFrames& frames) {
    const FxSequence& sequence = frames.sequence;
    for (int i = 0; i < frames.frameCount; ++i) {
        // Frames of the current version are written straight from the frame data; older ones
        // are converted in a copy first.
        std::optional<TgaImage> converted;
        // The pixels in `frames` are left as loaded, since the decoding works on the image's own
        // copy.
        if (frames.version != kFxVersion) {
            converted.emplace(FrameWidth(sequence, i), FrameHeight(sequence, i), frames.FramePixels(i));
            if (!converted->pixels) return OutOfMemory();
            converted->DecodeFiveBitPixels();
        }
        const std::wstring fileName = FrameImageFileName(sequence, i);
        BinaryFile file;
        if (!CreateOutput(fileName, file, ShareMode::DenyWrite)) {
            // Asked before the system error, because a refusal by the output gate is not a failure
            // to open the file and has its own message.
            if (IsOutputOwnerRefused()) return OutputOwnerRefusal();
            return StepResult::Refused(
                SystemErrorMessage(file.OpenError(), Format(L"creating file '%s'", {ShownName(fileName)})));
        }
        if (converted) {
            converted->Write(file);
        } else {
            WriteTgaPixels(file, kFrameFileDescriptor, FrameWidth(sequence, i), FrameHeight(sequence, i), 32,
                           frames.FramePixels(i));
        }
    }
    return StepResult::Success();
}

// AnchorFromName takes this name apart again on Rebuild, so the two must change together. Frame 3
// of "BOOM.SEQ" with its anchor at 12, 40 becomes "BOOM.SEQ_3_12_40.tga".
std::wstring FrameImageFileName(const FxSequence& sequence, int frame) {
    return Format(L"%hs_%d_%d_%d.tga", {SequenceName(sequence), Number(frame), Number(sequence.anchors[frame].x),
                                        Number(sequence.anchors[frame].y)});
}

// Applies the same version and count limits as LoadSequenceFrames but looks at the header alone,
// so a file counted here can still be refused for its offsets or pixels when it is loaded.
int FrameFileFrameCount(CheckedReader& file) {
    FrameFileHeader header;
    if (!file.ReadRecordAt(0, header)) return 0;
    if (header.version != kFiveBitFrameVersion && header.version != kFxVersion) return 0;
    return header.frameCount < 0 || header.frameCount > kMaxFrames ? 0 : header.frameCount;
}

// The closing "_" keeps frame 1 apart from frame 10: "NAME_1_" is no start of "NAME_10_5_5.tga".
std::wstring FrameKey(const std::string& sequenceName, int frame) {
    return FoldedName(Format(L"%hs_%d_", {sequenceName, Number(frame)}));
}

// A sequence name may itself contain "_", so one file can match several frames. "A_1_2_3_4.tga"
// yields "A_", "A_1_" and "A_1_2_": it fits frame 1 of "A" as well as frame 2 of "A_1". At the
// later underscores the rest, "3_4.tga", still matches, but "4.tga" does not.
std::vector<std::wstring> FrameKeysOf(const std::wstring& fileName) {
    std::vector<std::wstring> keys;
    const std::wstring folded = FoldedName(fileName);
    // Every start of the name that ends in "_" and leaves a rest of the form "*_*.tga" is the
    // "NAME_i_" of a frame this image matches.
    for (std::size_t at = folded.find(L'_'); at != std::wstring::npos; at = folded.find(L'_', at + 1)) {
        if (WildcardMatch(L"*_*.tga", folded.substr(at + 1))) keys.push_back(folded.substr(0, at + 1));
    }
    return keys;
}

void FrameImages::Build() {
    lowest_.clear();
    for (const std::wstring& fileName : LooseImageNames()) {
        for (std::wstring& key : FrameKeysOf(fileName)) {
            // The key is folded but the value keeps the file's own spelling, which is what gets
            // opened. try_emplace leaves an existing entry alone, and the next line replaces it
            // only with a lower name.
            const auto [entry, added] = lowest_.try_emplace(std::move(key), fileName);
            if (!added && LowerName(fileName, entry->second)) entry->second = fileName;
        }
    }
}

std::optional<std::wstring> FrameImages::Find(const std::string& sequenceName, int frame) const {
    const auto entry = lowest_.find(FrameKey(sequenceName, frame));
    if (entry == lowest_.end()) return std::nullopt;
    return entry->second;
}

// The caller must add up the frame's bytes after this returns, because the size in `record` is set
// only here, from the cropped rectangle.
StepResult FrameImages::Read(const std::wstring& fileName, int frame, FxSequence& record, FxSequence& blockRecord,
                             BinaryFile& file) {
    StepResult loaded = reader_.Read(fileName);
    if (!loaded) return loaded;
    const LooseImage& image = reader_.Image();
    const std::uint8_t* pixels = reader_.ThirtyTwoBitPixels(FiveBitLevels::FullRange);
    // The opaque rectangle joins the pixels on their way to the file.
    const KeptRect kept = KeptRect::Of(pixels, image.width, image.height, 32);
    const PixelRect& rect = kept.rect;
    const std::size_t imageRow = std::size_t{image.width} * kBytesPerPixel;
    const std::size_t rectRow = std::size_t{rect.width} * kBytesPerPixel;
    // The first byte of the opaque rectangle. In an image 10 pixels wide, a rectangle at left 2,
    // top 3 starts at 3 × 40 + 2 × 4 = 128.
    const std::uint8_t* first = pixels + static_cast<std::size_t>(rect.top) * imageRow +
                                static_cast<std::size_t>(rect.left) * kBytesPerPixel;
    // Rows of a rectangle as wide as the image lie end to end and go in one piece; a narrower one
    // goes row by row, skipping the pixels at its sides.
    if (rect.width == image.width) {
        pending_.Add(file, first, rectRow * rect.height);
    } else {
        for (std::size_t row = 0; row < rect.height; ++row) pending_.Add(file, first + row * imageRow, rectRow);
    }
    const FxPoint named = AnchorFromName(fileName);
    const FxSize size{rect.width, rect.height};
    // The name's anchor counts from the corner of the uncropped image, so it is carried over to
    // the corner of the part that is kept.
    const FxPoint anchor{kept.MoveX(named.x), kept.MoveY(named.y)};
    record.frameSizes[frame] = blockRecord.frameSizes[frame] = size;
    record.anchors[frame] = blockRecord.anchors[frame] = anchor;
    return loaded;
}

// For messages; Find does the matching, by key.
std::wstring FrameImagePattern(const std::string& sequenceName, int frame) {
    return Format(L"%hs_%d_*_*.tga", {sequenceName, Number(frame)});
}

// The pixels pass straight to the file, so afterwards `frames` holds the updated record but no
// frames to play. Until Commit, each way out leaves the old frame file in place.
StepResult ImportFrameImages(FxSequenceFrames& frames, FxSequence& sequence, FrameImages& images) {
    images.ClearPending();  // of a frame file left unfinished before
    frames.playing = false;
    frames.FreeFrameData();
    frames.sequence = sequence;
    const std::string name = SequenceName(sequence);
    if (sequence.frameCount > kMaxFrames) {
        return StepResult::Refused(L"Too many frames in one sequence. Max = 64.", kLimitTitle);
    }
    // Refused before the count is cast to an unsigned size, where a negative number would turn
    // into a huge one.
    if (sequence.frameCount < 0) {
        return StepResult::Refused(
            Format(L"FXDATA.TXT gives sequence '%s' a count of %d frames; a count can't be negative.",
                   {ShownName(name), Number(sequence.frameCount)}),
            kLimitTitle);
    }
    if (StepResult named = CheckSequenceFileName(name); !named) return named;
    // The frames go to the file as they are read, after room for the header and the offsets,
    // which are written last, so that no more than one frame is held; the old file stays
    // until every frame is in.
    const std::wstring fileName = AnsiToWide(name);
    ReplacementFile output;
    if (!CreateOutput(fileName, output)) {
        if (IsOutputOwnerRefused()) return OutputOwnerRefusal();
        return InUseNotice(fileName).Take(StepResult::Refused(
            SystemErrorMessage(LastSystemError(), Format(L"creating file '%s'", {ShownName(fileName)}))));
    }
    BinaryFile& file = output.File();
    const auto count = static_cast<std::size_t>(sequence.frameCount);
    std::vector<std::int32_t> offsets(count);
    // For 3 frames the pixels start at byte 12 + 3 × 4 = 24, where LoadSequenceFrames looks for
    // them.
    file.Seek(static_cast<std::int64_t>(sizeof(FrameFileHeader) + count * sizeof(std::int32_t)));
    std::uint64_t dataSize = 0;
    // What the frame images' loads note comes before whatever ends the sequence.
    StepResult imported;
    try {
        for (int i = 0; i < sequence.frameCount; ++i) {
            const std::optional<std::wstring> imageName = images.Find(name, i);
            // Frames are numbered from 0 without gaps, so a single missing image ends the whole
            // sequence.
            if (!imageName) {
                return imported.Take(
                    StepResult::Refused(SystemErrorMessage(kErrorFileNotFound, Format(L"finding expected file '%s'",
                                                                               {ShownName(FrameImagePattern(name, i))}))));
            }
            if (!imported.Take(images.Read(*imageName, i, frames.sequence, sequence, file))) return imported;
            const std::uint64_t bytes = FrameBytes(frames.sequence, i);
            // Offsets and the data size are signed 32-bit fields. The sum is made in 64 bits, so
            // it can't wrap before it is compared.
            if (dataSize + bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                return imported.Take(StepResult::Refused(Format(
                    L"The frames of sequence '%s' hold more pixels than one frame file can.", {ShownName(name)})));
            }
            // The offset is the total before this frame is added: frames of 10 × 10 and 5 × 4
            // pixels get offsets 0 and 400, and a data size of 480.
            offsets[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(dataSize);
            dataSize += bytes;
        }
        // Has to come before the seek back to 0, or pixels still waiting would be written over the
        // start of the file.
        images.Flush(file);
    } catch (const std::bad_alloc&) {
        return imported.Take(OutOfMemory());
    }
    const FrameFileHeader header{kFxVersion, static_cast<std::int32_t>(dataSize), sequence.frameCount};
    file.Seek(0);
    file.Write(&header, sizeof header);
    file.Write(offsets.data(), offsets.size() * sizeof(std::int32_t));
    if (!output.Commit()) {
        return imported.Take(InUseNotice(fileName).Take(StepResult::Refused(
            SystemErrorMessage(LastSystemError(), Format(L"writing file '%s'", {ShownName(fileName)})))));
    }
    // Success here may still carry warnings from loading the images.
    return imported;
}

}  // namespace tarnwick
