#include "archive/packing_list.h"

#include <cstring>
#include <new>

#include "formats/byte_order.h"
#include "platform/folder.h"
#include "formats/manifest_fields.h"
#include "formats/record_reader.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

constexpr const wchar_t* kManifestName = L"AZPDATA.TXT";
constexpr const wchar_t* kDefaultArchiveName = L"Effects.azp";
constexpr std::uint64_t kEntrySize = sizeof(PackingListEntry);
// A rebuilt archive holds fewer members than this.
constexpr std::int32_t kRebuildMemberLimit = 32767;

void ClearEntries(PackingList& list) {
    list.count = 0;
    list.entries.clear();
}

bool IsTerminated(const PackingListEntry& entry) {
    return std::memchr(entry.name, 0, sizeof entry.name) != nullptr;
}

// Makes a trimmed manifest line the entry's name; refuses a name the field can't hold.
bool SetEntryName(PackingListEntry& entry, const std::string& name) {
    if (SetNameField(entry.name, name)) return true;
    ShowModuleMessage(Format(L"The member name '%hs' in AZPDATA.TXT is longer than 255 characters.", {name}));
    return false;
}

void ShowMissingNames(std::int32_t count, std::int32_t found) {
    ShowModuleMessage(Format(L"AZPDATA.TXT lists %d members but names only %d.", {static_cast<long long>(count),
                                                                                  static_cast<long long>(found)}));
}

// Writes one member to its loose file; false when it could not be written whole.
bool ExtractMember(const PackingList& list, BinaryFile& archive, std::uint64_t archiveLength,
                   const PackingListEntry& entry) {
    const std::string name = EntryName(entry);
    const std::wstring fileName = AnsiToWide(name);
    if (!IsPlainFileName(fileName)) {
        ShowModuleMessage(Format(L"The member name '%hs' is not a plain file name, so it was not extracted.", {name}));
        return false;
    }
    // Nothing here stops a second open of a file in use, so a member named like the archive or
    // the manifest would overwrite them while they are read and written.
    if (IsSameFile(fileName, list.archivePath) || IsSameFile(fileName, list.manifestPath)) {
        ShowModuleMessage(
            Format(L"The member name '%hs' names the archive or its manifest, so it was not extracted.", {name}));
        return false;
    }
    BinaryFile loose;
    if (!loose.Create(fileName, ShareMode::Exclusive)) return false;
    const std::uint64_t end = std::uint64_t{entry.offset} + entry.size;
    if (entry.size == 0 || end > archiveLength) return false;
    archive.Seek(entry.offset);
    const bool complete = CopyBytes(archive, loose, entry.size) == entry.size;
    loose.Close();
    return complete;
}

// Packs one loose file at `dataPosition`; false after showing what went wrong, if anything.
bool PackMember(BinaryFile& archive, PackingListEntry& entry, std::int32_t index, std::uint64_t& dataPosition) {
    const std::string name = EntryName(entry);
    BinaryFile loose;
    if (!loose.OpenForReading(AnsiToWide(name), ShareMode::DenyWrite)) {
        ShowModuleMessage(Format(L"Error %d opening file '%hs'.", {static_cast<long long>(LastSystemError()), name}));
        return false;
    }
    const std::uint64_t size = loose.Length();
    if (dataPosition + size > UINT32_MAX) {
        ShowModuleMessage(Format(L"The archive would grow past 4 GB with '%hs'.", {name}));
        return false;
    }
    entry.size = static_cast<std::uint32_t>(size);
    entry.offset = static_cast<std::uint32_t>(dataPosition);
    archive.Seek(static_cast<std::int64_t>(4 + kEntrySize * static_cast<std::uint64_t>(index)));
    archive.Write(&entry, sizeof entry);
    if (size == 0) return false;  // an empty member can't be packed
    archive.Seek(entry.offset);
    if (CopyBytes(loose, archive, size) != size) return false;
    dataPosition += size;
    return true;
}

// Reads the count and directory of the archive at `path`; false when it is not there or not
// an archive.
bool ReadArchiveDirectory(const std::wstring& path, std::vector<PackingListEntry>& entries) {
    if (path.empty()) return false;
    BinaryFile archive;
    if (!archive.OpenForReading(path, ShareMode::DenyNone)) return false;
    std::int32_t count = 0;
    if (archive.Read(&count, sizeof count) != sizeof count || count <= 0) return false;
    std::vector<PackingListEntry> read;
    if (!ReadRecords(archive, static_cast<std::uint64_t>(count), read)) return false;
    for (const PackingListEntry& entry : read) {
        if (!IsTerminated(entry)) return false;
    }
    entries = std::move(read);
    return true;
}

}  // namespace

PackingList& ThePackingList() {
    static PackingList list;
    return list;
}

void ResetPackingList() { ThePackingList() = PackingList{}; }

std::string EntryName(const PackingListEntry& entry) {
    return NameFieldText(entry.name);
}

void SetArchivePath(const std::wstring& path) {
    PackingList& list = ThePackingList();
    list.archivePath = path;
    list.manifestPath = FolderPart(path) + kManifestName;
}

