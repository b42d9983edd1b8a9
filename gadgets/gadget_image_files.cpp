#include "gadgets/gadget_image_files.h"

#include <algorithm>

#include "platform/folder.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

constexpr std::wstring_view kExtension = L".tga";
// "_" and three characters.
constexpr std::size_t kShortSuffix = 4;
// The fewest digits of a number the three-character form does not hold.
constexpr std::size_t kLongNumberDigits = 4;

std::wstring Folded(std::wstring_view text) {
    std::wstring folded(text);
    for (wchar_t& c : folded) c = FoldCase(c);
    return folded;
}

bool AllDigits(std::wstring_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

}  // namespace

std::wstring GadgetImageFileName(std::string_view gadgetName, int imageNumber) {
    return Format(L"%hs_%03d.tga", {std::string(gadgetName), static_cast<long long>(imageNumber)});
}

bool HasPlainImageFileNames(std::string_view gadgetName) {
    return IsPlainFileName(AnsiToWide(gadgetName)) && IsPlainFileName(GadgetImageFileName(gadgetName, 0));
}

GadgetImageIndex::GadgetImageIndex(const std::vector<std::wstring>& fileNames) {
    for (const std::wstring& fileName : fileNames) {
        if (fileName.size() < kExtension.size() + kShortSuffix) continue;
        const std::wstring_view name(fileName);
        if (!EqualsIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension)) continue;
        const std::wstring_view stem = name.substr(0, name.size() - kExtension.size());
        // NAME_abc: any three characters.
        const std::size_t shortAt = stem.size() - kShortSuffix;
        if (stem[shortAt] == L'_') {
            Add(std::wstring(stem.substr(0, shortAt)), {false, Folded(stem.substr(shortAt + 1)), fileName});
            continue;
        }
        // NAME_1000 and longer numbers.
        const std::size_t underscore = stem.rfind(L'_');
        if (underscore == std::wstring_view::npos) continue;
        const std::wstring_view digits = stem.substr(underscore + 1);
        if (digits.size() >= kLongNumberDigits && AllDigits(digits)) {
            Add(std::wstring(stem.substr(0, underscore)), {true, std::wstring(digits), fileName});
        }
    }
    for (auto& [gadget, files] : byGadget_) {
        std::sort(files.begin(), files.end(), [](const ImageFile& a, const ImageFile& b) {
            if (a.longNumber != b.longNumber) return b.longNumber;
            if (a.longNumber && a.orderKey.size() != b.orderKey.size()) return a.orderKey.size() < b.orderKey.size();
            if (a.orderKey != b.orderKey) return a.orderKey < b.orderKey;
            return a.fileName < b.fileName;
        });
    }
}

GadgetImageIndex GadgetImageIndex::OfCurrentFolder() { return GadgetImageIndex(FindFiles(L"*.tga")); }

void GadgetImageIndex::Add(const std::wstring& gadgetPart, ImageFile file) {
    byGadget_[Folded(gadgetPart)].push_back(std::move(file));
}

std::vector<std::wstring> GadgetImageIndex::ImagesOf(std::string_view gadgetName) const {
    std::vector<std::wstring> names;
    const auto found = byGadget_.find(Folded(AnsiToWide(gadgetName)));
    if (found == byGadget_.end()) return names;
    names.reserve(found->second.size());
    for (const ImageFile& file : found->second) names.push_back(file.fileName);
    return names;
}

}  // namespace tarnwick
