#include "pictures/pix_file.h"

#include <new>

#include "formats/bank_skeleton.h"
#include "formats/loose_image.h"
#include "formats/manifest_fields.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

// A rebuilt bank holds fewer pictures than this.
constexpr std::int32_t kRebuildPictureLimit = 0x7FFFFFFF;
constexpr std::uint8_t kTopDownRows = 0x20;
constexpr std::uint32_t kLargestTgaSide = 0xFFFF;
constexpr std::uint32_t kFormatWord = 2;

std::wstring TgaFileName(const std::string& name) { return AnsiToWide(name) + L".tga"; }

bool ReadDirectory(CheckedReader& file, PictureBank& loaded) {
    PixHeader header;
    if (!file.ReadRecordAt(0, header) || header.numImages == 0) return false;
    if (!file.ReadRecordsAt(sizeof header, header.numImages, loaded.entries)) return false;
    loaded.leadValue = header.leadValue;
    return true;
}

std::string ManifestLine(const PictureBank& bank, std::size_t index) { return PictureName(bank.entries[index]); }

// Writes one picture to its TGA file; false when it could not be written, after saying why
// where the bank itself is at fault.
bool ExtractPicture(BankExtractor& extractor, const PictureBank& bank, std::size_t index) {
    const PixEntry& entry = bank.entries[index];
    const std::string name = PictureName(entry);
    if (!extractor.MayCreate(TgaFileName(name), AnsiToWide(name))) return false;
    TgaImage image;
    switch (ReadPicture(extractor.Packed(), entry, image)) {
        case PictureReadResult::Ok:
            return image.Save(TgaFileName(name)).saved;
        case PictureReadResult::TooLarge:
            ShowModuleMessage(Format(L"The picture '%hs' is larger than a TGA file can hold.", {name}));
            return false;
        case PictureReadResult::OutsideBank:
            ShowModuleMessage(Format(L"The pixels of picture '%hs' lie outside the PIX file.", {name}));
            return false;
        case PictureReadResult::TooFewBytes:
            ShowModuleMessage(Format(L"The picture '%hs' holds fewer pixel bytes than its size needs.", {name}));
            return false;
        case PictureReadResult::NoPixels:
            return false;
    }
    return false;
}

bool PackPicture(BankPacker& packer, const std::string& line, PixEntry& entry);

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
};

// Packs the TGA file of the picture a manifest line names; images are stored as read, not
// cropped.
bool PackPicture(BankPacker& packer, const std::string& line, PixEntry& entry) {
    if (!SetEntryNameField(kPixFormat.settings, entry.name, line)) return false;
    const std::wstring tgaName = TgaFileName(line);
    TgaImage image;
    if (!LoadLooseImage(image, tgaName)) return false;
    const std::uint64_t dataSize = std::uint64_t{image.width} * image.height * (image.bitsPerPixel / 8);
    if (!packer.PlaceData(dataSize, tgaName, entry.dataOffset)) return false;
    entry.width = image.width;
    entry.height = image.height;
    entry.dataSize = static_cast<std::uint32_t>(dataSize);
    packer.WriteAt(entry.dataOffset, image.pixels.get(), entry.dataSize);
    return true;
}

}  // namespace

PictureBank& ThePictureBank() {
    static PictureBank bank;
    return bank;
}

void ResetPictureBank() { ThePictureBank() = PictureBank{}; }

std::string PictureName(const PixEntry& entry) { return NameFieldText(entry.name); }

PictureReadResult ReadPicture(CheckedReader& bank, const PixEntry& entry, TgaImage& image) {
    if (entry.width > kLargestTgaSide || entry.height > kLargestTgaSide) return PictureReadResult::TooLarge;
    if (!bank.Contains(entry.dataOffset, entry.dataSize)) return PictureReadResult::OutsideBank;
    const std::uint64_t pixelCount = std::uint64_t{entry.width} * entry.height;
    const std::uint8_t bitsPerPixel = entry.dataSize == pixelCount * 4 ? 32 : 16;
    const std::uint64_t pixelBytes = pixelCount * (bitsPerPixel / 8);
    if (entry.dataSize < pixelBytes) return PictureReadResult::TooFewBytes;
    std::vector<std::uint8_t> pixels;
    if (pixelBytes == 0 || !bank.ReadBytesAt(entry.dataOffset, pixelBytes, pixels)) return PictureReadResult::NoPixels;
    if (!image.CreateFromPixels(kTopDownRows, static_cast<std::uint16_t>(entry.width),
                                static_cast<std::uint16_t>(entry.height), pixels.data(), bitsPerPixel)) {
        return PictureReadResult::NoPixels;
    }
    return PictureReadResult::Ok;
}

void SetPixFilePath(const std::wstring& path) { SetBankPaths(kPixFormat.settings, ThePictureBank(), path); }

bool LoadPixFile(const std::wstring& path) { return LoadBank(kPixFormat, ThePictureBank(), path); }

bool ExtractPixFile() { return ExtractBank(kPixFormat, ThePictureBank()); }

bool RebuildPixFile() { return RebuildBank(kPixFormat, ThePictureBank()); }

}  // namespace tarnwick
