#pragma once
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/binary_file.h"
#include "formats/byte_order.h"

namespace tarnwick {

// Reads the directory of a packed file: `count` fixed-layout records, whole, from the file's
// current position. The records must lie in the file and take at most 4 GB, so a count read
// from a damaged file can neither overrun a buffer nor ask for memory the file can't fill.
template <typename Record>
bool ReadRecords(BinaryFile& file, std::uint64_t count, std::vector<Record>& records) {
    static_assert(std::is_trivially_copyable_v<Record>);
    const std::uint64_t bytes = sizeof(Record) * count;
    if (count > UINT32_MAX / sizeof(Record) || file.Position() + bytes > file.Length()) return false;
    std::vector<Record> read(static_cast<std::size_t>(count));
    if (file.Read(read.data(), static_cast<std::size_t>(bytes)) != bytes) return false;
    records = std::move(read);
    return true;
}

}  // namespace tarnwick
