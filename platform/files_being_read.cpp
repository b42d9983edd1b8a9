/*
 * Counts the readings of each file under one lock, so that a file opened twice still counts as
 * being read after one of them ends.
 */
#include <map>
#include <mutex>

#include "platform/system_files.h"

namespace tarnwick {

namespace {

std::mutex readingLock;

std::map<FileId, int>& FilesBeingRead() {
    static std::map<FileId, int> files;
    return files;
}

}  // namespace

void CountReading(const FileId& file) {
    const std::lock_guard lock(readingLock);
    ++FilesBeingRead()[file];
}

void UncountReading(const FileId& file) {
    const std::lock_guard lock(readingLock);
    auto& files = FilesBeingRead();
    const auto found = files.find(file);
    // An unknown file is ignored. Erasing at zero lets IsBeingRead test for presence alone.
    if (found != files.end() && --found->second == 0) files.erase(found);
}

bool IsBeingRead(const FileId& file) {
    const std::lock_guard lock(readingLock);
    return FilesBeingRead().count(file) != 0;
}

}  // namespace tarnwick
