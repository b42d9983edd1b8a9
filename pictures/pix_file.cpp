#include "pictures/pix_file.h"

#include <new>

#include "imaging/tga_image.h"
#include "platform/binary_file.h"
#include "formats/byte_order.h"
#include "platform/folder.h"
#include "formats/manifest_fields.h"
#include "formats/record_reader.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

constexpr const wchar_t* kManifestName = L"PIXDATA.TXT";
constexpr const wchar_t* kDefaultBankName = L"KRImages.pix";
constexpr const wchar_t* kCannotCreateBank = L"Could not create new PIX file. Is the original open or read-only?";
constexpr std::uint64_t kEntrySize = sizeof(PixEntry);
// A rebuilt bank holds fewer pictures than this.
constexpr std::int32_t kRebuildPictureLimit = 0x7FFFFFFF;
constexpr std::uint8_t kTopDownRows = 0x20;
constexpr std::uint32_t kLargestTgaSide = 0xFFFF;
constexpr std::uint32_t kFormatWord = 2;

void ClearDirectory(PictureBank& bank) {
    bank.header.numImages = 0;
    bank.entries.clear();
}

std::uint64_t EntryPosition(std::uint64_t index) { return sizeof(PixHeader) + kEntrySize * index; }

std::wstring TgaFileName(const std::string& name) { return AnsiToWide(name) + L".tga"; }

// Writes one picture to its TGA file; false when it could not be written, after saying why
// where the bank itself is at fault.
bool ExtractPicture(BinaryFile& bank, std::uint64_t bankLength, const PixEntry& entry) {
    const std::string name = PictureName(entry);
    if (!IsPlainFileName(AnsiToWide(name))) {
        ShowModuleMessage(Format(L"The picture name '%hs' is not a plain file name, so it was not extracted.", {name}));
        return false;
    }
    TgaImage image;
    switch (ReadPicture(bank, bankLength, entry, image)) {
        case PictureReadResult::Ok:
            return image.Save(TgaFileName(name));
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

// Makes a trimmed manifest line the entry's name; refuses a name the field can't hold.
bool SetEntryName(PixEntry& entry, const std::string& name) {
    if (SetNameField(entry.name, name)) return true;
    ShowModuleMessage(Format(L"The picture name '%hs' in PIXDATA.TXT is longer than 31 characters.", {name}));
    return false;
}

// Packs the TGA file of the entry's picture as picture `index` at `dataPosition`; false
// after showing what went wrong.
bool PackPicture(BinaryFile& bank, PixEntry& entry, std::uint64_t index, std::uint64_t& dataPosition) {
    const std::wstring tgaName = TgaFileName(PictureName(entry));
    TgaImage image;
    if (!image.Load(tgaName)) {
        // A file that is there but holds no picture Load can read has no error code to show.
        ShowModuleMessage(FileExists(tgaName)
                              ? Format(L"The file '%s' is not a 16-, 24- or 32-bit TGA image.", {tgaName})
                              : Format(L"Error %d opening file '%s'.",
                                       {static_cast<long long>(LastSystemError()), tgaName}));
        return false;
    }
    const std::uint64_t dataSize = std::uint64_t{image.width} * image.height * (image.bitsPerPixel / 8);
    if (dataPosition + dataSize > UINT32_MAX) {
        ShowModuleMessage(Format(L"The PIX file would grow past 4 GB with '%s'.", {tgaName}));
        return false;
    }
    entry.width = image.width;
    entry.height = image.height;
    entry.dataSize = static_cast<std::uint32_t>(dataSize);
    entry.dataOffset = static_cast<std::uint32_t>(dataPosition);
    bank.Seek(static_cast<std::int64_t>(EntryPosition(index)));
    bank.Write(&entry, sizeof entry);
    bank.Seek(entry.dataOffset);
    bank.Write(image.pixels.get(), entry.dataSize);
    dataPosition += dataSize;
    return true;
}

}  // namespace

PictureBank& ThePictureBank() {
    static PictureBank bank;
    return bank;
}

void ResetPictureBank() { ThePictureBank() = PictureBank{}; }

std::string PictureName(const PixEntry& entry) { return NameFieldText(entry.name); }

PictureReadResult ReadPicture(BinaryFile& bank, std::uint64_t bankLength, const PixEntry& entry, TgaImage& image) {
    if (entry.width > kLargestTgaSide || entry.height > kLargestTgaSide) return PictureReadResult::TooLarge;
    if (std::uint64_t{entry.dataOffset} + entry.dataSize > bankLength) return PictureReadResult::OutsideBank;
    const std::uint64_t pixelCount = std::uint64_t{entry.width} * entry.height;
    const std::uint8_t bitsPerPixel = entry.dataSize == pixelCount * 4 ? 32 : 16;
    const std::uint64_t pixelBytes = pixelCount * (bitsPerPixel / 8);
    if (entry.dataSize < pixelBytes) return PictureReadResult::TooFewBytes;
    if (pixelBytes == 0) return PictureReadResult::NoPixels;
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(static_cast<std::size_t>(pixelBytes));
    } catch (const std::bad_alloc&) {
        return PictureReadResult::NoPixels;
    }
    bank.Seek(entry.dataOffset);
    if (bank.Read(pixels.data(), pixels.size()) != pixels.size()) return PictureReadResult::NoPixels;
    if (!image.CreateFromPixels(kTopDownRows, static_cast<std::uint16_t>(entry.width),
                                static_cast<std::uint16_t>(entry.height), pixels.data(), bitsPerPixel)) {
        return PictureReadResult::NoPixels;
    }
    return PictureReadResult::Ok;
}

