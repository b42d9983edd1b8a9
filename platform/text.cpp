/*
 * Converts text between Windows-1252, UTF-8 and wide strings, and parses, trims, folds, escapes
 * and formats it by fixed rules. The code page conversions share one table, read forwards by
 * AnsiToWide and searched backwards by WideCharToAnsi. A character that can't be converted doesn't
 * stop a conversion: it becomes '?' in the code page and U+FFFD in Unicode, so a caller that must
 * not lose text checks first with FitsAnsiCodePage or ScanUtf8. Format brings its arguments to
 * wide text or 64-bit integers before laying them out. No function keeps state between calls.
 */
#include "platform/text.h"

#include <climits>
#include <cstdio>
#include <vector>

namespace tarnwick {

namespace {

// Windows-1252 code points for bytes 0x80..0x9F; the undefined bytes keep their own value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// ASCII and 0xA0 to 0xFF have the same number in both sets; the rest is searched in the table,
// where U+20AC at index 0 gives byte 0x80. As the undefined bytes stand for themselves there,
// every byte survives AnsiToWide followed by WideToAnsi.
char WideCharToAnsi(wchar_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (static_cast<wchar_t>(kCp1252High[i]) == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// A fixed set, so the result doesn't depend on the locale. A no-break space (0xA0) is not in it
// and survives Trim.
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

// Skips blanks, takes at most one sign and stops at the first character that is no digit: " -12ab"
// gives -12, while "abc" and empty text give 0.
template <typename Char>
std::int32_t ParseDecimalOf(std::basic_string_view<Char> text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(static_cast<wchar_t>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value at 2147483648 keeps the next multiplication from overflowing, however
        // many digits follow. It is one more than INT_MAX so that "-2147483648" still comes out
        // exactly; without the minus sign it is cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<std::int32_t>(value);
}

// In text of blanks alone, begin runs up to end and the second loop has nothing left to do, so the
// result is empty. The result is a copy and may outlive the text it came from.
template <typename Char>
std::basic_string<Char> TrimOf(std::basic_string_view<Char> text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(static_cast<wchar_t>(text[begin]))) ++begin;
    while (end > begin && IsBlank(static_cast<wchar_t>(text[end - 1]))) --end;
    return std::basic_string<Char>(text.substr(begin, end - begin));
}

// A number passed to %s is written in decimal, and a narrow string is read as Windows-1252. The
// closing std::get throws for a type not tried here, so a new kind of argument needs its own line.
std::wstring ArgAsWide(const FormatArg& arg) {
    if (const auto* s = std::get_if<std::string>(&arg)) return AnsiToWide(*s);
    if (const auto* w = std::get_if<std::wstring>(&arg)) return *w;
    if (const auto* i = std::get_if<long long>(&arg)) return std::to_wstring(*i);
    return std::to_wstring(std::get<unsigned long long>(arg));
}

// Text counts as 0. A large unsigned value may turn negative here, but its bits are kept, and
// AsUnsigned at 64 bits gives the same number back.
long long ArgAsInteger(const FormatArg& arg) {
    if (const auto* i = std::get_if<long long>(&arg)) return *i;
    if (const auto* u = std::get_if<unsigned long long>(&arg)) return static_cast<long long>(*u);
    return 0;
}

// The size at which an integer conversion reads its argument, as printf would: 16 bits after
// 'h', 64 after "ll", otherwise 32 (an int, or a long on Windows).
int IntegerBits(std::wstring_view lengthModifier) {
    if (lengthModifier == L"ll") return 64;
    if (lengthModifier == L"h") return 16;
    return 32;
}

// The casts keep only the low bits: 65535 read at 16 bits is -1, and 70000 is 4464.
long long AsSigned(long long value, int bits) {
    if (bits == 16) return static_cast<std::int16_t>(value);
    if (bits == 32) return static_cast<std::int32_t>(value);
    return value;
}

// The counterpart for %u and %x: -1 becomes 65535 at 16 bits and 4294967295 at 32.
unsigned long long AsUnsigned(long long value, int bits) {
    if (bits == 16) return static_cast<std::uint16_t>(value);
    if (bits == 32) return static_cast<std::uint32_t>(value);
    return static_cast<unsigned long long>(value);
}

// Width is a minimum: a longer body is never cut. Left alignment fills with spaces whatever `fill`
// says, since zeros after a number would change it.
void Pad(std::wstring& out, const std::wstring& body, int width, bool left, wchar_t fill) {
    const int padding = width > static_cast<int>(body.size()) ? width - static_cast<int>(body.size()) : 0;
    if (left) {
        out += body;
        out.append(static_cast<std::size_t>(padding), L' ');
    } else if (fill == L'0' && !body.empty() && (body[0] == L'-' || body[0] == L'+' || body[0] == L' ')) {
        // The sign goes before the zeros: "-5" at width 4 becomes "-005", not "00-5".
        out += body[0];
        out.append(static_cast<std::size_t>(padding), L'0');
        out.append(body, 1);
    } else {
        out.append(static_cast<std::size_t>(padding), fill);
        out += body;
    }
}

}  // namespace

std::wstring AnsiToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and turn into a wrong
        // character without this step.
        const auto byte = static_cast<unsigned char>(ch);
        out += (byte >= 0x80 && byte < 0xA0) ? static_cast<wchar_t>(kCp1252High[byte - 0x80])
                                             : static_cast<wchar_t>(byte);
    }
    return out;
}

std::string WideToAnsi(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) out += WideCharToAnsi(c);
    return out;
}

