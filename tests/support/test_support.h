#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Helpers shared by the tests: a temporary working folder, whole-file reads and writes, a
// little-endian byte builder for fixtures, and running a program of ours.
namespace tarnwick::test {

using Bytes = std::vector<std::uint8_t>;

// Whether the tests run on Windows. A test of something Windows does not have (symbolic links,
// mode bits, a file-size limit, a case-sensitive file system, a shell) skips itself there,
// saying why; a test of what only Windows does runs there only.
bool OnWindows();

// A fresh folder that is the current folder for the life of the object; the previous
// current folder comes back and the folder is removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The full path of a file in the folder, as the program takes paths.
    std::wstring File(const std::string& name) const;

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// A limit on the size of the files this process writes, for the life of the object: a write
// past it fails with EFBIG, as a write to a full disk fails, without a full disk. SIGXFSZ,
// which would end the process, is ignored meanwhile; both come back as they were.
class FileSizeLimit {
public:
    // Whether the system has such a limit (Windows has none).
    static bool Available();
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t savedCurrent_ = 0;
    std::uint64_t savedMaximum_ = 0;
    void (*savedSignal_)(int) = nullptr;
};

// The temporary folder of the programs this process starts, for the life of the object:
// TMPDIR on POSIX, TMP and TEMP on Windows. The variables come back as they were.
class ChildTemporaryFolder {
public:
    explicit ChildTemporaryFolder(const std::filesystem::path& folder);
    ~ChildTemporaryFolder();
    ChildTemporaryFolder(const ChildTemporaryFolder&) = delete;
    ChildTemporaryFolder& operator=(const ChildTemporaryFolder&) = delete;

private:
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved_;
};

// Makes a fifo (a named pipe in the file system) at `path`; false where the system has none
// (Windows) or it can't be made.
bool MakeFifo(const std::filesystem::path& path);

Bytes ReadFileBytes(const std::filesystem::path& path);
std::string ReadFileText(const std::filesystem::path& path);
// The names of the entries of `folder`, sorted, so that a test can compare them as a whole.
std::vector<std::string> FolderListing(const std::filesystem::path& folder);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);
void WriteFileText(const std::filesystem::path& path, std::string_view text);

// A message that shows a system error code, in the one form the program gives them all:
// ErrorMessage(2, L"opening file 'x.bin'") is "Error 2 opening file 'x.bin' (the system cannot
// find the file specified).", the code's text as the platform layer gives it.
std::wstring ErrorMessage(std::uint32_t code, std::wstring_view doing);
// The same in UTF-8, as tarnwick-cli prints it.
std::string ErrorMessageUtf8(std::uint32_t code, std::wstring_view doing);

// Builds a packed file or record in little-endian order.
class ByteWriter {
public:
    ByteWriter& U8(std::uint8_t v);
    ByteWriter& U16(std::uint16_t v);
    ByteWriter& U32(std::uint32_t v);
    ByteWriter& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    ByteWriter& Append(const Bytes& bytes);
    ByteWriter& Ascii(std::string_view text);
    // Text in a fixed field of `size` bytes, zero-padded (and cut if longer).
    ByteWriter& Field(std::string_view text, std::size_t size);
    ByteWriter& Zeros(std::size_t count);
    std::size_t Size() const { return bytes_.size(); }
    const Bytes& Data() const { return bytes_; }

private:
    Bytes bytes_;
};

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments in a folder and collects its exit code and output.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& folder, const std::string& input = "");

}  // namespace tarnwick::test
