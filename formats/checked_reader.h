#pragma once
#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "formats/byte_order.h"
#include "platform/binary_file.h"

// Reads a packed file without ever reaching outside it. Every read names what it wants (a
// fixed record, a run of records, or an (offset, size) range) and is checked in 64 bits
// against the file's length before anything is allocated or read, so a count or offset from
// a damaged file can neither overrun a buffer nor ask for memory the file can't fill. A read
// that fails leaves its destination as it was.
namespace tarnwick {

class CheckedReader {
public:
    // `file` is open for reading; its length is taken once, here.
    explicit CheckedReader(BinaryFile& file) : file_(file), length_(file.Length()) {}
    // Reads the `length` bytes at `start` of `file` as if they were the whole file: a member
    // inside an archive, at offsets counted from its first byte. Those past the file's end
    // are not there.
    CheckedReader(BinaryFile& file, std::uint64_t start, std::uint64_t length) : CheckedReader(file) {
        start_ = std::min(start, length_);
        length_ = std::min(length, length_ - start_);
    }

    std::uint64_t Length() const { return length_; }
    BinaryFile& File() { return file_; }

    // Whether the `size` bytes at `offset` lie in the file.
    bool Contains(std::uint64_t offset, std::uint64_t size) const {
        return offset <= length_ && size <= length_ - offset;
    }

    // Reads `size` bytes at `offset` into `buffer`.
    bool ReadAt(std::uint64_t offset, std::uint64_t size, void* buffer) {
        if (!Contains(offset, size)) return false;
        file_.Seek(static_cast<std::int64_t>(start_ + offset));
        return file_.Read(buffer, static_cast<std::size_t>(size)) == size;
    }

    // Reads `size` bytes at `offset` into `bytes`; false also when memory runs out.
    bool ReadBytesAt(std::uint64_t offset, std::uint64_t size, std::vector<std::uint8_t>& bytes) {
        if (!Contains(offset, size)) return false;
        std::vector<std::uint8_t> read;
        try {
            read.resize(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!ReadAt(offset, size, read.data())) return false;
        bytes = std::move(read);
        return true;
    }

    // Copies the `size` bytes at `offset` to the current position of `to`; false when they
    // don't lie in the file or the file ends before them.
    bool CopyRangeTo(std::uint64_t offset, std::uint64_t size, BinaryFile& to) {
        if (!Contains(offset, size)) return false;
        file_.Seek(static_cast<std::int64_t>(start_ + offset));
        return CopyBytes(file_, to, size) == size;
    }

    // Reads one fixed-layout record whole at `offset`.
    template <typename Record>
    bool ReadRecordAt(std::uint64_t offset, Record& record) {
        static_assert(std::is_trivially_copyable_v<Record>);
        Record read;
        if (!ReadAt(offset, sizeof(Record), &read)) return false;
        record = read;
        return true;
    }

    // Reads `count` fixed-layout records at `offset`.
    template <typename Record>
    bool ReadRecordsAt(std::uint64_t offset, std::uint64_t count, std::vector<Record>& records) {
        static_assert(std::is_trivially_copyable_v<Record>);
        if (count > length_ / sizeof(Record) || !Contains(offset, count * sizeof(Record))) return false;
        std::vector<Record> read;
        try {
            read.resize(static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!ReadAt(offset, count * sizeof(Record), read.data())) return false;
        records = std::move(read);
        return true;
    }

private:
    BinaryFile& file_;
    std::uint64_t start_ = 0;
    std::uint64_t length_;
};

}  // namespace tarnwick
