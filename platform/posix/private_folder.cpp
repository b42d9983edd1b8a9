#include "platform/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/folder.h"
#include "platform/system_error.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/temporary_names.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

// A private folder's name says whose it is: "tarnwick-" PID "." START "-" six random
// characters, START being when that process started (in clock ticks since the system did).
// A process of that id that started then is the owner while it lives; any other, or none,
// means the owner is gone, and a later run removes what it left.
constexpr char kPrefix[] = "tarnwick-";

std::optional<unsigned long long> StartOf(long pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    std::FILE* file = std::fopen(path, "re");
    if (file == nullptr) return std::nullopt;
    char line[1024];
    const std::size_t got = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[got] = '\0';
    // The command name in parentheses may hold anything; the fields follow the last ')'.
    const char* field = std::strrchr(line, ')');
    if (field == nullptr) return std::nullopt;
    // The start time is the 22nd field, the 20th after the name.
    for (int skipped = 0; skipped < 20; ++skipped) {
        field = std::strchr(field + 1, ' ');
        if (field == nullptr) return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long long start = std::strtoull(field + 1, &end, 10);
    if (end == field + 1) return std::nullopt;
    return start;
}

// The owner of the folder named `name`, when the name is one a private folder has.
struct Owner {
    long pid;
    unsigned long long start;
};

std::optional<Owner> OwnerOf(const char* name) {
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return std::nullopt;
    const char* at = name + sizeof kPrefix - 1;
    char* end = nullptr;
    const long pid = std::strtol(at, &end, 10);
    if (end == at || *end != '.' || pid <= 0) return std::nullopt;
    at = end + 1;
    const unsigned long long start = std::strtoull(at, &end, 10);
    if (end == at || *end != '-' || std::strlen(end + 1) != 6) return std::nullopt;
    return Owner{pid, start};
}

// Removes the private folders in `base` whose owners are gone: only folders of this user with
// such a name, never what a link there leads to.
void RemoveFoldersOfEndedRuns(const std::string& base) {
    DIR* folder = ::opendir(base.c_str());
    if (folder == nullptr) return;
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(folder)) {
        const std::optional<Owner> owner = OwnerOf(entry->d_name);
        if (!owner) continue;
        const std::optional<unsigned long long> start = StartOf(owner->pid);
        if (start && *start == owner->start) continue;
        struct stat info {};
        if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid()) {
            continue;
        }
        left.push_back(base + entry->d_name);
    }
    ::closedir(folder);
    for (const std::string& path : left) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

}  // namespace

struct PrivateFolder::Registration {
    explicit Registration(const char* nativePath)
        : name(nativePath, TemporaryName::Kind::Folder), watch(nativePath, TemporaryName::Kind::Folder) {}
    TemporaryName name;
    RemovalWatch watch;
};

PrivateFolder::PrivateFolder() {
    const char* variable = std::getenv("TMPDIR");
    std::string base = (variable != nullptr && *variable != '\0') ? variable : "/tmp";
    if (base.back() != '/') base += '/';
    const long pid = static_cast<long>(::getpid());
    const std::optional<unsigned long long> start = StartOf(pid);
    // Without the start times of processes no folder can be told to be a gone run's.
    static std::once_flag swept;
    if (start) std::call_once(swept, [&] { RemoveFoldersOfEndedRuns(base); });
    const std::string head = base + kPrefix + std::to_string(pid) + "." + std::to_string(start.value_or(0)) + "-";
    std::random_device random;
    constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = head;
        for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
        // Registered before the folder is there, so that no kill finds it made and unwatched:
        // only this process makes folders of its id, so the name is nobody else's.
        auto registration = std::make_unique<Registration>(name.c_str());
        const SignalsHeldOff held;
        if (::mkdir(name.c_str(), 0700) == 0) {
            registration_ = std::move(registration);
            path_ = Utf8ToWide(name);
            return;
        }
        if (errno != EEXIST) {
            SetLastSystemError(SystemErrorForPath(errno, Utf8ToWide(name)));
            return;
        }
    }
    SetLastSystemError(kErrorFileExists);
}

PrivateFolder::~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    // This runs before registration_ is destroyed, so a signal during the removal still finds the
    // folder registered.
    std::filesystem::remove_all(NativePath(path_), ignored);
}

}  // namespace tarnwick
