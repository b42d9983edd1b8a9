#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace tarnwick {

// The files of one folder as they stand, so that a later look can count the files written
// since: new files, and files whose size or time of last write moved. A file written again
// to the same size within one tick of the file system's clock after its last write would not
// count; between two commands a person gives, that doesn't happen.
class FolderSnapshot {
public:
    explicit FolderSnapshot(const std::wstring& folder);

    // How many files of the folder were created or written since the snapshot was taken.
    int CountWrittenSince() const;

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        bool operator==(const Stamp&) const = default;
    };
    static std::map<std::filesystem::path, Stamp> Take(const std::filesystem::path& folder);

    std::filesystem::path folder_;
    std::map<std::filesystem::path, Stamp> files_;
};

}  // namespace tarnwick
