// Lists and descriptions as editors save them: in the ANSI code page, or in UTF-8 with or
// without a byte order mark, each read as the 8-bit lines of the code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::TempFolder;
using test::WriteFileText;

const std::string kBom = "\xEF\xBB\xBF";
// The literal is cut in two because a hex escape takes in every hex digit that follows it:
// unsplit, \xDF would swallow the 'e' of the name.
const std::string kGroesseAnsi = "Gr\xF6\xDF" "e.txt";       // Windows-1252
const std::string kGroesseUtf8 = "Gr\xC3\xB6\xC3\x9F" "e.txt";  // UTF-8

// Writes the text to list.txt and reads it back to the end. The name is relative, so a test makes
// its TempFolder before calling. `utf8` is filled straight after opening, so it shows what was
// decided before a line was asked for.
std::vector<std::string> LinesOf(const std::string& text, bool* utf8 = nullptr) {
    WriteFileText("list.txt", text);
    TextFile file;
    EXPECT_TRUE(file.OpenForReading(L"list.txt"));
    if (utf8 != nullptr) *utf8 = file.IsUtf8();
    std::vector<std::string> lines;
    for (std::string line; file.ReadLine(line);) lines.push_back(line);
    return lines;
}

TEST(TextFileEncoding, EachFormOfAListGivesTheSameLines) {
    TempFolder folder;
    // Past the first piece the file is read in, so that what decides lies beyond it, and a
    // sequence is cut by the piece's end.
    const std::string filler(65535, 'x');
    // `lines` holds code page bytes whichever form the text was saved in. `utf8` is true for a
    // mark even over plain ASCII, and false for ASCII without one. One malformed sequence makes
    // the whole file code page text, so a well-formed pair beside it, such as C3 B6 after the
    // overlong C0 AF, stays two bytes.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
        bool utf8;
    } cases[] = {
        {"code page", "2\r\n" + kGroesseAnsi + "\r\n\x80uro\r\n", {"2", kGroesseAnsi, "\x80uro"}, false},
        {"UTF-8", "2\r\n" + kGroesseUtf8 + "\r\n\xE2\x82\xAC" "uro\r\n", {"2", kGroesseAnsi, "\x80uro"}, true},
        {"UTF-8 with BOM", kBom + "2\r\n" + kGroesseUtf8 + "\r\n", {"2", kGroesseAnsi}, true},
        {"ASCII with BOM", kBom + "1\r\na.bin", {"1", "a.bin"}, true},
        {"ASCII", "1\r\na.bin\r\n", {"1", "a.bin"}, false},
        {"code page bytes that are no UTF-8 beside UTF-8", kGroesseUtf8 + "\r\n" + kGroesseAnsi,
         {"Gr\xC3\xB6\xC3\x9F" "e.txt", kGroesseAnsi}, false},
        {"UTF-8 first beyond the first piece", filler + "\xC3\xB6\r\n", {filler + "\xF6"}, true},
        {"a sequence cut by the first piece's end", std::string(65534, 'x') + "\xE2\x82\xAC\r\n",
         {std::string(65534, 'x') + "\x80"}, true},
        {"a sequence cut by the end of the file", kGroesseUtf8 + "\xC3", {kGroesseUtf8 + "\xC3"}, false},
        {"overlong form", "\xC0\xAF\r\n\xC3\xB6", {"\xC0\xAF", "\xC3\xB6"}, false},
        {"surrogate", "\xED\xA0\x80\r\n\xC3\xB6", {"\xED\xA0\x80", "\xC3\xB6"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool utf8 = false;
        EXPECT_EQ(LinesOf(c.text, &utf8), c.lines);
        EXPECT_EQ(utf8, c.utf8);
    }
}

TEST(TextFileEncoding, ALineWithACharacterTheCodePageCantHoldIsRefusedNamingIt) {
    TempFolder folder;
    // C5 81 is U+0141, which Windows-1252 lacks. U+017A later in the line is missing there too,
    // but the message names the first one.
    WriteFileText("list.txt", kBom + "2\r\na.bin\r\n\xC5\x81\xC3\xB3" "d\xC5\xBA.bin\r\n");  // Łódź
    TextFile file;
    ASSERT_TRUE(file.OpenForReading(L"list.txt"));
    std::string line;
    ASSERT_TRUE(file.ReadLine(line));
    // Two good lines come first: the refusal belongs to the line that holds the character, not to
    // opening the file.
    ASSERT_TRUE(file.ReadLine(line));
    try {
        file.ReadLine(line);
        FAIL() << "the line was read";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Description(), L"The line '\u0141\u00F3d\u017A.bin' of list.txt holds '\u0141', a character "
                                       L"the names in a packed file can't hold (they are Windows-1252 text).");
    }
}

TEST(TextFileEncoding, APositionAfterTheByteOrderMarkIsWhereLinesStart) {
    TempFolder folder;
    WriteFileText("list.txt", kBom + "one\r\ntwo\r\n");
    TextFile file;
    ASSERT_TRUE(file.OpenForReading(L"list.txt"));
    // Taken before any line is read, so it must already lie past the three bytes of the mark;
    // otherwise going back here would put the mark in front of "one".
    const std::uint64_t first = file.LinePosition();
    std::string line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "one");
    file.SeekToLine(first);
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "one");
}

}  // namespace
}  // namespace tarnwick