bool FitsAnsiCodePage(std::wstring_view text) { return FirstCharacterNotInAnsi(text) == std::wstring_view::npos; }

std::string EncodeText(std::wstring_view text, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? WideToUtf8(text) : WideToAnsi(text);
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<std::uint32_t>(text[i]);
        // A wchar_t of 16 bits (Windows) holds a character beyond U+FFFF as a surrogate pair.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const auto low = static_cast<std::uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // U+1F600. The low half is then stepped over, or it would be written again as a
                // lone surrogate.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Half a pair or a number beyond Unicode has no UTF-8 form; replacing it here keeps the
        // output valid UTF-8.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // The lead byte takes the top bits and each later byte six more: U+20AC becomes E2 82
            // AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Reads a lead byte, works out how many bytes must follow, then gathers six bits from each. Broken
// input gives U+FFFD, and the function reports no error.
std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        std::uint32_t c = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07;
            extra = 3;
        } else {
            // A byte that can't begin a sequence is replaced alone, and reading resumes at the
            // next one.
            out += L'\xFFFD';
            ++i;
            continue;
        }
        // This must come before the loop below, which reads up to `extra` bytes ahead without
        // checking the end. A sequence that the end cuts off becomes a single U+FFFD: "A" followed
        // by E2 82 gives "A" and one U+FFFD.
        if (i + static_cast<std::size_t>(extra) >= text.size()) {
            out += L'\xFFFD';
            break;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += L'\xFFFD';
            // Only the lead byte is passed over, so the byte that broke the sequence is read again
            // as a possible start: E2 41 42 gives U+FFFD, "A", "B".
            ++i;
            continue;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            // The reverse of the joining in WideToUtf8: U+1F600 less 0x10000 is 0xF600, which
            // splits into D83D and DE00.
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::size_t FirstCharacterNotInAnsi(std::wstring_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // '?' is also what WideCharToAnsi gives for a character it can't convert, so a real
        // question mark has to be let through first.
        if (text[i] != L'?' && WideCharToAnsi(text[i]) == '?') return i;
    }
    return std::wstring_view::npos;
}

// Checks without decoding, and stops at the first problem. A wrong byte clears `valid`; a sequence
// that is right so far but cut off by the end is counted in `unfinished` instead, so the two can
// be told apart.
Utf8Scan ScanUtf8(std::string_view text) {
    Utf8Scan scan;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The second byte's range rules out overlong forms, surrogates and code points beyond
        // U+10FFFF; every later byte is 0x80 to 0xBF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            // ED A0 80 would be U+D800, the first surrogate, so the second byte after ED stops at
            // 9F. In the same way F4 90 would begin at U+110000.
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            scan.valid = false;
            return scan;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= text.size()) {
                // Counts the bytes from the lead to the end: 2 when the text ends in E2 82. The
                // bytes present have passed the range check by then, so E2 41 is invalid, not
                // unfinished.
                scan.unfinished = text.size() - i;
                return scan;
            }
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                scan.valid = false;
                return scan;
            }
        }
        scan.nonAscii = true;
        i += length;
    }
    return scan;
}

