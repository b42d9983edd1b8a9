#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "effects/fx_data.h"
#include "formats/step_result.h"
#include "formats/write_batch.h"
#include "imaging/loose_image_reader.h"
#include "platform/binary_file.h"

// Sequence frame files and frame images. Each sequence keeps its frame pixels in a file named
// after it:
//
//   offset 0   int32 version      969 (five-bit pixels) or 970 (blue, green, red, alpha)
//   offset 4   int32 dataSize     bytes of pixel data
//   offset 8   int32 frameCount
//   offset 12  int32 frameOffsets[frameCount], from the start of the pixel data
//   then       the pixel data, dataSize bytes
//
// Frame i is width × height pixels of 4 bytes at its offset, rows top to bottom; its size and
// anchor are not in this file but in the sequence's record of the block. On Extract each frame
// becomes a TGA named "NAME_i_x_y.tga" with the anchor in the name; on Rebuild the images are
// cropped to their opaque pixels and the anchors taken back from their names.
namespace tarnwick {

class Canvas;
class CheckedReader;

inline constexpr std::int32_t kFiveBitFrameVersion = 969;

// One sequence's frames in memory; the effect preview keeps one as its player.
struct FxSequenceFrames {
    FxSequence sequence{};  // copy of the sequence's record
    // The preview's state (fx_player.h).
    Canvas* dc = nullptr;
    bool playing = false;
    std::uint32_t lastTick = 0;
    int currentFrame = 0;
    // From the frame file.
    std::int32_t version = 0;
    std::int32_t dataSize = 0;
    std::int32_t frameCount = 0;
    std::vector<std::int32_t> frameOffsets;
    std::vector<std::uint8_t> frameData;

    // Forgets the frames.
    void FreeFrameData();
    // Forgets the frames and the preview's state.
    void Reset();
    // The pixels of frame `frame`; LoadSequenceFrames has checked that they lie in frameData.
    const std::uint8_t* FramePixels(int frame) const;
};

// Reads the frame file whose bytes `file` reads (a member where it lies in the archive, or a
// whole file) for `sequence`. Fails without a word for no sequence (the member is none of the
// block's) and for a file that is no frame file (too short for its header, or a version other
// than 969 and 970), as for a missing one; with the problem, naming the sequence, for a frame
// count that is negative or more than a sequence holds, frames or offsets reaching past the
// pixels the file holds, and a lack of memory.
StepResult LoadSequenceFrames(const FxSequence* sequence, CheckedReader& file, FxSequenceFrames& frames);
// Writes one TGA per frame; stops and fails at the first that can't be written or that the
// command's output gate refuses (carrying the gate's refusal, unless the command said it).
StepResult ExportFrameImages(const FxSequenceFrames& frames);
// The image of frame `frame`: "NAME_i_x_y.tga", the anchor in the name.
std::wstring FrameImageFileName(const FxSequence& sequence, int frame);
// The number of frames the frame file that `file` reads holds, as its header says: what
// Extract writes images for. 0 for a file that is no frame file or counts more frames than a
// sequence can hold.
int FrameFileFrameCount(CheckedReader& file);

// The key of frame `frame` of a sequence: the start "NAME_i_" that the names of its images
// share, letter case folded.
std::wstring FrameKey(const std::string& sequenceName, int frame);
// The keys of every frame whose image the file `fileName` would be, as FrameImages finds them:
// each start of the name that ends in "_" and leaves a rest of the form "*_*.tga".
std::vector<std::wstring> FrameKeysOf(const std::wstring& fileName);

// The frame images of the current folder, listed once per rebuild: for a sequence name and a
// frame number, the image that the pattern "NAME_i_*_*.tga" finds, ignoring letter case. When
// several match, the lowest name ignoring case is taken. Their pixels are read one image at a
// time, through buffers kept from one image to the next.
class FrameImages {
public:
    void Build();
    std::optional<std::wstring> Find(const std::string& sequenceName, int frame) const;
    // Loads, converts and crops the image `fileName` of frame `frame`, adds its pixels to those
    // on their way to `file` and records its size and anchor in both records. Fails saying why
    // the image can't be read; a warning of its load comes back with success. Running out of
    // memory throws std::bad_alloc.
    StepResult Read(const std::wstring& fileName, int frame, FxSequence& record, FxSequence& blockRecord,
                    BinaryFile& file);
    // Writes the pixels still on their way to `file`.
    void Flush(BinaryFile& file) { pending_.Flush(file); }
    // Forgets the pixels on their way to a frame file that was abandoned.
    void ClearPending() { pending_.Clear(); }

private:
    std::unordered_map<std::wstring, std::wstring> lowest_;
    LooseImageReader reader_;
    WriteBatch pending_;  // pixels of frames read, on their way to the frame file
};

// The search pattern of a frame image, as messages show it.
std::wstring FrameImagePattern(const std::string& sequenceName, int frame);

// Builds the sequence's frame file, version 970, from its frame images and stores each frame's
// cropped size and anchor both in `frames.sequence` and in `sequence`, the record in the block.
// The frame file is created through the command's output gate, for the current owner. A frame
// file that can't be built whole leaves the one there as it was.
StepResult ImportFrameImages(FxSequenceFrames& frames, FxSequence& sequence, FrameImages& images);

}  // namespace tarnwick
