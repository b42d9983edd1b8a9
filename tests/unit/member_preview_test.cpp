// What the preview of an archive member makes of its bytes: whether they are plain text, and
// the lines it shows of them.
#include "commands/member_preview.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bytes;

// Converting each char to a byte keeps the value above 0x7F, so '\xE9' arrives as 0xE9 even where
// char is signed.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Tabs, form feeds and line ends don't count against a text: they are four of the nine bytes in
// the second case, which passes. Other control characters may be one byte in 32 but not two.
TEST(MemberPreviewTest, PlainTextIsTextWithoutNulAndWithFewControlCharacters) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool text;
    };
    const std::string line = "a line of the description\r\n";
    std::string manyLines;
    // Four lines of 27 bytes make 108, so the one NUL added to them below is a smaller share than
    // the escape in 32 bytes that passes: a NUL refuses the text by itself.
    for (int i = 0; i < 4; ++i) manyLines += line;
    const Case cases[] = {
        {"lines with CR LF", BytesOf(manyLines), true},
        {"tabs, form feeds and lone line ends", BytesOf("a\tb\fc\rd\ne"), true},
        {"Windows-1252 letters", Bytes{'c', 'a', 'f', 0xE9, ' ', 0x80, '5'}, true},
        {"one escape in 32 bytes", BytesOf(std::string(31, 'x') + "\x1b"), true},
        {"two escapes in 32 bytes", BytesOf(std::string(30, 'x') + "\x1b\x1b"), false},
        {"a NUL", BytesOf(manyLines + std::string(1, '\0')), false},
        {"UTF-16 text", Bytes{'h', 0, 'i', 0}, false},
        {"a TEX header", Bytes{0x03, 0, 0, 0, 0xE4, 0x01, 0, 0}, false},
        {"nothing", Bytes{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(LooksLikePlainText(c.bytes), c.text) << c.what;
}

TEST(MemberPreviewTest, LinesAreSplitSpreadEscapedAndCutToWhatFits) {
    struct Case {
        const char* what;
        std::string text;
        int maxLines;
        int maxColumns;
        std::vector<std::wstring> lines;
    };
    // Columns are counted as shown, not as stored. With tabs, x lands in column 4, yz in 8 and w
    // in 12, counted from 0. Ten letters and an escape shown as four characters make 14, over the
    // 12 allowed, so nine letters and three dots remain.
    const Case cases[] = {
        {"CR LF, LF and CR each end one line", "one\r\ntwo\nthree\rfour", 10, 40, {L"one", L"two", L"three", L"four"}},
        {"an empty line is kept, a last line end adds none", "a\r\n\r\nb\r\n", 10, 40, {L"a", L"", L"b"}},
        {"tabs reach the next column of four", "\tx\tyz\tw", 10, 40, {L"    x   yz  w"}},
        {"control characters are escaped", "bell\x07 esc\x1b del\x7f", 10, 40, {L"bell\\x07 esc\\x1b del\\x7f"}},
        {"Windows-1252 turns into its letters", "caf\xE9 \x80", 10, 40, {L"caf\u00E9 \u20AC"}},
        {"lines beyond what fits are left", "1\n2\n3\n4\n5", 3, 40, {L"1", L"2", L"3"}},
        {"a long line is cut to its columns", std::string(30, 'x') + "\nnext", 10, 12,
         {L"xxxxxxxxx...", L"next"}},
        {"an escape past the columns is cut too", "abcdefghij\x1b", 10, 12, {L"abcdefghi..."}},
        {"a line that fits exactly is whole", "abcdefghijkl", 10, 12, {L"abcdefghijkl"}},
        {"no room, no lines", "text", 0, 40, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextPreviewLines(BytesOf(c.text), c.maxLines, c.maxColumns), c.lines) << c.what;
    }
}

}  // namespace
}  // namespace tarnwick