// Digits come out lowest first and are copied back in reverse; 42 with minDigits 4 gives "0042".
// The loop tests at its end so that 0 still yields one digit.
void AppendDecimal(std::wstring& text, std::size_t value, std::size_t minDigits) {
    // Twenty places hold the largest 64-bit value, 18446744073709551615.
    wchar_t digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (minDigits > count) text.append(minDigits - count, L'0');
    while (count != 0) text.push_back(digits[--count]);
}

std::int32_t ParseDecimal(std::string_view text) { return ParseDecimalOf(text); }
std::int32_t ParseDecimal(std::wstring_view text) { return ParseDecimalOf(text); }

std::string Trim(std::string_view text) { return TrimOf(text); }
std::wstring Trim(std::wstring_view text) { return TrimOf(text); }

// Keeps a name or text on one line when it is shown. A backslash is not escaped itself, so the
// result is for reading and can't be turned back with certainty.
std::wstring EscapeControlCharacters(std::wstring_view text) {
    std::wstring shown;
    shown.reserve(text.size());
    for (const wchar_t c : text) {
        if (c >= 0x20 && (c < 0x7F || c > 0x9F)) {
            shown += c;
        } else if (c == L'\t') {
            shown += L"\\t";
        } else if (c == L'\n') {
            shown += L"\\n";
        } else if (c == L'\r') {
            shown += L"\\r";
        } else {
            constexpr wchar_t kDigits[] = L"0123456789abcdef";
            shown += L"\\x";
            // Two hex digits suffice for the control characters, which end at 0x9F: escape (0x1B)
            // becomes "\x1b".
            shown += kDigits[(c >> 4) & 15];
            shown += kDigits[c & 15];
        }
    }
    return shown;
}

// The name is cut before it is escaped, so no escape is split in two; the escapes can make the
// result longer than kShownNameLength.
std::wstring ShownName(std::wstring_view name) {
    if (name.size() <= kShownNameLength) return EscapeControlCharacters(name);
    constexpr std::wstring_view kCut = L"...";
    // The end keeps the extension in view.
    constexpr std::size_t kEnd = 12;
    // Start, dots and end add up to kShownNameLength exactly. Only longer names get here, so the
    // two pieces never overlap.
    constexpr std::size_t kStart = kShownNameLength - kEnd - kCut.size();
    return EscapeControlCharacters(name.substr(0, kStart)) + std::wstring(kCut) +
           EscapeControlCharacters(name.substr(name.size() - kEnd));
}

std::wstring ShownName(std::string_view ansiName) { return ShownName(AnsiToWide(ansiName)); }

// Raises the lower-case letters of Windows-1252 that have a capital there, one character for one;
// letters of other alphabets stay as they are.
wchar_t FoldCase(wchar_t c) {
    if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 32);
    // 0xF7 is the division sign; subtracting 32 would make it equal to the multiplication sign,
    // 0xD7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<wchar_t>(c - 32);
    // The capital of 0xFF lies outside Latin-1, so the distance of 32 doesn't hold for it.
    if (c == 0xFF) return 0x178;
    if (c == 0x161 || c == 0x153 || c == 0x17E) return static_cast<wchar_t>(c - 1);
    return c;
}

// Two names fold to the same string exactly when EqualsIgnoringCase holds for them, which lets
// ProfileFile use folded names as map keys.
std::wstring FoldedName(std::wstring_view name) {
    std::wstring folded(name);
    for (wchar_t& c : folded) c = FoldCase(c);
    return folded;
}

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

namespace {

// Lowers where FoldCase raises: "Ab" becomes "ab" here and "AB" there, so keys made by
// AsciiFoldedName and FoldedName must not be mixed.
wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

}  // namespace

// Accented letters must match exactly: 0xC9 and 0xE9 differ here but are equal to
// EqualsIgnoringCase.
bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

