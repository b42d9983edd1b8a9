#include "platform/posix/temporary_names.h"

#include <sys/socket.h>
#include <limits.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <cstring>
#include <mutex>

namespace tarnwick {

namespace {

constexpr int kCleanedSignals[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM};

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
        // exec may be called here, so a child process removes the tree.
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/bin/rm", "rm", "-rf", "--", slot.path, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (child > 0) ::waitpid(child, nullptr, 0);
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

RemovalWatch::RemovalWatch(const std::string& nativePath) {
    // A socket pair rather than a pipe: dismissing a watcher that was itself killed must not
    // raise SIGPIPE here.
    int ends[2];
    if (nativePath.empty() || nativePath.size() >= PATH_MAX ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return;
    }
    char path[PATH_MAX];
    std::memcpy(path, nativePath.c_str(), nativePath.size() + 1);
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe after a fork of a program with threads. Ctrl-C and the
        // like, sent to the whole group, must not end the watch before the file is gone: the
        // program's own handlers remove the file then, and this process removes it after.
        for (int signalNumber : kCleanedSignals) ::signal(signalNumber, SIG_IGN);
        ::close(ends[1]);
        char dismissed = 0;
        ssize_t got;
        do {
            got = ::read(ends[0], &dismissed, 1);
        } while (got < 0 && errno == EINTR);
        // Nothing to read: the program ended without dismissing the watch.
        if (got == 0) ::unlink(path);
        ::_exit(0);
    }
    ::close(ends[0]);
    if (child < 0) {
        ::close(ends[1]);
        return;
    }
    watcher_ = child;
    dismiss_ = ends[1];
}

RemovalWatch::~RemovalWatch() {
    if (watcher_ <= 0) return;
    const char dismissed = 1;
    while (::send(dismiss_, &dismissed, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
    ::close(dismiss_);
    while (::waitpid(watcher_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

SignalsHeldOff::SignalsHeldOff() {
    sigset_t held;
    sigemptyset(&held);
    for (int signalNumber : kCleanedSignals) sigaddset(&held, signalNumber);
    ::pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

SignalsHeldOff::~SignalsHeldOff() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace tarnwick
