#include "sprites/sprite_commands.h"

#include "platform/folder.h"
#include "platform/text.h"
#include "platform/user_interface.h"
#include "sprites/sprite_description.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_store.h"

namespace tarnwick {

bool ExtractSpriteFile(const std::wstring& path) { return LoadSpriteFile(path) && WriteSpriteDescription(); }

bool RebuildSpriteFile(const std::wstring& path) {
    FreeSpriteStore();
    SetSpriteFileName(path);
    if (!ReadSpriteDescription()) return false;
    const std::wstring name = ShownName(FileNamePart(TheSpriteStore().spriteFileName));
    switch (WriteSpriteFile()) {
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
            ShowModuleMessage(Format(L"Could not create new %s file %s. Is the original open or read-only?",
                                     {std::wstring(IsStmFileName(name) ? L"STM" : L"SPR"), name}));
            return false;
        case SpriteSaveResult::NoFileName:
            return false;
    }
    return false;
}

bool RebuildHeldSpriteFile() { return RebuildSpriteFile(TheSpriteStore().spriteFileName); }

std::vector<std::wstring> SpriteListItems() {
    const SpriteStore& store = TheSpriteStore();
    std::vector<std::wstring> items;
    for (std::size_t i = 0; i < store.sequences.size(); ++i) {
        items.push_back(Format(L"Sequence %03d", {static_cast<long long>(i)}));
    }
    for (std::size_t j = 0; j < store.rotoSprites.size(); ++j) {
        items.push_back(Format(L"Roto %03d", {static_cast<long long>(j)}));
    }
    return items;
}

}  // namespace tarnwick
