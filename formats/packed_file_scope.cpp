#include "formats/packed_file_scope.h"

#include <algorithm>
#include <vector>

#include "platform/folder.h"

namespace tarnwick {

namespace {

struct HeldFile {
    std::wstring path;
    std::shared_ptr<BinaryFile> file;
};

struct HeldFiles {
    int depth = 0;
    // A command reads one packed file, or two when it works on a copy of it.
    std::vector<HeldFile> files;
};

HeldFiles& TheHeldFiles() {
    static HeldFiles held;
    return held;
}

// The held file of `path`: the same name, else another name of the same file.
std::vector<HeldFile>::iterator FindHeld(std::vector<HeldFile>& files, const std::wstring& path) {
    const auto same = std::find_if(files.begin(), files.end(), [&](const HeldFile& held) { return held.path == path; });
    if (same != files.end()) return same;
    return std::find_if(files.begin(), files.end(), [&](const HeldFile& held) { return IsSameFile(held.path, path); });
}

}  // namespace

PackedFileScope::PackedFileScope() { ++TheHeldFiles().depth; }

PackedFileScope::~PackedFileScope() {
    HeldFiles& held = TheHeldFiles();
    if (--held.depth == 0) held.files.clear();
}

std::shared_ptr<BinaryFile> OpenPackedFileForCommand(const std::wstring& path) {
    HeldFiles& held = TheHeldFiles();
    if (held.depth > 0 && !held.files.empty()) {
        const auto found = FindHeld(held.files, path);
        if (found != held.files.end()) return found->file;
    }
    auto file = std::make_shared<BinaryFile>();
    if (file->OpenForReading(path, ShareMode::DenyNone) && held.depth > 0) held.files.push_back({path, file});
    return file;
}

void ReleasePackedFile(const std::wstring& path) {
    std::vector<HeldFile>& files = TheHeldFiles().files;
    if (files.empty()) return;
    const auto found = FindHeld(files, path);
    if (found != files.end()) files.erase(found);
}

}  // namespace tarnwick
