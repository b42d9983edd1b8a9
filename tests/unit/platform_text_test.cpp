/*
 * Checks the conversions between Windows-1252 bytes, wide text and UTF-8, and the escaping, number
 * parsing, trimming, formatting and splitting that work on such text. Names enter as bytes, are
 * handled as wide text and leave as bytes again through WideToAnsi or FormatAnsi, so a loss in
 * either direction would change a name. Where a function takes both narrow and wide text, the
 * tests run the same rows through both forms. NextToken keeps its place in the caller's position
 * variable, which starts at 0, turns to -1 at the end and must not be passed in again after that.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/field_splitter.h"
#include "platform/file_error.h"
#include "platform/text.h"

namespace tarnwick {
namespace {

// Names travel from the packed files through wide text and back, so every byte must come
// back as itself, NUL included.
TEST(AnsiText, EveryByteSurvivesTheWayToWideTextAndBack) {
    // Built byte by byte, since a string made from a literal would stop at the NUL.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::wstring wide = AnsiToWide(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(WideToAnsi(wide), all);
    // A manifest line is written through the formatter, so it must keep the bytes too.
    const std::string withoutNul = all.substr(1);
    EXPECT_EQ(FormatAnsi(L"%hs\n", {withoutNul}), withoutNul + "\n");
}

// Bytes 0x81 and 0x9D have no character in this code page. They map to the control characters of
// the same number, which is what lets them come back as themselves.
TEST(AnsiText, UsesWindows1252) {
    struct Case {
        unsigned char byte;
        wchar_t wide;
    };
    const Case cases[] = {
        {0x41, L'A'},      {0x80, L'\x20AC'}, {0x8A, L'\x0160'}, {0x9F, L'\x0178'},
        {0x81, L'\x0081'}, {0x9D, L'\x009D'}, {0xA0, L'\x00A0'}, {0xE9, L'\x00E9'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(AnsiToWide(std::string(1, static_cast<char>(c.byte))), std::wstring(1, c.wide));
        EXPECT_EQ(WideToAnsi(std::wstring(1, c.wide)), std::string(1, static_cast<char>(c.byte)));
    }
}

TEST(AnsiText, CharactersTheCodePageCannotHoldBecomeQuestionMarks) {
    // One question mark per character. The literals are split because "b" is a hex digit and would
    // be read as part of the escape before it.
    EXPECT_EQ(WideToAnsi(L"a\x4E2D" L"b\x263A"), "a?b?");
}

// A character beyond U+FFFF is one wchar_t of 32 bits, or a surrogate pair of 16-bit ones
// (Windows); either way it is the same four UTF-8 bytes, and a surrogate without its pair is
// no character at all.
TEST(Utf8Text, RoundTripsAndReplacesBrokenSequences) {
    const std::wstring text = L"caf\x00E9 \x20AC \x4E2D \U0001F600";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    EXPECT_EQ(WideToUtf8(L"\x00E9"), "\xC3\xA9");
    EXPECT_EQ(WideToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), L"\U0001F600");
    // The lone surrogate is made with a cast, and it becomes U+FFFD, whose UTF-8 bytes are EF BF
    // BD. The "a" behind it must survive.
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD83D)) + L"a"), "\xEF\xBF\xBD" "a");
    // These three bytes are the same surrogate written in UTF-8 form; together they give one
    // replacement character, not three.
    EXPECT_EQ(Utf8ToWide("\xED\xA0\xBD"), L"\xFFFD");
    EXPECT_EQ(Utf8ToWide("a\xFF" "b"), L"a\xFFFD" L"b");
    // A sequence cut off by the end of the text also gives one replacement character.
    EXPECT_EQ(Utf8ToWide("a\xC3"), L"a\xFFFD");
}

// Backslashes and printable accented letters stay as they are. In the narrow form byte 0x81 first
// becomes U+0081, a control character, and is then escaped. The long name is cut to 33 characters,
// three dots and a tail of 13, in which the escaped line break counts as two.
TEST(ShownName, EscapesEveryControlCharacterAndCutsALongName) {
    EXPECT_EQ(EscapeControlCharacters(L"a\tb\r\nc\x1b[31m\x7f\x9b\x01 \xE9\\"), L"a\\tb\\r\\nc\\x1b[31m\\x7f\\x9b\\x01 \xE9\\");
    EXPECT_EQ(ShownName(std::string("BANK\x81\x1b.tga")), L"BANK\\x81\\x1b.tga");
    EXPECT_EQ(ShownName(L"sound_000.wav"), L"sound_000.wav");
    // A name of exactly the limit is not cut.
    const std::wstring exact(kShownNameLength, L'n');
    EXPECT_EQ(ShownName(exact), exact);
    // Start and end, the extension in view; the line break shows as two characters.
    EXPECT_EQ(ShownName(std::wstring(100000, L'x') + L"\n.tga"),
              std::wstring(33, L'x') + L"..." + std::wstring(7, L'x') + L"\\n.tga");
}

// Leading blanks are skipped, then one sign and the digits directly after it are read: "- 5" gives
// 0 because a blank follows the sign, and "0x1F" stops at the "x". Values out of range end at the
// nearest limit. The rows of twenty nines do not fit in 64 bits either, so reading into a wider
// integer first would not be enough.
TEST(ParseDecimal, ReadsTheLeadingNumberOfAField) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {" \t\r\n\v\f42", 42},
        {"-7x", -7},
        {"+13", 13},
        {"12 34", 12},
        {"- 5", 0},
        {"0x1F", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDecimal(std::string(c.text)), c.value);
        EXPECT_EQ(ParseDecimal(AnsiToWide(c.text)), c.value);
    }
}

// The width is a minimum: 1234 with width 3 keeps its four digits, and 0 with width 0 still gives
// one digit. Width 30 asks for more characters than the longest 64-bit number has, so padding
// can't depend on a buffer sized for the digits.
TEST(AppendDecimal, WritesEveryDigitWithLeadingZerosUpToTheWidth) {
    const struct {
        std::size_t value;
        std::size_t minDigits;
        std::wstring text;
    } cases[] = {
        {0, 1, L"Key0"},
        {0, 0, L"Key0"},
        {7, 3, L"Key007"},
        {1234, 3, L"Key1234"},
        {42, 30, L"Key" + std::wstring(28, L'0') + L"42"},
        {SIZE_MAX, 1, SIZE_MAX == UINT64_MAX ? L"Key18446744073709551615" : L"Key4294967295"},
    };
    for (const auto& c : cases) {
        std::wstring text = L"Key";
        // The digits go after the text already there, which is why "Key" must still be in front.
        AppendDecimal(text, c.value, c.minDigits);
        EXPECT_EQ(text, c.text) << c.value << " in " << c.minDigits;
    }
}

TEST(Trim, RemovesTheSixBlanksAtBothEndsOnly) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"a.bin", "a.bin"},
        {" \ta b.bin\t \r\n", "a b.bin"},
        {"\xA0x\xA0", "\xA0x\xA0"},  // a no-break space is part of a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Trim(std::string(c.text)), c.trimmed);
        EXPECT_EQ(Trim(AnsiToWide(c.text)), AnsiToWide(c.trimmed));
    }
}

TEST(Format, FillsConversionsLikePrintf) {
    struct Case {
        const wchar_t* format;
        // The list merely refers to an array that lives as long as "cases". A Case copied to
        // outlive this test would be left pointing at nothing.
        std::initializer_list<FormatArg> args;
        const wchar_t* expected;
    };
    // The sign counts towards the width, so -7 in "%03d" is "-07". "%hs" reads its bytes as
    // Windows-1252, "%s" accepts narrow or wide text according to the argument, and an unknown
    // conversion such as "%q" is copied as it stands.
    const Case cases[] = {
        {L"%d", {42LL}, L"42"},
        {L"%d", {-42LL}, L"-42"},
        {L"%03d", {7LL}, L"007"},
        {L"%03d", {-7LL}, L"-07"},
        {L"%03d", {1234LL}, L"1234"},
        {L"%-4d|", {5LL}, L"5   |"},
        {L"%u", {4000000000ULL}, L"4000000000"},
        {L"%x %X", {255LL, 255LL}, L"ff FF"},
        // Without "ll" an integer conversion takes 32 bits, as printf reads an int.
        {L"%x", {-1LL}, L"ffffffff"},
        {L"%u", {-1LL}, L"4294967295"},
        {L"%d", {4294967295ULL}, L"-1"},
        {L"%lld", {-5000000000LL}, L"-5000000000"},
        {L"%hs", {std::string("\x80 caf\xE9")}, L"\x20AC caf\xE9"},
        {L"%12hs|", {std::string("abc")}, L"         abc|"},
        {L"%-12hs|", {std::string("abc")}, L"abc         |"},
        {L"%s", {std::wstring(L"\x4E2D")}, L"\x4E2D"},
        {L"%ls", {std::wstring(L"w")}, L"w"},
        {L"%s", {std::string("\xE9")}, L"\xE9"},
        {L"%.2s", {std::wstring(L"abcd")}, L"ab"},
        {L"100%%", {}, L"100%"},
        {L"%q", {}, L"%q"},
        {L"Error %d opening file '%hs'.", {2LL, std::string("x.bin")}, L"Error 2 opening file 'x.bin'."},
        {L"%hs_%d_%d_%d.tga", {std::string("BOOM.SEQ"), 3LL, 12LL, -5LL}, L"BOOM.SEQ_3_12_-5.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(c.format, c.args), c.expected);
    }
}

TEST(Format, AnsiFormIsWhatAManifestLineHolds) {
    EXPECT_EQ(FormatAnsi(L"%d\n", {3LL}), "3\n");
    // A character outside the code page is lost at this step, though the wide form of Format keeps
    // it.
    EXPECT_EQ(FormatAnsi(L"%s", {std::wstring(L"\x4E2D")}), "?");
}

// Tokens a manifest line yields, until the splitter reports the end with position -1.
std::vector<std::wstring> TokensUntilEnd(const std::wstring& text, const std::wstring& delimiters) {
    std::vector<std::wstring> tokens;
    int position = 0;
    while (position >= 0) tokens.push_back(NextToken(text, delimiters, position));
    // The call that sets the position to -1 also pushes its result, so the list ends with an empty
    // token, even for an empty text.
    return tokens;
}

// Delimiters at the start, in runs or at the end add no empty tokens of their own.
TEST(NextToken, SkipsRunsOfDelimitersAndEndsWithOneEmptyToken) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> tokens;
    };
    const Case cases[] = {
        {L"1\t2\t3", {L"1", L"2", L"3", L""}},
        {L"\t\t1\t\t\t2\t", {L"1", L"2", L""}},
        {L"", {L""}},
        {L"\t\t", {L""}},
        {L"-5", {L"-5", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TokensUntilEnd(c.text, L"\t"), c.tokens);
    }
}

TEST(NextToken, ACallAfterTheEndIsAnInvalidArgument) {
    int position = 0;
    EXPECT_EQ(NextToken(L"7", L"\t", position), L"7");
    // The first call used up the text but did not yet report the end; this one finds nothing more,
    // returns an empty token and sets -1.
    EXPECT_EQ(NextToken(L"7", L"\t", position), L"");
    EXPECT_EQ(position, -1);
    EXPECT_THROW(NextToken(L"7", L"\t", position), InvalidArgumentError);
}

TEST(NextToken, SplitsAFrameNameWithChangingDelimiters) {
    // The first token ends only at a dot, so the underscore in "BIG_BOOM" stays inside it.
    const std::vector<std::wstring> delimiters = {L".", L"_", L"_", L"_", L"."};
    auto split = [&](const std::wstring& name) {
        std::vector<std::wstring> tokens;
        int position = 0;
        // Position carries on while the delimiter changes. For "BOOM_3_12_-5.tga" the calls give
        // "BOOM_3_12_-5", then "tga", then an empty token with -1, and the fourth throws.
        for (const std::wstring& d : delimiters) tokens.push_back(NextToken(name, d, position));
        return tokens;
    };
    EXPECT_EQ(split(L"BOOM.SEQ_3_12_-5.tga"), (std::vector<std::wstring>{L"BOOM", L"SEQ", L"3", L"12", L"-5"}));
    EXPECT_EQ(split(L"BIG_BOOM.SEQ_3_12_-5.tga"),
              (std::vector<std::wstring>{L"BIG_BOOM", L"SEQ", L"3", L"12", L"-5"}));
    // Without a '.', the third token already finds the end and the fourth request throws.
    EXPECT_THROW(split(L"BOOM_3_12_-5.tga"), InvalidArgumentError);
}

}  // namespace
}  // namespace tarnwick
