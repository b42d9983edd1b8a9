#include "gadgets/gdg_file.h"

#include <cstring>
#include <new>

#include "formats/byte_order.h"
#include "formats/checked_reader.h"
#include "formats/field_splitter.h"
#include "formats/manifest_fields.h"
#include "gadgets/gadget_image_files.h"
#include "imaging/image_limit.h"
#include "platform/folder.h"
#include "platform/replacement_file.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

constexpr const wchar_t* kManifestName = L"GDGDATA.TXT";
constexpr const wchar_t* kDefaultBankName = L"ScrnGadg.gdg";
constexpr char kMagic[4] = {'G', 'A', 'D', 'G'};
// A rebuilt bank holds fewer gadgets than this.
constexpr std::int32_t kRebuildGadgetLimit = 0x7FFF;
constexpr std::uint8_t kTopDownRows = 0x20;
constexpr std::uint32_t kLargestTgaSide = 0xFFFF;
constexpr std::uint8_t kUncompressedTrueColor = 2;
constexpr std::uint64_t kLargestOffset = UINT32_MAX;

std::uint64_t EntryPosition(std::uint64_t index) { return sizeof(GdgHeader) + sizeof(GadgetEntry) * index; }

// Writes the gadget's images to their TGA files; false after saying why.
bool ExtractGadget(BinaryFile& gdg, int gadgetNumber, const std::string& name, std::uint32_t numImages) {
    for (std::uint32_t j = 0; j < numImages; ++j) {
        const int imageNumber = static_cast<int>(j);
        TgaImage image;
        if (!ReadGadgetImage(gadgetNumber, imageNumber, gdg, image) ||
            !image.Save(GadgetImageFileName(name, imageNumber))) {
            ShowModuleMessage(L"Error creating output files.");
            return false;
        }
    }
    return true;
}

// Takes a gadget's line of the manifest, its value and a tab and its name, into `entry`;
// false after saying why when the name can't be a gadget's.
bool ReadGadgetLine(const std::string& line, GadgetEntry& entry) {
    const std::wstring text = AnsiToWide(line);
    int position = 0;
    entry.gadgetValue = ParseDecimal(NextToken(text, L"\t", position));
    const std::string name = WideToAnsi(NextToken(text, L"\t", position));
    // A name cut to fit the field would no longer find its images.
    if (!SetNameField(entry.name, name)) {
        ShowModuleMessage(Format(L"The gadget name '%s' in GDGDATA.TXT is longer than 31 characters.", {ShownName(name)}));
        return false;
    }
    if (!HasPlainImageFileNames(name)) {
        ShowModuleMessage(Format(L"The gadget name '%s' in GDGDATA.TXT is not a plain file name.", {ShownName(name)}));
        return false;
    }
    return true;
}

// Packs the gadget's image files as its block at `blockPosition` and its entry as entry
// `gadgetNumber`; moves `blockPosition` past the block. False when an image can't be read,
// or, after saying so, when the bank would outgrow its 32-bit offsets.
bool PackGadget(BinaryFile& file, const GadgetImageIndex& index, GadgetEntry& entry, std::uint64_t gadgetNumber,
                std::uint64_t& blockPosition) {
    const std::vector<std::wstring> imageFiles = index.ImagesOf(GadgetName(entry));
    const auto tooLarge = [&entry] {
        ShowModuleMessage(Format(L"The GDG file would grow past 4 GB with the images of gadget '%s'.",
                                 {ShownName(GadgetName(entry))}));
        return false;
    };
    std::uint64_t dataPosition = blockPosition + sizeof(GadgetImageRecord) * imageFiles.size();
    if (dataPosition > kLargestOffset) return tooLarge();
    entry.numImages = static_cast<std::uint32_t>(imageFiles.size());
    entry.tableOffset = static_cast<std::uint32_t>(blockPosition);

    // The pixels go out image after image; the records, known only then, follow as one block.
    std::vector<GadgetImageRecord> records;
    records.reserve(imageFiles.size());
    file.Seek(static_cast<std::int64_t>(dataPosition));
    for (const std::wstring& imageFile : imageFiles) {
        TgaImage image;
        if (!image.Load(imageFile)) return false;
        const std::uint64_t dataSize = std::uint64_t{image.width} * image.height * (image.bitsPerPixel / 8);
        if (dataPosition + dataSize > kLargestOffset) return tooLarge();
        records.push_back({image.width, image.height, static_cast<std::uint32_t>(dataSize),
                           static_cast<std::uint32_t>(dataPosition)});
        file.Write(image.pixels.get(), static_cast<std::size_t>(dataSize));
        dataPosition += dataSize;
    }
    if (!records.empty()) {
        file.Seek(static_cast<std::int64_t>(blockPosition));
        file.Write(records.data(), records.size() * sizeof(GadgetImageRecord));
    }
    file.Seek(static_cast<std::int64_t>(EntryPosition(gadgetNumber)));
    file.Write(&entry, sizeof entry);
    blockPosition = dataPosition;
    return true;
}

}  // namespace

