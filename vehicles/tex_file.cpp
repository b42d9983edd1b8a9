/*
 * Loads TEX files, unpacks them into TGA files plus a text block in "TEXDATA.TXT", and packs them
 * again from those. Reading checks the header and every image size into local variables, and only
 * a good load is moved into the one shared TexFile that the writing steps use. A rebuild goes the
 * other way: the manifest index finds the block, the loose images fill the same TexFile, and the
 * save works out sizes and offsets from them. Since that state is shared, a load or rebuild that
 * succeeds replaces the one before it, and the save must follow the images it writes.
 */
#include "vehicles/tex_file.h"

#include <new>

#include "formats/byte_order.h"
#include "formats/checked_reader.h"
#include "formats/field_splitter.h"
#include "formats/file_in_use.h"
#include "formats/output_gate.h"
#include "formats/write_batch.h"
#include "imaging/loose_image_reader.h"
#include "imaging/tga_image.h"
#include "platform/binary_file.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tarnwick {

namespace {

// The struct is the on-disk record, read and written whole, so changing its fields changes the
// file format. Image offsets count from its end, not from the start of the file.
constexpr std::uint64_t kHeaderSize = sizeof(TexHeader);
// Bit 5 of a TGA descriptor: the first row stored is the top one, so the pixels go from one format
// to the other without a flip.
constexpr std::uint8_t kTopDownRows = 0x20;
// A TGA header keeps width and height in 16 bits each.
constexpr std::uint32_t kLargestTgaSide = 0xFFFF;

// The first factor is widened so the whole product is worked out in 64 bits: 64 by 32 pixels at 16
// bits are 2048 * 2 = 4096 bytes.
std::uint64_t ImageBytes(const TgaImage& image) {
    return std::uint64_t{image.width} * image.height * (image.bitsPerPixel / 8u);
}

// The bytes of each image as the header gives them: the file size less the header for a
// one-image file, the distance to the next offset or to the file's end otherwise. False when
// one of them is below 0.
bool StoredImageSizes(const TexHeader& header, int count, std::int64_t (&sizes)[kMaxTexImages]) {
    // Signed and 64 bits wide, so a file size below the header's, or offsets that run backwards,
    // come out negative instead of wrapping to a huge size.
    const std::int64_t pixelBytes = std::int64_t{header.fileSize} - static_cast<std::int64_t>(kHeaderSize);
    // A one-image file has equal first offsets, whose distance would be 0, so its size can come
    // only from the file size.
    if (count == 1) {
        sizes[0] = pixelBytes;
        return sizes[0] >= 0;
    }
    // Offsets 0, 4096 and 10240 give the first two images 4096 and 6144 bytes; the last image has
    // no next offset and runs to the end of the pixel bytes.
    for (int i = 0; i < kMaxTexImages; ++i) {
        const std::int64_t end = i + 1 < kMaxTexImages ? std::int64_t{header.imageOffset[i + 1]} : pixelBytes;
        sizes[i] = end - std::int64_t{header.imageOffset[i]};
        if (sizes[i] < 0) return false;
    }
    return true;
}

// An image of the slot's size and depth whose pixels are read straight from the file.
std::unique_ptr<TgaImage> NewTexImage(std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel) {
    auto image = std::make_unique<TgaImage>();
    // TGA type 2 is uncompressed true colour, so the pixel bytes are kept as they lie in the TEX
    // file.
    image->imageType = 2;
    image->width = width;
    image->height = height;
    image->bitsPerPixel = bitsPerPixel;
    image->descriptor = kTopDownRows;
    // The nothrow form gives null when memory runs out, which the caller turns into a message
    // instead of an exception.
    image->pixels.reset(new (std::nothrow) std::uint8_t[ImageBytes(*image)]);
    if (!image->pixels) return nullptr;
    return image;
}

StepResult OutOfMemory() { return StepResult::Refused(L"Out of memory."); }

// Must stay outside the slot numbers 0 to 16, or asking for that one image would read them all.
constexpr int kEveryImage = -1;

// The images lie one after the other from the end of the header. Every size is checked
// against the file before anything is allocated, so no image needs more memory than the file
// has bytes. Refused, saying why the file `texName` is no TEX file, when it is none. Every
// image is checked, but only image `onlyImage` is read when it is not kEveryImage.
StepResult ReadTex(const std::wstring& texName, CheckedReader& reader, TexHeader& header,
                   std::array<std::unique_ptr<TgaImage>, kMaxTexImages>& images,
                   std::array<std::vector<std::uint8_t>, kMaxTexImages>& extraBytes, int onlyImage = kEveryImage) {
    const std::wstring name = ShownName(texName);
    if (!reader.ReadRecordAt(0, header)) {
        return StepResult::Refused(Format(L"%s is not a TEX file: it is shorter than a TEX header.", {name}));
    }
    const int count = TexImageCount(header);
    std::int64_t sizes[kMaxTexImages] = {};
    if (!StoredImageSizes(header, count, sizes)) {
        return StepResult::Refused(Format(
            L"%s is not a TEX file: the image offsets and the file size in its header do not add up.", {name}));
    }
    // Moves on by the whole stored size of each image, bytes past the pixels included, because the
    // next image starts only after them.
    std::uint64_t at = kHeaderSize;
    for (int i = 0; i < count; ++i) {
        const TexImageSize& size = header.imageSize[i];
        const long long image = i;
        const long long width = size.width;
        const long long height = size.height;
        const auto endsEarly = [&] {
            return StepResult::Refused(
                Format(L"%s is not a whole TEX file: it ends before the pixels of image %d.", {name, image}));
        };
        // Comes before the casts to 16 bits below, which would otherwise cut a larger side down
        // silently. It also keeps the pixel count small enough that four times it fits in 64 bits.
        if (size.width > kLargestTgaSide || size.height > kLargestTgaSide) {
            return StepResult::Refused(Format(
                L"%s is not a TEX file: image %d of %u by %u pixels is larger than a TGA file can hold.",
                {name, image, width, height}));
        }
        const std::uint64_t pixelCount = std::uint64_t{size.width} * size.height;
        // The cast can't turn a negative size into a huge one, since StoredImageSizes has already
        // refused those.
        const auto stored = static_cast<std::uint64_t>(sizes[i]);
        // Two bytes a pixel is the smaller of the two depths, so fewer can't be a whole image.
        if (stored < pixelCount * 2) {
            return StepResult::Refused(Format(L"%s is not a TEX file: image %d holds fewer bytes than its %u by %u "
                                              L"pixels need.",
                                              {name, image, width, height}));
        }
        if (!reader.Contains(at, stored)) return endsEarly();
        // An image that isn't wanted has passed the same checks, and its bytes are still stepped
        // over so the next one is read from the right place.
        if (onlyImage != kEveryImage && i != onlyImage) {
            at += stored;
            continue;
        }
        // The header gives no depth, so it is told from the size. For 64 by 32 pixels, 8192 bytes
        // make a 32-bit image; any other size that passed the check is 16-bit, so 5000 bytes are
        // 4096 of pixels and 904 extra.
        const std::uint8_t bitsPerPixel = stored == pixelCount * 4 ? 32 : 16;
        std::unique_ptr<TgaImage> loaded =
            NewTexImage(static_cast<std::uint16_t>(size.width), static_cast<std::uint16_t>(size.height), bitsPerPixel);
        if (!loaded) return OutOfMemory();
        if (!reader.ReadAt(at, ImageBytes(*loaded), loaded->pixels.get())) return endsEarly();
        const std::uint64_t extra = stored - ImageBytes(*loaded);
        // The range was already found to lie within the file, so a failure here is reported as a
        // lack of memory.
        if (extra > 0 && !reader.ReadBytesAt(at + ImageBytes(*loaded), extra, extraBytes[static_cast<std::size_t>(i)])) {
            return OutOfMemory();
        }
        images[static_cast<std::size_t>(i)] = std::move(loaded);
        at += stored;
    }
    return StepResult::Success();
}

// Drops the old images first, so a failed load can't leave another file's images to be written
// under this name. The header, extra bytes and name are replaced only on success.
StepResult LoadTex(const std::wstring& name, CheckedReader& reader) {
    TexFile& tex = TheTexFile();
    tex.images = {};
    TexHeader header{};
    std::array<std::unique_ptr<TgaImage>, kMaxTexImages> images;
    std::array<std::vector<std::uint8_t>, kMaxTexImages> extraBytes;
    StepResult result = ReadTex(name, reader, header, images, extraBytes);
    if (!result) return result;
    tex.header = header;
    tex.images = std::move(images);
    tex.extraBytes = std::move(extraBytes);
    tex.currentTexName = name;
    return result;
}

// A file that doesn't open clears the images too, as a failed read does.
StepResult LoadTex(const std::wstring& name) {
    BinaryFile file;
    if (!file.OpenForReading(name, ShareMode::DenyNone)) {
        TheTexFile().images = {};
        return StepResult::Failure();
    }
    CheckedReader reader(file);
    return LoadTex(name, reader);
}

// The next line of a manifest block, after one empty line at most; false at the manifest's end.
bool ReadBlockLine(TextFile& manifest, std::string& line) {
    // Only the first line is tested for being empty: after two empty lines in a row the result is
    // true with an empty `line`.
    if (!manifest.ReadLine(line)) return false;
    return !line.empty() || manifest.ReadLine(line);
}

// Two upper-case digits a byte, high half first, so the bytes 10 and 31 become "0A1F"; ParseHex
// reads them back.
std::string HexText(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// False when the text is not pairs of hexadecimal digits.
bool ParseHex(std::wstring_view text, std::vector<std::uint8_t>& bytes) {
    const auto digit = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        return -1;
    };
    // Empty text is valid and gives no bytes. When a bad digit ends the parse, the pairs before it
    // are still in `bytes`, so callers must go by the result.
    bytes.clear();
    if (text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return true;
}

// "pointA x, pointA y, pointB x, pointB y", then for a 16-bit image with bytes past its pixels
// those bytes in hexadecimal; a piece that is missing at the end reads as 0. False when the
// bytes are not hexadecimal.
bool ParsePoints(const std::string& line, TexPoint& a, TexPoint& b, std::vector<std::uint8_t>& extraBytes) {
    const std::wstring text = AnsiToWide(line);
    // Carried from token to token and negative once the text is used up. "3, 4, 10, 12, 0A1F"
    // gives the points (3, 4) and (10, 12), and leaves the position at the hexadecimal piece.
    int position = 0;
    std::int32_t values[4];
    for (std::int32_t& value : values) value = ParseDecimal(NextToken(text, L",", position));
    a = {values[0], values[1]};
    b = {values[2], values[3]};
    // Cleared before the early return, so a line of four numbers leaves no bytes from an earlier
    // image.
    extraBytes.clear();
    if (position < 0) return true;
    return ParseHex(Trim(NextToken(text, L",", position)), extraBytes);
}

// Once a TEX file is loaded, writes its images as TGA files and appends its block to
// "TEXDATA.TXT"; a file that did not load fails it with what its load said.
StepResult WriteTexFiles(const std::wstring& name, StepResult loaded) {
    if (!loaded) return loaded;
    TexFile& tex = TheTexFile();
    // The block goes into the manifest only once every image it lists is written.
    const int count = TexImageCount(tex.header);
    for (int i = 0; i < count; ++i) {
        const std::wstring fileName = TexImageFileName(name, i);
        const TgaImage& image = *tex.images[static_cast<std::size_t>(i)];
        BinaryFile file;
        if (!image.pixels || !CreateOutput(fileName, file, ShareMode::DenyWrite)) {
            // A refusal by the output gate has its own message and is asked for first; otherwise
            // the failure is reported as a system error of the file.
            if (IsOutputOwnerRefused()) return OutputOwnerRefusal();
            return StepResult::Refused(SystemErrorMessage(file.OpenError(), Format(L"creating file '%s'", {ShownName(fileName)})));
        }
        image.Write(file);
    }
    TextFile manifest;
    if (!AppendToOutputList(kTexManifestName, kExtractListRole, manifest)) {
        return StepResult::Refused(Format(L"Could not create %s.", {std::wstring(kTexManifestName)}));
    }
    // The order RebuildTexFile reads back: name, lead value, image count, then one line for each
    // image.
    manifest.Write(FormatAnsi(L"%s\n%d\n%d\n",
                              {name, static_cast<long long>(tex.header.leadValue), static_cast<long long>(count)}));
    for (int i = 0; i < count; ++i) {
        const TexPoint& a = tex.header.pointA[i];
        const TexPoint& b = tex.header.pointB[i];
        std::string line = FormatAnsi(L"%d, %d, %d, %d", {static_cast<long long>(a.x), static_cast<long long>(a.y),
                                                          static_cast<long long>(b.x), static_cast<long long>(b.y)});
        const std::vector<std::uint8_t>& extra = tex.extraBytes[static_cast<std::size_t>(i)];
        // Written only when there are any, as a fifth piece after the four coordinates, where
        // ParsePoints looks for it.
        if (!extra.empty()) line += ", " + HexText(extra);
        manifest.Write(line + "\n");
    }
    manifest.Close();
    return StepResult::Success();
}

}  // namespace

TexFile& TheTexFile() {
    static TexFile tex;
    return tex;
}

void ResetTexFile() { TheTexFile() = TexFile{}; }

// Looks at the last four characters only, or at the whole name when it is shorter. "hull.TEX" and
// "wheel" are TEX names; "hull.spr" is not, since its tail has a dot but is not ".tex".
bool IsTexMemberName(std::wstring_view name) {
    const std::wstring_view tail = name.size() > 4 ? name.substr(name.size() - 4) : name;
    return EqualsIgnoringAsciiCase(tail, L".tex") || tail.find(L'.') == std::wstring_view::npos;
}

// The count is not stored but told from the first two offsets: equal means 1 image, different
// means 17. SaveTexFile leaves every offset of a one-image file at 0 to keep to this.
int TexImageCount(const TexHeader& header) {
    return header.imageOffset[1] == header.imageOffset[0] ? 1 : kMaxTexImages;
}

// Reads the header alone and gives 0 when the file is too short for one, so PlanVehicleExtract
// then plans no image files. The image sizes are not checked here; a count does not promise that
// the file loads.
int TexImageCountOf(CheckedReader& file) {
    TexHeader header{};
    if (!file.ReadRecordAt(0, header)) return 0;
    return TexImageCount(header);
}

// Extract, rebuild and the planning of both get the names from here, so they agree: "Hull.TEX"
// with index 3 gives "Hull_003.tga", the case of the base kept.
std::wstring TexImageFileName(const std::wstring& texName, int index) {
    std::wstring base = texName;
    if (base.size() >= 4 && EqualsIgnoringAsciiCase(std::wstring_view(base).substr(base.size() - 4), L".tex")) {
        std::wstring folded = base;
        for (wchar_t& c : folded) {
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        }
        // Folding keeps the length, so a position in the folded copy holds for the name itself.
        // The cut is at the first ".tex": "a.tex.tex" becomes "a".
        base.resize(folded.find(L".tex"));
    }
    return Format(L"%s_%03d.tga", {base, static_cast<long long>(index)});
}

StepResult LoadTexFile(const std::wstring& name) { return LoadTex(name); }

// Works on local variables only, so the shared TexFile keeps what it holds. `image` is changed
// only on success.
StepResult ReadTexImage(const std::wstring& name, CheckedReader& bytes, int index, TgaImage& image) {
    TexHeader header{};
    std::array<std::unique_ptr<TgaImage>, kMaxTexImages> images;
    std::array<std::vector<std::uint8_t>, kMaxTexImages> extraBytes;
    // An index out of range becomes 17, which matches no slot: the file is still checked, nothing
    // is read, and the test below fails it. Left alone, -1 would mean every image.
    if (index < 0 || index >= kMaxTexImages) index = kMaxTexImages;
    StepResult result = ReadTex(name, bytes, header, images, extraBytes, index);
    if (!result) return result;
    // Also stops a valid slot the file doesn't have, such as 5 in a one-image file, before its
    // null image is used.
    if (index >= TexImageCount(header)) return StepResult::Failure();
    image = std::move(*images[static_cast<std::size_t>(index)]);
    return result;
}

StepResult ExtractTexFile(const std::wstring& name) {
    TheTexFile().currentTexName = name;
    return WriteTexFiles(name, LoadTex(name));
}

// The name is set before the load, so it names this file even when the load fails;
// ConvertVehicleMembers deletes the member file by it afterwards.
StepResult ExtractTexFile(const std::wstring& name, CheckedReader& bytes) {
    TheTexFile().currentTexName = name;
    return WriteTexFiles(name, LoadTex(name, bytes));
}

TexManifest::TexManifest(const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        // Names that differ only in case, or are listed twice, share one entry, so the scan in
        // Open counts them once.
        blocks_.try_emplace(FoldedName(name), kNotFound);
        lengths_.insert(name.size());
    }
}

