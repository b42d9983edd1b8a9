/*
 * Records identity, size and times for the regular files of one folder, and later reads the folder
 * again to count what differs. The first reading is kept unchanged, so repeated counts all compare
 * with the same moment.
 */
#include "app/written_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

#include "platform/folder.h"

namespace tarnwick {

namespace {

long long Nanoseconds(const timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FolderSnapshot::FolderSnapshot(const std::wstring& folder) : folder_(NativePath(folder)), files_(Take(folder_)) {}

std::map<std::string, FolderSnapshot::Stamp> FolderSnapshot::Take(const std::string& folder) {
    std::map<std::string, Stamp> files;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    // A folder that can't be opened reads as empty.
    if (!dir) return files;
    while (const dirent* entry = readdir(dir.get())) {
        struct stat info {};
        // Links are examined themselves rather than followed, so the next test drops them along
        // with subfolders.
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode)) continue;
        files[entry->d_name] = {info.st_ino, info.st_size, Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
    }
    return files;
}

int FolderSnapshot::CountWrittenSince() const {
    int count = 0;
    // The loop goes over the files there now: a deleted file adds nothing, and a renamed one
    // counts under its new name.
    for (const auto& [name, stamp] : Take(folder_)) {
        const auto before = files_.find(name);
        if (before == files_.end() || !(before->second == stamp)) ++count;
    }
    return count;
}

}  // namespace tarnwick