GadgetBank& TheGadgetBank() {
    static GadgetBank bank;
    return bank;
}

void ResetGadgetBank() { TheGadgetBank() = GadgetBank{}; }

std::string GadgetName(const GadgetEntry& entry) { return NameFieldText(entry.name); }

void SetGdgFilePath(const std::wstring& path) {
    GadgetBank& bank = TheGadgetBank();
    bank.gdgFileName = path;
    bank.gdgManifestName = FolderPart(path) + kManifestName;
}

bool LoadGdgFile(const std::wstring& path) {
    if (path.empty()) return false;
    BinaryFile file;
    if (!file.OpenForReading(path, ShareMode::DenyNone)) return false;
    CheckedReader reader(file);
    GdgHeader header;
    if (!reader.ReadRecordAt(0, header) || header.numGadgets == 0) return false;
    std::vector<GadgetEntry> entries;
    if (!reader.ReadRecordsAt(sizeof header, header.numGadgets, entries)) return false;
    GadgetBank& bank = TheGadgetBank();
    bank.header = header;
    bank.entries = std::move(entries);
    SetGdgFilePath(path);
    return true;
}

bool ReadGadgetImage(int gadgetNumber, int imageNumber, BinaryFile& gdgFile, TgaImage& image) {
    const GadgetBank& bank = TheGadgetBank();
    if (gadgetNumber < 0 || imageNumber < 0 || static_cast<std::size_t>(gadgetNumber) >= bank.entries.size()) {
        return false;
    }
    const GadgetEntry& entry = bank.entries[static_cast<std::size_t>(gadgetNumber)];
    if (static_cast<std::uint32_t>(imageNumber) >= entry.numImages) return false;
    CheckedReader reader(gdgFile);
    GadgetImageRecord record;
    const std::uint64_t recordPosition =
        std::uint64_t{entry.tableOffset} + sizeof(GadgetImageRecord) * static_cast<std::uint64_t>(imageNumber);
    if (!reader.ReadRecordAt(recordPosition, record)) return false;
    if (record.width > kLargestTgaSide || record.height > kLargestTgaSide) return false;
    if (!reader.Contains(record.dataOffset, record.dataSize)) return false;
    const std::uint64_t pixelCount = std::uint64_t{record.width} * record.height;
    const std::uint8_t bitsPerPixel = record.dataSize == pixelCount * 2 ? 16 : 32;
    const std::uint64_t pixelBytes = pixelCount * (bitsPerPixel / 8);
    if (record.dataSize < pixelBytes) return false;
    if (!FitsImageLimit(record.width, record.height, bitsPerPixel / 8)) {
        ShowModuleMessage(ImageTooLargeMessage(
            Format(L"Image %d of gadget '%s'", {static_cast<long long>(imageNumber), ShownName(GadgetName(entry))}),
            record.width, record.height));
        return false;
    }

    // The pixels are read straight into the image's own buffer: a TGA file holds them as the
    // bank does.
    TgaImage read;
    read.imageType = kUncompressedTrueColor;
    read.width = static_cast<std::uint16_t>(record.width);
    read.height = static_cast<std::uint16_t>(record.height);
    read.bitsPerPixel = bitsPerPixel;
    read.descriptor = kTopDownRows;
    read.pixels.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(pixelBytes)]);
    if (!read.pixels || !reader.ReadAt(record.dataOffset, pixelBytes, read.pixels.get())) return false;
    image = std::move(read);
    return true;
}