void SetPixFilePath(const std::wstring& path) {
    PictureBank& bank = ThePictureBank();
    bank.pixFileName = path;
    bank.pixManifestName = FolderPart(path) + kManifestName;
}

bool LoadPixFile(const std::wstring& path) {
    PictureBank& bank = ThePictureBank();
    if (path.empty()) return false;
    BinaryFile file;
    if (!file.OpenForReading(path, ShareMode::DenyNone)) return false;
    PixHeader header;
    if (file.Read(&header, sizeof header) != sizeof header || header.numImages == 0) return false;
    ClearDirectory(bank);
    std::vector<PixEntry> entries;
    if (!ReadRecords(file, header.numImages, entries)) return false;
    bank.header = header;
    bank.entries = std::move(entries);
    SetPixFilePath(path);
    return true;
}

bool ExtractPixFile() {
    const PictureBank& bank = ThePictureBank();
    if (bank.entries.empty()) return false;
    BinaryFile pix;
    if (!pix.OpenForReading(bank.pixFileName, ShareMode::DenyNone)) {
        ShowModuleMessage(L"Could not open PIX file.");
        return false;
    }
    TextFile manifest;
    if (!manifest.Create(bank.pixManifestName, ShareMode::Exclusive)) {
        ShowModuleMessage(L"Could not create PIXDATA.TXT.");
        return false;
    }
    const int count = static_cast<int>(bank.entries.size());
    manifest.Write(FormatAnsi(L"%d\n", {static_cast<long long>(count)}));
    const std::uint64_t bankLength = pix.Length();
    // The first picture that can't be written ends the extract; the manifest then names the
    // pictures up to and including that one.
    for (int i = 0; i < count; ++i) {
        const PixEntry& entry = bank.entries[static_cast<std::size_t>(i)];
        manifest.Write(PictureName(entry) + "\n");
        if (!ExtractPicture(pix, bankLength, entry)) {
            ShowModuleMessage(L"Error creating output files.");
            return false;
        }
        Ui().Progress(L"Extracting", i + 1, count);
    }
    manifest.Close();
    return true;
}

bool RebuildPixFile() {
    PictureBank& bank = ThePictureBank();
    if (bank.pixManifestName.empty()) bank.pixManifestName = kManifestName;
    if (bank.pixFileName.empty()) bank.pixFileName = kDefaultBankName;
    TextFile manifest;
    if (!manifest.OpenForReading(bank.pixManifestName, ShareMode::DenyNone)) {
        ShowModuleMessage(L"Could not open PIXDATA.TXT.");
        return false;
    }
    ReplacementFile output;
    if (!output.Create(bank.pixFileName)) {
        ShowModuleMessage(kCannotCreateBank);
        return false;
    }
    ClearDirectory(bank);
    const std::int32_t count = ReadManifestCount(manifest, kRebuildPictureLimit);
    if (count == 0) return false;
    // The directory grows with the names actually read, so a count the manifest doesn't
    // back takes no memory.
    std::vector<PixEntry> entries;
    BinaryFile& file = output.File();
    std::uint64_t dataPosition = EntryPosition(static_cast<std::uint64_t>(count));
    std::string line;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!manifest.ReadLine(line)) {
            ShowModuleMessage(Format(L"PIXDATA.TXT lists %d pictures but names only %d.",
                                     {static_cast<long long>(count), static_cast<long long>(i)}));
            return false;
        }
        PixEntry entry{};
        if (!SetEntryName(entry, Trim(line))) return false;
        if (!PackPicture(file, entry, static_cast<std::uint64_t>(i), dataPosition)) return false;
        try {
            entries.push_back(entry);
        } catch (const std::bad_alloc&) {
            ShowModuleMessage(L"Out of memory.");
            return false;
        }
        Ui().Progress(L"Packing", i + 1, count);
    }
    const PixHeader header{bank.header.leadValue, kFormatWord, static_cast<std::uint32_t>(count)};
    file.Seek(0);
    file.Write(&header, sizeof header);
    if (!output.Commit()) {
        ShowModuleMessage(kCannotCreateBank);
        return false;
    }
    bank.header = header;
    bank.entries = std::move(entries);
    return true;
}

}  // namespace tarnwick
