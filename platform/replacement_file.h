#pragma once
#include <string>

#include "platform/binary_file.h"

namespace tarnwick {

// Writes a new version of a packed file without risking the old one: the new bytes go to a
// file of its own in the same folder, which takes the old file's place only on Commit.
// Until then, and after any failure, the old file is there byte for byte.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // False, with the system error set, when the folder takes no new file or the file to
    // replace is read-only.
    bool Create(const std::wstring& target);
    BinaryFile& File() { return file_; }
    // Puts the new file in the target's place once it is on the disk (the one sync it
    // costs). False, with the system error set, on failure; the target is then unchanged.
    bool Commit();
    // The name of the file the new bytes are written to.
    const std::wstring& TemporaryPath() const { return temporary_; }

private:
    void Discard();

    BinaryFile file_;
    std::wstring target_;
    std::wstring temporary_;
};

}  // namespace tarnwick
