#include "sprites/sprite_commands.h"

#include <cstdint>

#include "formats/file_in_use.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "sprites/sprite_description.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_store.h"

namespace tarnwick {

StepResult ExtractSpriteFile(const std::wstring& path) {
    if (!LoadSpriteFile(path)) return StepResult::Failure();
    return WriteSpriteDescription();
}

StepResult ExtractSpriteMember(const std::wstring& name, const std::wstring& packedFilePath, std::uint64_t start,
                               std::uint64_t length) {
    if (!LoadSpriteMember(name, packedFilePath, start, length)) return StepResult::Failure();
    return WriteSpriteDescription();
}

StepResult RebuildSprites(const std::wstring& path) {
    FreeSpriteStore();
    SetSpriteFileName(path);
    // Each frame is written as soon as it is read, the file begun with the first of them.
    SpriteFileWriter writer;
    StepResult written;
    const auto writeFrame = [&](Sprite& sprite) {
        if (!writer.Begun()) written = writer.Begin(TheSpriteStore().header.NumSprites);
        if (written) written = writer.Put(sprite);
        if (!written) return false;
        // The frame is read back from the new file when it is needed, so the rebuild holds one
        // frame at a time.
        const SpriteFileWriter::Placed placed = writer.LastPlaced();
        sprite.image.reset();
        sprite.stored = placed.stored;
        sprite.pixelOffset = placed.pixelOffset;
        return true;
    };
    StepResult rebuilt = ReadSpriteDescription(writeFrame);
    if (rebuilt) {
        if (!writer.Begun()) written = writer.Begin(0);
        if (written) written = writer.Finish();
        if (written) return rebuilt.Take(std::move(written));
    }
    // Nothing was put in place, so the sprites read have no file to show their pixels from.
    for (Sprite& sprite : TheSpriteStore().sprites) sprite.stored = StoredPixels::None;
    // A frame the writer could not take stopped the reading: the writer says why.
    return rebuilt.Take(std::move(written));
}

StepResult RebuildHeldSpriteFile() { return RebuildSprites(TheSpriteStore().spriteFileName); }

namespace {

// `kind` and `index` in at least three digits, "Sequence 007".
std::wstring ListItem(std::wstring_view kind, std::size_t index) {
    std::wstring item(kind);
    item.push_back(L' ');
    AppendDecimal(item, index, 3);
    return item;
}

}  // namespace

std::vector<std::wstring> SpriteListItems() { return SpriteListItems(TheSpriteStore()); }

std::vector<std::wstring> SpriteListItems(const SpriteStore& store) {
    std::vector<std::wstring> items;
    items.reserve(store.sequences.size() + store.rotoSprites.size());
    for (std::size_t i = 0; i < store.sequences.size(); ++i) items.push_back(ListItem(L"Sequence", i));
    for (std::size_t j = 0; j < store.rotoSprites.size(); ++j) items.push_back(ListItem(L"Roto", j));
    return items;
}

}  // namespace tarnwick
