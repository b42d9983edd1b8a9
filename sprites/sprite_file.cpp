#include "sprites/sprite_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "formats/byte_order.h"
#include "formats/checked_reader.h"
#include "formats/file_in_use.h"
#include "formats/output_gate.h"
#include "formats/packed_file_scope.h"
#include "imaging/image_limit.h"
#include "platform/binary_file.h"
#include "platform/folder.h"
#include "platform/replacement_file.h"
#include "platform/text.h"
#include "platform/user_interface.h"
#include "sprites/sprite_pixels.h"

namespace tarnwick {

namespace {

constexpr std::uint16_t kSpritesMarker = 1001;
constexpr std::uint16_t kSequencesMarker = 1002;
constexpr std::uint16_t kRotoSpritesMarker = 1003;
constexpr std::uint8_t kTopDownRows = 0x20;
// A legacy sprite decodes to at most this many pixels per byte of its run-length data: an
// empty row of 2048 pixels takes the 2 bytes of its row-table entry, a fill run of 255 pixels
// takes 2 bytes. A record that claims more describes no sprite its data could draw, and is
// not worth the memory.
constexpr std::uint64_t kLegacyPixelsPerDataByte = 1024;
// The decoded pixels of a file may take this much more memory than the file has bytes, and
// no more: legacy run-length sprites grow as they are decoded, and the records of an STM file
// may all point at one block of pixels. A file that would take more is refused.
constexpr std::uint64_t kDecodedBeyondFileBytes = std::uint64_t{64} << 20;

#pragma pack(push, 1)
struct SpriteRecord {
    std::uint16_t width;
    std::uint16_t height;
    std::int16_t originX;
    std::int16_t originY;
    std::uint32_t dataSize;
    std::uint16_t bitsPerPixel;
    std::uint16_t reserved;
};
struct LegacySpriteRecord {
    std::uint16_t width;
    std::uint16_t height;
    std::int16_t originX;
    std::int16_t originY;
    std::uint32_t dataSize;
};
struct SequenceRecord {
    std::uint16_t NumFrames;
    std::uint16_t flags;
    std::uint32_t unused;  // no meaning; written as 0
};
struct RotoSpriteRecord {
    std::uint16_t NumFacings;
    std::uint32_t unused;  // no meaning; written as 0
};
struct StmHeader {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t count;  // the low 16 bits count the sprites
};
// Each field a 32-bit word of which the low 16 bits count, except the offset.
struct StmSpriteRecord {
    std::uint32_t originX;
    std::uint32_t originY;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t pixelOffset;  // from the start of the file
};
#pragma pack(pop)
static_assert(sizeof(SpriteRecord) == 16);
static_assert(sizeof(LegacySpriteRecord) == 12);
static_assert(sizeof(SequenceRecord) == 8);
static_assert(sizeof(RotoSpriteRecord) == 6);
static_assert(sizeof(StmHeader) == 12);
static_assert(sizeof(StmSpriteRecord) == 20);

struct SpriteTables {
    std::wstring path;
    // What the decoded pixels may take in all, and what is left of it.
    std::uint64_t pixelLimit = 0;
    std::uint64_t pixelAllowance = 0;
    SpriteFileHeader header;
    std::vector<Sprite> sprites;
    std::vector<Sequence> sequences;
    std::vector<RotoSprite> rotoSprites;
    std::optional<StmWords> stmWords;
};

std::uint64_t PixelBytes(std::uint16_t width, std::uint16_t height) { return std::uint64_t{width} * height * 4; }

// Charges the decoded pixels of a sprite against the file's allowance; false, after saying
// why, when the image would be too large to hold or the file's sprites would take more than
// the allowance.
bool ChargePixels(std::uint16_t width, std::uint16_t height, SpriteTables& tables) {
    if (!FitsImageLimit(width, height)) {
        ShowModuleMessage(ImageTooLargeMessage(L"A sprite of the file", width, height));
        return false;
    }
    if (PixelBytes(width, height) > tables.pixelAllowance) {
        ShowModuleMessage(Format(L"The sprites of %s would take more than %d MB of memory once decoded, far more than "
                                 L"the file holds, so it was not read.",
                                 {FileNamePart(tables.path),
                                  static_cast<long long>(tables.pixelLimit >> 20)}));
        return false;
    }
    tables.pixelAllowance -= PixelBytes(width, height);
    return true;
}

// Reads a table of `count` entries, each at least `smallestEntry` bytes, after checking that
// the file holds that many before anything is allocated.
template <typename Reader, typename Entry, typename ReadEntry>
bool ReadTable(Reader& reader, std::uint64_t& at, std::uint64_t count, std::uint64_t smallestEntry,
               std::vector<Entry>& table, ReadEntry readEntry) {
    if (!reader.Contains(at, count * smallestEntry)) return false;
    table.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        Entry entry;
        if (!readEntry(entry)) return false;
        table.push_back(std::move(entry));
    }
    return true;
}

template <typename Reader>
bool ReadMarker(Reader& reader, std::uint64_t& at, std::uint16_t expected) {
    std::uint16_t marker = 0;
    if (!reader.ReadRecordAt(at, marker) || marker != expected) return false;
    at += sizeof marker;
    return true;
}

// Notes where a sprite's pixels lie, once the file is known to hold what they are decoded from.
bool FindSprPixels(std::uint64_t at, bool legacy, Sprite& sprite, SpriteTables& tables) {
    const std::uint64_t pixelBytes = PixelBytes(sprite.width, sprite.height);
    if (pixelBytes == 0) return true;  // nothing to show
    if (!legacy && sprite.dataSize < pixelBytes) return false;
    if (legacy && pixelBytes / 4 > kLegacyPixelsPerDataByte * sprite.dataSize) return false;
    if (!ChargePixels(sprite.width, sprite.height, tables)) return false;
    sprite.stored = legacy ? StoredPixels::RunLength : StoredPixels::Raw;
    sprite.pixelOffset = at;
    return true;
}

bool ReadSprSprite(CheckedReader& reader, std::uint64_t& at, bool legacy, Sprite& sprite, SpriteTables& tables) {
    if (legacy) {
        LegacySpriteRecord record;
        if (!reader.ReadRecordAt(at, record)) return false;
        at += sizeof record;
        sprite = Sprite{record.width, record.height, record.originX, record.originY, record.dataSize, 16, nullptr};
    } else {
        SpriteRecord record;
        if (!reader.ReadRecordAt(at, record)) return false;
        at += sizeof record;
        sprite = Sprite{record.width, record.height, record.originX, record.originY, record.dataSize,
                        record.bitsPerPixel, nullptr};
    }
    if (!reader.Contains(at, sprite.dataSize)) return false;
    if (sprite.dataSize != 0 && !FindSprPixels(at, legacy, sprite, tables)) return false;
    at += sprite.dataSize;
    return true;
}

template <typename Reader>
bool ReadIndices(Reader& reader, std::uint64_t& at, std::uint16_t count, std::vector<std::uint16_t>& values) {
    if (!reader.ReadRecordsAt(at, count, values)) return false;
    at += std::uint64_t{count} * 2;
    return true;
}

// Reads the sequence and roto sprite tables, which lie together after the last sprite's pixels,
// a window of the file at a time instead of a read for each small record; every record is
// still checked against the file's length first.
class TableReader {
public:
    explicit TableReader(CheckedReader& file) : file_(file) {}

