#include "pictures/pix_file.h"

#include <new>
#include <unordered_set>

#include "formats/bank_skeleton.h"
#include "formats/loose_image.h"
#include "formats/manifest_fields.h"
#include "formats/member_bake.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

// A rebuilt bank holds fewer pictures than this.
constexpr std::int32_t kRebuildPictureLimit = 0x7FFFFFFF;
// The alpha bits in this descriptor are 0, so CreateFromPixels copies bitsPerPixel / 8 bytes per
// pixel, the same amount FindPicture puts in pixelBytes.
constexpr std::uint8_t kTopDownRows = 0x20;
// TGA headers keep each side in 16 bits. FindPicture refuses anything larger, so the later casts
// to uint16_t lose nothing.
constexpr std::uint32_t kLargestTgaSide = 0xFFFF;
constexpr std::uint32_t kFormatWord = 2;

std::wstring TgaFileName(const std::string& name) { return AnsiToWide(name) + L".tga"; }

// A bank that claims no pictures counts as unreadable. Entries follow the 12-byte header directly,
// so entry 2 starts at byte 12 + 2 × 48 = 108.
bool ReadDirectory(CheckedReader& file, PictureBank& loaded) {
    PixHeader header;
    if (!file.ReadRecordAt(0, header) || header.numImages == 0) return false;
    if (!file.ReadRecordsAt(sizeof header, header.numImages, loaded.entries)) return false;
    loaded.leadValue = header.leadValue;
    return true;
}

std::string ManifestLine(const PictureBank& bank, std::size_t index) { return PictureName(bank.entries[index]); }

// How a picture's pixels lie in the bank: 32-bit when the entry holds 4 bytes a pixel and
// 16-bit otherwise, rows top to bottom.
struct PictureLayout {
    std::uint8_t bitsPerPixel = 0;
    std::uint64_t pixelBytes = 0;
};

// Where the picture's pixels lie in the bank, and how deep they are; fails with the picture's
// problem.
StepResult FindPicture(const CheckedReader& bank, const std::wstring& packedFilePath, const PixEntry& entry,
                       PictureLayout& layout) {
    const std::string name = PictureName(entry);
    if (entry.width > kLargestTgaSide || entry.height > kLargestTgaSide) {
        return StepResult::Failure(Format(L"The picture '%s' is larger than a TGA file can hold.", {ShownName(name)}));
    }
    StepResult held = PackedFileHolds(bank, packedFilePath, entry.dataOffset, entry.dataSize,
                                      Format(L"the picture '%s'", {ShownName(name)}));
    if (!held) return held;
    const std::uint64_t pixelCount = std::uint64_t{entry.width} * entry.height;
    layout.bitsPerPixel = entry.dataSize == pixelCount * 4 ? 32 : 16;
    layout.pixelBytes = pixelCount * (layout.bitsPerPixel / 8);
    if (entry.dataSize < layout.pixelBytes) {
        return StepResult::Failure(
            Format(L"The picture '%s' holds fewer pixel bytes than its size needs.", {ShownName(name)}));
    }
    return StepResult::Success();
}

// Writes one picture to its TGA file; fails when it could not be written, with the problem
// where the bank itself is at fault.
StepResult ExtractPicture(BankExtractor& extractor, const PictureBank& bank, std::size_t index) {
    const PixEntry& entry = bank.entries[index];
    PictureLayout layout;
    if (StepResult found = FindPicture(extractor.Packed(), bank.packedFilePath, entry, layout); !found) return found;
    // The pixels go from the bank to the TGA file as they are, without passing through memory.
    BinaryFile tga;
    if (StepResult created = extractor.Create(TgaFileName(PictureName(entry)), tga, ShareMode::DenyWrite); !created) {
        return created;
    }
    WriteTgaHeader(tga, kTopDownRows, static_cast<std::uint16_t>(entry.width), static_cast<std::uint16_t>(entry.height),
                   layout.bitsPerPixel);
    return {extractor.Packed().CopyRangeTo(entry.dataOffset, layout.pixelBytes, tga), {}};
}

StepResult PackPicture(BankPacker& packer, const std::string& line, PixEntry& entry);

// The names of the pictures the bank held at 32 bits when its rebuild began, which the
// pictures packed are compared with; the rebuild clears the bank's own.
std::unordered_set<std::string> heldThirtyTwoBit;

// The entry's size and pixels become those of the image packed for it.
void TakePackedImage(const PackedImage& packed, PixEntry& entry) {
    entry.width = packed.width;
    entry.height = packed.height;
    entry.dataSize = packed.dataSize;
    entry.dataOffset = packed.dataOffset;
}

// The name stays, bytes after its terminator and all; the size and pixels are the image's.
StepResult PackPictureSource(BankPacker& packer, const std::wstring& source, PixEntry& entry) {
    PackedImage packed;
    StepResult read = PackLooseImage(packer, source, packed);
    if (read) TakePackedImage(packed, entry);
    return read;
}

