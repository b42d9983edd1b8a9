#pragma once
#include <signal.h>

#include <string>

// Temporary files that must not outlive the program. While a name is registered here, Ctrl-C,
// a hang-up, a quit or a request to terminate (SIGINT, SIGHUP, SIGQUIT, SIGTERM) removes the
// file before the program ends as that signal would have ended it. A signal the program was
// started ignoring stays ignored, and one a front end handles itself is left to it.
//
// A kill that cannot be caught, or a power loss, cannot be cleaned up after: that is why a
// replacement file keeps its bytes without a name wherever the file system allows it.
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
