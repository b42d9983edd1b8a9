#include "platform/profile_file.h"

#include "platform/text.h"
#include "platform/text_file.h"

namespace tarnwick {

namespace {

// Section and key names match trimmed and ignoring letter case.
std::wstring Folded(std::wstring_view name) { return FoldedName(Trim(name)); }

}  // namespace

bool ProfileFile::Load(const std::wstring& path) {
    sections_.clear();
    textLength_ = 0;
    TextFile file;
    if (!file.OpenForReading(path, ShareMode::DenyNone)) return false;
    Keys* current = nullptr;
    // A description that names files beyond the code page is UTF-8 (the byte order mark says
    // so), as is one an editor saved as UTF-8: its names are taken as they are written.
    std::wstring line;
    while (file.ReadLine(line)) {
        textLength_ += line.size();
        const std::wstring text = Trim(line);
        if (text.empty()) continue;
        if (text.front() == L'[') {
            const std::size_t close = text.find(L']');
            const std::size_t length = close == std::wstring::npos ? std::wstring::npos : close - 1;
            const std::wstring name = Folded(std::wstring_view(text).substr(1, length));
            // A section named twice keeps its first lines; the later ones are not looked at.
            const auto [it, inserted] = sections_.try_emplace(name);
            current = inserted ? &it->second : nullptr;
            continue;
        }
        const std::size_t equals = text.find(L'=');
        if (current == nullptr || equals == std::wstring::npos) continue;
        const std::wstring_view view(text);
        current->try_emplace(Folded(view.substr(0, equals)), Trim(view.substr(equals + 1)));
    }
    return true;
}

const std::wstring* ProfileFile::Find(std::wstring_view section, std::wstring_view key) const {
    const auto s = sections_.find(Folded(section));
    if (s == sections_.end()) return nullptr;
    const auto k = s->second.find(Folded(key));
    return k == s->second.end() ? nullptr : &k->second;
}

std::wstring ProfileFile::ReadString(std::wstring_view section, std::wstring_view key, std::wstring_view fallback) const {
    const std::wstring* value = Find(section, key);
    const std::wstring_view text = value != nullptr ? std::wstring_view(*value) : fallback;
    return std::wstring(text.substr(0, kMaxStringLength));
}

std::int32_t ProfileFile::ReadInt(std::wstring_view section, std::wstring_view key, std::int32_t fallback) const {
    const std::wstring* value = Find(section, key);
    // A key with an empty value is still present, so it is parsed and the fallback is not used.
    return value != nullptr ? ParseDecimal(*value) : fallback;
}

bool ProfileFile::HasKey(std::wstring_view section, std::wstring_view key) const { return Find(section, key) != nullptr; }

}  // namespace tarnwick
