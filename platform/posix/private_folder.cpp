/*
 * Makes a uniquely named folder under TMPDIR, or under /tmp when that is unset or empty, and
 * removes its whole tree in the destructor.
 */
#include "platform/private_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/folder.h"
#include "platform/system_error.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/temporary_names.h"
#include "platform/text.h"

namespace tarnwick {

struct PrivateFolder::Registration {
    explicit Registration(const char* nativePath) : name(nativePath, TemporaryName::Kind::Folder) {}
    TemporaryName name;
};

PrivateFolder::PrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
    if (pattern.back() != '/') pattern += '/';
    pattern += "tarnwick-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated buffer;
    // pattern keeps the X's for the error.
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        SetLastSystemError(SystemErrorForPath(errno, Utf8ToWide(pattern)));
        return;
    }
    registration_ = std::make_unique<Registration>(name.data());
    path_ = Utf8ToWide(name.data());
}

PrivateFolder::~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    // This runs before registration_ is destroyed, so a signal during the removal still finds the
    // folder registered.
    std::filesystem::remove_all(NativePath(path_), ignored);
}

}  // namespace tarnwick