    bool Contains(std::uint64_t offset, std::uint64_t size) const { return file_.Contains(offset, size); }

    template <typename Record>
    bool ReadRecordAt(std::uint64_t offset, Record& record) {
        static_assert(std::is_trivially_copyable_v<Record>);
        const std::uint8_t* bytes = Bytes(offset, sizeof(Record));
        if (bytes == nullptr) return false;
        std::memcpy(&record, bytes, sizeof(Record));
        return true;
    }

    template <typename Record>
    bool ReadRecordsAt(std::uint64_t offset, std::uint64_t count, std::vector<Record>& records) {
        static_assert(std::is_trivially_copyable_v<Record>);
        if (count > file_.Length() / sizeof(Record) || !file_.Contains(offset, count * sizeof(Record))) return false;
        std::vector<Record> read(static_cast<std::size_t>(count));
        if (count != 0) {
            const std::uint8_t* bytes = Bytes(offset, count * sizeof(Record));
            if (bytes == nullptr) return false;
            std::memcpy(read.data(), bytes, static_cast<std::size_t>(count * sizeof(Record)));
        }
        records = std::move(read);
        return true;
    }

private:
    static constexpr std::uint64_t kWindow = 64 * 1024;

    // The `size` (> 0) bytes at `offset`, read with the rest of their window when not held
    // yet; null when they don't lie in the file.
    const std::uint8_t* Bytes(std::uint64_t offset, std::uint64_t size) {
        if (!file_.Contains(offset, size)) return nullptr;
        if (offset < start_ || offset - start_ > window_.size() || size > window_.size() - (offset - start_)) {
            const std::uint64_t wanted = std::max(size, std::min(kWindow, file_.Length() - offset));
            if (!file_.ReadBytesAt(offset, wanted, window_)) return nullptr;
            start_ = offset;
        }
        return window_.data() + (offset - start_);
    }