bool ExtractGdgFile() {
    const GadgetBank& bank = TheGadgetBank();
    if (bank.entries.empty()) return false;
    BinaryFile gdg;
    if (!gdg.OpenForReading(bank.gdgFileName, ShareMode::DenyNone)) {
        ShowModuleMessage(L"Could not open GDG file.");
        return false;
    }
    TextFile manifest;
    if (!manifest.Create(bank.gdgManifestName, ShareMode::Exclusive)) {
        ShowModuleMessage(L"Could not create GDGDATA.TXT.");
        return false;
    }
    const int count = static_cast<int>(bank.entries.size());
    manifest.Write(FormatAnsi(L"%d\n", {static_cast<long long>(bank.header.bankValue)}));
    manifest.Write(FormatAnsi(L"%d\n", {static_cast<long long>(count)}));
    // The first gadget that can't be written ends the extract; the manifest then lists the
    // gadgets before it, and the one that failed when its name was not at fault.
    for (int g = 0; g < count; ++g) {
        const GadgetEntry& entry = bank.entries[static_cast<std::size_t>(g)];
        const std::string name = GadgetName(entry);
        if (!HasPlainImageFileNames(name)) {
            ShowModuleMessage(
                Format(L"The gadget name '%s' is not a plain file name, so its images were not extracted.", {ShownName(name)}));
            ShowModuleMessage(L"Error creating output files.");
            return false;
        }
        manifest.Write(FormatAnsi(L"%d\t%hs\n", {static_cast<long long>(entry.gadgetValue), name}));
        if (!ExtractGadget(gdg, g, name, entry.numImages)) return false;
        Ui().Progress(L"Extracting", g + 1, count);
    }
    manifest.Close();
    return true;
}

bool RebuildGdgFile() {
    GadgetBank& bank = TheGadgetBank();
    if (bank.gdgManifestName.empty()) bank.gdgManifestName = kManifestName;
    if (bank.gdgFileName.empty()) bank.gdgFileName = kDefaultBankName;
    TextFile manifest;
    if (!manifest.OpenForReading(bank.gdgManifestName, ShareMode::DenyNone)) {
        ShowModuleMessage(L"Could not open GDGDATA.TXT.");
        return false;
    }

    // The manifest first, whole: the bank's value, the count, a line per gadget.
    GdgHeader header;
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    std::string line;
    header.bankValue = manifest.ReadLine(line) ? ParseDecimal(line) : 0;
    const std::int32_t count = ReadManifestCount(manifest, kRebuildGadgetLimit);
    if (count == 0) return false;
    header.numGadgets = static_cast<std::uint32_t>(count);
    std::vector<GadgetEntry> entries;
    try {
        entries.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        ShowModuleMessage(L"Out of memory.");
        return false;
    }
    for (GadgetEntry& entry : entries) {
        entry = GadgetEntry{};
        if (!manifest.ReadLine(line) || !ReadGadgetLine(line, entry)) return false;
    }

    // Then the bank: header, directory, and the gadgets' blocks in directory order.
    ReplacementFile output;
    if (!output.Create(bank.gdgFileName)) return false;
    BinaryFile& file = output.File();
    file.Write(&header, sizeof header);
    const GadgetImageIndex index = GadgetImageIndex::OfCurrentFolder();
    std::uint64_t blockPosition = EntryPosition(entries.size());
    for (std::size_t g = 0; g < entries.size(); ++g) {
        if (!PackGadget(file, index, entries[g], g, blockPosition)) return false;
        Ui().Progress(L"Packing", static_cast<int>(g + 1), count);
    }
    if (!output.Commit()) return false;
    bank.header = header;
    bank.entries = std::move(entries);
    return true;
}

}  // namespace tarnwick
