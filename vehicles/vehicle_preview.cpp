/*
 * Shows one picture or sprite item of an archive member on the preview canvas and reports how that
 * went as an ArtShown. A TEX image is read into a local image, drawn once and forgotten, while a
 * sprite member is loaded into the store that TheVehiclePreview holds, so that later timer steps
 * can go on drawing from it. That store's playingSequence links playing, stepping and stopping. A
 * FileError ends here, as NotArt or as an animation that stops.
 */
#include "vehicles/vehicle_preview.h"

#include <optional>

#include "archive/packing_list.h"
#include "imaging/preview_drawing.h"
#include "imaging/tga_image.h"
#include "platform/file_error.h"
#include "platform/text.h"
#include "sprites/sprite_commands.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_preview.h"
#include "vehicles/tex_file.h"

namespace tarnwick {

VehiclePreview& TheVehiclePreview() {
    static VehiclePreview preview;
    return preview;
}

void ResetVehiclePreview() { TheVehiclePreview() = VehiclePreview{}; }

ArtShown ShowTexMemberImage(Canvas* canvas, std::size_t index, const std::wstring& name, int imageNumber) {
    std::optional<PackedBytes> member = OpenAzpMemberAt(index);
    if (canvas == nullptr || !member) return ArtShown::NotArt;
    TgaImage image;
    // A preview says nothing; the member's faults show when it is extracted.
    try {
        const StepResult read = ReadTexImage(name, member->Reader(), imageNumber, image);
        // An image number the TEX file doesn't hold fails without a problem text, which tells the
        // end of its images from bytes that are no TEX file.
        if (!read) return read.problems.empty() ? ArtShown::NothingMore : ArtShown::NotArt;
    } catch (const FileError&) {
        return ArtShown::NotArt;
    }
    BeginCaptionedPreview(canvas, ImageCaption(imageNumber, image));
    DrawPreviewImage(image, canvas);
    return ArtShown::Shown;
}

SpriteMemberShown PlaySpriteMember(Canvas* canvas, std::size_t index, const std::wstring& name, int item) {
    SpriteStore& store = TheVehiclePreview().sprites;
    // Comes before every check, so that an early return can't leave the timer stepping the member
    // selected before.
    StopSpriteMemberAnimation();
    const PackingList& list = ThePackingList();
    if (canvas == nullptr || index >= list.entries.size()) return {ArtShown::NotArt};
    const PackingListEntry& entry = list.entries[index];
    try {
        if (!LoadSpriteMember(name, list.packedFilePath, entry.offset, entry.size, store)) return {ArtShown::NotArt};
        const std::vector<std::wstring> items = SpriteListItems(store);
        // Items count from 0 here but from 1 in the caption: with three items, item 1 reads "(2 of
        // 3)" and item 3 gives NothingMore.
        if (item < 0 || static_cast<std::size_t>(item) >= items.size()) return {ArtShown::NothingMore};
        canvas->DrawText(canvas->WindowRect().Width() / 3, kPreviewCaptionTop,
                         Format(L"%s: %s (%d of %d)", {ShownName(name), items[static_cast<std::size_t>(item)],
                                                       static_cast<long long>(item) + 1,
                                                       static_cast<long long>(items.size())}));
        return {ArtShown::Shown, ShowSpriteListItem(store, canvas, item)};
    } catch (const FileError&) {
        return {ArtShown::NotArt};
    }
}

bool StepSpriteMemberAnimation(Canvas* canvas) {
    try {
        return StepSpriteAnimation(TheVehiclePreview().sprites, canvas);
    } catch (const FileError&) {
        // Without this the next tick would try the failed frame again.
        StopSpriteMemberAnimation();
        return false;
    }
}

void StopSpriteMemberAnimation() { TheVehiclePreview().sprites.playingSequence = -1; }

}  // namespace tarnwick
