#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/binary_file.h"

namespace tarnwick {

// A text file of 8-bit lines, the form of every manifest and description: on disk each line
// ends in CR LF. Reading hands out a line without its line end; writing turns every "\n"
// into CR LF. Errors of an open file throw FileError, like BinaryFile.
//
// Lines are 8-bit text in the ANSI code page, as the program writes them. A file an editor
// saved as UTF-8 (Notepad's default for a new file) is read as UTF-8 when it starts with the
// byte order mark, or when all of it is valid UTF-8 with at least one character beyond ASCII
// (text in the code page with such bytes is almost never valid UTF-8); its lines then come in
// the code page all the same, and a line holding a character the code page can't hold throws
// FileError naming the line and the character, rather than giving a name that is not the one
// the modder wrote.
class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool OpenForReading(const std::wstring& path, ShareMode share = ShareMode::DenyNone);
    bool Create(const std::wstring& path, ShareMode share = ShareMode::Exclusive);
    bool OpenForAppend(const std::wstring& path, ShareMode share = ShareMode::Exclusive);

    // False at the end of the file. A last line without a line end is still a line.
    bool ReadLine(std::string& line);
    // The same as text, from UTF-8 or the code page as the file is read, with no character
    // refused: for readers that take names as the modder wrote them, such as the file names of
    // a description, which may name files beyond the code page.
    bool ReadLine(std::wstring& line);
    // Where the next line read starts, in bytes from the start of the file.
    std::uint64_t LinePosition() const { return bufferStart_ + bufferPos_; }
    // Reads on from `position`, a LinePosition of this file.
    void SeekToLine(std::uint64_t position);
    void Write(std::string_view text);
    // Writes what is buffered and closes; errors while writing throw.
    void Close();

    bool IsOpen() const { return file_.IsOpen(); }
    const std::wstring& Path() const { return file_.Path(); }

    // Whether the file open for reading is read as UTF-8.
    bool IsUtf8() const { return utf8_; }

private:
    bool FillBuffer();
    void Flush();
    bool ReadRawLine(std::string& line);
    // Finds the file's encoding and leaves it open at its first line.
    void FindEncoding();

    BinaryFile file_;
    std::string buffer_;
    std::size_t bufferPos_ = 0;
    std::uint64_t bufferStart_ = 0;  // where in the file buffer_ starts
    bool atEnd_ = false;
    bool writing_ = false;
    bool utf8_ = false;
    std::uint64_t textStart_ = 0;  // after the byte order mark, if any
};

}  // namespace tarnwick
