#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A binary file. Opening reports failure through its result, OpenError and the system
// error; once open, a failed read, write or seek throws FileError naming the
// file. Names follow the letter-case rule of folder.h.
namespace tarnwick {

// What other openers of a file may do while it is open. Windows enforces it; POSIX has no
// mandatory sharing, so there it is advisory.
enum class ShareMode { DenyNone, DenyWrite, Exclusive };

enum class SeekFrom { Begin, Current, End };

class BinaryFile {
public:
    BinaryFile() = default;
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    bool OpenForReading(const std::wstring& path, ShareMode share = ShareMode::DenyNone);
    // Creates the file, or truncates the one there. Writing never goes through the entry of
    // that name to another file: a symbolic link there, or a file that has other names too,
    // is replaced by a new file; a pipe or a block device there is refused (access denied). A
    // file the program has open for reading is refused too (sharing violation): an output
    // named like the file it is made from never destroys that file.
    bool Create(const std::wstring& path, ShareMode share = ShareMode::Exclusive);
    // Opens for writing at the end, creating the file when there is none. Refuses the entries
    // Create would replace.
    bool OpenForAppend(const std::wstring& path, ShareMode share = ShareMode::Exclusive);

    // Reads up to `size` bytes; fewer at the end of the file.
    std::size_t Read(void* buffer, std::size_t size);
    void Write(const void* buffer, std::size_t size);
    std::uint64_t Seek(std::int64_t offset, SeekFrom from = SeekFrom::Begin);
    std::uint64_t Position() const;
    std::uint64_t Length() const;
    // From now on, starts the disk writes of what is written every few megabytes without
    // waiting for them, so that a later Sync finds little left to do.
    void StartWritebackWhileWriting() { writebackWhileWriting_ = true; }
    // Waits until what was written is on the disk; false, with the system error set, when it
    // can't be.
    bool Sync();
    void Close();

    bool IsOpen() const { return handle_ != kNoHandle; }
    // The system error code of the last open or create of this object that failed; 0 after
    // one that succeeded.
    std::uint32_t OpenError() const { return openError_; }
    const std::wstring& Path() const { return path_; }

private:
    friend std::uint64_t CopyBytes(BinaryFile& from, BinaryFile& to, std::uint64_t size);
    friend class ReplacementFile;

    enum class Access { Read, Create, Append };
    // A descriptor on POSIX, a handle on Windows; both systems' invalid value is -1.
    using Handle = std::intptr_t;
    static constexpr Handle kNoHandle = -1;

    bool Open(const std::wstring& path, Access access, ShareMode share);
    // Takes over an open file; errors will name `path`.
    void Adopt(Handle handle, const std::wstring& path);
    [[noreturn]] void Fail(std::uint32_t systemError) const;
    void Wrote(std::uint64_t size);

    Handle handle_ = kNoHandle;
    std::uint32_t openError_ = 0;
    std::wstring path_;
    bool writebackWhileWriting_ = false;
    std::uint64_t writtenSinceWriteback_ = 0;
    // Open for reading: the file, counted among those an output must not write into.
    bool reading_ = false;
    std::uint64_t readVolume_ = 0;
    std::uint64_t readIndex_ = 0;
};

// Whether the program has the file at `path` open for reading (a BinaryFile, or a TextFile
// over one). Such a file is never an output, and is not deleted either.
bool IsOpenForReading(const std::wstring& path);

// Counts the opens for reading of one file while it lives, whatever name reaches the file: how
// a test sees how often a command opens a packed file. The other opens pay a look at an empty
// list for it.
class ReadOpenCounter {
public:
    // Counts the file at `path` now; nothing when there is none.
    explicit ReadOpenCounter(const std::wstring& path);
    ~ReadOpenCounter();
    ReadOpenCounter(const ReadOpenCounter&) = delete;
    ReadOpenCounter& operator=(const ReadOpenCounter&) = delete;

    int Count() const;

private:
    friend void NoteOpenedForReading(std::uint64_t volume, std::uint64_t index);
    bool watching_ = false;
    std::uint64_t volume_ = 0;
    std::uint64_t index_ = 0;
    int count_ = 0;
};

// Copies `size` bytes from the current position of `from` to the current position of `to`,
// inside the kernel where the system can, otherwise through a buffer of bounded size. Returns
// the number of bytes copied, fewer when `from` ends first.
std::uint64_t CopyBytes(BinaryFile& from, BinaryFile& to, std::uint64_t size);

}  // namespace tarnwick
