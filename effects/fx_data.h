#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/step_result.h"
#include "platform/folded_names.h"

// The effect data block "FXData.fx", a member of the effects archive that describes every
// effect and every animation sequence, and its plain-text form "FXDATA.TXT". Each sequence
// keeps its frames in a member of its own, named after it (sequence_frames.h).
//
// The FX menu runs these after the archive steps on Extract and before them on Rebuild; the
// files they write are loose files in the current folder, the folder of the opened archive.
namespace tarnwick {

class OutputGate;

inline constexpr int kMaxFx = 96;
inline constexpr int kMaxSequences = 256;
inline constexpr int kMaxSequenceRefs = 8;
inline constexpr int kMaxFrames = 64;
// The longest sequence name the 13-byte name field holds with its terminator.
inline constexpr std::size_t kMaxSequenceNameLength = 12;
// The version every frame file and block the program writes carries.
inline constexpr std::int32_t kFxVersion = 970;

struct FxEntry {
    std::int32_t fxParam1;
    std::int32_t sequenceRefCount;
    std::int32_t sequenceRefs[kMaxSequenceRefs];
    std::int32_t fxParam2;
    std::int32_t fxParam3;
    std::int32_t fxParam4;
};
static_assert(sizeof(FxEntry) == 52);

struct FxPoint {
    std::int32_t x;
    std::int32_t y;
};

struct FxSize {
    std::int32_t width;  // only the low 16 bits count
    std::int32_t height;
};

struct FxSequence {
    char name[13];  // 8-bit ANSI text, NUL-terminated; also the name of the frame file
    char nameCopy[13];  // written beside the name, never read
    std::uint8_t reserved1[2];
    std::int32_t rate;  // frames per second of the preview
    std::int32_t frameCount;
    std::int32_t seqParam1;
    std::int32_t seqParam2;
    // The point of each frame, from its top-left corner, that lies on the effect's centre.
    FxPoint anchors[kMaxFrames];
    std::int32_t seqParam3;
    std::int32_t seqParam4;
    std::int32_t seqParam5;
    std::int32_t seqParam6;
    FxSize frameSizes[kMaxFrames];
    std::uint8_t loops;
    std::uint8_t tailing;
    std::uint8_t reserved2[2];
};
static_assert(sizeof(FxSequence) == 1088);
static_assert(offsetof(FxSequence, rate) == 28);
static_assert(offsetof(FxSequence, anchors) == 44);
static_assert(offsetof(FxSequence, seqParam3) == 556);
static_assert(offsetof(FxSequence, frameSizes) == 572);
static_assert(offsetof(FxSequence, loops) == 1084);

struct FxDataBlock {
    std::int32_t version;
    std::int32_t fxCount;
    std::int32_t sequenceCount;
    FxEntry fx[kMaxFx];
    FxSequence sequences[kMaxSequences];
};
static_assert(sizeof(FxDataBlock) == 283532);
static_assert(offsetof(FxDataBlock, sequences) == 5004);

// How many of the block's sequences are in use, as far as the block holds them: a block read
// from a damaged file may count more, or fewer than none.
int InUseSequenceCount(const FxDataBlock& block);

// The sequence's name up to its terminator.
std::string SequenceName(const FxSequence& sequence);
// The width and height of frame `frame` as the frame file and the images use them.
std::uint16_t FrameWidth(const FxSequence& sequence, int frame);
std::uint16_t FrameHeight(const FxSequence& sequence, int frame);

// Whether a sequence name may become a file name in the current folder, refused saying why
// when it may not: it must be a plain file name and must not name the archive, its manifest or
// the block's own files.
StepResult CheckSequenceFileName(const std::string& name);

// FX Extract, before anything is written: puts the archive's members, "FXDATA.TXT" and every
// sequence's frame images (as many as its frame file in the archive holds) before the
// command's output gate.
void PlanFxExtract(OutputGate& gate);

// FX Open: reads the archive's member "FXData.fx" into the block; the block keeps what it
// held when the archive has no such member.
void ReadFxDataMember();
// Writes "FXDATA.TXT" and every sequence's frame images from the members "FXData.fx" and the
// frame files of the archive just unpacked, read where they lie in it; a member the archive
// does not hold whole is read as missing, as its loose file would be. A sequence whose frames
// can't be written is reported and the others still extracted; the step then fails.
StepResult ExtractFx();
// Reads "FXDATA.TXT" and the frame images, writes every sequence's frame file and a new
// "FXData.fx" through the rebuild's output gate, which holds the archive and its lists
// against them. Refuses first, naming both, a member of "AZPDATA.TXT" named like an image of
// a sequence's frame: the rebuild would pack its picture as that frame.
StepResult RebuildFx();
// Packs the effects archive from its loose files, none of which may be "FXDATA.TXT".
StepResult RebuildFxArchive();
// Writes the block as "FXData.fx", through the command's output gate when there is one.
StepResult WriteFxDataFile();
// Deletes the frame files and "FXData.fx" that RebuildFx wrote, once the archive holds them;
// a sequence whose name leads to no file of its own is named, and its file left alone.
StepResult DeleteFxMemberFiles();
// The in-use sequence whose name equals `name` ignoring letter case, the first one in record
// order; null for an empty name or when there is none.
FxSequence* FindFxSequence(const std::wstring& name);

// The in-use sequences of a block by name, letter case ignored, for a lookup of every member
// of an archive: each costs a look in a hash table, not a pass over the sequences. Valid while
// the block's names stay as they were.
class FxSequenceIndex {
public:
    explicit FxSequenceIndex(FxDataBlock& block);
    // What FindFxSequence gives for `name`.
    FxSequence* Find(const std::wstring& name) const;

private:
    FxDataBlock& block_;
    FoldedNames names_;  // each in-use sequence's, numbered as its record
};

// The index of the module's block (fx_module.h), made the first time it is asked for after
// the block last changed; the module's readers of the block forget it when they change it.
const FxSequenceIndex& TheFxSequenceIndex();
void ForgetFxSequenceIndex();

}  // namespace tarnwick
