#pragma once
#include <signal.h>
#include <sys/types.h>

#include <string>

// Temporary files that must not outlive the program. While a name is registered here, Ctrl-C,
// a hang-up, a quit or a request to terminate (SIGINT, SIGHUP, SIGQUIT, SIGTERM) removes the
// file before the program ends as that signal would have ended it. A signal the program was
// started ignoring stays ignored, and one a front end handles itself is left to it.
//
// A kill that cannot be caught is cleaned up after by another process: a RemovalWatch. Only a
// power loss leaves a name behind, which is why a replacement file keeps its bytes without a
// name wherever the file system allows it.
namespace tarnwick {

class TemporaryName {
public:
    enum class Kind { File, Folder };
    // Registers `nativePath` (in the file system's encoding). Registration can only fail when
    // very many temporary files are open at once; the file is then not removed on a signal.
    // A folder is removed with everything in it.
    explicit TemporaryName(const std::string& nativePath, Kind kind = Kind::File);
    // Forgets the name; the file itself stays as it is.
    ~TemporaryName();
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

private:
    int slot_ = -1;
};

// A small process that removes the file at `nativePath` when this process ends, however it
// ends (a kill that can't be caught included), unless the watch was dismissed first. It is
// started by one fork and runs nothing but a read, an unlink and its exit; it holds this
// process's open files while it lives, so whoever waits for their end waits for it too.
class RemovalWatch {
public:
    explicit RemovalWatch(const std::string& nativePath);
    // Dismisses the watch: the file stays as it is, and the watching process has ended when
    // this returns.
    ~RemovalWatch();
    RemovalWatch(const RemovalWatch&) = delete;
    RemovalWatch& operator=(const RemovalWatch&) = delete;

    // False when no process could be started; the file then has only the signal handlers.
    bool IsWatching() const { return watcher_ > 0; }

private:
    int watcher_ = -1;  // the process id
    int dismiss_ = -1;  // this process's end of the socket pair the watcher waits on
};

// Holds off those signals on this thread while it lives, so that a step of a few system calls
// is not cut in half (a signal that arrives meanwhile takes effect at its end).
class SignalsHeldOff {
public:
    SignalsHeldOff();
    ~SignalsHeldOff();
    SignalsHeldOff(const SignalsHeldOff&) = delete;
    SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

private:
    sigset_t saved_{};  // the thread's signal mask as it was
};

}  // namespace tarnwick
