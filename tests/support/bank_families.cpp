/*
 * Builds one descriptor for each bank family, so that the shared suites can run the same checks on
 * archives, gadgets, pictures and sounds. Each builder makes a small valid bank with the
 * byte-level fixtures, then derives the damaged banks from it by cutting it short or putting a
 * false header in front. The descriptor pairs those bytes with the module's own load, extract,
 * rebuild and reset functions and with the names and manifest text that an extract should give.
 * BankFamilies holds the finished list, and BankMenuFamilies filters it.
 */
#include "tests/support/bank_families.h"

#include "archive/packing_list.h"
#include "gadgets/gdg_file.h"
#include "pictures/pix_file.h"
#include "sounds/sfx_file.h"
#include "tests/support/archive_builder.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/gadget_fixtures.h"

namespace tarnwick::test {

namespace {

// `size` must not exceed the size of `bytes`, since the end iterator is not checked. Prefix(bank,
// 2), for example, keeps half of an archive's four-byte count.
Bytes Prefix(const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)); }

BankFamily Archive() {
    const Bytes bank = BuildAzp({{"a.bin", {1, 2, 3, 4, 5}}, {"b.bin", {0xFF, 0x00, 0x80}}, {"c.txt", {'c'}}});
    ByteWriter unterminated;
    // One entry whose 256-byte name field has no zero in it. The rest is sound, so the name is the
    // only fault: the data offset 268 is the 4-byte count plus one 264-byte entry, and the single
    // data byte stands exactly there.
    unterminated.I32(1).Ascii(std::string(256, 'n')).U32(268).U32(1).U8(0);
    ByteWriter hugeCount;
    // The whole bank follows the false count, so the load meets a file with plenty of bytes after
    // its header and has to judge the count itself.
    hugeCount.I32(0x7FFFFFFF).Append(bank);
    // The designated initializers have to keep the order of BankFamily's fields. The heldEntries
    // lambda captures nothing, which lets it become a plain function pointer, and it counts the
    // entries anew at each call. The cut directory ends at byte 368: the first entry is whole and
    // the second has 100 of its 264 bytes.
    return {.name = "archive",
            .familyKey = "fx",
            .commandsAreTheBanks = false,
            .fileName = "Effects.azp",
            .manifestName = "AZPDATA.TXT",
            .kind = L"AZP",
            .load = LoadPackingList,
            .extract = ExtractAzpArchive,
            .rebuild = RebuildAzpArchive,
            .reset = ResetPackingList,
            .heldEntries = [] { return ThePackingList().entries.size(); },
            .bank = bank,
            .createdBank = bank,
            .manifest = "3\r\na.bin\r\nb.bin\r\nc.txt\r\n",
            .items = {"a.bin", "b.bin", "c.txt"},
            .directoryEnd = 4 + 3 * 264,
            .firstLooseFile = "a.bin",
            .lastLooseFile = "c.txt",
            .refusals = {{"count 0", ByteWriter().I32(0).Zeros(300).Data()},
                         {"count -1", ByteWriter().I32(-1).Zeros(300).Data()},
                         {"count far beyond the file", hugeCount.Data()},
                         {"count cut short", Prefix(bank, 2)},
                         {"directory cut short", Prefix(bank, 4 + 264 + 100)},
                         {"name without terminator", unterminated.Data()}}};
}

BankFamily Pictures() {
    // One picture of each depth, told by its byte count: 2 × 2 × 4 = 16 bytes make a 32-bit
    // picture, 3 × 1 × 2 = 6 bytes a 16-bit one.
    const std::vector<PictureFixture> pictures = {
        {"Title", 2, 2, RampBytes(16, 1)},
        {"Map Key", 3, 1, RampBytes(6, 2)},
    };
    // The lead value 77 differs from the 0 in createdBank, so a rebuild that loses the value of
    // the loaded bank shows up as a changed byte.
    const Bytes bank = PixBankBytes(pictures, 77, 2);
    return {.name = "pictures",
            .familyKey = "pix",
            .commandsAreTheBanks = true,
            .fileName = "KRImages.pix",
            .manifestName = "PIXDATA.TXT",
            .kind = L"PIX",
            .load = LoadPixFile,
            .extract = ExtractPixFile,
            .rebuild = RebuildPixFile,
            .reset = ResetPictureBank,
            .heldEntries = [] { return ThePictureBank().entries.size(); },
            .bank = bank,
            .createdBank = PixBankBytes(pictures, 0, 2),
            .manifest = "2\r\nTitle\r\nMap Key\r\n",
            .items = {"Title", "Map Key"},
            .directoryEnd = 12 + 2 * 48,
            .firstLooseFile = "Title.tga",
            .lastLooseFile = "Map Key.tga",
            .refusals = {{"no pictures", ByteWriter().U32(0).U32(2).U32(0).Data()},
                         {"count far beyond the file", ByteWriter().U32(0).U32(2).U32(0xFFFFFFFF).Append(bank).Data()},
                         {"header cut short", Prefix(bank, 8)},
                         {"directory cut short", Prefix(bank, 12 + 48 + 10)}}};
}

