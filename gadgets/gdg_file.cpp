#include "gadgets/gdg_file.h"

#include <cstring>
#include <new>

#include "formats/bank_skeleton.h"
#include "formats/field_splitter.h"
#include "formats/loose_image.h"
#include "formats/manifest_fields.h"
#include "gadgets/gadget_image_files.h"
#include "imaging/image_limit.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

constexpr char kMagic[4] = {'G', 'A', 'D', 'G'};
// A rebuilt bank holds fewer gadgets than this.
constexpr std::int32_t kRebuildGadgetLimit = 0x7FFF;
constexpr std::uint8_t kTopDownRows = 0x20;
constexpr std::uint32_t kLargestTgaSide = 0xFFFF;
constexpr std::uint8_t kUncompressedTrueColor = 2;

// The image files of the folder a rebuild packs, listed once before its first gadget.
const GadgetImageIndex* rebuildImages = nullptr;

class RebuildImagesScope {
public:
    explicit RebuildImagesScope(const GadgetImageIndex& index) { rebuildImages = &index; }
    ~RebuildImagesScope() { rebuildImages = nullptr; }
    RebuildImagesScope(const RebuildImagesScope&) = delete;
    RebuildImagesScope& operator=(const RebuildImagesScope&) = delete;
};

// Reads image `imageNumber` of `entry` from the bank; fails, leaving `image` as it was, when
// its record or pixels do not lie in the bank or are not what the record's size needs, and
// says so for an image over the limit.
StepResult ReadImage(const GadgetEntry& entry, int imageNumber, CheckedReader& reader, TgaImage& image) {
    const StepResult failed = StepResult::Failure();
    if (imageNumber < 0 || static_cast<std::uint32_t>(imageNumber) >= entry.numImages) return failed;
    GadgetImageRecord record;
    const std::uint64_t recordPosition =
        std::uint64_t{entry.tableOffset} + sizeof(GadgetImageRecord) * static_cast<std::uint64_t>(imageNumber);
    if (!reader.ReadRecordAt(recordPosition, record)) return failed;
    if (record.width > kLargestTgaSide || record.height > kLargestTgaSide) return failed;
    if (!reader.Contains(record.dataOffset, record.dataSize)) return failed;
    const std::uint64_t pixelCount = std::uint64_t{record.width} * record.height;
    const std::uint8_t bitsPerPixel = record.dataSize == pixelCount * 2 ? 16 : 32;
    const std::uint64_t pixelBytes = pixelCount * (bitsPerPixel / 8);
    if (record.dataSize < pixelBytes) return failed;
    if (!FitsImageLimit(record.width, record.height, bitsPerPixel / 8)) {
        return StepResult::Refused(ImageTooLargeMessage(
            Format(L"Image %d of gadget '%s'", {static_cast<long long>(imageNumber), ShownName(GadgetName(entry))}),
            record.width, record.height));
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
    if (!read.pixels || !reader.ReadAt(record.dataOffset, pixelBytes, read.pixels.get())) return failed;
    image = std::move(read);
    return StepResult::Success();
}

bool ReadDirectory(CheckedReader& file, GadgetBank& loaded) {
    GdgHeader header;
    if (!file.ReadRecordAt(0, header) || header.numGadgets == 0) return false;
    if (!file.ReadRecordsAt(sizeof header, header.numGadgets, loaded.entries)) return false;
    loaded.bankValue = header.bankValue;
    return true;
}

void WriteManifestHead(TextFile& manifest, const GadgetBank& bank) {
    manifest.Write(FormatAnsi(L"%d\n", {static_cast<long long>(bank.bankValue)}));
    manifest.Write(FormatAnsi(L"%d\n", {static_cast<long long>(bank.entries.size())}));
}

std::int32_t ReadManifestHead(TextFile& manifest, GadgetBank& rebuilt) {
    std::string line;
    rebuilt.bankValue = manifest.ReadLine(line) ? ParseDecimal(line) : 0;
    return ReadManifestCount(manifest, kRebuildGadgetLimit);
}

std::string ManifestLine(const GadgetBank& bank, std::size_t index) {
    const GadgetEntry& entry = bank.entries[index];
    return FormatAnsi(L"%d\t%hs", {static_cast<long long>(entry.gadgetValue), GadgetName(entry)});
}

// Writes the gadget's images to their TGA files.
StepResult ExtractGadget(BankExtractor& extractor, const GadgetBank& bank, std::size_t index) {
    const GadgetEntry& entry = bank.entries[index];
    const std::string name = GadgetName(entry);
    for (std::uint32_t j = 0; j < entry.numImages; ++j) {
        const int imageNumber = static_cast<int>(j);
        const std::wstring fileName = GadgetImageFileName(name, imageNumber);
        // Where a damaged bank is cut short, said before anything is written for the image.
        const std::wstring what = Format(L"image %d of gadget '%s'", {static_cast<long long>(j), ShownName(name)});
        const std::uint64_t recordPosition = std::uint64_t{entry.tableOffset} + sizeof(GadgetImageRecord) * j;
        GadgetImageRecord record;
        if (StepResult held = extractor.Holds(recordPosition, sizeof record, what); !held.succeeded) return held;
        if (!extractor.Packed().ReadRecordAt(recordPosition, record)) return StepResult::Failure();
        if (StepResult held = extractor.Holds(record.dataOffset, record.dataSize, what); !held.succeeded) return held;
        TgaImage image;
        if (StepResult read = ReadImage(entry, imageNumber, extractor.Packed(), image); !read) return read;
        BinaryFile file;
        if (StepResult created = extractor.Create(fileName, file, ShareMode::DenyWrite); !created) return created;
        if (!image.Write(file)) return StepResult::Failure();
    }
    return StepResult::Success();
}

StepResult PackGadget(BankPacker& packer, const std::string& line, GadgetEntry& entry);

// A gadget's image files all start with its name, so its first one stands for them all before
// the extract, also for a gadget without images: gadgets "G" and "g" would share them; the
// others are claimed as they are written. A name that no image file name may start with, as
// the rebuild refuses it, stands for itself: it is no plain file name either ("." or "..").
EntryOutputs GadgetOutputs(const GadgetBank& bank, std::size_t index) {
    const std::string name = GadgetName(bank.entries[index]);
    if (!HasPlainImageFileNames(name)) return {AnsiToWide(name), {AnsiToWide(name)}};
    return {AnsiToWide(name), {GadgetImageFileName(name, 0)}};
}

std::wstring GadgetLineFileName(const std::string& line) {
    const std::wstring text = AnsiToWide(line);
    int position = 0;
    NextToken(text, L"\t", position);
    if (position < 0 || position > static_cast<int>(text.size())) return {};
    return GadgetImageFileName(WideToAnsi(NextToken(text, L"\t", position)), 0);
}

void FinishRebuild(const GadgetBank& /*held*/, GadgetBank& rebuilt, BinaryFile& file) {
    GdgHeader header{{}, rebuilt.bankValue, static_cast<std::uint32_t>(rebuilt.entries.size())};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    file.Seek(0);
    file.Write(&header, sizeof header);
}

const BankFormat<GadgetBank> kGdgFormat{
    .settings = {.kind = L"GDG",
                 .packedFileNoun = L"GDG file",
                 .entryNoun = L"gadget",
                 .entryNounPlural = L"gadgets",
                 .manifestName = L"GDGDATA.TXT",
                 .defaultFileName = L"ScrnGadg.gdg",
                 .headerSize = sizeof(GdgHeader),
                 .countLimit = kRebuildGadgetLimit,
                 .extractStopsAtFirstFailure = true,
                 .linesKeepTheirBlanks = true},
    .readDirectory = ReadDirectory,
    .manifestLine = ManifestLine,
    .extractEntry = ExtractGadget,
    .packEntry = PackGadget,
    .finishRebuild = FinishRebuild,
    .entryOutputs = GadgetOutputs,
    .lineFileName = GadgetLineFileName,
    .writeManifestHead = WriteManifestHead,
    .readManifestHead = ReadManifestHead,
};

// Packs the gadget of a manifest line, its value, a tab and its name, with its image files
// in their order: the image records first, then each image's pixels. Images are stored as
// read, not cropped.
StepResult PackGadget(BankPacker& packer, const std::string& line, GadgetEntry& entry) {
    const std::wstring text = AnsiToWide(line);
    int position = 0;
    entry.gadgetValue = ParseDecimal(NextToken(text, L"\t", position));
    const std::string name = WideToAnsi(NextToken(text, L"\t", position));
    // A name cut to fit the field would no longer find its images.
    if (StepResult named = StoreEntryName(kGdgFormat.settings, entry.name, name); !named) return named;
    if (!HasPlainImageFileNames(name)) {
        return StepResult::Refused(
            Format(L"The gadget name '%s' in GDGDATA.TXT is not a plain file name.", {ShownName(name)}));
    }
    const std::vector<std::wstring> imageFiles = rebuildImages->ImagesOf(name);
    entry.numImages = static_cast<std::uint32_t>(imageFiles.size());
    if (StepResult placed = packer.Place(sizeof(GadgetImageRecord) * imageFiles.size(), AnsiToWide(name),
                                         entry.tableOffset);
        !placed) {
        return placed;
    }
    std::vector<GadgetImageRecord> records;
    records.reserve(imageFiles.size());
    StepResult read;  // what the loads of the images say, in order
    for (const std::wstring& imageFile : imageFiles) {
        PackedImage packed;
        if (!read.Take(PackLooseImage(packer, imageFile, packed))) return read;
        const GadgetImageRecord record{packed.width, packed.height, packed.dataSize, packed.dataOffset};
        records.push_back(record);
    }
    if (!records.empty()) {
        packer.WriteAt(entry.tableOffset, records.data(), records.size() * sizeof(GadgetImageRecord));
    }
    return read;
}

}  // namespace