StepResult TexManifest::Open() {
    // The scan is done once; later calls for other textures use the positions it found.
    if (file_.IsOpen()) return StepResult::Success();
    if (!file_.OpenForReading(kTexManifestName, ShareMode::DenyWrite)) {
        return StepResult::Refused(Format(L"Could not open %s.", {std::wstring(kTexManifestName)}));
    }
    std::size_t left = blocks_.size();
    std::string line;
    // The position is taken before each line is read, so it marks the line's start, and the loop
    // step renews it after a `continue` too. The scan ends early once every name is found.
    for (std::uint64_t at = file_.LinePosition(); left > 0 && file_.ReadLine(line); at = file_.LinePosition()) {
        // A line of another length is not a name (AnsiToWide makes one character of each
        // byte), and is passed over without a wide copy of it.
        if (lengths_.count(line.size()) == 0) continue;
        const auto block = blocks_.find(FoldedName(AnsiToWide(line)));
        // The first line that matches a name wins; later ones are passed over.
        if (block == blocks_.end() || block->second != kNotFound) continue;
        block->second = at;
        --left;
    }
    return StepResult::Success();
}

// Leaves the manifest just after the name line, ready for the lead value. False for a name that
// was not given to the constructor as well as for one the scan didn't find.
bool TexManifest::SeekToBlock(const std::wstring& name, std::string& nameLine) {
    const auto block = blocks_.find(FoldedName(name));
    if (block == blocks_.end() || block->second == kNotFound) return false;
    file_.SeekToLine(block->second);
    return file_.ReadLine(nameLine);
}

