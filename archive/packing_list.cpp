/*
 * Ties the AZP layout to the bank routines: callbacks that read the directory, unpack a member and
 * pack one are gathered in kAzpFormat, which load, extract, rebuild and replace hand over together
 * with a packing list. Two static objects carry the state between calls, the packing list and the
 * record of members an extract left empty. That record holds indices into the list, so
 * UnpackLeftMembers has to run on the same list the extract filled it from. Reads of a member's
 * bytes go through MemberBytes, which needs an offset; after ReloadPackingList the entries have
 * none and such reads give nothing.
 */
#include "archive/packing_list.h"

#include <cstring>

#include "formats/bank_skeleton.h"
#include "formats/checked_reader.h"
#include "formats/command_progress.h"
#include "formats/manifest_fields.h"
#include "formats/member_bake.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

// A rebuilt archive holds fewer members than this.
constexpr std::int32_t kRebuildMemberLimit = 32767;

// The search stays within the field: 255 characters and a zero pass, 256 bytes without a zero
// fail.
bool IsTerminated(const PackingListEntry& entry) {
    return std::memchr(entry.name, 0, sizeof entry.name) != nullptr;
}

// Collects the entries aside and moves them into `loaded` last, so a failure leaves `loaded` as it
// was. The count is the first 4 bytes and the entries follow at once: two members take bytes 4 to
// 531. One unterminated name refuses the whole directory.
bool ReadDirectory(CheckedReader& archive, PackingList& loaded) {
    std::int32_t count = 0;
    // The sign is tested before the count is widened to unsigned 64 bits, where -1 would turn into
    // a huge number of entries.
    if (!archive.ReadRecordAt(0, count) || count <= 0) return false;
    std::vector<PackingListEntry> entries;
    if (!archive.ReadRecordsAt(sizeof count, static_cast<std::uint64_t>(count), entries)) return false;
    for (const PackingListEntry& entry : entries) {
        if (!IsTerminated(entry)) return false;
    }
    loaded.entries = std::move(entries);
    return true;
}

std::string ManifestLine(const PackingList& list, std::size_t index) { return EntryName(list.entries[index]); }

// The members an extract leaves in the archive for the step after it.
struct LeftMembers {
    MemberPicker picks = nullptr;   // the last extract's
    std::vector<std::size_t> made;  // those whose files it made, in member order
};

// Shared by the extract, which fills it through ExtractMember, and by UnpackLeftMembers, which
// reads it afterwards.
LeftMembers& TheLeftMembers() {
    static LeftMembers left;
    return left;
}

// Writes one member to its loose file, an empty member as an empty file; a member the archive
// doesn't hold whole gets none.
StepResult ExtractMember(BankExtractor& extractor, const PackingList& list, std::size_t index) {
    const PackingListEntry& entry = list.entries[index];
    const std::string name = EntryName(entry);
    const std::wstring fileName = AnsiToWide(name);
    if (StepResult held = extractor.Holds(entry.offset, entry.size, Format(L"the member '%s'", {ShownName(name)}));
        !held.succeeded) {
        return held;
    }
    BinaryFile loose;
    if (StepResult created = extractor.Create(fileName, loose, ShareMode::Exclusive); !created) return created;
    LeftMembers& left = TheLeftMembers();
    // Asked after Holds and Create have succeeded, so `made` lists just the members that have a
    // file, for now an empty one. With no picker set, as in a plain extract, each member goes on
    // to the copy.
    if (left.picks != nullptr && left.picks(fileName)) {
        left.made.push_back(index);
        return StepResult::Success();
    }
    return {extractor.Packed().CopyRangeTo(entry.offset, entry.size, loose), {}};
}

// A member makes exactly one file, so its name serves both as the first field and as the whole
// list.
EntryOutputs MemberOutputs(const PackingList& list, std::size_t index) {
    const std::wstring name = AnsiToWide(EntryName(list.entries[index]));
    return {name, {name}};
}

std::wstring MemberFileName(const std::string& line) { return AnsiToWide(line); }