bool LoadPackingList(const std::wstring& path) {
    PackingList& list = ThePackingList();
    // After a failed load no entries are held, whatever the failure.
    ClearEntries(list);
    std::vector<PackingListEntry> entries;
    if (!ReadArchiveDirectory(path, entries)) return false;
    list.count = static_cast<std::int32_t>(entries.size());
    list.entries = std::move(entries);
    SetArchivePath(path);
    return true;
}

bool ArchiveHasMember(const std::wstring& path, const std::wstring& name) {
    std::vector<PackingListEntry> entries;
    if (!ReadArchiveDirectory(path, entries)) return false;
    for (const PackingListEntry& entry : entries) {
        if (EqualsIgnoringAsciiCase(AnsiToWide(EntryName(entry)), name)) return true;
    }
    return false;
}

bool ExtractAzpArchive() {
    const PackingList& list = ThePackingList();
    if (list.entries.empty()) return false;
    BinaryFile archive;
    if (!archive.OpenForReading(list.archivePath, ShareMode::DenyNone)) {
        ShowModuleMessage(L"Could not open AZP file.");
        return false;
    }
    TextFile manifest;
    // Creating the manifest over an archive of that name would empty the archive.
    if (IsSameFile(list.manifestPath, list.archivePath) || !manifest.Create(list.manifestPath, ShareMode::Exclusive)) {
        ShowModuleMessage(L"Could not create AZPDATA.TXT.");
        return false;
    }
    manifest.Write(FormatAnsi(L"%d\n", {static_cast<long long>(list.count)}));
    const std::uint64_t archiveLength = archive.Length();
    bool failed = false;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const PackingListEntry& entry = list.entries[i];
        manifest.Write(EntryName(entry) + "\n");
        if (!ExtractMember(list, archive, archiveLength, entry)) failed = true;
        Ui().Progress(L"Extracting", static_cast<int>(i + 1), list.count);
    }
    if (failed) ShowModuleMessage(L"Error creating output files.");
    manifest.Close();
    return !failed;
}

bool RebuildAzpArchive() {
    PackingList& list = ThePackingList();
    const std::wstring manifestPath = list.manifestPath.empty() ? kManifestName : list.manifestPath;
    const std::wstring archivePath = list.archivePath.empty() ? kDefaultArchiveName : list.archivePath;
    TextFile manifest;
    if (!manifest.OpenForReading(manifestPath, ShareMode::DenyNone)) {
        ShowModuleMessage(L"Could not open AZPDATA.TXT.");
        return false;
    }
    ReplacementFile output;
    if (!output.Create(archivePath)) {
        ShowModuleMessage(L"Could not create new AZP file. Is the original open or read-only?");
        return false;
    }
    ClearEntries(list);
    const std::int32_t count = ReadManifestCount(manifest, kRebuildMemberLimit);
    if (count == 0) return false;
    try {
        list.entries.assign(static_cast<std::size_t>(count), PackingListEntry{});
    } catch (const std::bad_alloc&) {
        ShowModuleMessage(L"Out of memory.");
        return false;
    }
    list.count = count;
    BinaryFile& archive = output.File();
    archive.Write(&count, sizeof count);
    std::uint64_t dataPosition = 4 + kEntrySize * static_cast<std::uint64_t>(count);
    std::string line;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!manifest.ReadLine(line)) {
            ShowMissingNames(count, i);
            return false;
        }
        PackingListEntry& entry = list.entries[static_cast<std::size_t>(i)];
        if (!SetEntryName(entry, Trim(line))) return false;
        if (!PackMember(archive, entry, i, dataPosition)) return false;
        Ui().Progress(L"Packing", i + 1, count);
    }
    if (!output.Commit()) {
        ShowModuleMessage(L"Could not create new AZP file. Is the original open or read-only?");
        return false;
    }
    return true;
}

std::uint32_t OpenAzpMember(BinaryFile& file, const std::wstring& name) {
    const PackingList& list = ThePackingList();
    if (list.entries.empty()) return 0;
    for (const PackingListEntry& entry : list.entries) {
        if (!EqualsIgnoringAsciiCase(AnsiToWide(EntryName(entry)), name)) continue;
        if (entry.offset != 0 && file.OpenForReading(list.archivePath, ShareMode::DenyNone)) {
            file.Seek(entry.offset);
            return entry.size;
        }
        file.Close();
    }
    return 0;
}

bool ReloadPackingList() {
    PackingList& list = ThePackingList();
    const std::wstring manifestPath = list.manifestPath.empty() ? kManifestName : list.manifestPath;
    TextFile manifest;
    if (!manifest.OpenForReading(manifestPath, ShareMode::DenyNone)) {
        ShowModuleMessage(L"Could not open AZPDATA.TXT.");
        return false;
    }
    ClearEntries(list);
    const std::int32_t count = ReadManifestCount(manifest, kRebuildMemberLimit);
    if (count == 0) return false;
    try {
        list.entries.assign(static_cast<std::size_t>(count), PackingListEntry{});
    } catch (const std::bad_alloc&) {
        ShowModuleMessage(L"Out of memory.");
        return false;
    }
    list.count = count;
    std::string line;
    for (PackingListEntry& entry : list.entries) {
        if (!manifest.ReadLine(line) || !SetEntryName(entry, Trim(line))) return false;
    }
    return true;
}

}  // namespace tarnwick