// Scans the manifest for this one name; a rebuild of many textures shares one TexManifest instead,
// so that the file is scanned once.
StepResult RebuildTexFile(const std::wstring& name) {
    TexManifest manifest({name});
    return RebuildTexFile(name, manifest);
}

StepResult RebuildTexFile(const std::wstring& name, TexManifest& blocks) {
    TexFile& tex = TheTexFile();
    tex.currentTexName = name;
    if (StepResult opened = blocks.Open(); !opened) return opened;
    std::string line;
    if (!blocks.SeekToBlock(name, line)) {
        return StepResult::Refused(
            Format(L"%s has no block for %s.", {std::wstring(kTexManifestName), ShownName(name)}));
    }
    TextFile& manifest = blocks.File();
    // From here on the manifest's spelling of the name is used, for the loose images as well as
    // for the TEX file written.
    tex.currentTexName = AnsiToWide(line);
    TexHeader& header = tex.header;
    header = TexHeader{};
    // A block that ends early fails without a word.
    if (!ReadBlockLine(manifest, line)) return StepResult::Failure();
    header.leadValue = ParseDecimal(line);
    if (!ReadBlockLine(manifest, line)) return StepResult::Failure();
    const std::int32_t count = ParseDecimal(line);
    // Keeps the loop below within the 17 slots, and rules out counts that the offsets of a saved
    // header could not express.
    if (count != 1 && count != kMaxTexImages) {
        return StepResult::Refused(Format(L"TEXDATA.TXT gives %s %d images, but a TEX file holds 1 or 17.",
                                          {ShownName(tex.currentTexName), static_cast<long long>(count)}));
    }
    tex.images = {};
    tex.extraBytes = {};
    LooseImageReader reader;
    // What the images' loads note comes before whatever ends the rebuild.
    StepResult rebuilt;
    for (int i = 0; i < count; ++i) {
        if (!manifest.ReadLine(line)) return rebuilt.Take(StepResult::Failure());
        std::vector<std::uint8_t> extra;
        if (!ParsePoints(line, header.pointA[i], header.pointB[i], extra)) {
            return rebuilt.Take(StepResult::Refused(Format(L"TEXDATA.TXT gives image %d of %s bytes past its pixels "
                                                           L"that are not pairs of hexadecimal digits.",
                                                           {static_cast<long long>(i), ShownName(tex.currentTexName)})));
        }
        if (!rebuilt.Take(reader.Read(TexImageFileName(tex.currentTexName, i)))) return rebuilt;
        const LooseImage& loaded = reader.Image();
        // The bytes belonged to the 16-bit image extracted; an image made 32-bit since has
        // pixels of its own size, and a 32-bit slot can't hold more bytes than its pixels.
        if (loaded.bitsPerPixel == 16) tex.extraBytes[static_cast<std::size_t>(i)] = std::move(extra);
        // A 32-bit image keeps the rectangle of its opaque pixels, copied once from those read.
        const KeptRect kept = KeptRect::Of(loaded.pixels, loaded.width, loaded.height, loaded.bitsPerPixel);
        std::unique_ptr<TgaImage> image = CopyKept(loaded, loaded.pixels, loaded.bitsPerPixel, kept);
        if (!image) throw std::bad_alloc();
        // The kept rectangle may be smaller than the image read, so both points are moved to match
        // it; the size below is likewise that of the copy.
        header.pointA[i] = {kept.MoveX(header.pointA[i].x), kept.MoveY(header.pointA[i].y)};
        header.pointB[i] = {kept.MoveX(header.pointB[i].x), kept.MoveY(header.pointB[i].y)};
        header.imageSize[i] = {image->width, image->height};
        tex.images[static_cast<std::size_t>(i)] = std::move(image);
    }
    // A one-image file repeats its first image's points and size in the other 16 slots. This has
    // to follow the loop, which moves the points and sets the size.
    for (int i = count; i < kMaxTexImages; ++i) {
        header.pointA[i] = header.pointA[0];
        header.pointB[i] = header.pointB[0];
        header.imageSize[i] = header.imageSize[0];
    }
    return rebuilt.Take(SaveTexFile());
}