// Packs the loose file named by a manifest line, or any file in a member's place.
StepResult PackMember(BankPacker& packer, const std::string& line, PackingListEntry& entry);
// Both are declared ahead because kAzpFormat takes their addresses, while PackMember's body reads
// kAzpFormat.settings.
StepResult PackSourceFile(BankPacker& packer, const std::wstring& source, PackingListEntry& entry);

// Puts the count at offset 0, where ReadDirectory looks for it. The seek makes the write
// independent of where earlier steps left the file position.
void FinishRebuild(const PackingList&, PackingList& rebuilt, BinaryFile& archive) {
    const auto count = static_cast<std::int32_t>(rebuilt.entries.size());
    archive.Seek(0);
    archive.Write(&count, sizeof count);
}

// The header size is the 4 bytes of the count before the entries. The two pointers to members name
// the fields that hold a member's offset and size.
const BankFormat<PackingList> kAzpFormat{
    .settings = {.kind = L"AZP",
                 .packedFileNoun = L"archive",
                 .entryNoun = L"member",
                 .entryNounPlural = L"members",
                 .manifestName = L"AZPDATA.TXT",
                 .defaultFileName = L"Effects.azp",
                 .headerSize = sizeof(std::int32_t),
                 .countLimit = kRebuildMemberLimit,
                 .extractStopsAtFirstFailure = false},
    .readDirectory = ReadDirectory,
    .manifestLine = ManifestLine,
    .extractEntry = ExtractMember,
    .packEntry = PackMember,
    .finishRebuild = FinishRebuild,
    .entryOutputs = MemberOutputs,
    .lineFileName = MemberFileName,
    .dataOffset = &PackingListEntry::offset,
    .dataSize = &PackingListEntry::size,
    .packSource = PackSourceFile,
};

// Packs the bytes of the file open in `loose`, named `name` in messages; an empty file packs as
// an empty member.
StepResult PackBytes(BankPacker& packer, BinaryFile& loose, const std::wstring& name, PackingListEntry& entry) {
    const std::uint64_t size = loose.Length();
    // Has to come before the copy, which goes to entry.offset. When the place is refused,
    // entry.size keeps its old value and no bytes are copied.
    if (StepResult placed = packer.Place(size, name, entry.offset); !placed) return placed;
    entry.size = static_cast<std::uint32_t>(size);
    return packer.CopyAt(loose, entry.offset, size) ? StepResult::Success() : StepResult::Failure();
}

// The manifest line is both the member's name and the loose file's. The name is stored first, so
// one that doesn't fit fails before any file is opened.
StepResult PackMember(BankPacker& packer, const std::string& line, PackingListEntry& entry) {
    if (StepResult stored = StoreEntryName(kAzpFormat.settings, entry.name, line); !stored) return stored;
    const std::wstring fileName = AnsiToWide(line);
    BinaryFile loose;
    if (StepResult opened = packer.OpenLoose(loose, fileName); !opened) return opened;
    return PackBytes(packer, loose, fileName, entry);
}

// The name field stays as it is, bytes after its terminator and all.
StepResult PackSourceFile(BankPacker& packer, const std::wstring& source, PackingListEntry& entry) {
    BinaryFile loose;
    if (StepResult opened = OpenToRead(loose, source); !opened) return opened;
    return PackBytes(packer, loose, source, entry);
}

}  // namespace

// The list object lasts as long as the program, but a load, reload or reset may replace its
// entries; don't keep a reference to an entry across one.
PackingList& ThePackingList() {
    static PackingList list;
    return list;
}

// Both go together, since the left members are indices into the list being dropped.
void ResetPackingList() {
    ThePackingList() = PackingList{};
    TheLeftMembers() = LeftMembers{};
}

std::string EntryName(const PackingListEntry& entry) { return NameFieldText(entry.name); }

void SetArchivePath(const std::wstring& path) { SetBankPaths(kAzpFormat.settings, ThePackingList(), path); }

bool LoadPackingList(const std::wstring& path) { return LoadBank(kAzpFormat, ThePackingList(), path); }