    CheckedReader& file_;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> window_;
};

bool ReadSpr(CheckedReader& reader, SpriteTables& tables) {
    SpriteFileHeader& header = tables.header;
    std::uint64_t at = 0;
    if (!reader.ReadRecordAt(at, header) || header.Header != kSprMagic || header.headerMarker != kSprHeaderMarker) {
        return false;
    }
    at += sizeof header;
    if (!ReadMarker(reader, at, kSpritesMarker)) return false;
    const bool legacy = header.Version != kSprVersion;
    const std::uint64_t recordSize = legacy ? sizeof(LegacySpriteRecord) : sizeof(SpriteRecord);
    if (!ReadTable(reader, at, header.NumSprites, recordSize, tables.sprites,
                   [&](Sprite& sprite) { return ReadSprSprite(reader, at, legacy, sprite, tables); })) {
        return false;
    }
    TableReader records(reader);
    if (!ReadMarker(records, at, kSequencesMarker)) return false;
    if (!ReadTable(records, at, header.NumSequences, sizeof(SequenceRecord), tables.sequences, [&](Sequence& sequence) {
            SequenceRecord record;
            if (!records.ReadRecordAt(at, record)) return false;
            at += sizeof record;
            sequence.NumFrames = record.NumFrames;
            sequence.flags = record.flags;
            return ReadIndices(records, at, record.NumFrames, sequence.frames);
        })) {
        return false;
    }
    if (!ReadMarker(records, at, kRotoSpritesMarker)) return false;
    return ReadTable(records, at, header.NumRotoSprites, sizeof(RotoSpriteRecord), tables.rotoSprites,
                     [&](RotoSprite& roto) {
                         RotoSpriteRecord record;
                         if (!records.ReadRecordAt(at, record)) return false;
                         at += sizeof record;
                         roto.NumFacings = record.NumFacings;
                         return ReadIndices(records, at, record.NumFacings, roto.facings);
                     });
}

bool ReadStmSprite(CheckedReader& reader, const StmSpriteRecord& record, Sprite& sprite, SpriteTables& tables) {
    sprite.width = static_cast<std::uint16_t>(record.width);
    sprite.height = static_cast<std::uint16_t>(record.height);
    sprite.originX = static_cast<std::int16_t>(record.originX);
    sprite.originY = static_cast<std::int16_t>(record.originY);
    sprite.bitsPerPixel = 32;
    const std::uint64_t pixelBytes = PixelBytes(sprite.width, sprite.height);
    // Pixels outside the file describe no sprite.
    if (!reader.Contains(record.pixelOffset, pixelBytes) || pixelBytes > UINT32_MAX) return false;
    sprite.dataSize = static_cast<std::uint32_t>(pixelBytes);
    if (pixelBytes == 0) return true;
    if (!ChargePixels(sprite.width, sprite.height, tables)) return false;
    sprite.stored = StoredPixels::StmLevels;
    sprite.pixelOffset = record.pixelOffset;
    return true;
}

bool ReadStm(CheckedReader& reader, SpriteTables& tables) {
    StmHeader stm;
    if (!reader.ReadRecordAt(0, stm)) return false;
    const auto count = static_cast<std::uint16_t>(stm.count);
    tables.header = SpriteFileHeader{stm.magic, stm.version, kSprHeaderMarker, count, count, 0, 0};
    tables.stmWords = StmWords{stm.magic, stm.version};
    std::vector<StmSpriteRecord> records;
    if (!reader.ReadRecordsAt(sizeof stm, count, records)) return false;
    tables.sprites.reserve(count);
    tables.sequences.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        Sprite sprite;
        if (!ReadStmSprite(reader, records[i], sprite, tables)) return false;
        tables.sprites.push_back(std::move(sprite));
        tables.sequences.push_back(Sequence{1, 0, {i}, -1});
    }
    return true;
}

