/*
 * Waits for changes in one folder through an inotify descriptor, which the constructor opens and
 * the destructor closes. If setup fails, the descriptor stays -1 and waiting becomes a plain
 * sleep.
 */
#include "platform/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/folder.h"

namespace tarnwick {

struct FolderWatch::Notices {
    int descriptor = -1;
};

FolderWatch::FolderWatch(const std::wstring& folder) : notices_(std::make_unique<Notices>()) {
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) return;
    constexpr std::uint32_t kChanges =
        IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
    if (::inotify_add_watch(descriptor, NativePath(folder).c_str(), kChanges) < 0) {
        ::close(descriptor);
        return;
    }
    notices_->descriptor = descriptor;
}

FolderWatch::~FolderWatch() {
    if (notices_->descriptor >= 0) ::close(notices_->descriptor);
}

bool FolderWatch::WaitForChange(int milliseconds) {
    if (notices_->descriptor < 0) {
        // Sleeps the full interval, so that a loop around this call doesn't spin when there is no
        // watch.
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return false;
    }
    pollfd waiting{notices_->descriptor, POLLIN, 0};
    if (::poll(&waiting, 1, milliseconds) <= 0) return false;
    std::array<char, 16384> notices;
    // Empties the queue, so that a burst of events gives one true; the non-blocking read ends the
    // loop once nothing is left.
    while (::read(notices_->descriptor, notices.data(), notices.size()) > 0) {
    }
    return true;
}

}  // namespace tarnwick