// Loads into a list of its own. An archive that can't be loaded gives false, the same as one
// without the member.
bool ArchiveHasMember(const std::wstring& path, const std::wstring& name) {
    PackingList other;
    if (!LoadBank(kAzpFormat, other, path)) return false;
    for (const PackingListEntry& entry : other.entries) {
        if (EqualsIgnoringAsciiCase(AnsiToWide(EntryName(entry)), name)) return true;
    }
    return false;
}

void PlanAzpExtract(OutputGate& gate) { PlanBankExtract(kAzpFormat, ThePackingList(), gate); }

StepResult ExtractAzpArchive() { return ExtractAzpArchive(nullptr); }

StepResult ExtractAzpArchive(MemberPicker leftInArchive) {
    // Replaced before the extract starts, because ExtractMember appends to it: indices of an
    // earlier extract would otherwise stay in.
    TheLeftMembers() = LeftMembers{leftInArchive, {}};
    return ExtractBankFiles(kAzpFormat, ThePackingList());
}

void UnpackLeftMembers(std::size_t from) {
    const PackingList& list = ThePackingList();
    const std::shared_ptr<BinaryFile> archive = OpenPackedFileForCommand(list.packedFilePath);
    if (!archive->IsOpen()) return;
    CheckedReader reader(*archive);
    OutputGateScope gateScope;
    for (const std::size_t index : TheLeftMembers().made) {
        // With members 1, 4 and 6 left and `from` 4, members 4 and 6 are written. The second test
        // guards the access below should the list have become shorter.
        if (index < from || index >= list.entries.size()) continue;
        const PackingListEntry& entry = list.entries[index];
        BinaryFile loose;
        if (gateScope.Gate().Create(BankEntryOwner(kAzpFormat, list, index), AnsiToWide(EntryName(entry)), loose,
                                    ShareMode::Exclusive)) {
            reader.CopyRangeTo(entry.offset, entry.size, loose);
        }
    }
}

StepResult RebuildAzpArchive() { return RebuildBankFile(kAzpFormat, ThePackingList()); }

StepResult ReplaceAzpMember(std::size_t index, const std::wstring& source) {
    return BakeBankMember(kAzpFormat, ThePackingList(), index, source);
}

StepResult ExtractAzpMember(std::size_t index) {
    // Without a picker ExtractMember copies the bytes; one kept from an earlier extract could
    // leave this file empty.
    TheLeftMembers() = LeftMembers{};
    return ExtractBankEntry(kAzpFormat, ThePackingList(), index);
}

StepResult RebuildAzpArchive(const std::vector<std::wstring>& otherLists) {
    return RebuildBankFile(kAzpFormat, ThePackingList(), otherLists);
}

namespace {

// An offset of 0 is never a member's: it is where the count lies, and a packing list read
// back from its manifest has no offsets yet.
bool HasPlace(const PackingListEntry& entry) { return entry.offset != 0; }

// `entry` must belong to the program's packing list, since the archive opened is the one that list
// names.
std::optional<PackedBytes> MemberBytes(const PackingListEntry& entry) {
    if (!HasPlace(entry) || entry.size == 0) return std::nullopt;
    std::shared_ptr<BinaryFile> archive = OpenPackedFileForCommand(ThePackingList().packedFilePath);
    if (!archive->IsOpen()) return std::nullopt;
    return PackedBytes(std::move(archive), entry.offset, entry.size);
}

}  // namespace

std::optional<PackedBytes> OpenAzpMember(const std::wstring& name) {
    for (const PackingListEntry& entry : ThePackingList().entries) {
        // The first placed match decides, even when it is empty: with "a.bin" of size 0 before
        // "A.BIN" of size 10, the result is nothing.
        if (HasPlace(entry) && EqualsIgnoringAsciiCase(AnsiToWide(EntryName(entry)), name)) return MemberBytes(entry);
    }
    return std::nullopt;
}

AzpMemberNames::AzpMemberNames() {
    const std::vector<PackingListEntry>& entries = ThePackingList().entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // try_emplace keeps the index already there, so of several equal names the first wins, as
        // in OpenAzpMember. Empty members are entered too, so that they hide later ones of the
        // same name here as well.
        if (HasPlace(entries[i])) first_.try_emplace(AsciiFoldedName(AnsiToWide(EntryName(entries[i]))), i);
    }
}

