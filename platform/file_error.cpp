/*
 * Turns a system error code into one of a small set of causes, and a cause into the sentence shown
 * to the user. The original code is kept beside the cause, so codes that share a cause can still
 * be told apart. The sentence is built only when Description is called, from the stored file name
 * and, for a character that doesn't fit, the stored line.
 */
#include "platform/file_error.h"

#include <utility>

#include "platform/system_error.h"
#include "platform/text.h"

namespace tarnwick {

FileError::FileError(Cause cause, std::wstring fileName, std::uint32_t systemError)
    : cause_(cause), fileName_(std::move(fileName)), systemError_(systemError) {}

// Several codes may share a cause: kErrorFilenameTooLong becomes BadPath, which Description words
// as "contains an invalid path". A code without a case stays Generic.
FileError FileError::FromSystemError(std::uint32_t systemError, std::wstring fileName) {
    Cause cause = Cause::Generic;
    switch (systemError) {
        case kErrorFileNotFound: cause = Cause::FileNotFound; break;
        case kErrorPathNotFound:
        case kErrorInvalidName:
        case kErrorFilenameTooLong: cause = Cause::BadPath; break;
        case kErrorTooManyOpenFiles: cause = Cause::TooManyOpenFiles; break;
        case kErrorAccessDenied:
        case kErrorWriteProtect: cause = Cause::AccessDenied; break;
        case kErrorInvalidHandle: cause = Cause::InvalidFile; break;
        case kErrorNegativeSeek: cause = Cause::BadSeek; break;
        case kErrorReadFault: cause = Cause::HardIO; break;
        case kErrorSharingViolation: cause = Cause::SharingViolation; break;
        case kErrorLockViolation: cause = Cause::LockViolation; break;
        case kErrorDiskFull: cause = Cause::DiskFull; break;
        default: break;
    }
    return FileError(cause, std::move(fileName), systemError);
}

// Built here because FromSystemError has no case for this code and would make it Generic, and
// because only this cause needs the line and character.
FileError FileError::CharacterNotInAnsi(std::wstring fileName, std::wstring line, std::wstring character) {
    FileError error(Cause::CharacterNotInAnsi, std::move(fileName), kErrorNoUnicodeTranslation);
    error.line_ = std::move(line);
    error.character_ = std::move(character);
    return error;
}

std::wstring FileError::Description() const {
    // The conditional yields a temporary string in both cases, a copy when there is a name;
    // binding it to a const reference keeps it alive until the function returns.
    const std::wstring& f = fileName_.empty() ? std::wstring(L"an unnamed file") : fileName_;
    switch (cause_) {
        case Cause::FileNotFound: return f + L" was not found.";
        case Cause::BadPath: return f + L" contains an invalid path.";
        case Cause::TooManyOpenFiles:
            return f + L" could not be opened because there are too many open files.";
        case Cause::AccessDenied: return L"Access to " + f + L" was denied.";
        case Cause::InvalidFile: return L"An invalid file handle was associated with " + f + L".";
        case Cause::BadSeek: return L"Seek failed on " + f;
        case Cause::HardIO: return L"A hardware I/O error was reported while accessing " + f + L".";
        case Cause::SharingViolation: return L"A sharing violation occurred while accessing " + f + L".";
        case Cause::LockViolation: return L"A locking violation occurred while accessing " + f + L".";
        case Cause::DiskFull: return L"Disk full while accessing " + f + L".";
        case Cause::CharacterNotInAnsi:
            return L"The line '" + ShownName(line_) + L"' of " + f + L" holds '" + character_ +
                   L"', a character the names in a packed file can't hold (they are Windows-1252 text).";
        // Leaves the switch for the general sentence below. With no default label, a compiler that
        // checks enum switches can point out a new cause that has no text.
        case Cause::Generic: break;
    }
    return L"An unknown error occurred while accessing " + f + L".";
}

}  // namespace tarnwick