StepResult SaveTexFile() {
    TexFile& tex = TheTexFile();
    TexHeader& header = tex.header;
    std::uint64_t fileSize = kHeaderSize;
    std::uint64_t offsets[kMaxTexImages] = {};
    // Stops at the first empty slot. Three images of 100, 200 and 300 bytes, extra bytes included,
    // get the offsets 0, 100 and 300, and the file size is the header plus 600.
    for (int i = 0; i < kMaxTexImages && tex.images[static_cast<std::size_t>(i)]; ++i) {
        const std::uint64_t size =
            ImageBytes(*tex.images[static_cast<std::size_t>(i)]) + tex.extraBytes[static_cast<std::size_t>(i)].size();
        fileSize += size;
        // Set only when a next image exists, so a single image leaves all offsets 0, which
        // TexImageCount reads as one.
        if (i + 1 < kMaxTexImages && tex.images[static_cast<std::size_t>(i) + 1]) offsets[i + 1] = offsets[i] + size;
    }
    // Tested before the casts to 32 bits; each offset is below the file size, so this one test
    // covers them too.
    if (fileSize > UINT32_MAX) {
        return StepResult::Refused(Format(L"The TEX file %s would grow past 4 GB.", {ShownName(tex.currentTexName)}));
    }
    header.fileSize = static_cast<std::uint32_t>(fileSize);
    for (int i = 0; i < kMaxTexImages; ++i) header.imageOffset[i] = static_cast<std::uint32_t>(offsets[i]);
    ReplacementFile output;
    const auto cannotCreate = [&tex] {
        return InUseNotice(tex.currentTexName)
            .Take(StepResult::Refused(Format(L"Could not create new TEX file %s. Is the original open or read-only?",
                                             {ShownName(tex.currentTexName)})));
    };
    // The output is a replacement file: the new content is put in place by Commit at the end, and
    // an earlier return does not reach it.
    if (!CreateOutput(tex.currentTexName, output)) {
        if (IsOutputOwnerRefused()) return OutputOwnerRefusal();
        return cannotCreate();
    }
    BinaryFile& file = output.File();
    WriteBatch batch;
    batch.Add(file, &header, sizeof header);
    // Reads the count from the offsets just set, the same way a later load will, so the two agree
    // on how many images follow.
    const int count = TexImageCount(header);
    for (int i = 0; i < count; ++i) {
        const TgaImage* image = tex.images[static_cast<std::size_t>(i)].get();
        if (image == nullptr) continue;
        batch.Add(file, image->pixels.get(), static_cast<std::size_t>(ImageBytes(*image)));
        const std::vector<std::uint8_t>& extra = tex.extraBytes[static_cast<std::size_t>(i)];
        // An image's extra bytes come straight after its pixels, as the sizes above count them and
        // ReadTex expects them.
        batch.Add(file, extra.data(), extra.size());
    }
    // Small pieces are gathered in the batch, so it must be flushed before the commit or the end
    // of the file could be left out.
    batch.Flush(file);
    if (!output.Commit()) return cannotCreate();
    return StepResult::Success();
}

}  // namespace tarnwick
