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

// Removes the file at `nativePath` (a folder with everything in it) when this process ends,
// however it ends (a kill that can't be caught included), unless the watch was dismissed first. One small process, started by
// one fork at the first watch and living as long as this one, watches every file: it runs
// nothing but reads of what to watch and, once this process is gone, the unlinks and its
// exit (a folder is removed by a program started for it). It keeps this process's standard input, output and error open while it lives (and
// no other file), so whoever waits for their end waits for it too.
class RemovalWatch {
public:
    explicit RemovalWatch(const std::string& nativePath, TemporaryName::Kind kind = TemporaryName::Kind::File);
    // Dismisses the watch: the file stays as it is.
    ~RemovalWatch();
    RemovalWatch(const RemovalWatch&) = delete;
    RemovalWatch& operator=(const RemovalWatch&) = delete;

    // False when no watching process could be started or it watches too many files already;
    // the file then has only the signal handlers.
    bool IsWatching() const { return slot_ >= 0; }

    // Starts the watching process now when there is none yet. A process that takes a lock on
    // an open file calls it first: the watcher, forked later, would keep the lock's open file
    // for the moment until it closes the files it inherited.
    static void StartWatching();

private:
    int slot_ = -1;  // of the watching process's table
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
