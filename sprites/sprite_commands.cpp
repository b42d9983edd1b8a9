#include "sprites/sprite_commands.h"

#include <cstdint>

#include "formats/file_in_use.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "platform/user_interface.h"
#include "sprites/sprite_description.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_store.h"

namespace tarnwick {

bool ExtractSpriteFile(const std::wstring& path) { return LoadSpriteFile(path) && WriteSpriteDescription(); }

bool ExtractSpriteMember(const std::wstring& name, const std::wstring& packedFilePath, std::uint64_t start,
                         std::uint64_t length) {
    return LoadSpriteMember(name, packedFilePath, start, length) && WriteSpriteDescription();
}

namespace {

// Says why a sprite file was not written, where the reason is not one the user already saw.
bool Reported(SpriteSaveResult result) {
    const std::wstring name = ShownName(FileNamePart(TheSpriteStore().spriteFileName));
    switch (result) {
        case SpriteSaveResult::Saved:
            return true;
        case SpriteSaveResult::StmCannotHold:
            ShowModuleMessage(Format(L"%s is an STM file, which holds one sequence of one frame per sprite, in sprite "
                                     L"order, and no roto sprites; its description asks for more, so it was not "
                                     L"rebuilt.",
                                     {name}));
            return false;
        case SpriteSaveResult::TooLarge:
            ShowModuleMessage(Format(L"%s would grow past the 4 GB a sprite file can address.", {name}));
            return false;
        case SpriteSaveResult::CannotCreate:
            ShowWhenInUseByAnotherProgram(TheSpriteStore().spriteFileName);
            ShowModuleMessage(Format(L"Could not create new %s file %s. Is the original open or read-only?",
                                     {std::wstring(IsStmFileName(name) ? L"STM" : L"SPR"), name}));
            return false;
        case SpriteSaveResult::CannotRead:
            ShowModuleMessage(Format(L"The pixels of %s could not be read again from the file they came from, so it "
                                     L"was not written.",
                                     {name}));
            return false;
        case SpriteSaveResult::NoFileName:
            return false;
    }
    return false;
}

}  // namespace

bool RebuildSpriteFile(const std::wstring& path) {
    FreeSpriteStore();
    SetSpriteFileName(path);
    // Each frame is written as soon as it is read, the file begun with the first of them.
    SpriteFileWriter writer;
    SpriteSaveResult written = SpriteSaveResult::Saved;
    const auto writeFrame = [&](Sprite& sprite) {
        if (!writer.Begun()) written = writer.Begin(TheSpriteStore().header.NumSprites);
        if (written == SpriteSaveResult::Saved) written = writer.Put(sprite);
        if (written != SpriteSaveResult::Saved) return false;
        // The frame is read back from the new file when it is needed, so the rebuild holds one
        // frame at a time.
        const SpriteFileWriter::Placed placed = writer.LastPlaced();
        sprite.image.reset();
        sprite.stored = placed.stored;
        sprite.pixelOffset = placed.pixelOffset;
        return true;
    };
    if (ReadSpriteDescription(writeFrame)) {
        if (!writer.Begun()) written = writer.Begin(0);
        if (written == SpriteSaveResult::Saved) written = writer.Finish();
        if (written == SpriteSaveResult::Saved) return true;
    }
    // Nothing was put in place, so the sprites read have no file to show their pixels from.
    for (Sprite& sprite : TheSpriteStore().sprites) sprite.stored = StoredPixels::None;
    Reported(written);  // nothing to say when the description or a frame file failed
    return false;
}

bool RebuildHeldSpriteFile() { return RebuildSpriteFile(TheSpriteStore().spriteFileName); }

namespace {

// `kind` and `index` in at least three digits, "Sequence 007".
std::wstring ListItem(std::wstring_view kind, std::size_t index) {
    std::wstring item(kind);
    item.push_back(L' ');
    AppendDecimal(item, index, 3);
    return item;
}

}  // namespace

std::vector<std::wstring> SpriteListItems() {
    const SpriteStore& store = TheSpriteStore();
    std::vector<std::wstring> items;
    items.reserve(store.sequences.size() + store.rotoSprites.size());
    for (std::size_t i = 0; i < store.sequences.size(); ++i) items.push_back(ListItem(L"Sequence", i));
    for (std::size_t j = 0; j < store.rotoSprites.size(); ++j) items.push_back(ListItem(L"Roto", j));
    return items;
}

}  // namespace tarnwick