// Collects the small records and pixel blocks of a file being written and hands them to the
// file in large writes; large pixel blocks go straight to the file.
class RecordWriter {
public:
    explicit RecordWriter(BinaryFile& file) : file_(file) {}

    template <typename Record>
    void Put(const Record& record) {
        static_assert(std::is_trivially_copyable_v<Record>);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
        pending_.insert(pending_.end(), bytes, bytes + sizeof record);
        if (pending_.size() >= kFlushSize) Flush();
    }
    void PutIndices(const std::vector<std::uint16_t>& values) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(values.data());
        pending_.insert(pending_.end(), bytes, bytes + values.size() * 2);
        if (pending_.size() >= kFlushSize) Flush();
    }
    void PutBlock(const std::uint8_t* bytes, std::size_t size) {
        if (size < kFlushSize) {
            pending_.insert(pending_.end(), bytes, bytes + size);
            if (pending_.size() >= kFlushSize) Flush();
            return;
        }
        Flush();
        file_.Write(bytes, size);
    }
    void Flush() {
        file_.Write(pending_.data(), pending_.size());
        pending_.clear();
    }

private:
    static constexpr std::size_t kFlushSize = std::size_t{1} << 18;
    BinaryFile& file_;
    std::vector<std::uint8_t> pending_;
};

// The size of the image a sprite is written with: its held image, else its stored pixels.
struct WrittenSize {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};
WrittenSize WrittenSizeOf(const Sprite& sprite) {
    if (sprite.image) return {sprite.image->width, sprite.image->height};
    if (sprite.stored != StoredPixels::None) return {sprite.width, sprite.height};
    return {};
}

bool StmCanHoldSprites(const SpriteStore& store, std::size_t spriteCount) {
    if (!store.rotoSprites.empty() || store.header.NumRotoFacings != 0) return false;
    if (store.sequences.size() != spriteCount) return false;
    for (std::size_t i = 0; i < store.sequences.size(); ++i) {
        const Sequence& sequence = store.sequences[i];
        if (sequence.flags != 0 || sequence.frames.size() != 1 || sequence.frames[0] != i) return false;
    }
    return true;
}

// What the writer says of the file it writes, by the store's sprite file name.
std::wstring ShownSpriteFile() { return ShownName(FileNamePart(TheSpriteStore().spriteFileName)); }

StepResult CannotCreateSpriteFile() {
    const std::wstring name = ShownSpriteFile();
    return InUseNotice(TheSpriteStore().spriteFileName)
        .Take(StepResult::Refused(Format(L"Could not create new %s file %s. Is the original open or read-only?",
                                         {std::wstring(IsStmFileName(name) ? L"STM" : L"SPR"), name})));
}

