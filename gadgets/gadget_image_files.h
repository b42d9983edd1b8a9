#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The loose TGA files of a gadget's images: image j of gadget NAME is "NAME_%03d.tga", so
// "button_000.tga", "button_001.tga", ..., "button_999.tga", "button_1000.tga".
namespace tarnwick {

std::wstring GadgetImageFileName(std::string_view gadgetName, int imageNumber);

// Whether the gadget's name may become the names of its image files: they must be plain
// file names (no separator, drive, control character or anything Windows can't hold), so
// the files stay in the current folder, and the name must not be empty, "." or "..".
bool HasPlainImageFileNames(std::string_view gadgetName);

// The image files of every gadget in one listing of a folder, so that a rebuild reads the
// folder once however many gadgets it packs.
//
// A file belongs to gadget NAME when its name, ignoring letter case, is NAME, "_", then
// either any three characters or a number of four digits or more, then ".tga". NAME itself
// is matched literally: a '*' or '?' in it is that character and nothing else. The images
// of a gadget are its three-character files in name order, ignoring letter case, then its
// files of longer numbers in the order of their numbers; so the files an extract writes
// come back in the order they were written, image 999 before image 1000.
class GadgetImageIndex {
public:
    // Indexes these file names (without folder).
    explicit GadgetImageIndex(std::vector<std::wstring> fileNames);
    // Indexes the loose images of the current folder: its TGA files, and a NAME.png without
    // a NAME.tga as NAME.tga, which the reader of loose images finds.
    static GadgetImageIndex OfCurrentFolder();

    // The file names of the gadget's images, in the order of its images.
    std::vector<std::wstring> ImagesOf(std::string_view gadgetName) const;

private:
    // An image file: its name is files_[file], and the characters that order it are the
    // `keyLength` before its ".tga".
    struct ImageFile {
        std::uint32_t file;
        std::uint32_t keyLength;
        bool longNumber;
    };
    std::wstring_view Key(const ImageFile& image) const;
    bool Before(const ImageFile& a, const ImageFile& b) const;

    // Every name listed, held once: a folder may hold a hundred thousand images.
    std::vector<std::wstring> files_;
    // Keyed by the gadget name as it appears in the file name, folded for letter case.
    std::unordered_map<std::wstring, std::vector<ImageFile>> byGadget_;
};

}  // namespace tarnwick