GadgetBank& TheGadgetBank() {
    static GadgetBank bank;
    return bank;
}

void ResetGadgetBank() { TheGadgetBank() = GadgetBank{}; }

std::string GadgetName(const GadgetEntry& entry) { return NameFieldText(entry.name); }

void SetGdgFilePath(const std::wstring& path) { SetBankPaths(kGdgFormat.settings, TheGadgetBank(), path); }

bool LoadGdgFile(const std::wstring& path) { return LoadBank(kGdgFormat, TheGadgetBank(), path); }

void PlanGdgExtract(OutputGate& gate) { PlanBankExtract(kGdgFormat, TheGadgetBank(), gate); }

StepResult ExtractGdgFile() { return ExtractBankFiles(kGdgFormat, TheGadgetBank()); }

StepResult RebuildGdgFile() {
    const GadgetImageIndex images = GadgetImageIndex::OfCurrentFolder();
    const RebuildImagesScope scope(images);
    return RebuildBankFile(kGdgFormat, TheGadgetBank());
}

bool ReadGadgetImage(int gadgetNumber, int imageNumber, BinaryFile& gdgFile, TgaImage& image) {
    const GadgetBank& bank = TheGadgetBank();
    if (gadgetNumber < 0 || static_cast<std::size_t>(gadgetNumber) >= bank.entries.size()) return false;
    CheckedReader reader(gdgFile);
    const StepResult read = ReadImage(bank.entries[static_cast<std::size_t>(gadgetNumber)], imageNumber, reader, image);
    ShowProblems(read);
    return read.succeeded;
}

}  // namespace tarnwick
