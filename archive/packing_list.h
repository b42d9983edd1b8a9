#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/output_gate.h"
#include "formats/packed_file_scope.h"
#include "formats/step_result.h"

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
// Fails saying why; a member that can't be written is said in order and the rest written.
StepResult ExtractAzpArchive();
// Picks members by the names of their files.
using MemberPicker = bool (*)(std::wstring_view name);
// The same, but the files of the members `leftInArchive` picks are made empty: the step after
// the extract reads those members from the archive, where they lie. Whatever would keep a
// member's file from being written fails the extract as before.
StepResult ExtractAzpArchive(MemberPicker leftInArchive);
// Writes the bytes of the members the last extract left in the archive, from member `from` on,
// into their files: what a plain extract would have left there. Called once the extract has
// failed, which has said so; a file that can't be written is left as it is.
void UnpackLeftMembers(std::size_t from);
// Puts the files the extract will write before the command's output gate.
void PlanAzpExtract(OutputGate& gate);
// Packs the loose files named in the manifest into the archive again; none of them may be one
// of `otherLists`, the lists of the family's own beside the archive.
StepResult RebuildAzpArchive();
StepResult RebuildAzpArchive(const std::vector<std::wstring>& otherLists);
// Writes the archive held anew with member `index` packed from the file `source`, whatever it
// holds, and every other byte as it was, but the offsets of the members after it.
StepResult ReplaceAzpMember(std::size_t index, const std::wstring& source);
// Writes the loose file of member `index` in the current folder, as an extract does.
StepResult ExtractAzpMember(std::size_t index);
// The bytes of the first member named `name` (the case of A to Z ignored) where they lie in
// the archive, which the command opens once for all its reads; nothing when there is no such
// member, it is empty or the archive can't be opened.
std::optional<PackedBytes> OpenAzpMember(const std::wstring& name);
// The members of the packing list by name, for finding many of them: each costs a look in a
// hash table, not a pass over the members. Valid while the packing list stays as it is.
class AzpMemberNames {
public:
    AzpMemberNames();
    // What OpenAzpMember gives for `name`.
    std::optional<PackedBytes> Open(const std::wstring& name) const;

private:
    std::unordered_map<std::wstring, std::size_t> first_;  // folded name: the first member of it with a place
};
// The same for member `index` of the packing list.
std::optional<PackedBytes> OpenAzpMemberAt(std::size_t index);
// The owner of member `index`'s loose file in the output gate of an extract.
OutputOwner AzpMemberOwner(std::size_t index);
// Calls `memberStep` with each member's index and name, in packing-list order, and reports
// progress as `what`. Stops at the first member whose step fails, with its result.
StepResult ForEachPackedMember(const wchar_t* what,
                               const std::function<StepResult(std::size_t index, const std::wstring& name)>& memberStep);

// Reads the member names again from the manifest; offsets and sizes become 0. Fails saying
// why where there is anything to say (the manifest can't be opened, a name too long).
StepResult ReloadPackingList();
// The member names the manifest lists, as a rebuild would pack them; nothing, without a
// message, when it can't be read whole. The packing list stays as it is.
std::optional<std::vector<std::wstring>> ReadAzpManifestNames();
// Makes a rebuild write `path` and read the manifest beside it, as a load of it would.
void SetArchivePath(const std::wstring& path);

}  // namespace tarnwick