StepResult GrowsPast4Gb() {
    return StepResult::Refused(Format(L"%s would grow past the 4 GB a sprite file can address.", {ShownSpriteFile()}));
}

// Creates the new sprite file through the output gate of its folder, where the description it
// is made from is reserved. Fails carrying why the gate refuses it, if it does.
StepResult CreateSpriteFile(const SpriteStore& store, ReplacementFile& file) {
    OutputGateScope gateScope(FolderPart(store.spriteFileName));
    OutputGate& gate = gateScope.Gate();
    if (!store.descriptionFileName.empty()) {
        gate.Reserve(FileNamePart(store.descriptionFileName), L"the description the rebuild reads");
    }
    const OutputOwner owner{L"sprite file", FileNamePart(store.spriteFileName)};
    if (gate.Create(owner, owner.name, file)) return StepResult::Success();
    return gate.Refusal(owner);
}

}  // namespace

struct SpriteFileWriter::Output {
    ReplacementFile file;
    RecordWriter writer{file.File()};
    bool stm = false;
    std::vector<StmSpriteRecord> stmRecords;  // an STM file's records, written last in their place
    std::uint64_t end = 0;  // bytes written so far, with those still collected
    std::vector<std::uint8_t> levels;
    std::size_t roundedSprites = 0;  // whose pixels lay between the levels
    // The pixels of sprites that are stored, not held, decoded one at a time.
    std::unique_ptr<StoredSpriteReader> stored;
    std::vector<std::uint8_t> decoded;
};

SpriteFileWriter::SpriteFileWriter() = default;
SpriteFileWriter::~SpriteFileWriter() = default;

StepResult SpriteFileWriter::Begin(std::size_t spriteCount) {
    SpriteStore& store = TheSpriteStore();
    if (store.spriteFileName.empty()) {
        std::wstring name = store.descriptionFileName;
        if (name.size() >= 4 && EqualsIgnoringAsciiCase(std::wstring_view(name).substr(name.size() - 4), L".txt")) {
            name.resize(name.size() - 4);
        }
        store.spriteFileName = name;
    }
    if (store.spriteFileName.empty()) return StepResult::Failure();
    const bool stm = IsStmFileName(store.spriteFileName);
    if (stm && !StmCanHoldSprites(store, spriteCount)) {
        return StepResult::Refused(Format(L"%s is an STM file, which holds one sequence of one frame per sprite, in "
                                          L"sprite order, and no roto sprites; its description asks for more, so it was "
                                          L"not rebuilt.",
                                          {ShownSpriteFile()}));
    }
    auto output = std::make_unique<Output>();
    if (StepResult created = CreateSpriteFile(store, output->file); !created) {
        return created.Take(CannotCreateSpriteFile());
    }
    output->stm = stm;
    const auto count = static_cast<std::uint16_t>(spriteCount);
    if (stm) {
        const StmWords words = store.stmWords.value_or(StmWords{store.header.Header, store.header.Version});
        output->writer.Put(StmHeader{words.magic, words.version, count});
        // The records take their place now and their values once the pixels are written.
        for (std::size_t i = 0; i < spriteCount; ++i) output->writer.Put(StmSpriteRecord{});
        output->end = sizeof(StmHeader) + sizeof(StmSpriteRecord) * std::uint64_t{spriteCount};
        output->stmRecords.reserve(spriteCount);
    } else {
        SpriteFileHeader header = store.header;
        header.Header = kSprMagic;
        header.Version = kSprVersion;  // every sprite is written as raw 32-bit pixels
        header.headerMarker = kSprHeaderMarker;
        header.NumSprites = count;
        header.NumSequences = static_cast<std::uint16_t>(store.sequences.size());
        header.NumRotoSprites = static_cast<std::uint16_t>(store.rotoSprites.size());
        output->writer.Put(header);
        output->writer.Put(kSpritesMarker);
        output->end = sizeof header + sizeof kSpritesMarker;
    }
    output_ = std::move(output);
    return StepResult::Success();
}

