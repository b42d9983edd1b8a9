#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary_file.h"

// AZP archives: a count, a directory of named members and the members' bytes. The module
// holds the directory of one archive, the packing list, and unpacks it into loose files with
// the manifest "AZPDATA.TXT" beside them, or packs it again from them.
namespace tarnwick {

// One directory entry, 264 bytes, the same in the file and in memory.
struct PackingListEntry {
    char name[256];  // 8-bit ANSI text, NUL-terminated; also the loose file's name
    std::uint32_t offset;  // of the member's first byte in the archive
    std::uint32_t size;
};
static_assert(sizeof(PackingListEntry) == 264);

struct PackingList {
    std::vector<PackingListEntry> entries;  // the directory, in member order
    std::wstring packedFilePath;  // the archive loaded or last rebuilt
    std::wstring manifestPath;  // "AZPDATA.TXT" beside it
};

// The packing list of the program, and a fresh start for it.
PackingList& ThePackingList();
void ResetPackingList();

// The entry's name up to its terminator.
std::string EntryName(const PackingListEntry& entry);

// Reads the directory of the archive at `path`; no messages.
bool LoadPackingList(const std::wstring& path);
// Whether the archive at `path` has a member named `name`, letter case ignored. Reads only
// its directory; the packing list held stays as it is.
bool ArchiveHasMember(const std::wstring& path, const std::wstring& name);
// Writes every member to a loose file of its name and "AZPDATA.TXT" in the current folder.
bool ExtractAzpArchive();
// Packs the loose files named in the manifest into the archive again.
bool RebuildAzpArchive();
// Opens `file` on the archive at the first member named `name` (letter case ignored) and
// returns the member's size; 0 when there is no such member or it can't be opened.
std::uint32_t OpenAzpMember(BinaryFile& file, const std::wstring& name);
// Reads the member names again from the manifest; offsets and sizes become 0.
bool ReloadPackingList();
// Makes a rebuild write `path` and read the manifest beside it, as a load of it would.
void SetArchivePath(const std::wstring& path);

}  // namespace tarnwick
