#include "archive/packing_list.h"

#include <cstring>

#include "formats/bank_skeleton.h"
#include "formats/checked_reader.h"
#include "formats/manifest_fields.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

// A rebuilt archive holds fewer members than this.
constexpr std::int32_t kRebuildMemberLimit = 32767;

bool IsTerminated(const PackingListEntry& entry) {
    return std::memchr(entry.name, 0, sizeof entry.name) != nullptr;
}

bool ReadDirectory(CheckedReader& archive, PackingList& loaded) {
    std::int32_t count = 0;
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

// Writes one member to its loose file. A member that can't be written whole leaves its loose
// file empty.
bool ExtractMember(BankExtractor& extractor, const PackingList& list, std::size_t index) {
    const PackingListEntry& entry = list.entries[index];
    const std::string name = EntryName(entry);
    const std::wstring fileName = AnsiToWide(name);
    if (!extractor.MayCreate(fileName, fileName)) return false;
    BinaryFile loose;
    if (!loose.Create(fileName, ShareMode::Exclusive)) return false;
    if (entry.size == 0) {
        ShowModuleMessage(Format(L"The member '%s' is empty; an archive can't hold an empty member.", {ShownName(name)}));
        return false;
    }
    if (!extractor.Packed().Contains(entry.offset, entry.size)) {
        ShowModuleMessage(Format(L"The member '%s' lies outside the archive.", {ShownName(name)}));
        return false;
    }
    return extractor.Packed().CopyRangeTo(entry.offset, entry.size, loose);
}

// Packs the loose file named by a manifest line.
bool PackMember(BankPacker& packer, const std::string& line, PackingListEntry& entry);

void FinishRebuild(const PackingList&, PackingList& rebuilt, BinaryFile& archive) {
    const auto count = static_cast<std::int32_t>(rebuilt.entries.size());
    archive.Seek(0);
    archive.Write(&count, sizeof count);
}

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
};

bool PackMember(BankPacker& packer, const std::string& line, PackingListEntry& entry) {
    if (!SetEntryNameField(kAzpFormat.settings, entry.name, line)) return false;
    const std::wstring fileName = AnsiToWide(line);
    BinaryFile loose;
    if (!packer.OpenLooseFile(loose, fileName)) return false;
    const std::uint64_t size = loose.Length();
    if (size == 0) return false;  // an empty member can't be packed
    if (!packer.PlaceData(size, fileName, entry.offset)) return false;
    entry.size = static_cast<std::uint32_t>(size);
    return packer.CopyAt(loose, entry.offset, size);
}

}  // namespace

PackingList& ThePackingList() {
    static PackingList list;
    return list;
}

void ResetPackingList() { ThePackingList() = PackingList{}; }

std::string EntryName(const PackingListEntry& entry) { return NameFieldText(entry.name); }

void SetArchivePath(const std::wstring& path) { SetBankPaths(kAzpFormat.settings, ThePackingList(), path); }

bool LoadPackingList(const std::wstring& path) { return LoadBank(kAzpFormat, ThePackingList(), path); }

bool ArchiveHasMember(const std::wstring& path, const std::wstring& name) {
    PackingList other;
    if (!LoadBank(kAzpFormat, other, path)) return false;
    for (const PackingListEntry& entry : other.entries) {
        if (EqualsIgnoringAsciiCase(AnsiToWide(EntryName(entry)), name)) return true;
    }
    return false;
}

bool ExtractAzpArchive() { return ExtractBank(kAzpFormat, ThePackingList()); }

bool RebuildAzpArchive() { return RebuildBank(kAzpFormat, ThePackingList()); }

std::uint32_t OpenAzpMember(BinaryFile& file, const std::wstring& name) {
    const PackingList& list = ThePackingList();
    for (const PackingListEntry& entry : list.entries) {
        if (!EqualsIgnoringAsciiCase(AnsiToWide(EntryName(entry)), name)) continue;
        if (entry.offset != 0 && file.OpenForReading(list.packedFilePath, ShareMode::DenyNone)) {
            file.Seek(entry.offset);
            return entry.size;
        }
        file.Close();
    }
    return 0;
}

bool ReloadPackingList() {
    PackingList& list = ThePackingList();
    const BankSettings& settings = kAzpFormat.settings;
    if (list.manifestPath.empty()) list.manifestPath = settings.manifestName;
    list.entries.clear();
    TextFile manifest;
    if (!bank_skeleton::OpenManifest(settings, list.manifestPath, manifest)) return false;
    const std::int32_t count = ReadManifestCount(manifest, settings.countLimit);
    std::vector<PackingListEntry> entries;
    std::string line;
    for (std::int32_t i = 0; i < count; ++i) {
        PackingListEntry entry{};
        if (!manifest.ReadLine(line) || !SetEntryNameField(settings, entry.name, Trim(line))) return false;
        entries.push_back(entry);
    }
    list.entries = std::move(entries);
    return count > 0;
}

}  // namespace tarnwick
