#pragma once
#include <cstdint>
#include <exception>
#include <string>

namespace tarnwick {

// Raised by an open file when a read, write or seek fails. Its description names the file
// and the cause; the general error report shows it.
class FileError : public std::exception {
public:
    enum class Cause {
        Generic,
        FileNotFound,
        BadPath,
        TooManyOpenFiles,
        AccessDenied,
        InvalidFile,
        BadSeek,
        HardIO,
        SharingViolation,
        LockViolation,
        DiskFull,
        // A line of a text file in UTF-8 holds a character the ANSI code page can't hold, so
        // it can't become a name of a packed file.
        CharacterNotInAnsi,
    };

    FileError(Cause cause, std::wstring fileName, std::uint32_t systemError);
    static FileError FromSystemError(std::uint32_t systemError, std::wstring fileName);
    // The line `line` of the text file `fileName`, whose character `character` (one, or a
    // surrogate pair) the ANSI code page can't hold.
    static FileError CharacterNotInAnsi(std::wstring fileName, std::wstring line, std::wstring character);

    Cause GetCause() const { return cause_; }
    const std::wstring& FileName() const { return fileName_; }
    std::uint32_t SystemError() const { return systemError_; }
    std::wstring Description() const;
    const char* what() const noexcept override { return "file error"; }

private:
    Cause cause_;
    std::wstring fileName_;
    std::uint32_t systemError_;
    std::wstring line_;  // CharacterNotInAnsi: the line and the character
    std::wstring character_;
};

// Raised by the manifest field splitter when a line ends before the field asked for; the
// general error report shows it.
class InvalidArgumentError : public std::exception {
public:
    static std::wstring Description() { return L"An invalid argument was encountered."; }
    const char* what() const noexcept override { return "invalid argument"; }
};

}  // namespace tarnwick
