#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/step_result.h"
#include "imaging/tga_image.h"
#include "platform/binary_file.h"

// GDG gadget banks: a directory of named gadgets, each with any number of images. The module
// holds the directory of one bank, unpacks it into one TGA file per image ("NAME_000.tga",
// "NAME_001.tga", ...) with the manifest "GDGDATA.TXT" listing the gadgets, and packs the
// bank again from the TGA files it finds for each gadget named there.
namespace tarnwick {

class OutputGate;

struct GdgHeader {
    char magic[4];  // "GADG" in every bank we write; not looked at on load
    std::int32_t bankValue;  // not interpreted; carried through the manifest
    std::uint32_t numGadgets;
};
static_assert(sizeof(GdgHeader) == 12);

// One directory entry, the same in the file and in memory.
struct GadgetEntry {
    char name[32];  // 8-bit ANSI text, NUL-terminated
    std::int32_t gadgetValue;  // not interpreted; carried through the manifest
    std::uint32_t numImages;
    std::uint32_t tableOffset;  // of the gadget's block: its image records, then their pixels
};
static_assert(sizeof(GadgetEntry) == 44);

// One image record of a gadget's block. The pixel depth is not stored: pixels are 16-bit
// when `dataSize` is exactly `width` × `height` × 2, otherwise 32-bit.
struct GadgetImageRecord {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t dataSize;
    std::uint32_t dataOffset;  // of the first pixel byte in the bank
};
static_assert(sizeof(GadgetImageRecord) == 16);

struct GadgetBank {
    std::int32_t bankValue = 0;  // of the bank loaded, or of the manifest a rebuild read
    std::vector<GadgetEntry> entries;  // the directory, in gadget order
    std::wstring packedFilePath;  // the GDG file loaded or last rebuilt
    std::wstring manifestPath;  // "GDGDATA.TXT" beside it
};

// The gadget bank of the program, and a fresh start for it.
GadgetBank& TheGadgetBank();
void ResetGadgetBank();

// The entry's name up to its terminator.
std::string GadgetName(const GadgetEntry& entry);

// Reads the header and directory of the bank at `path`; no messages.
bool LoadGdgFile(const std::wstring& path);
// Writes "GDGDATA.TXT" and every image of every gadget as a TGA file in the current folder.
StepResult ExtractGdgFile();
// Puts the files the extract will write before the command's output gate.
void PlanGdgExtract(OutputGate& gate);
// Packs the gadgets named in the manifest, with the TGA files of each, into the bank again.
StepResult RebuildGdgFile();
// Makes a rebuild write `path` and read the manifest beside it, as a load of it would.
void SetGdgFilePath(const std::wstring& path);

// Fills `image` with image `imageNumber` of gadget `gadgetNumber` of the held directory,
// read from `gdgFile`, the open bank. False, leaving `image` as it was, when either number is
// out of range, no directory is held, the record or its pixels do not lie in the file, the
// record's data is shorter than its width and height need, or memory runs out; an image
// over the limit is refused after saying so, for the preview and the list that show it.
bool ReadGadgetImage(int gadgetNumber, int imageNumber, BinaryFile& gdgFile, TgaImage& image);

}  // namespace tarnwick
