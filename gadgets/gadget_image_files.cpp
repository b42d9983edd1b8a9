#include "gadgets/gadget_image_files.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "imaging/loose_image_reader.h"
#include "platform/folder.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

constexpr std::wstring_view kExtension = L".tga";
// "_" and three characters.
constexpr std::size_t kShortSuffix = 4;
// The fewest digits of a number the three-character form does not hold.
constexpr std::size_t kLongNumberDigits = 4;

bool AllDigits(std::wstring_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

}  // namespace

std::wstring GadgetImageFileName(std::string_view gadgetName, int imageNumber) {
    return Format(L"%hs_%03d.tga", {std::string(gadgetName), static_cast<long long>(imageNumber)});
}

bool HasPlainImageFileNames(std::string_view gadgetName) {
    // The name is the start of every file name, and those are what must be plain: a trailing
    // space is no end of a file name there. Only an empty or dot name is refused on its own.
    return !gadgetName.empty() && gadgetName != "." && gadgetName != ".." &&
           IsPlainFileName(GadgetImageFileName(gadgetName, 0));
}

GadgetImageIndex::GadgetImageIndex(std::vector<std::wstring> fileNames) : files_(std::move(fileNames)) {
    if (files_.size() > UINT32_MAX) throw std::bad_alloc();
    for (std::uint32_t file = 0; file < files_.size(); ++file) {
        const std::wstring_view name(files_[file]);
        if (name.size() < kExtension.size() + kShortSuffix) continue;
        if (!EqualsIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension)) continue;
        const std::wstring_view stem = name.substr(0, name.size() - kExtension.size());
        // NAME_abc: any three characters.
        const std::size_t shortAt = stem.size() - kShortSuffix;
        if (stem[shortAt] == L'_') {
            byGadget_[FoldedName(stem.substr(0, shortAt))].push_back({file, kShortSuffix - 1, false});
            continue;
        }
        // NAME_1000 and longer numbers.
        const std::size_t underscore = stem.rfind(L'_');
        if (underscore == std::wstring_view::npos) continue;
        const std::wstring_view digits = stem.substr(underscore + 1);
        if (digits.size() >= kLongNumberDigits && AllDigits(digits)) {
            byGadget_[FoldedName(stem.substr(0, underscore))].push_back(
                {file, static_cast<std::uint32_t>(digits.size()), true});
        }
    }
    for (auto& [gadget, images] : byGadget_) {
        std::sort(images.begin(), images.end(), [this](const ImageFile& a, const ImageFile& b) { return Before(a, b); });
    }
}

GadgetImageIndex GadgetImageIndex::OfCurrentFolder() { return GadgetImageIndex(LooseImageNames()); }

std::wstring_view GadgetImageIndex::Key(const ImageFile& image) const {
    const std::wstring_view name(files_[image.file]);
    return name.substr(name.size() - kExtension.size() - image.keyLength, image.keyLength);
}

bool GadgetImageIndex::Before(const ImageFile& a, const ImageFile& b) const {
    if (a.longNumber != b.longNumber) return b.longNumber;
    const std::wstring_view keyA = Key(a);
    const std::wstring_view keyB = Key(b);
    if (a.longNumber && keyA.size() != keyB.size()) return keyA.size() < keyB.size();
    // The three characters ignoring letter case (a number's digits have none).
    const auto mismatch = std::mismatch(keyA.begin(), keyA.end(), keyB.begin(), keyB.end(),
                                        [](wchar_t x, wchar_t y) { return FoldCase(x) == FoldCase(y); });
    if (mismatch.first != keyA.end() && mismatch.second != keyB.end()) {
        return FoldCase(*mismatch.first) < FoldCase(*mismatch.second);
    }
    if (keyA.size() != keyB.size()) return keyA.size() < keyB.size();
    return files_[a.file] < files_[b.file];
}

std::vector<std::wstring> GadgetImageIndex::ImagesOf(std::string_view gadgetName) const {
    std::vector<std::wstring> names;
    const auto found = byGadget_.find(FoldedName(AnsiToWide(gadgetName)));
    if (found == byGadget_.end()) return names;
    names.reserve(found->second.size());
    for (const ImageFile& image : found->second) names.push_back(files_[image.file]);
    return names;
}

}  // namespace tarnwick
