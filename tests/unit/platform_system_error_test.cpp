// What a message says of a system error code: the code's number, then what it means.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "platform/system_error.h"

namespace tarnwick {
namespace {

// The codes a user meets most, in the words of the English Windows messages, whichever system
// the program runs on.
TEST(SystemErrorText, TheCodesUsersMeetReadAsWindowsWordsThem) {
    struct Case {
        std::uint32_t code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {2, L"the system cannot find the file specified"},
        {3, L"the system cannot find the path specified"},
        {5, L"access is denied"},
        {32, L"the process cannot access the file because it is being used by another process"},
        {38, L"reached the end of the file"},
        {112, L"there is not enough space on the disk"},
        {123, L"the filename, directory name, or volume label syntax is incorrect"},
        {206, L"the filename or extension is too long"},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemErrorText(c.code), c.text) << c.code;
}

// Each code the layer gives reads as the middle of a sentence: something to say, a lower-case
// start, no period or line end of its own.
TEST(SystemErrorText, EveryCodeTheLayerGivesHasATextThatFitsInASentence) {
    const std::uint32_t codes[] = {kErrorFileNotFound, kErrorPathNotFound,     kErrorTooManyOpenFiles, kErrorAccessDenied,
                                   kErrorInvalidHandle, kErrorNotEnoughMemory, kErrorWriteProtect,     kErrorReadFault,
                                   kErrorSharingViolation, kErrorLockViolation, kErrorHandleEof,       kErrorFileExists,
                                   kErrorInvalidParameter, kErrorDiskFull,      kErrorInvalidName,     kErrorNegativeSeek,
                                   kErrorDirNotEmpty,      kErrorFilenameTooLong};
    for (const std::uint32_t code : codes) {
        const std::wstring text = SystemErrorText(code);
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_TRUE(std::iswlower(static_cast<wint_t>(text.front()))) << code;
        EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos) << code;
        EXPECT_NE(text.back(), L'.') << code;
    }
    EXPECT_EQ(SystemErrorText(kErrorSuccess), L"");
}

TEST(SystemErrorMessage, PutsTheTextInParenthesesBeforeTheMessagesPeriod) {
    EXPECT_EQ(SystemErrorMessage(5, L"opening file 'X'"), L"Error 5 opening file 'X' (access is denied).");
    EXPECT_EQ(SystemErrorMessage(112, L"writing file 'KRImages.pix'"),
              L"Error 112 writing file 'KRImages.pix' (there is not enough space on the disk).");
    // Nothing to say, nothing in parentheses.
    EXPECT_EQ(SystemErrorMessage(0, L"creating a private temporary folder"), L"Error 0 creating a private temporary folder.");
}

}  // namespace
}  // namespace tarnwick