StepResult SpriteFileWriter::Put(const Sprite& sprite) {
    const WrittenSize written = WrittenSizeOf(sprite);
    const std::uint64_t size = PixelBytes(written.width, written.height);
    if (size > UINT32_MAX) return GrowsPast4Gb();
    const auto dataSize = static_cast<std::uint32_t>(size);
    Output& out = *output_;
    const std::uint8_t* pixels = sprite.image ? sprite.image->pixels.get() : nullptr;
    if (pixels == nullptr && dataSize != 0) {
        if (!out.stored) out.stored = std::make_unique<StoredSpriteReader>();
        out.decoded.resize(dataSize);
        if (!out.stored->Decode(sprite, out.decoded.data())) {
            return StepResult::Refused(Format(L"The pixels of %s could not be read again from the file they came from, "
                                              L"so it was not written.",
                                              {ShownSpriteFile()}));
        }
        pixels = out.decoded.data();
    }
    // A sprite without pixels keeps its size in the SPR layout.
    const std::uint16_t width = dataSize != 0 ? written.width : sprite.width;
    const std::uint16_t height = dataSize != 0 ? written.height : sprite.height;
    lastPlaced_ = Placed{};
    if (!out.stm) {
        out.writer.Put(SpriteRecord{width, height, sprite.originX, sprite.originY, dataSize, 32, 0});
        out.end += sizeof(SpriteRecord);
        if (dataSize != 0) {
            out.writer.PutBlock(pixels, dataSize);
            lastPlaced_ = Placed{StoredPixels::Raw, out.end};
        }
        out.end += dataSize;
        return StepResult::Success();
    }
    // Each sprite's pixels start where its 32-bit offset can reach.
    if (out.end > UINT32_MAX) return GrowsPast4Gb();
    out.stmRecords.push_back(StmSpriteRecord{static_cast<std::uint32_t>(std::int32_t{sprite.originX}),
                                             static_cast<std::uint32_t>(std::int32_t{sprite.originY}),
                                             written.width, written.height, static_cast<std::uint32_t>(out.end)});
    if (dataSize != 0) {
        out.levels.resize(dataSize);
        // A frame an editor saved holds colours and alpha between the levels an STM file keeps.
        if (!ReduceToStmLevels(pixels, dataSize / 4, out.levels.data())) ++out.roundedSprites;
        out.writer.PutBlock(out.levels.data(), dataSize);
        lastPlaced_ = Placed{StoredPixels::StmLevels, out.end};
    }
    out.end += dataSize;
    return StepResult::Success();
}

StepResult SpriteFileWriter::Finish() {
    SpriteStore& store = TheSpriteStore();
    Output& out = *output_;
    if (out.stm) {
        out.writer.Flush();
        out.file.File().Seek(sizeof(StmHeader));
        for (const StmSpriteRecord& record : out.stmRecords) out.writer.Put(record);
    } else {
        out.writer.Put(kSequencesMarker);
        for (const Sequence& sequence : store.sequences) {
            out.writer.Put(SequenceRecord{sequence.NumFrames, sequence.flags, 0});
            out.writer.PutIndices(sequence.frames);
        }
        out.writer.Put(kRotoSpritesMarker);
        for (const RotoSprite& roto : store.rotoSprites) {
            out.writer.Put(RotoSpriteRecord{roto.NumFacings, 0});
            out.writer.PutIndices(roto.facings);
        }
    }
    out.writer.Flush();
    // The file read may be the one replaced.
    out.stored.reset();
    ReleasePackedFile(store.spriteFileName);
    const bool committed = out.file.Commit();
    const std::size_t rounded = out.roundedSprites;
    output_.reset();
    if (!committed) return CannotCreateSpriteFile();
    // Stored pixels are read from their file later, whatever the current folder is by then.
    store.storedPixelsFile = FullPath(store.spriteFileName);
    store.storedPixelsStart = 0;
    store.storedPixelsLength = UINT64_MAX;
    StepResult finished;
    if (rounded != 0) {
        const std::wstring sprites = rounded == 1 ? L"1 sprite" : Format(L"%d sprites", {static_cast<long long>(rounded)});
        finished.Change(Format(L"%s: the colours of %s are rounded to 5 bits and their alpha to 33 levels, which is what "
                               L"an STM file holds.",
                               {ShownName(FileNamePart(store.spriteFileName)), sprites}));
    }
    return finished;
}

