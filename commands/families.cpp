/*
 * Builds the table of file families through which the rest of the program works: for each one its
 * menu texts, its load, extract and rebuild steps, and the callbacks that list, preview and
 * describe its members. The callbacks take no file; they read the bank, packing list or sprite
 * store that the family's load step fills, so a load must come first. Effects and vehicle archives
 * share one packing list. List items and facts are paired by position, so functions that produce
 * them must walk the entries in the same order.
 */
#include "archive/packing_list.h"
#include "commands/family.h"
#include "commands/member_digest.h"
#include "commands/member_preview.h"
#include "effects/sequence_frames.h"
#include "vehicles/tex_file.h"
#include "commands/view_mode.h"
#include "formats/checked_reader.h"
#include "formats/packed_file_scope.h"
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
#include "vehicles/vehicle_preview.h"

namespace tarnwick {

namespace {

// Serves both archive families. An item's index is also the entry's index in the packing list,
// which the selection functions rely on when they pass it to PreviewArchiveMember, so entries must
// not be skipped or sorted here.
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

// The preview is reset with the bank, so it doesn't carry on with a gadget that is no longer
// loaded.
void ResetGadgetFamily() {
    ResetGadgetBank();
    ResetGadgetPreview();
}

// The FX view plays the selected sequence; a sequence without a positive rate asks for no timer.
// Any other member shows as what its bytes are.
PreviewRequest SelectFxMember(const ListSelection& selection) {
    // Sound is stopped before the new item is looked at. The result is kept for
    // PreviewArchiveMember, which needs it when the same item is selected again.
    const bool stoppedItsSound = StopSoundForSelection(selection.repeatCount > 0);
    const std::optional<int> period = SelectFxListItem(selection.canvas, selection.itemText);
    if (period) return {.timerId = kFxPreviewTimer, .timerPeriod = *period};
    // A sequence that gave no period must stop here, or its member bytes would be previewed below
    // as a plain file. The index test keeps -1 from being cast to a huge unsigned index.
    if (FindFxSequence(selection.itemText) != nullptr || selection.index < 0) return {};
    return PreviewArchiveMember(selection.canvas, static_cast<std::size_t>(selection.index), selection.itemText,
                                stoppedItsSound);
}

// The Tanks / Guns / Shadows view shows a texture's images one a selection and plays a sprite
// member's items one a selection; a member whose bytes are not what its name says, and any
// other member, shows as what its bytes are.
PreviewRequest SelectVehicleMember(const ListSelection& selection) {
    const bool stoppedItsSound = StopSoundForSelection(selection.repeatCount > 0);
    // Stopped whatever is selected next, so that the timer doesn't go on drawing the former sprite
    // over a texture or a plain member.
    StopSpriteMemberAnimation();
    if (selection.index < 0) return {.shown = false};
    const auto index = static_cast<std::size_t>(selection.index);
    // The kind comes from the name alone. When the bytes don't bear it out, the case breaks out of
    // the switch and the member goes to the byte preview at the end.
    switch (KindOfVehicleMember(selection.itemText)) {
        case VehicleMemberKind::Tex: {
            const ArtShown shown = ShowTexMemberImage(&selection.canvas, index, selection.itemText, selection.repeatCount);
            // Art that could not be shown still ends here with shown false; NotArt is the one
            // result that goes on to the byte preview.
            if (shown != ArtShown::NotArt) return {.shown = shown == ArtShown::Shown};
            break;
        }
        case VehicleMemberKind::Sprite: {
            const SpriteMemberShown shown =
                PlaySpriteMember(&selection.canvas, index, selection.itemText, selection.repeatCount);
            if (shown.shown == ArtShown::NotArt) break;
            // A timer is asked for when the item has something to animate; a still one is drawn
            // once and reports whether that worked.
            if (shown.animates) return {.timerId = kSpritePreviewTimer, .timerPeriod = kSpritePreviewPeriod};
            return {.shown = shown.shown == ArtShown::Shown};
        }
        case VehicleMemberKind::Other:
            break;
    }
    return PreviewArchiveMember(selection.canvas, index, selection.itemText, stoppedItsSound);
}

// Fits the sprite stepper to the form of the timerTick callback, which takes the canvas by
// reference.
bool StepVehiclePreview(Canvas& canvas) { return StepSpriteMemberAnimation(&canvas); }

// Effects playback needs no canvas at this point: SelectFxListItem was given it when the sequence
// was selected.
bool StepFxPreview(Canvas&) { return StepFxPlayback(); }

// Effects keep state in two places, the shared packing list and the effects module; resetting one
// alone would leave sequences and members of different files side by side.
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
    // The names are made from the position, not read from the entry, so entry 0 is listed under
    // SoundFileName(0). The sound bench names its loose files with the same function.
    for (std::size_t i = 0; i < count; ++i) items.push_back(SoundFileName(static_cast<int>(i)));
    return items;
}

PreviewRequest ShowPictureListItem(const ListSelection& selection) {
    // The index is tested first, so that no selection (-1) reports nothing shown and is not cast
    // to a huge index.
    return {.shown = selection.index >= 0 && ShowPicture(&selection.canvas, static_cast<std::size_t>(selection.index))};
}

// The sound says what it is and plays; without an audio device nothing plays, and the status
// line says why nothing is heard.
PreviewRequest PlaySoundListItem(const ListSelection& selection) {
    // The cast comes before the test, but the value is used after the test has passed: with -1, &&
    // stops before PreviewSound and `shown` stays false.
    const auto index = static_cast<std::size_t>(selection.index);
    const bool shown = selection.index >= 0 && PreviewSound(index, selection.repeatCount > 0);
    if (shown) ShowBankSoundDescription(&selection.canvas, index);
    // Asked for even when nothing was shown, so that the request can account for a sound that
    // doesn't play.
    return SoundPreviewRequest(shown, selection.itemText);
}

// The sprite view doesn't count repeated selections, so its preview always reports the item
// as shown; a sequence or roto sprite that was drawn starts the animation timer.
PreviewRequest SelectSpriteItem(const ListSelection& selection) {
    // A default request, without a timer, goes back when nothing was drawn that needs stepping.
    if (!ShowSpriteListItem(&selection.canvas, selection.index)) return {};
    return {.shown = true, .timerId = kSpritePreviewTimer, .timerPeriod = kSpritePreviewPeriod};
}

// Fits the stepper of the sprite view to the timerTick form. It is a different one from the
// stepper for sprite members of vehicle archives, although both run on the same timer.
bool StepSpritePreview(Canvas& canvas) { return StepSpriteAnimation(&canvas); }


// Facts and loose forms of the members, as list --long, verify, and the member commands
// use them.

long long Fact(std::uint64_t value) { return static_cast<long long>(value); }

// Gives one set of facts for an entry, in packing list order. The digest covers the entry's byte
// range in the packed file, so it can tell two members of equal size apart.
std::vector<MemberFacts> PackingListFacts() {
    std::vector<MemberFacts> facts;
    const PackingList& list = ThePackingList();
    MemberDigests digests(list.packedFilePath);
    // Fetched once before the loop and then asked for each entry by name; an entry that is no
    // sequence has its byte count as its one fact.
    const FxSequenceIndex& sequences = TheFxSequenceIndex();
    for (const PackingListEntry& entry : list.entries) {
        MemberFacts member{.facts = {{"bytes", Fact(entry.size)}}, .digest = digests.Of(entry.offset, entry.size)};
        // An effect sequence member carries its frames and rate in the effect data block.
        if (const FxSequence* sequence = sequences.Find(AnsiToWide(EntryName(entry)))) {
            member.facts.push_back({"frames", sequence->frameCount});
            member.facts.push_back({"rate", sequence->rate});
        }
        facts.push_back(std::move(member));
    }
    return facts;
}

// A texture member's images, and the size and depth of the first, from its header in the
// archive; nothing when the member holds no whole header.
void AddTextureFacts(BinaryFile& archive, const PackingListEntry& entry, MemberFacts& member) {
    if (!archive.IsOpen()) return;
    TexHeader header{};
    // The reader is bound to this member's range, so position 0 is the start of the member and not
    // of the archive.
    CheckedReader texture(archive, entry.offset, entry.size);
    if (!texture.ReadRecordAt(0, header)) return;
    const int count = TexImageCount(header);
    const std::uint64_t width = header.imageSize[0].width;
    const std::uint64_t height = header.imageSize[0].height;
    // Image offsets count from the end of the header. The first image ends where the second begins
    // or, for a single image, at the end of the member. A whole header was read above, so taking
    // its size from the member's size can't go below zero.
    const std::uint64_t firstEnd = count == 1 ? std::uint64_t{entry.size} - sizeof header : header.imageOffset[1];
    // Offsets out of order give 0 stored bytes; a plain subtraction of unsigned numbers would wrap
    // to a huge value.
    const std::uint64_t stored = firstEnd >= header.imageOffset[0] ? firstEnd - header.imageOffset[0] : 0;
    member.facts.push_back({"images", count});
    member.facts.push_back({"width", Fact(width)});
    member.facts.push_back({"height", Fact(height)});
    // The depth is not read from a field but worked out from the space the first image takes: 32 x
    // 32 pixels in 4096 bytes are 32-bit, and the same image in 2048 bytes is reported as 16-bit.
    member.facts.push_back({"depth", stored == width * height * 4 ? 32 : 16});
}

// Like PackingListFacts, with the header of each texture read from the archive as well. Sprite
// members and plain ones get their byte count and digest.
std::vector<MemberFacts> VehicleMemberFacts() {
    std::vector<MemberFacts> facts;
    const PackingList& list = ThePackingList();
    MemberDigests digests(list.packedFilePath);
    // Opened once for the whole list. If that fails the loop still runs: AddTextureFacts tests the
    // file and adds nothing, so the facts keep their places beside the items.
    const std::shared_ptr<BinaryFile> archive = OpenPackedFileForCommand(list.packedFilePath);
    for (const PackingListEntry& entry : list.entries) {
        MemberFacts member{.facts = {{"bytes", Fact(entry.size)}}, .digest = digests.Of(entry.offset, entry.size)};
        if (KindOfVehicleMember(AnsiToWide(EntryName(entry))) == VehicleMemberKind::Tex) {
            AddTextureFacts(*archive, entry, member);
        }
        facts.push_back(std::move(member));
    }
    return facts;
}

// A plain member is its own loose file; the effect data block and each sequence are kept as a
// description and frame images.
MemberLooseForm FxMemberLooseForm(const std::wstring& member) {
    // The effect data block is matched without regard to ASCII case, so "fxdata.FX" counts as
    // well. SeveralFiles carries no file name, since no single loose file stands for the member.
    if (EqualsIgnoringAsciiCase(member, L"FXData.fx") || TheFxSequenceIndex().Find(member) != nullptr) {
        return {MemberSource::SeveralFiles};
    }
    return {MemberSource::AnyFile, member};
}

// Textures and sprites are unpacked into images and descriptions, so no single file stands for
// them; other members are loose files under their own name.
MemberLooseForm VehicleMemberLooseForm(const std::wstring& member) {
    if (KindOfVehicleMember(member) != VehicleMemberKind::Other) return {MemberSource::SeveralFiles};
    return {MemberSource::AnyFile, member};
}

// A gadget's facts are its image count and the size and depth of its first image, which stands for
// the rest. No digest is given here.
std::vector<MemberFacts> GadgetFacts() {
    std::vector<MemberFacts> facts;
    const GadgetBank& bank = TheGadgetBank();
    const std::shared_ptr<BinaryFile> file = OpenPackedFileForCommand(bank.packedFilePath);
    for (std::size_t i = 0; i < bank.entries.size(); ++i) {
        MemberFacts member{.facts = {{"images", Fact(bank.entries[i].numImages)}}};
        TgaImage first;
        // The image has to be read to learn its size. When the file isn't open or the image can't
        // be read, the entry keeps its image count alone and still takes its place in the list.
        if (file->IsOpen() && ReadGadgetImage(static_cast<int>(i), 0, *file, first)) {
            member.facts.push_back({"width", first.width});
            member.facts.push_back({"height", first.height});
            member.facts.push_back({"depth", first.bitsPerPixel});
        }
        facts.push_back(std::move(member));
    }
    return facts;
}

// A gadget holds a set of images, so the answer is the same for every name.
MemberLooseForm GadgetLooseForm(const std::wstring&) { return {MemberSource::SeveralFiles}; }

// Lists the sequences first and the roto sprites after them; this order must agree with that of
// SpriteListItems, as facts are matched to items by position.
std::vector<MemberFacts> SpriteFacts() {
    std::vector<MemberFacts> facts;
    const SpriteStore& store = TheSpriteStore();
    // The first frame stands for the sizes and depth of an item's frames.
    auto withFirstSprite = [&](MemberFacts member, std::optional<std::uint16_t> spriteIndex) {
        // Both an empty index and an index the store doesn't hold end as null, and then the size
        // and depth are left out while the facts already gathered stay.
        const Sprite* sprite = spriteIndex ? store.FindSprite(*spriteIndex) : nullptr;
        if (sprite != nullptr) {
            member.facts.push_back({"width", sprite->width});
            member.facts.push_back({"height", sprite->height});
            member.facts.push_back({"depth", sprite->bitsPerPixel});
        }
        return member;
    };
    for (const Sequence& sequence : store.sequences) {
        std::optional<std::uint16_t> first;
        // Frames of a roto sequence are not taken as sprite indexes here, so such a sequence gets
        // no size or depth; neither does one without frames.
        if (!sequence.frames.empty() && sequence.Type() != kRotoSequenceType) first = sequence.frames.front();
        // The rate is that of the preview timer and so the same for every sequence. The division
        // drops the fraction: a period of 70 would give 14.
        facts.push_back(withFirstSprite({.facts = {{"frames", sequence.NumFrames}, {"rate", 1000 / kSpritePreviewPeriod}}},
                                        first));
    }
    for (const RotoSprite& roto : store.rotoSprites) {
        std::optional<std::uint16_t> first;
        if (!roto.facings.empty()) first = roto.facings.front();
        facts.push_back(withFirstSprite({.facts = {{"facings", roto.NumFacings}}}, first));
    }
    return facts;
}

std::vector<MemberFacts> PictureFacts() {
    std::vector<MemberFacts> facts;
    const PictureBank& bank = ThePictureBank();
    MemberDigests digests(bank.packedFilePath);
    for (const PixEntry& entry : bank.entries) {
        // A picture counts as 32-bit when its data is exactly 4 bytes for each pixel, else as
        // 16-bit: 100 x 50 pixels with 20000 bytes are 32-bit, with 10000 bytes 16-bit. The
        // product is made in 64 bits so that large sizes don't wrap and match by chance.
        const bool wide = std::uint64_t{entry.width} * entry.height * 4 == entry.dataSize;
        facts.push_back({.facts = {{"bytes", Fact(entry.dataSize)},
                                   {"width", Fact(entry.width)},
                                   {"height", Fact(entry.height)},
                                   {"depth", wide ? 32 : 16}},
                         .digest = digests.Of(entry.dataOffset, entry.dataSize)});
    }
    return facts;
}

// The list shows pictures without an extension, so it is added here: "pic00001" is kept in
// "pic00001.tga".
MemberLooseForm PictureLooseForm(const std::wstring& member) {
    return {MemberSource::Picture, member + L".tga"};
}

// Rate, channels and sample size come from the bank's entries; the samples themselves matter for
// the digest.
std::vector<MemberFacts> SoundFacts() {
    std::vector<MemberFacts> facts;
    const SoundBank& bank = TheSoundBank();
    MemberDigests digests(bank.packedFilePath);
    for (const SoundEntry& entry : bank.entries) {
        MemberFacts member{.facts = {{"bytes", Fact(entry.dataSize)},
                                    {"rate", Fact(entry.samplesPerSecond)},
                                    {"channels", entry.channels},
                                    {"bits", entry.bitsPerSample}},
                           .digest = digests.Of(entry.dataOffset, entry.dataSize)};
        // The length is worked out from the format and the byte count. Where that gives no value
        // the fact is left out, rather than shown as 0 milliseconds.
        if (const std::optional<std::uint64_t> length = SoundMilliseconds(SoundFormatOf(entry), entry.dataSize)) {
            member.facts.push_back({"milliseconds", Fact(*length)});
        }
        facts.push_back(std::move(member));
    }
    return facts;
}

// The listed name serves as the loose file's name too, with nothing added.
MemberLooseForm SoundLooseForm(const std::wstring& member) { return {MemberSource::Sound, member}; }


// Fields a family doesn't name keep the defaults of Family, so callers must test optional
// callbacks before use, as the command line does with memberFacts. The order of the entries is the
// order in which the usage text names the families and the searches below try them.
std::vector<Family> MakeFamilies() {
    std::vector<Family> families;

    // Opening takes two steps: the packing list is loaded, then ReadFxDataMember takes the effect
    // data out of it, which the sequence preview and facts depend on. The rebuild order matters as
    // well: the FX members are made first, the archive is packed from them, and then those member
    // files are deleted.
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
                                               {DeleteFxMemberFiles, nullptr, true}},
                              .listItems = PackingListItems,
                              .setPackedFilePath = SetArchivePath,
                              .select = SelectFxMember,
                              .previewTimer = kFxPreviewTimer,
                              .timerTick = StepFxPreview,
                              .memberFacts = PackingListFacts,
                              .memberLooseForm = FxMemberLooseForm,
                              .manifests = {L"AZPDATA.TXT", L"FXDATA.TXT"},
                              .replaceMember = ReplaceAzpMember,
                              .extractMember = ExtractAzpMember,
                              .rebuildChanges = L"A rebuild crops every frame image to its opaque pixels.",
                              .resetState = ResetFxFamily});

    // Uses the same loader, list and filter as the effects family, so the extension alone doesn't
    // tell the two apart. Extracting unpacks the members and then converts them; rebuilding goes
    // the other way, from the reloaded names through the rebuilt members to the archive, and each
    // step needs the result of the one before.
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
                              .select = SelectVehicleMember,
                              .previewTimer = kSpritePreviewTimer,
                              .timerTick = StepVehiclePreview,
                              .memberFacts = VehicleMemberFacts,
                              .memberLooseForm = VehicleMemberLooseForm,
                              .manifests = {L"AZPDATA.TXT", L"TEXDATA.TXT"},
                              .replaceMember = ReplaceAzpMember,
                              .extractMember = ExtractAzpMember,
                              .rebuildChanges = L"A rebuild crops each 32-bit TEX image to its opaque pixels and "
                                                L"writes sprite members as 32-bit sprites of version 2.",
                              .resetState = ResetVehicleModules});

    // Has no replaceMember or extractMember, and no preview timer: images are stepped through by
    // selecting the same gadget again.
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
                              .memberFacts = GadgetFacts,
                              .memberLooseForm = GadgetLooseForm,
                              .manifests = {L"GDGDATA.TXT"},
                              .resetState = ResetGadgetFamily});

    // The filter is made of pairs of label and pattern, each closed by a bar, so a bar lost or
    // added shifts the pairs after it. No manifests and no loose form are given for this family.
    families.push_back(Family{.key = "sprite",
                              .menuTitle = L"Sprite",
                              .openText = L"&Open...",
                              .viewMode = kViewSprite,
                              .openCommand = kCmdSpriteOpen,
                              .extractCommand = kCmdSpriteExtract,
                              .rebuildCommand = kCmdSpriteRebuild,
                              .initialExtractState = kMenuDisabled,
                              .initialRebuildState = kMenuDisabled,
                              .filter = L"Terrain Sprites|Terrain|Terrain Alpha|TerrainA.stm|Soldier Sprites|Soldier|"
                                        L"Sprite Files (*.spr;*.stm)|*.spr;*.stm|",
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
                              .memberFacts = SpriteFacts,
                              .rebuildChanges = L"A rebuild writes legacy run-length sprites as 32-bit pixels and "
                                                L"crops each frame to its visible pixels.",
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
                              .memberFacts = PictureFacts,
                              .memberLooseForm = PictureLooseForm,
                              .manifests = {L"PIXDATA.TXT"},
                              .replaceMember = ReplacePixPicture,
                              .extractMember = ExtractPixPicture,
                              .resetState = ResetPictureBank});

    // The one family that turns relistAfterRebuild off. Its list names depend on the position of a
    // sound and not on its contents.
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
                              .memberFacts = SoundFacts,
                              .memberLooseForm = SoundLooseForm,
                              .manifests = {L"SFXDATA.TXT"},
                              .replaceMember = ReplaceSfxSound,
                              .extractMember = ExtractSfxSound,
                              .resetState = ResetSoundBank});

    return families;
}

}  // namespace

const std::vector<Family>& Families() {
    // Built at the first call and kept until the program ends. The vector is const, so pointers to
    // its families, as the searches below return them, stay valid.
    static const std::vector<Family> families = MakeFamilies();
    return families;
}

// The key must match exactly, case included: "fx" is found and "FX" gives null, as does an empty
// key. The result points into the table and must not be deleted.
const Family* FindFamily(std::string_view key) {
    for (const Family& family : Families()) {
        if (key == family.key) return &family;
    }
    return nullptr;
}

// Finds the family behind a view of the window; null when no family uses that mode, so callers
// have to test the result.
const Family* FindFamilyByViewMode(int viewMode) {
    for (const Family& family : Families()) {
        if (viewMode == family.viewMode) return &family;
    }
    return nullptr;
}

}  // namespace tarnwick
