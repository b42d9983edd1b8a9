#include "archive/packing_list.h"
#include "commands/family.h"
#include "commands/view_mode.h"
#include "gadgets/gadget_preview.h"
#include "gadgets/gdg_file.h"
#include "effects/fx_data.h"
#include "effects/fx_module.h"
#include "effects/fx_player.h"
#include "pictures/pix_file.h"
#include "pictures/pix_preview.h"
#include "platform/sound_output.h"
#include "platform/text.h"
#include "commands/menu_commands.h"
#include "sounds/sfx_file.h"
#include "sounds/sound_preview.h"
#include "sprites/sprite_commands.h"
#include "sprites/sprite_description.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_preview.h"
#include "sprites/sprite_store.h"
#include "vehicles/tanks_workflow.h"

namespace tarnwick {

namespace {

std::vector<std::wstring> PackingListItems() {
    std::vector<std::wstring> items;
    const PackingList& list = ThePackingList();
    for (const PackingListEntry& entry : list.entries) items.push_back(AnsiToWide(EntryName(entry)));
    return items;
}

std::vector<std::wstring> GadgetListItems() {
    std::vector<std::wstring> items;
    for (const GadgetEntry& entry : TheGadgetBank().entries) items.push_back(AnsiToWide(GadgetName(entry)));
    return items;
}

// The repeat count is the number of the image to show; nothing shown starts the count again.
PreviewRequest ShowSelectedGadget(const ListSelection& selection) {
    return {.shown = ShowGadgetImage(&selection.canvas, selection.itemText, selection.repeatCount)};
}

void ResetGadgetFamily() {
    ResetGadgetBank();
    ResetGadgetPreview();
}

// The FX view plays the selected sequence; a sequence without a positive rate asks for no timer.
PreviewRequest SelectFxMember(const ListSelection& selection) {
    const std::optional<int> period = SelectFxListItem(selection.canvas, selection.itemText);
    if (!period) return {};
    return {.timerId = kFxPreviewTimer, .timerPeriod = *period};
}

bool StepFxPreview(Canvas&) { return StepFxPlayback(); }

bool DeleteFxMembers() {
    DeleteFxMemberFiles();
    return true;
}

void ResetFxFamily() {
    ResetPackingList();
    ResetFxModule();
}

std::vector<std::wstring> PictureListItems() {
    std::vector<std::wstring> items;
    for (const PixEntry& entry : ThePictureBank().entries) items.push_back(AnsiToWide(PictureName(entry)));
    return items;
}

std::vector<std::wstring> SoundListItems() {
    std::vector<std::wstring> items;
    const std::size_t count = TheSoundBank().entries.size();
    for (std::size_t i = 0; i < count; ++i) items.push_back(SoundFileName(static_cast<int>(i)));
    return items;
}

PreviewRequest ShowPictureListItem(const ListSelection& selection) {
    return {.shown = selection.index >= 0 && ShowPicture(&selection.canvas, static_cast<std::size_t>(selection.index))};
}

// Without an audio device nothing plays; the status line says why nothing is heard.
PreviewRequest PlaySoundListItem(const ListSelection& selection) {
    PreviewRequest request{.shown = selection.index >= 0 && PreviewSound(static_cast<std::size_t>(selection.index),
                                                                         selection.repeatCount > 0)};
    if (request.shown && !Sound().HasDevice()) {
        request.statusText = Format(L"%s is not played: this machine has no audio device.", {selection.itemText});
    }
    return request;
}

// The sprite view doesn't count repeated selections, so its preview always reports the item
// as shown; a sequence or roto sprite that was drawn starts the animation timer.
PreviewRequest SelectSpriteItem(const ListSelection& selection) {
    if (!ShowSpriteListItem(&selection.canvas, selection.index)) return {};
    return {.shown = true, .timerId = kSpritePreviewTimer, .timerPeriod = kSpritePreviewPeriod};
}

bool StepSpritePreview(Canvas& canvas) { return StepSpriteAnimation(&canvas); }

std::vector<Family> MakeFamilies() {
    std::vector<Family> families;

    families.push_back(Family{.key = "fx",
                              .menuTitle = L"FX File",
                              .openText = L"&Open...",
                              .viewMode = kViewFx,
                              .openCommand = kCmdFxOpen,
                              .extractCommand = kCmdFxExtract,
                              .rebuildCommand = kCmdFxRebuild,
                              .initialExtractState = kMenuGrayed,
                              .initialRebuildState = kMenuDisabled,
                              .filter = L"AZP Files (*.azp)|*.azp|",
                              .loadFailure = L"Error loading AZP File",
                              .load = LoadPackingList,
                              .afterOpen = ReadFxDataMember,
                              .extractSteps = {{ExtractAzpArchive, L"Error unpacking AZP file"},
                                               {ExtractFx, L"Error extracting FX files"}},
                              .planExtract = PlanFxExtract,
                              .rebuildSteps = {{RebuildFx, L"Error rebuilding FX files"},
                                               {RebuildFxArchive, L"Error rebuilding AZP File"},
                                               {DeleteFxMembers, nullptr, true}},
                              .listItems = PackingListItems,
                              .setPackedFilePath = SetArchivePath,
                              .select = SelectFxMember,
                              .previewTimer = kFxPreviewTimer,
                              .timerTick = StepFxPreview,
                              .resetState = ResetFxFamily});

    families.push_back(Family{.key = "tanks",
                              .menuTitle = L"Tanks / Guns / Shadows",
                              .openText = L"&Open...",
                              .viewMode = kViewTanks,
                              .openCommand = kCmdTanksOpen,
                              .extractCommand = kCmdTanksExtract,
                              .rebuildCommand = kCmdTanksRebuild,
                              .initialExtractState = kMenuDisabled,
                              .initialRebuildState = kMenuDisabled,
                              .filter = L"AZP Files (*.azp)|*.azp|",
                              .loadFailure = L"Error loading AZP File",
                              .load = LoadPackingList,
                              .extractSteps = {{UnpackVehicleArchive, L"Error unpacking AZP file"},
                                               {ConvertVehicleMembers, nullptr}},
                              .planExtract = PlanVehicleExtract,
                              .rebuildSteps = {{ReloadVehicleMemberNames, L"Error reloading AZP packing list"},
                                               {RebuildVehicleMembers, nullptr},
                                               {RebuildAzpArchive, L"Error rebuilding AZP File"}},
                              .listItems = PackingListItems,
                              .setPackedFilePath = SetArchivePath,
                              .resetState = ResetVehicleModules});

    families.push_back(Family{.key = "gadget",
                              .menuTitle = L"Gadget",
                              .openText = L"&Open...",
                              .viewMode = kViewGadget,
                              .openCommand = kCmdGadgetOpen,
                              .extractCommand = kCmdGadgetExtract,
                              .rebuildCommand = kCmdGadgetRebuild,
                              .initialExtractState = kMenuDisabled,
                              .initialRebuildState = kMenuDisabled,
                              .filter = L"Gadget Files (*.gdg)|*.gdg|",
                              .loadFailure = L"Error loading GDG File",
                              .load = LoadGdgFile,
                              .extractSteps = {{ExtractGdgFile, L"Error extracting GDG file"}},
                              .planExtract = PlanGdgExtract,
                              .rebuildSteps = {{RebuildGdgFile, L"Error rebuilding GDG File"}},
                              .listItems = GadgetListItems,
                              .setPackedFilePath = SetGdgFilePath,
                              .select = ShowSelectedGadget,
                              .resetState = ResetGadgetFamily});

    families.push_back(Family{.key = "sprite",
                              .menuTitle = L"Sprite",
                              .openText = L"&Open...",
                              .viewMode = kViewSprite,
                              .openCommand = kCmdSpriteOpen,
                              .extractCommand = kCmdSpriteExtract,
                              .rebuildCommand = kCmdSpriteRebuild,
                              .initialExtractState = kMenuDisabled,
                              .initialRebuildState = kMenuDisabled,
                              .filter = L"Terrain Sprites|Terrain|Terrain Alpha|TerrainA.stm|Soldier Sprites|Soldier|",
                              .loadFailure = L"Error loading Sprite File",
                              .load = LoadSpriteFile,
                              .extractSteps = {{WriteSpriteDescription, L"Error extracting sprites file."}},
                              .planExtract = PlanSpriteExtract,
                              .rebuildSteps = {{RebuildHeldSpriteFile, L"Error rebuilding Sprite File"}},
                              .listItems = SpriteListItems,
                              .setPackedFilePath = SetSpriteFileName,
                              .select = SelectSpriteItem,
                              .previewTimer = kSpritePreviewTimer,
                              .timerTick = StepSpritePreview,
                              .resetState = ResetSpriteStore});

    // The PIX menu's Open item has two dots, unlike the others.
    families.push_back(Family{.key = "pix",
                              .menuTitle = L"PIX",
                              .openText = L"&Open..",
                              .viewMode = kViewPix,
                              .openCommand = kCmdPixOpen,
                              .extractCommand = kCmdPixExtract,
                              .rebuildCommand = kCmdPixRebuild,
                              .initialExtractState = kMenuDisabled,
                              .initialRebuildState = kMenuDisabled,
                              .filter = L"PIX Files (*.pix)|*.pix|",
                              .loadFailure = L"Error loading PIX File",
                              .load = LoadPixFile,
                              .extractSteps = {{ExtractPixFile, L"Error extracting PIX file"}},
                              .planExtract = PlanPixExtract,
                              .rebuildSteps = {{RebuildPixFile, L"Error rebuilding PIX File"}},
                              .listItems = PictureListItems,
                              .setPackedFilePath = SetPixFilePath,
                              .select = ShowPictureListItem,
                              .resetState = ResetPictureBank});

    families.push_back(Family{.key = "sfx",
                              .menuTitle = L"SFX",
                              .openText = L"&Open...",
                              .viewMode = kViewSfx,
                              .openCommand = kCmdSfxOpen,
                              .extractCommand = kCmdSfxExtract,
                              .rebuildCommand = kCmdSfxRebuild,
                              .initialExtractState = kMenuDisabled,
                              .initialRebuildState = kMenuDisabled,
                              .filter = L"SFX Files (*.sfx)|*.sfx|",
                              .loadFailure = L"Error loading SFX File",
                              .load = LoadSfxFile,
                              .extractSteps = {{ExtractSfxFile, L"Error unpacking SFX file"}},
                              .planExtract = PlanSfxExtract,
                              .rebuildSteps = {{RebuildSfxFile, L"Error rebuilding SFX files"}},
                              .listItems = SoundListItems,
                              .relistAfterRebuild = false,
                              .setPackedFilePath = SetSfxFilePath,
                              .select = PlaySoundListItem,
                              .resetState = ResetSoundBank});

    return families;
}

}  // namespace

const std::vector<Family>& Families() {
    static const std::vector<Family> families = MakeFamilies();
    return families;
}

const Family* FindFamily(std::string_view key) {
    for (const Family& family : Families()) {
        if (key == family.key) return &family;
    }
    return nullptr;
}

const Family* FindFamilyByViewMode(int viewMode) {
    for (const Family& family : Families()) {
        if (viewMode == family.viewMode) return &family;
    }
    return nullptr;
}

}  // namespace tarnwick