namespace {

// Reads the sprite file `name` whose bytes are the `length` bytes at `start` of `path` into
// `store`.
bool LoadSpriteBytes(const std::wstring& name, const std::wstring& path, std::uint64_t start, std::uint64_t length,
                     SpriteStore& store) {
    if (name.empty()) return false;
    const bool readAsStm = IsStmFileName(name);
    const std::shared_ptr<BinaryFile> file = OpenPackedFileForCommand(path);
    if (!file->IsOpen()) return false;
    FreeSpriteStore(store);
    store.stmWords.reset();
    CheckedReader reader(*file, start, length);
    SpriteTables tables;
    tables.path = name;
    tables.pixelLimit = reader.Length() + kDecodedBeyondFileBytes;
    tables.pixelAllowance = tables.pixelLimit;
    if (!(readAsStm ? ReadStm(reader, tables) : ReadSpr(reader, tables))) return false;
    store.header = tables.header;
    store.sprites = std::move(tables.sprites);
    store.sequences = std::move(tables.sequences);
    store.rotoSprites = std::move(tables.rotoSprites);
    store.stmWords = tables.stmWords;
    store.storedPixelsFile = FullPath(path);
    store.storedPixelsStart = start;
    store.storedPixelsLength = length;
    SetSpriteFileName(store, name);
    return true;
}

}  // namespace

bool LoadSpriteFile(const std::wstring& path) { return LoadSpriteBytes(path, path, 0, UINT64_MAX, TheSpriteStore()); }

bool LoadSpriteMember(const std::wstring& name, const std::wstring& packedFilePath, std::uint64_t start,
                      std::uint64_t length) {
    return LoadSpriteBytes(name, packedFilePath, start, length, TheSpriteStore());
}

bool LoadSpriteMember(const std::wstring& name, const std::wstring& packedFilePath, std::uint64_t start,
                      std::uint64_t length, SpriteStore& store) {
    return LoadSpriteBytes(name, packedFilePath, start, length, store);
}

bool HasPixels(const Sprite& sprite) { return sprite.image || sprite.stored != StoredPixels::None; }

struct StoredSpriteReader::Source {
    std::shared_ptr<BinaryFile> file;
    std::optional<CheckedReader> reader;
};

StoredSpriteReader::StoredSpriteReader() : StoredSpriteReader(TheSpriteStore()) {}

StoredSpriteReader::StoredSpriteReader(const SpriteStore& store) {
    if (store.storedPixelsFile.empty()) return;
    auto source = std::make_unique<Source>();
    source->file = OpenPackedFileForCommand(store.storedPixelsFile);
    if (!source->file->IsOpen()) return;
    source->reader.emplace(*source->file, store.storedPixelsStart, store.storedPixelsLength);
    source_ = std::move(source);
}

StoredSpriteReader::~StoredSpriteReader() = default;

bool StoredSpriteReader::Decode(const Sprite& sprite, std::uint8_t* pixels) {
    if (!source_) return false;
    CheckedReader& reader = *source_->reader;
    const std::uint64_t pixelBytes = PixelBytes(sprite.width, sprite.height);
    switch (sprite.stored) {
        case StoredPixels::None:
            return false;
        case StoredPixels::Raw:
            return reader.ReadAt(sprite.pixelOffset, pixelBytes, pixels);
        case StoredPixels::RunLength:
            if (!reader.ReadBytesAt(sprite.pixelOffset, sprite.dataSize, data_)) return false;
            DecodeRunLengthSprite(data_, sprite.width, sprite.height, pixels);
            return true;
        case StoredPixels::StmLevels:
            if (!reader.ReadAt(sprite.pixelOffset, pixelBytes, pixels)) return false;
            ExpandStmPixels(pixels, pixelBytes / 4);
            return true;
    }
    return false;
}