std::wstring AsciiFoldedName(std::wstring_view name) {
    std::wstring folded(name);
    for (wchar_t& c : folded) c = AsciiLower(c);
    return folded;
}

// Follows printf for d, i, u, x, X, c and s with flags, width, precision and the h and l
// modifiers. Each argument carries its own type, so one that doesn't suit its conversion is
// converted rather than misread.
std::wstring Format(std::wstring_view format, std::initializer_list<FormatArg> args) {
    std::wstring out;
    const FormatArg* next = args.begin();
    const FormatArg empty{std::wstring()};
    // A missing argument reads as empty text, which is 0 to a number conversion and nothing to %s;
    // surplus arguments are ignored. `empty` is declared outside because a reference to it is
    // returned.
    auto take = [&]() -> const FormatArg& { return next != args.end() ? *next++ : empty; };

    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            out += format[i];
            continue;
        }
        // Remembers where the '%' stands, so that a specification that can't be carried out can be
        // copied as written.
        const std::size_t start = i++;
        if (i < format.size() && format[i] == L'%') {
            out += L'%';
            continue;
        }
        bool left = false;
        bool plus = false;
        bool space = false;
        wchar_t fill = L' ';
        // A leading 0 is taken as a flag before the width is read: "%05d" has zero fill and width
        // 5.
        for (; i < format.size(); ++i) {
            if (format[i] == L'-') left = true;
            else if (format[i] == L'0') fill = L'0';
            else if (format[i] == L'+') plus = true;
            else if (format[i] == L' ') space = true;
            else break;
        }
        int width = 0;
        for (; i < format.size() && format[i] >= L'0' && format[i] <= L'9'; ++i) width = width * 10 + (format[i] - L'0');
        // -1 means no precision was given; a bare "." means 0, so "%.s" prints nothing. Only %s
        // makes use of it.
        int precision = -1;
        if (i < format.size() && format[i] == L'.') {
            precision = 0;
            for (++i; i < format.size() && format[i] >= L'0' && format[i] <= L'9'; ++i) {
                precision = precision * 10 + (format[i] - L'0');
            }
        }
        const std::size_t modifierStart = i;
        while (i < format.size() && (format[i] == L'h' || format[i] == L'l')) ++i;
        const int bits = IntegerBits(format.substr(modifierStart, i - modifierStart));
        if (i >= format.size()) {
            // The format ended inside a specification, which stays as it is: "50%" prints "50%".
            out.append(format.substr(start));
            break;
        }
        const wchar_t conversion = format[i];
        std::wstring body;
        switch (conversion) {
            case L'd':
            case L'i': {
                const long long v = AsSigned(ArgAsInteger(take()), bits);
                body = std::to_wstring(v);
                // A negative number already has its sign; for the others '+' wins over a space
                // when both flags are given.
                if (v >= 0 && plus) body.insert(0, 1, L'+');
                else if (v >= 0 && space) body.insert(0, 1, L' ');
                break;
            }
            case L'u': body = std::to_wstring(AsUnsigned(ArgAsInteger(take()), bits)); break;
            case L'x':
            case L'X': {
                wchar_t buffer[32];
                std::swprintf(buffer, 32, conversion == L'x' ? L"%llx" : L"%llX",
                              AsUnsigned(ArgAsInteger(take()), bits));
                body = buffer;
                break;
            }
            case L'c': body = std::wstring(1, static_cast<wchar_t>(ArgAsInteger(take()))); break;
            case L's': {
                body = ArgAsWide(take());
                if (precision >= 0 && body.size() > static_cast<std::size_t>(precision)) body.resize(static_cast<std::size_t>(precision));
                // Zero fill is for numbers only, so "%05s" pads with spaces.
                fill = L' ';
                break;
            }
            // An unknown conversion is copied unchanged and takes no argument, so the later ones
            // still meet theirs. `continue` moves on to the next character of the format and skips
            // Pad.
            default: out.append(format.substr(start, i - start + 1)); continue;
        }
        Pad(out, body, width, left, left ? L' ' : fill);
    }
    return out;
}

std::string FormatAnsi(std::wstring_view format, std::initializer_list<FormatArg> args) {
    return WideToAnsi(Format(format, args));
}

}  // namespace tarnwick
