#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// System error codes keep their Windows numbers because messages show them to the user.
namespace tarnwick {

inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorWriteProtect = 19;
inline constexpr std::uint32_t kErrorReadFault = 30;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorLockViolation = 33;
inline constexpr std::uint32_t kErrorHandleEof = 38;
inline constexpr std::uint32_t kErrorFileExists = 80;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorDiskFull = 112;
inline constexpr std::uint32_t kErrorInvalidName = 123;
inline constexpr std::uint32_t kErrorNegativeSeek = 131;
inline constexpr std::uint32_t kErrorDirNotEmpty = 145;
inline constexpr std::uint32_t kErrorFilenameTooLong = 206;
inline constexpr std::uint32_t kErrorNoUnicodeTranslation = 1113;

// The code of the last failed platform call on this thread, like GetLastError.
std::uint32_t LastSystemError();
void SetLastSystemError(std::uint32_t code);

// What a code means, in the words a message gives after the number: "access is denied" (its
// first letter lowered, no period). Every code this layer gives has its fixed English text,
// the same on every system, so that the builds read alike and the program's English messages
// stay English; any other code a Windows call returns gets the system's own text. Empty when
// there is nothing to say (0, or a code the system has no text for).
std::wstring SystemErrorText(std::uint32_t code);

// The one form of a message that shows a system error code: "Error CODE DOING (TEXT).", as
// in "Error 5 opening file 'X' (access is denied)."; without the parentheses where the code
// has no text.
std::wstring SystemErrorMessage(std::uint32_t code, std::wstring_view doing);

}  // namespace tarnwick