TgaSaveResult StoredSpriteReader::SaveFrameFile(const Sprite& sprite, const std::wstring& fileName) {
    BinaryFile frame;
    if (sprite.image) {
        if (!sprite.image->pixels) return {};
        if (!CreateOutput(fileName, frame, ShareMode::DenyWrite)) return TgaSaveResult{false, frame.OpenError()};
        return TgaSaveResult{sprite.image->Write(frame), 0};
    }
    const std::uint64_t pixelBytes = PixelBytes(sprite.width, sprite.height);
    if (sprite.stored == StoredPixels::Raw && source_) {
        // No frame file is begun for pixels the file no longer holds.
        if (!source_->reader->Contains(sprite.pixelOffset, pixelBytes)) return {};
        if (!CreateOutput(fileName, frame, ShareMode::DenyWrite)) return TgaSaveResult{false, frame.OpenError()};
        WriteTgaHeader(frame, kTopDownRows, sprite.width, sprite.height, 32);
        return TgaSaveResult{source_->reader->CopyRangeTo(sprite.pixelOffset, pixelBytes, frame), 0};
    }
    // Decoded behind the header, so that the file takes one write.
    frame_.resize(kTgaHeaderBytes + static_cast<std::size_t>(pixelBytes));
    if (!Decode(sprite, frame_.data() + kTgaHeaderBytes)) return {};
    EncodeTgaHeader(kTopDownRows, sprite.width, sprite.height, 32, frame_.data());
    if (!CreateOutput(fileName, frame, ShareMode::DenyWrite)) return TgaSaveResult{false, frame.OpenError()};
    frame.Write(frame_.data(), frame_.size());
    frame.Close();
    return TgaSaveResult{true, 0};
}

const TgaImage* SpriteImage(Sprite& sprite) { return SpriteImage(sprite, TheSpriteStore()); }

const TgaImage* SpriteImage(Sprite& sprite, const SpriteStore& store) {
    if (sprite.image || sprite.stored == StoredPixels::None) return sprite.image.get();
    auto image = std::make_unique<TgaImage>();
    image->imageType = 2;
    image->width = sprite.width;
    image->height = sprite.height;
    image->bitsPerPixel = 32;
    image->descriptor = kTopDownRows;
    image->pixels.reset(new (std::nothrow) std::uint8_t[PixelBytes(sprite.width, sprite.height)]);
    if (!image->pixels || !StoredSpriteReader(store).Decode(sprite, image->pixels.get())) return nullptr;
    sprite.image = std::move(image);
    return sprite.image.get();
}

bool StmCanHold(const SpriteStore& store) { return StmCanHoldSprites(store, store.sprites.size()); }

StepResult WriteSpriteFile() {
    SpriteStore& store = TheSpriteStore();
    SpriteFileWriter writer;
    std::vector<SpriteFileWriter::Placed> placed;
    placed.reserve(store.sprites.size());
    StepResult result = writer.Begin(store.sprites.size());
    for (auto sprite = store.sprites.begin(); result && sprite != store.sprites.end(); ++sprite) {
        result = writer.Put(*sprite);
        placed.push_back(writer.LastPlaced());
    }
    if (result) result = writer.Finish();
    if (!result) return result;
    // The old file, and where its pixels lay, is gone.
    for (std::size_t i = 0; i < store.sprites.size(); ++i) {
        store.sprites[i].stored = placed[i].stored;
        store.sprites[i].pixelOffset = placed[i].pixelOffset;
    }
    return result;
}

bool SaveSpriteFile() { return WriteSpriteFile().succeeded; }

}  // namespace tarnwick