std::optional<PackedBytes> AzpMemberNames::Open(const std::wstring& name) const {
    // The name must be folded just as the constructor folded the keys, or names differing in case
    // would be missed.
    const auto found = first_.find(AsciiFoldedName(name));
    if (found == first_.end()) return std::nullopt;
    return MemberBytes(ThePackingList().entries[found->second]);
}

std::optional<PackedBytes> OpenAzpMemberAt(std::size_t index) {
    const PackingList& list = ThePackingList();
    if (index >= list.entries.size()) return std::nullopt;
    return MemberBytes(list.entries[index]);
}

OutputOwner AzpMemberOwner(std::size_t index) { return BankEntryOwner(kAzpFormat, ThePackingList(), index); }

StepResult ForEachPackedMember(const wchar_t* what,
                               const std::function<StepResult(std::size_t index, const std::wstring& name)>& memberStep) {
    const PackingList& list = ThePackingList();
    // Taken once before the loop, so `memberStep` must not shorten the packing list.
    const int count = static_cast<int>(list.entries.size());
    StepResult all;
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // A failed step returns before its progress is reported: if the second of three fails,
        // only 1 of 3 has been shown.
        if (!all.Take(memberStep(index, AnsiToWide(EntryName(list.entries[index]))))) return all;
        MemberDone(what, i + 1, count);
    }
    return all;
}

namespace {

// Calls `take` with the member name of each of the manifest's lines, trimmed as a rebuild
// packs them; false when a line the count promises is missing or `take` refuses a name.
bool ForEachManifestName(TextFile& manifest, const std::function<bool(const std::string& name)>& take) {
    const std::int32_t count = ReadManifestCount(manifest, kAzpFormat.settings.countLimit);
    std::string line;
    for (std::int32_t i = 0; i < count; ++i) {
        // A missing line ends the loop before `take` is called: a count of 3 over two lines calls
        // it twice, then gives false. A count of 0 gives true with no call, and the callers judge
        // that case.
        if (!manifest.ReadLine(line) || !take(Trim(line))) return false;
    }
    return true;
}

std::wstring ManifestPath(const PackingList& list) {
    return list.manifestPath.empty() ? std::wstring(kAzpFormat.settings.manifestName) : list.manifestPath;
}

}  // namespace

// The old entries go before the manifest is opened, so any failure leaves the list empty instead
// of stale. The new ones are moved in once all lines have been read.
StepResult ReloadPackingList() {
    PackingList& list = ThePackingList();
    list.manifestPath = ManifestPath(list);
    list.entries.clear();
    TextFile manifest;
    if (StepResult opened = bank_skeleton::ReadManifest(kAzpFormat.settings, list.manifestPath, manifest); !opened) {
        return opened;
    }
    std::vector<PackingListEntry> entries;
    StepResult stored;
    const bool read = ForEachManifestName(manifest, [&entries, &stored](const std::string& name) {
        // The braces zero the offset and size, which makes HasPlace false for the entry.
        PackingListEntry entry{};
        if (!stored.Take(StoreEntryName(kAzpFormat.settings, entry.name, name))) return false;
        entries.push_back(entry);
        return true;
    });
    // Reading stops for two reasons: a refused name, whose result `stored` carries, or a missing
    // line, for which `stored` holds no failure and a plain one is returned.
    if (!read) return stored.succeeded ? StepResult::Failure() : stored;
    list.entries = std::move(entries);
    return list.entries.empty() ? StepResult::Failure() : StepResult::Success();
}

// An empty manifest gives an empty vector here, where ReloadPackingList fails. The names aren't
// stored in entries, so their length isn't checked.
std::optional<std::vector<std::wstring>> ReadAzpManifestNames() {
    TextFile manifest;
    if (!manifest.OpenForReading(ManifestPath(ThePackingList()), ShareMode::DenyNone)) return std::nullopt;
    std::vector<std::wstring> names;
    const bool read = ForEachManifestName(manifest, [&names](const std::string& name) {
        names.push_back(AnsiToWide(name));
        return true;
    });
    if (!read) return std::nullopt;
    return names;
}

}  // namespace tarnwick
