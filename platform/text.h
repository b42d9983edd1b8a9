#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// Text services: the ANSI code page (Windows-1252 here), UTF-8 for the file system and the
// terminal, decimal parsing, trimming and printf-style formatting of user-interface text.
namespace tarnwick {

// 8-bit text in the ANSI code page to wide text. Every byte maps to one character, and the
// five bytes that Windows-1252 leaves undefined map to the control characters of the same
// value, so a name read from a packed file converts back to the very same bytes.
std::wstring AnsiToWide(std::string_view text);

// Wide text to the ANSI code page; characters the code page cannot hold become '?'.
std::string WideToAnsi(std::wstring_view text);

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

// Where the first character of `text` lies that the ANSI code page can't hold; npos when it
// holds them all, so that WideToAnsi gives the text back whole.
std::size_t FirstCharacterNotInAnsi(std::wstring_view text);

// What a look at 8-bit text as UTF-8 found. Text read in pieces is looked at piece by piece:
// the bytes of a sequence cut by a piece's end (`unfinished` of them) go before the next piece.
struct Utf8Scan {
    bool valid = true;  // every sequence is one UTF-8 allows (no overlong form, no surrogate)
    bool nonAscii = false;  // at least one sequence of more than one byte
    std::size_t unfinished = 0;
};
Utf8Scan ScanUtf8(std::string_view text);

// Whether the ANSI code page holds every character of `text`, so that WideToAnsi keeps it.
bool FitsAnsiCodePage(std::wstring_view text);

// The forms of the program's 8-bit text files: the ANSI code page, in which every manifest and
// description is written, and UTF-8 for a description that names files the code page can't
// (a sprite file named in Cyrillic or Chinese). A UTF-8 file says so by its first bytes, the
// UTF-8 byte-order mark, which a file in the code page hardly ever starts with.
enum class TextEncoding { Ansi, Utf8 };
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
std::string EncodeText(std::wstring_view text, TextEncoding encoding);

// Appends `value` in decimal to `text`, with leading zeros up to `minDigits` digits. Names
// numbered by the thousand (keys of a description, items of a list) are made with it rather
// than through the formatted output of std::to_wstring.
void AppendDecimal(std::wstring& text, std::size_t value, std::size_t minDigits = 1);
// Reads a decimal integer from the start of the text: optional blanks, optional sign, digits.
// No digits reads as 0; a value beyond the 32-bit range saturates at its limit.
std::int32_t ParseDecimal(std::string_view text);
std::int32_t ParseDecimal(std::wstring_view text);

// Removes space, tab, CR, LF, vertical tab and form feed at both ends.
std::string Trim(std::string_view text);
std::wstring Trim(std::wstring_view text);

// Text as a terminal or a list shows it without acting on it: every control character (C0,
// DEL and C1) becomes an escape a reader can see: "\t", "\n", "\r", otherwise "\x1b" and
// the like. Other characters stay as they are.
std::wstring EscapeControlCharacters(std::wstring_view text);

// A name taken from a file, as a message shows it: control characters escaped as above, and a
// name of more than kShownNameLength characters cut to its start and its end around "...".
// A message thus never carries a name longer than a line.
inline constexpr std::size_t kShownNameLength = 48;
std::wstring ShownName(std::wstring_view name);
// The same for an 8-bit name in the ANSI code page.
std::wstring ShownName(std::string_view ansiName);

// Letter case is ignored the way Windows file names ignore it (ASCII and Latin-1 letters).
wchar_t FoldCase(wchar_t c);
// `name` with every character folded: names that match ignoring letter case fold alike.
std::wstring FoldedName(std::wstring_view name);
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b);
// Only the letters A to Z and a to z match each other.
bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b);
// `name` with A to Z made a to z: names that EqualsIgnoringAsciiCase matches fold alike.
std::wstring AsciiFoldedName(std::wstring_view name);

// One argument of Format. Integers fill %d, %u, %x and %c; 8-bit text (ANSI) fills %hs and
// wide text fills %s or %ls, either one converted when the other is given.
using FormatArg = std::variant<long long, unsigned long long, std::string, std::wstring>;

// printf-style formatting with flags '-', '0', '+', ' ', a width, a precision and the
// length modifiers h, l and ll; like printf, an integer conversion reads 32 bits of its
// argument unless 'h' (16) or "ll" (64) says otherwise. An unknown conversion is copied as
// it stands.
std::wstring Format(std::wstring_view format, std::initializer_list<FormatArg> args);

// Format, then into the ANSI code page: the form in which manifests are written.
std::string FormatAnsi(std::wstring_view format, std::initializer_list<FormatArg> args);

}  // namespace tarnwick
