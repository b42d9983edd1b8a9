/*
 * Keeps a process-wide count of the opens for reading of each file, keyed by file identity rather
 * than by name, and tells the registered ReadOpenCounter objects of new ones. One mutex guards the
 * map, the list of counters and their counts.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/binary_file.h"
#include "platform/system_files.h"

namespace tarnwick {

namespace {

std::mutex readingLock;

std::map<FileId, int>& FilesBeingRead() {
    static std::map<FileId, int> files;
    return files;
}

std::vector<ReadOpenCounter*>& Counters() {
    static std::vector<ReadOpenCounter*> counters;
    return counters;
}

}  // namespace

// The caller must hold readingLock: this walks the shared list without locking, and a std::mutex
// can't be locked twice by one thread.
void NoteOpenedForReading(std::uint64_t volume, std::uint64_t index) {
    for (ReadOpenCounter* counter : Counters()) {
        if (counter->watching_ && counter->volume_ == volume && counter->index_ == index) ++counter->count_;
    }
}

void CountReading(const FileId& file) {
    const std::lock_guard lock(readingLock);
    ++FilesBeingRead()[file];
    if (!Counters().empty()) NoteOpenedForReading(file.volume, file.index);
}

void UncountReading(const FileId& file) {
    const std::lock_guard lock(readingLock);
    auto& files = FilesBeingRead();
    const auto found = files.find(file);
    // Two opens of one file count 2; the first close leaves 1, the second erases the entry.
    // IsBeingRead relies on this, as it only asks whether an entry exists.
    if (found != files.end() && --found->second == 0) files.erase(found);
}

bool IsBeingRead(const FileId& file) {
    const std::lock_guard lock(readingLock);
    return FilesBeingRead().count(file) != 0;
}

ReadOpenCounter::ReadOpenCounter(const std::wstring& path) {
    const std::optional<FileId> file = RegularFileId(path);
    const std::lock_guard lock(readingLock);
    if (file) {
        watching_ = true;
        volume_ = file->volume;
        index_ = file->index;
    }
    // Registered even when no file was found, so the destructor's search always finds this pointer
    // to erase.
    Counters().push_back(this);
}

ReadOpenCounter::~ReadOpenCounter() {
    const std::lock_guard lock(readingLock);
    auto& counters = Counters();
    counters.erase(std::find(counters.begin(), counters.end(), this));
}

int ReadOpenCounter::Count() const {
    const std::lock_guard lock(readingLock);
    return count_;
}

}  // namespace tarnwick
