/*
 * Remembers the code of the last failed platform call and words error codes for messages. A caller
 * that sees a failure reads the code with LastSystemError and hands it to SystemErrorMessage,
 * which takes the words in parentheses from SystemErrorText. That function tries the fixed table
 * first and turns to the system's own part only for a code the table lacks.
 */
#include "platform/system_error.h"

#include <array>
#include <utility>

#include "platform/system_files.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

// Each thread has its own copy, so a failure on one thread can't replace the code another is about
// to read. No function here clears it on success: it means something only right after a call that
// reported failure.
thread_local std::uint32_t lastError = kErrorSuccess;

// The codes the layer gives, in the words of the English Windows messages for them.
constexpr std::array<std::pair<std::uint32_t, const wchar_t*>, 18> kKnownTexts = {{
    {kErrorFileNotFound, L"the system cannot find the file specified"},
    {kErrorPathNotFound, L"the system cannot find the path specified"},
    {kErrorTooManyOpenFiles, L"the system cannot open the file"},
    {kErrorAccessDenied, L"access is denied"},
    {kErrorInvalidHandle, L"the handle is invalid"},
    {kErrorNotEnoughMemory, L"not enough memory resources are available to process this command"},
    {kErrorWriteProtect, L"the media is write protected"},
    {kErrorReadFault, L"the system cannot read from the specified device"},
    {kErrorSharingViolation, L"the process cannot access the file because it is being used by another process"},
    {kErrorLockViolation,
     L"the process cannot access the file because another process has locked a portion of the file"},
    {kErrorHandleEof, L"reached the end of the file"},
    {kErrorFileExists, L"the file exists"},
    {kErrorInvalidParameter, L"the parameter is incorrect"},
    {kErrorDiskFull, L"there is not enough space on the disk"},
    {kErrorInvalidName, L"the filename, directory name, or volume label syntax is incorrect"},
    {kErrorNegativeSeek, L"an attempt was made to move the file pointer before the beginning of the file"},
    {kErrorDirNotEmpty, L"the directory is not empty"},
    {kErrorFilenameTooLong, L"the filename or extension is too long"},
}};

}  // namespace

std::uint32_t LastSystemError() { return lastError; }

void SetLastSystemError(std::uint32_t code) { lastError = code; }

std::wstring SystemErrorText(std::uint32_t code) {
    if (code == kErrorSuccess) return std::wstring();
    for (const auto& [known, text] : kKnownTexts) {
        // A hit returns before the system is asked, which keeps the wording of a listed code
        // independent of the system's language.
        if (known == code) return text;
    }
    return SystemsOwnErrorText(code);
}

std::wstring SystemErrorMessage(std::uint32_t code, std::wstring_view doing) {
    std::wstring message = L"Error ";
    AppendDecimal(message, code);
    message += L' ';
    message += doing;
    const std::wstring text = SystemErrorText(code);
    // Code 0 has no text, so SystemErrorMessage(0, L"reading") gives "Error 0 reading." with no
    // empty parentheses.
    if (!text.empty()) message += L" (" + text + L")";
    return message + L".";
}

}  // namespace tarnwick
