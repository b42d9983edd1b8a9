#pragma once
#include <map>
#include <string>

namespace tarnwick {

// The files of one folder as they stand, so that a later look can count the files written
// since: new files, and files whose size, time of change or inode moved. A file written again
// to the same size within one tick of the file system's clock after its last write would not
// count; between two commands a person gives, that doesn't happen.
class FolderSnapshot {
public:
    explicit FolderSnapshot(const std::wstring& folder);

    // How many files of the folder were created or written since the snapshot was taken.
    int CountWrittenSince() const;

private:
    struct Stamp {
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedNs = 0;
        long long changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    static std::map<std::string, Stamp> Take(const std::string& folder);

    std::string folder_;
    std::map<std::string, Stamp> files_;
};

}  // namespace tarnwick
