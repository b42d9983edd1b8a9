#include "platform/posix/temporary_names.h"

#include <sys/socket.h>
#include <limits.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <cstring>
#include <mutex>

namespace tarnwick {

namespace {

constexpr int kCleanedSignals[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM};

void RemoveTree(const char* path);

// A fixed table, so that the signal handler needs no allocation and no lock: a slot's path
// is written while the slot is Claimed and read by the handler only while it is Ready.
enum SlotState : int { Free, Claimed, Ready };

struct Slot {
    std::atomic<int> state{Free};
    bool folder = false;
    char path[PATH_MAX] = {};
};

constexpr int kSlots = 32;
Slot slots[kSlots];

void RemoveAndEnd(int signalNumber) {
    for (Slot& slot : slots) {
        if (slot.state.load() != Ready) continue;
        if (!slot.folder) {
            ::unlink(slot.path);
            continue;
        }
        // Walking a folder tree needs memory, which a signal handler may not take; fork and
        // exec may be called here.
        RemoveTree(slot.path);
    }
    // The handler was installed to run once: the signal now does what it would have done.
    ::raise(signalNumber);
}

void InstallHandlers() {
    for (int signalNumber : kCleanedSignals) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0) {
            continue;
        }
        struct sigaction cleanup {};
        cleanup.sa_handler = RemoveAndEnd;
        sigemptyset(&cleanup.sa_mask);
        for (int other : kCleanedSignals) sigaddset(&cleanup.sa_mask, other);
        cleanup.sa_flags = SA_RESETHAND;
        ::sigaction(signalNumber, &cleanup, nullptr);
    }
}

}  // namespace

TemporaryName::TemporaryName(const std::string& nativePath, Kind kind) {
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    if (nativePath.empty() || nativePath.size() >= PATH_MAX) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Claimed)) continue;
        std::memcpy(slots[i].path, nativePath.c_str(), nativePath.size() + 1);
        slots[i].folder = kind == Kind::Folder;
        slots[i].state.store(Ready);
        slot_ = i;
        return;
    }
}

TemporaryName::~TemporaryName() {
    if (slot_ >= 0) slots[slot_].state.store(Free);
}

namespace {

// What the watching process is told: watch `path` in `slot`, or forget the slot (no path).
// Messages keep their bounds on a sequenced-packet socket, so each is read whole.
struct WatchMessage {
    int slot;
    int folder;
    char path[PATH_MAX];
};

// Removes a folder tree from a process that may not allocate: a program of its own does.
void RemoveTree(const char* path) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/rm", "rm", "-rf", "--", path, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child > 0) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

constexpr int kWatchSlots = 64;

// The watching process of this one. A child forked from this process inherits the state but
// needs a watcher of its own, which `owner` tells apart.
struct Watcher {
    std::mutex mutex;
    pid_t owner = 0;
    int socket = -1;
    bool used[kWatchSlots] = {};
};

Watcher& TheWatcher() {
    static Watcher watcher;
    return watcher;
}

// The watching process: after a fork of a program that may have threads, so only calls that
// are safe there, and no allocation.
[[noreturn]] void WatchUntilTheProgramEnds(int socket) {
    // Ctrl-C and the like, sent to the whole group, must not end the watch before the files
    // are gone: the program's own handlers remove them then, and this process after.
    for (int signalNumber : kCleanedSignals) ::signal(signalNumber, SIG_IGN);
    // Only the standard files stay open (see the header), so that no file of the program is
    // kept alive by this process.
    if (socket != 3) {
        ::dup2(socket, 3);
        socket = 3;
    }
    ::close_range(4, ~0u, 0);
    static char watched[kWatchSlots][PATH_MAX];
    static bool folder[kWatchSlots];
    static WatchMessage message;
    for (;;) {
        const ssize_t got = ::recv(socket, &message, sizeof message, 0);
        if (got == 0) break;  // the program has ended
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (got < static_cast<ssize_t>(offsetof(WatchMessage, path) + 1) || message.slot < 0 ||
            message.slot >= kWatchSlots) {
            continue;
        }
        const std::size_t length = ::strnlen(message.path, sizeof message.path - 1);
        std::memcpy(watched[message.slot], message.path, length);
        watched[message.slot][length] = '\0';
        folder[message.slot] = message.folder != 0;
    }
    for (int slot = 0; slot < kWatchSlots; ++slot) {
        if (watched[slot][0] == '\0') continue;
        if (folder[slot]) {
            RemoveTree(watched[slot]);
        } else {
            ::unlink(watched[slot]);
        }
    }
    ::_exit(0);
}

// Starts this process's watcher when it has none; false when it can't.
bool StartWatcher(Watcher& watcher) {
    if (watcher.owner == ::getpid() && watcher.socket >= 0) return true;
    if (watcher.socket >= 0) ::close(watcher.socket);  // the watcher of the process this was forked from
    watcher.socket = -1;
    watcher.owner = ::getpid();
    std::fill(std::begin(watcher.used), std::end(watcher.used), false);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[1]);
        WatchUntilTheProgramEnds(ends[0]);
    }
    ::close(ends[0]);
    if (child < 0) {
        ::close(ends[1]);
        return false;
    }
    // Nobody waits for the watcher: it ends after this process, and is then no child of it.
    watcher.socket = ends[1];
    return true;
}

bool Tell(const Watcher& watcher, int slot, const std::string& path, bool folder) {
    WatchMessage message{slot, folder ? 1 : 0, {}};
    std::memcpy(message.path, path.c_str(), path.size() + 1);
    const std::size_t size = offsetof(WatchMessage, path) + path.size() + 1;
    ssize_t sent;
    do {
        sent = ::send(watcher.socket, &message, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(size);
}

}  // namespace

RemovalWatch::RemovalWatch(const std::string& nativePath, TemporaryName::Kind kind) {
    // The watcher removes the file from wherever it is: the current folder may change.
    std::string path = nativePath;
    if (!path.empty() && path.front() != '/') {
        char folder[PATH_MAX];
        if (::getcwd(folder, sizeof folder) == nullptr) return;
        path = std::string(folder) + "/" + path;
    }
    if (path.size() >= PATH_MAX) return;
    Watcher& watcher = TheWatcher();
    const std::lock_guard<std::mutex> lock(watcher.mutex);
    if (!StartWatcher(watcher)) return;
    const auto free = std::find(std::begin(watcher.used), std::end(watcher.used), false);
    if (free == std::end(watcher.used)) return;
    const int slot = static_cast<int>(free - std::begin(watcher.used));
    if (!Tell(watcher, slot, path, kind == TemporaryName::Kind::Folder)) return;
    watcher.used[slot] = true;
    slot_ = slot;
}

void RemovalWatch::StartWatching() {
    Watcher& watcher = TheWatcher();
    const std::lock_guard<std::mutex> lock(watcher.mutex);
    StartWatcher(watcher);
}

RemovalWatch::~RemovalWatch() {
    if (slot_ < 0) return;
    Watcher& watcher = TheWatcher();
    const std::lock_guard<std::mutex> lock(watcher.mutex);
    if (watcher.owner != ::getpid()) return;  // a forked child's copy of a watch of its parent
    Tell(watcher, slot_, std::string(), false);
    watcher.used[slot_] = false;
}

SignalsHeldOff::SignalsHeldOff() {
    sigset_t held;
    sigemptyset(&held);
    for (int signalNumber : kCleanedSignals) sigaddset(&held, signalNumber);
    ::pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

SignalsHeldOff::~SignalsHeldOff() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace tarnwick
