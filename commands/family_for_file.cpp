#include "commands/family_for_file.h"

#include <vector>

#include "archive/packing_list.h"
#include "commands/view_mode.h"
#include "platform/folder.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

constexpr const wchar_t* kEffectDataMember = L"FXData.fx";
// Sprite files go by these too, beside the whole names the Sprite filter lists.
const std::vector<std::wstring> kMoreSpritePatterns = {L"*.spr", L"*.stm"};

// The patterns of a filter of description|pattern| pairs; one pattern field may hold several,
// separated by ';'.
std::vector<std::wstring> FilterPatterns(const std::wstring& filter) {
    std::vector<std::wstring> patterns;
    std::size_t start = 0;
    for (int field = 0; start < filter.size(); ++field) {
        std::size_t end = filter.find(L'|', start);
        if (end == std::wstring::npos) end = filter.size();
        if (field % 2 == 1) {
            const std::wstring pair = filter.substr(start, end - start);
            std::size_t from = 0;
            while (from <= pair.size()) {
                std::size_t to = pair.find(L';', from);
                if (to == std::wstring::npos) to = pair.size();
                if (to > from) patterns.push_back(pair.substr(from, to - from));
                from = to + 1;
            }
        }
        start = end + 1;
    }
    return patterns;
}

bool TakesName(const Family& family, const std::wstring& name) {
    std::vector<std::wstring> patterns = FilterPatterns(family.filter);
    if (family.viewMode == kViewSprite) {
        patterns.insert(patterns.end(), kMoreSpritePatterns.begin(), kMoreSpritePatterns.end());
    }
    for (const std::wstring& pattern : patterns) {
        if (WildcardMatch(pattern, name)) return true;
    }
    return false;
}

}  // namespace

const Family* FamilyForFile(const std::wstring& path) {
    const std::wstring name = FileNamePart(path);
    for (const Family& family : Families()) {
        if (!TakesName(family, name)) continue;
        // Both AZP families take the name; the archive's members tell them apart.
        if (family.viewMode == kViewFx || family.viewMode == kViewTanks) {
            return FindFamilyByViewMode(ArchiveHasMember(path, kEffectDataMember) ? kViewFx : kViewTanks);
        }
        return &family;
    }
    return nullptr;
}

std::wstring UnknownFileKindMessage(const std::wstring& path) {
    return Format(L"Tarnwick can't tell from its name what kind of file '%s' is. Open it from the menu of its kind.",
                  {FileNamePart(path)});
}

}  // namespace tarnwick
