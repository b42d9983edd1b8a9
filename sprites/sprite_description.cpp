#include "sprites/sprite_description.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "formats/command_progress.h"
#include "formats/output_gate.h"
#include "imaging/loose_image_reader.h"
#include "imaging/tga_image.h"
#include "platform/folder.h"
#include "platform/profile_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/user_interface.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_pixels.h"
#include "sprites/sprite_store.h"

namespace tarnwick {

namespace {

constexpr const wchar_t* kHeaderSection = L"SpriteFileHeader";
constexpr const wchar_t* kSetSection = L"SpriteSet";
constexpr const wchar_t* kSpritesSection = L"Sprites";
constexpr const wchar_t* kMagicText = L"IRPS";
constexpr std::int32_t kDefaultVersion = 1;
constexpr std::uint8_t kFrameDescriptor = 0x20;  // rows top to bottom, as every frame file of a sprite

long long Number(long long value) { return value; }

// The frame files are named after the description without its ".txt": after the sprite file's
// own name as the system holds it, whatever characters it has.
std::wstring FrameBaseName(const std::wstring& descriptionFileName) {
    std::wstring name = FileNamePart(descriptionFileName);
    if (name.size() >= 4 && EqualsIgnoringAsciiCase(std::wstring_view(name).substr(name.size() - 4), L".txt")) {
        name.resize(name.size() - 4);
    }
    return name;
}

// The description is in the ANSI code page, as every list of the program, unless the names it
// lists hold characters the code page has not: then it is UTF-8, so that each name it lists is
// the name of the file written.
TextEncoding DescriptionEncoding(const std::wstring& frameBaseName) {
    return FitsAnsiCodePage(frameBaseName) ? TextEncoding::Ansi : TextEncoding::Utf8;
}

void WriteLine(TextFile& text, std::wstring_view format, std::initializer_list<FormatArg> args) {
    text.Write(FormatAnsi(format, args));
}

void WriteSequence(TextFile& text, int index, const Sequence& sequence) {
    WriteLine(text, L"\n[%s%d]\n", {std::wstring(L"Sequence"), Number(index)});
    WriteLine(text, L"%s=%d\n", {std::wstring(L"Type"), Number(sequence.Type())});
    WriteLine(text, L"%s=%d\n", {std::wstring(L"Mode"), Number(sequence.Mode())});
    WriteLine(text, L"%s=%d\n", {std::wstring(L"Orient"), Number(sequence.Orient())});
    WriteLine(text, L"%s=%d\n", {std::wstring(L"NumFrames"), Number(sequence.NumFrames)});
    for (std::size_t k = 0; k < sequence.frames.size(); ++k) {
        WriteLine(text, L"%s%d=%d\n", {std::wstring(L"Frame"), Number(static_cast<long long>(k)), Number(sequence.frames[k])});
    }
}

void WriteRotoSprite(TextFile& text, int index, const RotoSprite& roto) {
    WriteLine(text, L"\n[%s%d]\n", {std::wstring(L"RotoSprite"), Number(index)});
    WriteLine(text, L"%s=%d\n", {std::wstring(L"NumFacings"), Number(roto.NumFacings)});
    for (std::size_t k = 0; k < roto.facings.size(); ++k) {
        WriteLine(text, L"%s%d=%d\n", {std::wstring(L"Facing"), Number(static_cast<long long>(k)), Number(roto.facings[k])});
    }
}

// `name` followed by `index` in decimal, as the description's keys and sections are named.
std::wstring Numbered(std::wstring_view name, std::size_t index) {
    std::wstring text(name);
    AppendDecimal(text, index);
    return text;
}

std::uint16_t ReadCount(const ProfileFile& profile, std::wstring_view section, std::wstring_view key) {
    return static_cast<std::uint16_t>(profile.ReadInt(section, key, 0));
}

// The integer after the last "." of `text` (all of it when there is none), and `text` cut at
// that ".": nothing is left when there is none.
int TakeLastField(std::wstring_view& text) {
    const std::size_t dot = text.rfind(L'.');
    const std::wstring_view field = dot == std::wstring_view::npos ? text : text.substr(dot + 1);
    text = dot == std::wstring_view::npos ? std::wstring_view() : text.substr(0, dot);
    return ParseDecimal(field);
}

// Reads the frame files of a description one after another, each into the same buffers.
struct FrameFiles {
    LooseImageReader reader;
};

// Loads, converts and crops the frame file of one sprite; fails saying why. Running out of
// memory throws std::bad_alloc, which the command reports.
StepResult ReadSprite(const std::wstring& frameName, const std::wstring& descriptionName, FrameFiles& frames,
                Sprite& sprite) {
    if (!IsPlainFileName(frameName)) {
        return StepResult::Refused(Format(L"The frame file name '%s' in %s is not a plain file name, so it was not read.",
                                          {ShownName(frameName), FileNamePart(descriptionName)}));
    }
    StepResult read = frames.reader.Read(frameName);
    if (frames.reader.OpenFailed()) return StepResult::Refused(Format(L"Error loading file %s.", {ShownName(frameName)}));
    if (!read) return read;
    const LooseImage& frame = frames.reader.Image();
    // A frame of 16-bit pixels becomes 32 bits, opaque, so that it is cropped and stored like
    // any other.
    const std::uint8_t* pixels = frames.reader.ThirtyTwoBitPixels(FiveBitLevels::TimesEight);
    // The sprite holds the frame's opaque rectangle, copied once from the file's pixels.
    const KeptRect kept = KeptRect::Of(pixels, frame.width, frame.height, 32);
    std::unique_ptr<TgaImage> image = CopyKept(frame, pixels, 32, kept);
    if (!image) throw std::bad_alloc();
    const std::uint64_t dataSize = std::uint64_t{image->width} * image->height * 4;
    if (dataSize > UINT32_MAX) {
        return read.Take(
            StepResult::Refused(Format(L"The frame file %s is too large for a sprite file.", {ShownName(frameName)})));
    }
    const FrameOrigin origin = OriginFromFrameFileName(frameName);
    sprite.width = image->width;
    sprite.height = image->height;
    sprite.bitsPerPixel = image->bitsPerPixel;
    sprite.dataSize = static_cast<std::uint32_t>(dataSize);
    sprite.originX = static_cast<std::int16_t>(kept.MoveX(origin.x));
    sprite.originY = static_cast<std::int16_t>(kept.MoveY(origin.y));
    sprite.image = std::move(image);
    return read;
}

// Reads `count` indices named `key` followed by their number; missing ones are 0.
std::vector<std::uint16_t> ReadIndices(const ProfileFile& profile, const std::wstring& section, std::wstring_view key,
                                       std::uint16_t count) {
    std::vector<std::uint16_t> values(count);
    for (std::size_t k = 0; k < count; ++k) {
        values[k] = static_cast<std::uint16_t>(profile.ReadInt(section, Numbered(key, k), 0));
    }
    return values;
}

// The sprite file's description and frame files are its own, in the gate of an extract.
OutputOwner SpriteFileOwner(const SpriteStore& store) {
    return {L"sprite file", FileNamePart(store.spriteFileName), 0};
}

// Writes one frame file through the command's output gate; fails saying why, where the gate
// did not.
template <typename Save>
StepResult SaveFrameFile(const std::wstring& fileName, Save save) {
    const TgaSaveResult saved = save();
    if (saved) return StepResult::Success();
    if (IsOutputOwnerRefused()) return OutputOwnerRefusal();
    if (saved.systemError == 0) {
        // Nothing failed to open: the pixels were not there to write, the sprite file having
        // changed on the disk since it was read.
        return StepResult::Refused(Format(L"%s no longer holds the pixels of the frame file '%s', so it was not written.",
                                          {ShownName(TheSpriteStore().storedPixelsFile), ShownName(fileName)}));
    }
    return StepResult::Refused(
        SystemErrorMessage(saved.systemError, Format(L"creating file '%s'", {ShownName(fileName)})));
}

}  // namespace

void PlanSpriteExtract(OutputGate& gate) {
    const SpriteStore& store = TheSpriteStore();
    gate.Reserve(store.spriteFileName, L"the file being extracted");
    const OutputOwner owner = SpriteFileOwner(store);
    if (!gate.Plan(owner, FileNamePart(store.descriptionFileName))) return;
    const std::wstring baseName = FrameBaseName(store.descriptionFileName);
    for (std::size_t i = 0; i < store.sprites.size(); ++i) {
        const Sprite& sprite = store.sprites[i];
        if (!HasPixels(sprite)) continue;
        if (!gate.Plan(owner, FrameFileName(baseName, static_cast<int>(i), sprite.originX, sprite.originY))) return;
    }
}

std::wstring FrameFileName(std::wstring_view baseName, int index, int originX, int originY) {
    return Format(L"%s.%03d.%d.%d.tga", {std::wstring(baseName), Number(index), Number(originX), Number(originY)});
}

FrameOrigin OriginFromFrameFileName(std::wstring_view name) {
    const std::size_t extension = name.rfind(L'.');
    std::wstring_view rest = extension == std::wstring_view::npos ? std::wstring_view() : name.substr(0, extension);
    FrameOrigin origin;
    origin.y = TakeLastField(rest);
    origin.x = TakeLastField(rest);
    return origin;
}

StepResult WriteSpriteDescription() {
    const SpriteStore& store = TheSpriteStore();
    if (store.descriptionFileName.empty()) return StepResult::Failure();
    // Inside a vehicle archive's extract the files are the member's.
    const OutputOwnerScope owner(SpriteFileOwner(store), true);
    if (IsOutputOwnerRefused()) return OutputOwnerRefusal();
    TextFile text;
    if (!CreateOutput(FileNamePart(store.descriptionFileName), text, ShareMode::Exclusive)) {
        if (IsOutputOwnerRefused()) return OutputOwnerRefusal();
        return StepResult::Refused(Format(L"Could not create %s.", {ShownName(FileNamePart(store.descriptionFileName))}));
    }
    const std::wstring baseName = FrameBaseName(store.descriptionFileName);
    const TextEncoding encoding = DescriptionEncoding(baseName);
    if (encoding == TextEncoding::Utf8) text.Write(kUtf8ByteOrderMark);
    WriteLine(text, L"[%s]\n", {std::wstring(kHeaderSection)});
    WriteLine(text, L"%s=%s\n", {std::wstring(L"Header"), std::wstring(kMagicText)});
    // The file is always rebuilt as version 2, whatever version it was read from.
    WriteLine(text, L"%s=%d\n", {std::wstring(L"Version"), Number(2)});
    if (store.stmWords) {
        // Stored as the signed reading of the 32-bit words, which reads back to the same bits.
        WriteLine(text, L"%s=%d\n", {std::wstring(L"StmHeader"), Number(store.stmWords->magic)});
        WriteLine(text, L"%s=%d\n", {std::wstring(L"StmVersion"), Number(store.stmWords->version)});
    }
    WriteLine(text, L"\n[%s]\n", {std::wstring(kSetSection)});
    WriteLine(text, L"%s=%d\n", {std::wstring(L"NumSprites"), Number(store.header.NumSprites)});
    WriteLine(text, L"%s=%d\n", {std::wstring(L"NumSequences"), Number(store.header.NumSequences)});
    WriteLine(text, L"%s=%d\n", {std::wstring(L"NumRotoSprites"), Number(store.header.NumRotoSprites)});
    WriteLine(text, L"%s=%d\n", {std::wstring(L"NumRotoFacings"), Number(store.header.NumRotoFacings)});
    WriteLine(text, L"\n[%s]\n", {std::wstring(kSpritesSection)});

    const int spriteCount = static_cast<int>(store.sprites.size());
    StepResult written;
    StoredSpriteReader pixels;
    for (int i = 0; i < spriteCount; ++i) {
        const Sprite& sprite = store.sprites[static_cast<std::size_t>(i)];
        const std::wstring frameFile = FrameFileName(baseName, i, sprite.originX, sprite.originY);
        text.Write(EncodeText(Format(L"%s%d=%s\n", {std::wstring(L"Sprite"), Number(i), frameFile}), encoding));
        if (HasPixels(sprite)) {
            written.Take(SaveFrameFile(frameFile, [&] { return pixels.SaveFrameFile(sprite, frameFile); }));
        } else if (std::uint64_t{sprite.width} * sprite.height == 0) {
            // A sprite of no pixels still gets its frame file, a TGA of its size that holds
            // none, so that the name the description lists leads to a file a rebuild reads.
            // Its header is that of every other frame file.
            static constexpr std::uint8_t kNoPixel = 0;
            written.Take(SaveFrameFile(frameFile, [&] {
                BinaryFile file;
                if (!CreateOutput(frameFile, file, ShareMode::DenyWrite)) return TgaSaveResult{false, file.OpenError()};
                return TgaSaveResult{WriteTgaPixels(file, kFrameDescriptor, sprite.width, sprite.height, 32, &kNoPixel), 0};
            }));
        }
        MemberDone(L"Extracting", i + 1, spriteCount);
    }
    for (std::size_t j = 0; j < store.sequences.size(); ++j) {
        WriteSequence(text, static_cast<int>(j), store.sequences[j]);
    }
    for (std::size_t j = 0; j < store.rotoSprites.size(); ++j) {
        WriteRotoSprite(text, static_cast<int>(j), store.rotoSprites[j]);
    }
    text.Close();
    return written;
}

StepResult ReadSpriteDescription(const FrameTaker& takeFrame) {
    SpriteStore& store = TheSpriteStore();
    ProfileFile profile;
    if (!profile.Load(store.descriptionFileName)) {
        return StepResult::Refused(Format(L"Could not open %s.", {ShownName(FileNamePart(store.descriptionFileName))}));
    }
    const std::wstring magic = profile.ReadString(kHeaderSection, L"Header");
    if (magic.empty() || magic != kMagicText) return StepResult::Failure();

    SpriteFileHeader header;
    header.Header = kSprMagic;
    header.headerMarker = kSprHeaderMarker;
    header.Version = static_cast<std::uint32_t>(profile.ReadInt(kHeaderSection, L"Version", kDefaultVersion));
    header.NumSprites = ReadCount(profile, kSetSection, L"NumSprites");
    header.NumSequences = ReadCount(profile, kSetSection, L"NumSequences");
    header.NumRotoSprites = ReadCount(profile, kSetSection, L"NumRotoSprites");
    header.NumRotoFacings = ReadCount(profile, kSetSection, L"NumRotoFacings");
    std::optional<StmWords> stmWords;
    if (profile.HasKey(kHeaderSection, L"StmHeader") || profile.HasKey(kHeaderSection, L"StmVersion")) {
        stmWords = StmWords{
            static_cast<std::uint32_t>(profile.ReadInt(kHeaderSection, L"StmHeader", static_cast<std::int32_t>(kSprMagic))),
            static_cast<std::uint32_t>(profile.ReadInt(kHeaderSection, L"StmVersion", static_cast<std::int32_t>(header.Version)))};
    }

    // Frames and facings without a key of their own are 0, so a short description may ask
    // for many of them; it may not ask for more than it has characters, which keeps a small
    // file from taking gigabytes.
    std::uint64_t indicesLeft = profile.TextLength();
    const auto claim = [&](std::uint64_t count) {
        if (count > indicesLeft) {
            return StepResult::Refused(
                Format(L"%s asks for more frames and facings than a description of its size can list.",
                       {FileNamePart(store.descriptionFileName)}));
        }
        indicesLeft -= count;
        return StepResult::Success();
    };
    std::vector<Sequence> sequences;
    for (std::size_t j = 0; j < header.NumSequences; ++j) {
        const std::wstring section = Numbered(L"Sequence", j);
        Sequence sequence;
        sequence.NumFrames = ReadCount(profile, section, L"NumFrames");
        const int type = profile.ReadInt(section, L"Type", 0);
        const int mode = profile.ReadInt(section, L"Mode", 0);
        const int orient = profile.ReadInt(section, L"Orient", 0);
        sequence.flags = static_cast<std::uint16_t>((orient & 15) << 8 | (mode & 15) << 4 | (type & 15));
        if (StepResult claimed = claim(sequence.NumFrames); !claimed) return claimed;
        sequence.frames = ReadIndices(profile, section, L"Frame", sequence.NumFrames);
        sequences.push_back(std::move(sequence));
    }
    std::vector<RotoSprite> rotoSprites;
    for (std::size_t j = 0; j < header.NumRotoSprites; ++j) {
        const std::wstring section = Numbered(L"RotoSprite", j);
        RotoSprite roto;
        roto.NumFacings = ReadCount(profile, section, L"NumFacings");
        if (StepResult claimed = claim(roto.NumFacings); !claimed) return claimed;
        roto.facings = ReadIndices(profile, section, L"Facing", roto.NumFacings);
        rotoSprites.push_back(std::move(roto));
    }

    store.header = header;
    store.sequences = std::move(sequences);
    store.rotoSprites = std::move(rotoSprites);
    store.stmWords = stmWords;

    // The sprite table grows with the frame files actually read, so a count the description
    // doesn't back takes no memory.
    FrameFiles frames;
    StepResult read;  // what the frames' loads say, in order
    for (std::size_t i = 0; i < header.NumSprites; ++i) {
        const std::wstring frameName = profile.ReadString(kSpritesSection, Numbered(L"Sprite", i));
        if (frameName.empty()) return read.Take(StepResult::Failure());
        Sprite sprite;
        if (!read.Take(ReadSprite(frameName, store.descriptionFileName, frames, sprite))) return read;
        if (takeFrame && !takeFrame(sprite)) return read.Take(StepResult::Failure());
        store.sprites.push_back(std::move(sprite));
        MemberDone(L"Packing", static_cast<int>(i + 1), header.NumSprites);
    }
    return read;
}

}  // namespace tarnwick
