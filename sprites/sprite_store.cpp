/*
 * Keeps the program's one sprite store and empties, names or resets it. The forms without a store
 * argument hand that store to the forms that take one. Resetting returns every field to its
 * default, while freeing drops the tables and the stored pixel range.
 */
#include "sprites/sprite_store.h"

#include "formats/work_folder.h"
#include "platform/folder.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

bool EndsWithIgnoringCase(std::wstring_view name, std::wstring_view ending) {
    // A name shorter than the ending is compared whole, and so never matches.
    const std::wstring_view last = name.size() > ending.size() ? name.substr(name.size() - ending.size()) : name;
    return EqualsIgnoringAsciiCase(last, ending);
}

}  // namespace

SpriteStore& TheSpriteStore() {
    // Built on the first call; a reset assigns into this same object, so references to the store
    // stay valid.
    static SpriteStore store;
    return store;
}

void ResetSpriteStore() { TheSpriteStore() = SpriteStore{}; }

void FreeSpriteStore() { FreeSpriteStore(TheSpriteStore()); }

void FreeSpriteStore(SpriteStore& store) {
    store.sprites.clear();
    store.sequences.clear();
    store.rotoSprites.clear();
    // The sprites' pixel offsets count within this range, so it goes when they do.
    store.storedPixelsFile.clear();
    store.storedPixelsStart = 0;
    store.storedPixelsLength = UINT64_MAX;
    store.header.NumSprites = 0;
    store.header.NumSequences = 0;
    store.header.NumRotoSprites = 0;
}

bool IsSpriteFileName(std::wstring_view name) {
    return EndsWithIgnoringCase(name, L".spr") || IsStmFileName(name);
}

bool IsStmFileName(std::wstring_view name) { return EndsWithIgnoringCase(name, L".stm"); }

void SetSpriteFileName(const std::wstring& path) { SetSpriteFileName(TheSpriteStore(), path); }

void SetSpriteFileName(SpriteStore& store, const std::wstring& path) {
    store.spriteFileName = path;
    store.descriptionFileName = WorkFolderOf(path) + FileNamePart(path) + L".txt";
}

}  // namespace tarnwick
