#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "formats/checked_reader.h"
#include "platform/binary_file.h"

// The packed file a command reads, opened once for the whole command: the load, the plan of an
// extract, its steps and every member read where it lies share one open file. Opened again for
// each member, an extract of an archive of five members opened it nine times, each open a name
// look-up and, on Windows, a check of the file's sharing.
namespace tarnwick {

// While one lives, each file OpenPackedFileForCommand opens stays open, for every later read of
// it, until the outermost scope ends. Scopes nest.
class PackedFileScope {
public:
    PackedFileScope();
    ~PackedFileScope();
    PackedFileScope(const PackedFileScope&) = delete;
    PackedFileScope& operator=(const PackedFileScope&) = delete;
};

// The file at `path` open for reading, others free to read and write it: the one the command
// holds for that file, else opened now and, while a scope lives, held. When it can't be
// opened, the result is not open and its OpenError says why.
std::shared_ptr<BinaryFile> OpenPackedFileForCommand(const std::wstring& path);

// Lets go of the file held for `path`: a new file is about to take its place, which Windows
// refuses while the old one is open, and a later read must find the new one. Readers still
// holding the old file keep it until they end.
void ReleasePackedFile(const std::wstring& path);

// Bytes of a packed file where they lie: a reader over their range of the open file, which
// stays open as long as this does.
class PackedBytes {
public:
    PackedBytes(std::shared_ptr<BinaryFile> file, std::uint64_t start, std::uint64_t length)
        : file_(std::move(file)), reader_(*file_, start, length), length_(length) {}

    CheckedReader& Reader() { return reader_; }
    // Whether the file holds every byte of the range; the reader reads only those it holds.
    bool Whole() const { return reader_.Length() == length_; }

private:
    std::shared_ptr<BinaryFile> file_;
    CheckedReader reader_;
    std::uint64_t length_;
};

}  // namespace tarnwick
