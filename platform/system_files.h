#pragma once
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/packed_file_hold.h"

// What the shared part of the platform layer asks of each system's own part (platform/posix/,
// platform/win32/). For use inside platform/ only.
namespace tarnwick {

// A file as the system knows it whatever name reaches it: the volume and the file's index on
// it (device and inode on POSIX, volume serial number and file index on Windows).
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileId&) const = default;
};

// The path of what exists at `path` (a link included; it is not followed) with the last part
// spelt as the entry's own name; empty when nothing is there. On a file system that ignores
// letter case that spelling may differ from the one asked for.
std::wstring ExistingEntry(const std::wstring& path);

// The identity of the folder `folder` names (a folder part as FolderPart gives it; empty for
// the current folder); nothing when there is no such folder.
std::optional<FileId> FolderId(const std::wstring& folder);

// Calls `visit` with the name of every entry of `folder` but "." and "..". False, with the
// system error set, when the folder can't be read.
bool ForEachFolderEntry(const std::wstring& folder, const std::function<void(const std::wstring&)>& visit);

// The identity of the plain file at `path` (a link is not followed); nothing when there is
// none.
std::optional<FileId> RegularFileId(const std::wstring& path);

// What the system says of an error code that is none of the layer's own (system_error.h), in
// the form SystemErrorText gives; empty when it says nothing.
std::wstring SystemsOwnErrorText(std::uint32_t code);

// The files the program has open for reading, with how many times each (files_being_read.cpp).
// An output never writes into one of them: an extract's loose file or manifest that is, by its
// name in some letter case, the very packed file being read would destroy it.
void CountReading(const FileId& file);
void UncountReading(const FileId& file);
bool IsBeingRead(const FileId& file);

// The held file's part in a replacement file's commit (packed_file_hold.h): Allows, just
// before the new file `newFile` (a descriptor or a handle) takes the place of `target`,
// refuses when the program holds `target` and the file there is no longer the one held, and
// notes the refusal with the hold; Committed, once the new file is in place, moves the hold
// to it. A target nobody holds is always allowed.
class HeldTarget {
public:
    HeldTarget() = default;
    ~HeldTarget();
    HeldTarget(const HeldTarget&) = delete;
    HeldTarget& operator=(const HeldTarget&) = delete;

    bool Allows(const std::wstring& target, std::intptr_t newFile);
    void Committed();

private:
    PackedFileHold::State* state_ = nullptr;
    std::intptr_t newLock_ = -1;  // what will hold the new file, taken before it is in place
};

}  // namespace tarnwick