// Must name the same file that ExtractPicture creates, or the plan and the extraction would
// disagree.
EntryOutputs PictureOutputs(const PictureBank& bank, std::size_t index) {
    const std::string name = PictureName(bank.entries[index]);
    return {AnsiToWide(name), {TgaFileName(name)}};
}

// The count is known only once the entries are packed, so the header goes to offset 0 here. The
// lead value is also copied into the rebuilt bank, keeping memory and file alike.
void FinishRebuild(const PictureBank& held, PictureBank& rebuilt, BinaryFile& file) {
    rebuilt.leadValue = held.leadValue;
    const PixHeader header{rebuilt.leadValue, kFormatWord, static_cast<std::uint32_t>(rebuilt.entries.size())};
    file.Seek(0);
    file.Write(&header, sizeof header);
}

const BankFormat<PictureBank> kPixFormat{
    .settings = {.kind = L"PIX",
                 .packedFileNoun = L"PIX file",
                 .entryNoun = L"picture",
                 .entryNounPlural = L"pictures",
                 .manifestName = L"PIXDATA.TXT",
                 .defaultFileName = L"KRImages.pix",
                 .headerSize = sizeof(PixHeader),
                 .countLimit = kRebuildPictureLimit,
                 .extractStopsAtFirstFailure = true},
    .readDirectory = ReadDirectory,
    .manifestLine = ManifestLine,
    .extractEntry = ExtractPicture,
    .packEntry = PackPicture,
    .finishRebuild = FinishRebuild,
    .entryOutputs = PictureOutputs,
    .lineFileName = TgaFileName,
    .dataOffset = &PixEntry::dataOffset,
    .dataSize = &PixEntry::dataSize,
    .packSource = PackPictureSource,
};

// Packs the TGA file of the picture a manifest line names; images are stored as read, not
// cropped. Pixels that need no change are copied straight from the file into the bank.
StepResult PackPicture(BankPacker& packer, const std::string& line, PixEntry& entry) {
    if (StepResult named = StoreEntryName(kPixFormat.settings, entry.name, line); !named) return named;
    const std::wstring tgaName = TgaFileName(line);
    if (StepResult allowed = packer.MayPack(tgaName, AnsiToWide(line)); !allowed) return allowed;
    PackedImage packed;
    StepResult read = PackLooseImage(packer, tgaName, packed);
    if (!read) return read;
    TakePackedImage(packed, entry);
    // A 24-bit save of a 32-bit picture, as editors make of a picture they show opaque.
    if (packed.bitsPerPixel == 32 && !packed.fileAlpha && heldThirtyTwoBit.contains(PictureName(entry))) {
        read.Change(Format(L"%hs: the 32-bit picture is packed without alpha, which '%s' does not hold.",
                           {PictureName(entry), ShownName(tgaName)}));
    }
    return read;
}

}  // namespace

PictureBank& ThePictureBank() {
    static PictureBank bank;
    return bank;
}

// Assigns to the same object, so references to the bank stay valid, but references to its old
// entries don't.
void ResetPictureBank() { ThePictureBank() = PictureBank{}; }

std::string PictureName(const PixEntry& entry) { return NameFieldText(entry.name); }

StepResult ReadPicture(CheckedReader& bank, const std::wstring& packedFilePath, const PixEntry& entry,
                       TgaImage& image) {
    PictureLayout layout;
    if (StepResult found = FindPicture(bank, packedFilePath, entry, layout); !found) return found;
    if (layout.pixelBytes == 0) return StepResult::Failure();  // nothing to show
    std::vector<std::uint8_t> pixels;
    if (!bank.ReadBytesAt(entry.dataOffset, layout.pixelBytes, pixels)) return StepResult::Failure();
    return {image.CreateFromPixels(kTopDownRows, static_cast<std::uint16_t>(entry.width),
                                   static_cast<std::uint16_t>(entry.height), pixels.data(), layout.bitsPerPixel),
            {}};
}

void SetPixFilePath(const std::wstring& path) { SetBankPaths(kPixFormat.settings, ThePictureBank(), path); }

bool LoadPixFile(const std::wstring& path) { return LoadBank(kPixFormat, ThePictureBank(), path); }

void PlanPixExtract(OutputGate& gate) { PlanBankExtract(kPixFormat, ThePictureBank(), gate); }

StepResult ExtractPixFile() { return ExtractBankFiles(kPixFormat, ThePictureBank()); }

StepResult RebuildPixFile() {
    heldThirtyTwoBit.clear();
    for (const PixEntry& entry : ThePictureBank().entries) {
        if (std::uint64_t{entry.width} * entry.height * 4 == entry.dataSize) heldThirtyTwoBit.insert(PictureName(entry));
    }
    StepResult rebuilt = RebuildBankFile(kPixFormat, ThePictureBank());
    heldThirtyTwoBit.clear();
    return rebuilt;
}

StepResult ReplacePixPicture(std::size_t index, const std::wstring& source) {
    return BakeBankMember(kPixFormat, ThePictureBank(), index, source);
}

StepResult ExtractPixPicture(std::size_t index) { return ExtractBankEntry(kPixFormat, ThePictureBank(), index); }

}  // namespace tarnwick
