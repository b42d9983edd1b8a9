/*
 * Lists one folder's regular files by bare name with their size and write time, and later lists it
 * again to count the entries that are new or differ.
 */
#include "dialog/written_files.h"

#include <system_error>

namespace tarnwick {

FolderSnapshot::FolderSnapshot(const std::wstring& folder) : folder_(folder), files_(Take(folder_)) {}

std::map<std::filesystem::path, FolderSnapshot::Stamp> FolderSnapshot::Take(const std::filesystem::path& folder) {
    std::map<std::filesystem::path, Stamp> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Links are not followed: an extract never writes through one.
        if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
        // A file whose size or time can't be read is left out; the next successful increment
        // clears the error, so the walk goes on.
        const std::uintmax_t size = it->file_size(error);
        if (error) continue;
        const std::filesystem::file_time_type written = it->last_write_time(error);
        if (error) continue;
        files[it->path().filename()] = {size, written};
    }
    return files;
}

int FolderSnapshot::CountWrittenSince() const {
    int count = 0;
    for (const auto& [name, stamp] : Take(folder_)) {
        const auto before = files_.find(name);
        // Only the new listing is walked, so a deleted file doesn't count.
        if (before == files_.end() || !(before->second == stamp)) ++count;
    }
    return count;
}

}  // namespace tarnwick
