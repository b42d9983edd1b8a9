#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/step_result.h"
#include "imaging/tga_image.h"
#include "platform/text_file.h"

// TEX files: the images of one vehicle texture set, one image or seventeen, each with two
// reference points, as a 484-byte header followed by the raw pixels. The module converts one
// TEX file at a time into TGA files "%s_%03d.tga" and a block of lines appended to
// "TEXDATA.TXT" in the current folder, and builds the TEX file again from them.
namespace tarnwick {

class CheckedReader;

inline constexpr int kMaxTexImages = 17;
inline constexpr const wchar_t* kTexManifestName = L"TEXDATA.TXT";

struct TexPoint {
    std::int32_t x;
    std::int32_t y;
};

struct TexImageSize {
    std::uint32_t width;  // both fit in 16 bits
    std::uint32_t height;
};

// The header, the same in the file and in memory. The image count is not stored: a file whose
// first two offsets are equal holds one image, any other seventeen. The pixel depth is not
// stored either: an image of width × height × 4 bytes has 32 bits per pixel, any other 16.
struct TexHeader {
    std::int32_t leadValue;  // carried to the manifest and back
    std::uint32_t fileSize;  // 484 plus the bytes of every image
    TexPoint pointA[kMaxTexImages];
    TexPoint pointB[kMaxTexImages];
    TexImageSize imageSize[kMaxTexImages];
    // Where each image's pixels start, counted from the end of the header; 0 for an unused
    // slot.
    std::uint32_t imageOffset[kMaxTexImages];
};
static_assert(sizeof(TexHeader) == 484);

struct TexFile {
    TexHeader header{};
    // Each slot empty or holding an image of 16 or 32 bits per pixel, rows top to bottom.
    std::array<std::unique_ptr<TgaImage>, kMaxTexImages> images;
    // The bytes a 16-bit image's slot holds past its pixels. A TGA file has no room for them,
    // so they travel as a fifth field of the image's points line in "TEXDATA.TXT", in
    // hexadecimal, and a rebuild writes them back after the pixels while the image is still
    // 16-bit.
    std::array<std::vector<std::uint8_t>, kMaxTexImages> extraBytes;
    // The TEX file last extracted or rebuilt.
    std::wstring currentTexName;
};

// The program's TEX file, and a fresh start for it.
TexFile& TheTexFile();
void ResetTexFile();

// Members whose last four characters (the whole name when it is shorter) are ".tex" in any
// letter case or hold no "." at all: names without an extension are TEX members too.
bool IsTexMemberName(std::wstring_view name);

// 1 when the first two image offsets are equal, 17 otherwise.
int TexImageCount(const TexHeader& header);
// The image count of the TEX file that `file` reads: 0 when it is shorter than a header.
int TexImageCountOf(CheckedReader& file);

// The TGA file of image `index` of the TEX file `texName`: the name without its ".tex" (up to
// the first ".tex", letter case ignored), then "_%03d.tga".
std::wstring TexImageFileName(const std::wstring& texName, int index);

// Reads the TEX file `name` into the module's state. On failure the slots are empty and the
// rest of the state is as it was; a file that can't be opened fails without a word, one that is
// no TEX file with why, naming it.
StepResult LoadTexFile(const std::wstring& name);

// Reads image `index` of the TEX file `name` whose bytes are those of `bytes` into `image`,
// with every check of a load and without touching the module's state. Refused, naming the file
// and why, when it is no TEX file; fails without a word when it holds no image `index`.
StepResult ReadTexImage(const std::wstring& name, CheckedReader& bytes, int index, TgaImage& image);

// Reads the TEX file `name` in the current folder, writes its images as TGA files and appends
// its block to "TEXDATA.TXT". Refused, naming the file, when it is no TEX file. An image file
// the command's output gate refuses (which says why) fails it.
StepResult ExtractTexFile(const std::wstring& name);
// The same for a TEX file named `name` whose bytes are those of `bytes`: a member read from
// its archive, where it lies.
StepResult ExtractTexFile(const std::wstring& name, CheckedReader& bytes);

// "TEXDATA.TXT" as a rebuild of TEX files reads it: opened once, and the block of each of them
// found in one pass over it. Read from the top for each TEX file, it cost a rebuild of 16,000
// members time in the square of them.
class TexManifest {
public:
    // The TEX files whose blocks will be asked for.
    explicit TexManifest(const std::vector<std::wstring>& names);

    // Opens the manifest and finds each block, the first time; refused with "Could not open
    // TEXDATA.TXT." when it can't be opened.
    StepResult Open();
    // Reads on from the first line that is `name` ignoring letter case, handing that line out;
    // false when there is none.
    bool SeekToBlock(const std::wstring& name, std::string& nameLine);
    TextFile& File() { return file_; }

private:
    static constexpr std::uint64_t kNotFound = UINT64_MAX;
    TextFile file_;
    std::unordered_map<std::wstring, std::uint64_t> blocks_;  // folded name: where its line starts
    std::unordered_set<std::size_t> lengths_;  // of the names
};

// Builds the TEX file `name` from its block in "TEXDATA.TXT" and its TGA files, under the
// name as the manifest writes it. The file there is replaced only when the new one was written
// whole.
StepResult RebuildTexFile(const std::wstring& name);
// The same, with the block found in `manifest`.
StepResult RebuildTexFile(const std::wstring& name, TexManifest& manifest);

// Writes the module's images under the current TEX name, with offsets and file size worked
// out from them, created through the command's output gate for the current owner.
StepResult SaveTexFile();

}  // namespace tarnwick
