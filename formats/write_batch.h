#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/binary_file.h"

namespace tarnwick {

// Gathers the small pieces of a file being written (the images of a TEX file, the frames of a
// sequence) so that they reach it about a megabyte at a time rather than in one system call
// each. A piece of that size or more goes straight to the file, so no more than a megabyte is
// held. Its buffer is kept from one file to the next; all pieces up to a Flush go to one file.
class WriteBatch {
public:
    void Add(BinaryFile& file, const void* bytes, std::size_t size);
    // Writes what has gathered.
    void Flush(BinaryFile& file);
    // Forgets what has gathered for a file that was abandoned.
    void Clear() { pending_.clear(); }

private:
    static constexpr std::size_t kBatchBytes = 1 << 20;
    std::vector<std::uint8_t> pending_;
};

}  // namespace tarnwick
