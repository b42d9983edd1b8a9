#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/checked_reader.h"
#include "formats/step_result.h"
#include "imaging/tga_image.h"

// PIX picture banks: a header, a directory of named pictures and their raw pixels. The module
// holds the directory of one bank and unpacks it into one TGA file per picture, named after
// it, with the manifest "PIXDATA.TXT" listing the names in order, or packs the bank again
// from them.
namespace tarnwick {

class OutputGate;

struct PixHeader {
    std::uint32_t leadValue = 0;  // not interpreted; a rebuild writes back the loaded one
    std::uint32_t formatWord = 0;  // ignored on load; a rebuild always writes 2, a replace keeps it
    std::uint32_t numImages = 0;
};
static_assert(sizeof(PixHeader) == 12);

// One directory entry, 48 bytes, the same in the file and in memory. The pixel depth is not
// stored: pixels are 32-bit when `dataSize` is `width` × `height` × 4, otherwise 16-bit.
struct PixEntry {
    char name[32];  // 8-bit ANSI text, NUL-terminated, no extension; also the TGA file's title
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t dataSize;
    std::uint32_t dataOffset;  // of the first pixel byte in the bank
};
static_assert(sizeof(PixEntry) == 48);

struct PictureBank {
    std::uint32_t leadValue = 0;  // of the bank loaded, carried into a rebuilt one
    std::vector<PixEntry> entries;  // the directory, in picture order
    std::wstring packedFilePath;  // the PIX file loaded or last rebuilt
    std::wstring manifestPath;  // "PIXDATA.TXT" beside it
};

// The picture bank of the program, and a fresh start for it.
PictureBank& ThePictureBank();
void ResetPictureBank();

// The entry's name up to its terminator.
std::string PictureName(const PixEntry& entry);

// Reads the pixels of a picture of the bank open in `bank`, the PIX file at `packedFilePath`,
// into `image`, 32-bit when the entry holds 4 bytes a pixel and 16-bit otherwise, rows top to
// bottom. Fails with the picture's problem: larger than a TGA file can hold, outside the bank,
// fewer pixel bytes than its size needs; with none for an empty picture or no memory for it.
StepResult ReadPicture(CheckedReader& bank, const std::wstring& packedFilePath, const PixEntry& entry, TgaImage& image);

// Reads the header and directory of the bank at `path`; no messages.
bool LoadPixFile(const std::wstring& path);
// Writes every picture to a TGA file of its name and "PIXDATA.TXT" in the current folder.
StepResult ExtractPixFile();
// Puts the files the extract will write before the command's output gate.
void PlanPixExtract(OutputGate& gate);
// Packs the TGA files of the pictures named in the manifest into the bank again.
StepResult RebuildPixFile();
// Writes the bank held anew with picture `index` packed from the TGA or PNG file `source` and
// every other byte as it was, but the offsets of the pixels after its own.
StepResult ReplacePixPicture(std::size_t index, const std::wstring& source);
// Writes the TGA file of picture `index` in the current folder, as an extract does.
StepResult ExtractPixPicture(std::size_t index);
// Makes a rebuild write `path` and read the manifest beside it, as a load of it would.
void SetPixFilePath(const std::wstring& path);

}  // namespace tarnwick
