#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// Reading a profile file (an "INI" file), the way the Windows profile functions read one:
// a section begins with a line holding its name in square brackets; a key is a line of that
// section holding the key name, "=" and the value. Section and key names match without
// regard to letter case; a value is the text after the first "=" with the blanks around it
// removed; where a section or key appears twice, the first one counts.
//
// The file is read once, so looking up every key of a long file stays linear in its size.
namespace tarnwick {

class ProfileFile {
public:
    // The longest string a string read copies: the profile functions fill a buffer of 260
    // characters, the last of which is the terminator.
    static constexpr std::size_t kMaxStringLength = 259;

    // Reads the file at `path`: 8-bit text in the ANSI code page, or UTF-8 when it starts with
    // the UTF-8 byte-order mark (text.h). False when it can't be opened; the profile then
    // holds no section, so every read gives its default.
    bool Load(const std::wstring& path);

    // The key's value, cut to kMaxStringLength characters; `fallback` when the section or
    // the key is missing.
    std::wstring ReadString(std::wstring_view section, std::wstring_view key, std::wstring_view fallback = {}) const;
    // The value of the key's leading decimal digits (blanks and a sign may come first; no
    // digits read as 0); `fallback` when the section or the key is missing.
    std::int32_t ReadInt(std::wstring_view section, std::wstring_view key, std::int32_t fallback) const;
    bool HasKey(std::wstring_view section, std::wstring_view key) const;

    // How many characters the file's lines hold, line ends not counted.
    std::uint64_t TextLength() const { return textLength_; }

private:
    using Keys = std::unordered_map<std::wstring, std::wstring>;
    const std::wstring* Find(std::wstring_view section, std::wstring_view key) const;

    // By folded section name, then folded key name.
    std::unordered_map<std::wstring, Keys> sections_;
    std::uint64_t textLength_ = 0;
};

}  // namespace tarnwick