BankFamily Sounds() {
    // The sample sizes are whole blocks: 20 bytes at 1 byte a block, and 32 bytes at 2 × 2 = 4
    // bytes a block, which is 8 blocks.
    const std::vector<SoundFixture> sounds = {
        {.channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = RampBytes(20, 1)},
        {.channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 16, .samples = RampBytes(32, 2)},
    };
    // The header words 9, 8 and 7 all differ from the 1, 0 and 0 that createdBank has, so a
    // carried value can't be mistaken for a starting one.
    const Bytes bank = SoundBankBytes(sounds, 9, 8, 7);
    // The cut directory ends at 16 + 28 = 44 bytes, right on an entry boundary: the first entry is
    // complete and the second is missing altogether.
    return {.name = "sounds",
            .familyKey = "sfx",
            .commandsAreTheBanks = true,
            .fileName = "music.sfx",
            .manifestName = "SFXDATA.TXT",
            .kind = L"SFX",
            .load = LoadSfxFile,
            .extract = ExtractSfxFile,
            .rebuild = RebuildSfxFile,
            .reset = ResetSoundBank,
            .heldEntries = [] { return TheSoundBank().entries.size(); },
            .bank = bank,
            .createdBank = SoundBankBytes(sounds, 1, 0, 0),
            .manifest = "2\r\nsound_000.wav\r\nsound_001.wav\r\n",
            .items = {"sound_000.wav", "sound_001.wav"},
            .directoryEnd = 16 + 2 * 28,
            .firstLooseFile = "sound_000.wav",
            .lastLooseFile = "sound_001.wav",
            .refusals = {{"no sounds", ByteWriter().I32(0).U32(1).U32(0).U32(0).Data()},
                         {"negative count", ByteWriter().I32(-3).U32(1).U32(0).U32(0).Append(bank).Data()},
                         {"count far beyond the file",
                          ByteWriter().I32(0x7FFFFFFF).U32(1).U32(0).U32(0).Append(bank).Data()},
                         {"header cut short", Prefix(bank, 10)},
                         {"directory cut short", Prefix(bank, 16 + 28)}}};
}

BankFamily Gadgets() {
    // The gadgets cover several images of mixed depth, no image at all with a negative value, and
    // a single image. "bare" gives no loose file, so the first and last loose files come from
    // "button" and "knob".
    const std::vector<GadgetFixture> gadgets = {
        {"button", 7, {ThirtyTwoBitImage(2, 2, 1), SixteenBitImage(3, 1, 2)}},
        {"bare", -1, {}},
        {"knob", 3, {SixteenBitImage(1, 2, 3)}},
    };
    const Bytes bank = GdgBankBytes(gadgets, 5);
    return {.name = "gadgets",
            .familyKey = "gadget",
            .commandsAreTheBanks = true,
            .fileName = "ScrnGadg.gdg",
            .manifestName = "GDGDATA.TXT",
            .kind = L"GDG",
            .load = LoadGdgFile,
            .extract = ExtractGdgFile,
            .rebuild = RebuildGdgFile,
            .reset = ResetGadgetBank,
            .heldEntries = [] { return TheGadgetBank().entries.size(); },
            .bank = bank,
            .createdBank = bank,  // the manifest carries every value of the bank
            .manifest = GdgManifestText(gadgets, 5),
            .items = {"button", "bare", "knob"},
            .directoryEnd = 12 + 3 * 44,
            .firstLooseFile = "button_000.tga",
            .lastLooseFile = "knob_000.tga",
            // A gadget's images are the TGA files the folder holds for it; one that is no TGA
            // image fails the rebuild saying why, as in every family.
            .lastLooseFileSpoiled = true,
            .spoiledRebuildMessages = {L"'knob_000.tga' is not a TGA image: it is shorter than a TGA header. Please "
                                       L"save it as a 24- or 32-bit TGA or as a PNG."},
            .refusals = {{"no gadgets", ByteWriter().Ascii("GADG").U32(0).U32(0).Data()},
                         {"count far beyond the file",
                          ByteWriter().Ascii("GADG").U32(0).U32(0xFFFFFFFF).Append(bank).Data()},
                         {"header cut short", Prefix(bank, 10)},
                         {"directory cut short", Prefix(bank, 12 + 44 + 20)}}};
}

}  // namespace

const std::vector<BankFamily>& BankFamilies() {
    // Built on the first call and kept until the program ends, so references to the list and its
    // descriptors stay valid. The order here is the order in which the suites see the families.
    static const std::vector<BankFamily> families = {Archive(), Gadgets(), Pictures(), Sounds()};
    return families;
}

std::vector<BankFamily> BankMenuFamilies() {
    std::vector<BankFamily> families;
    for (const BankFamily& family : BankFamilies()) {
        // Leaves out the archive, the one family with the flag unset, and keeps the order of the
        // rest. The descriptors are copied, so the caller owns the list.
        if (family.commandsAreTheBanks) families.push_back(family);
    }
    return families;
}

}  // namespace tarnwick::test
