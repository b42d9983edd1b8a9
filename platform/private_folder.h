#pragma once
#include <memory>
#include <string>

namespace tarnwick {

// A folder of the system's temporary area that only this user can enter, for work whose files
// must not appear beside the user's own. It is removed with everything in it when the object
// ends, and also on Ctrl-C or a request to terminate (the signals of
// platform/posix/temporary_names.h; the console's Ctrl-C, Ctrl-Break and close on Windows).
// On POSIX the watching process of temporary_names.h removes it when the program is killed.
// Its name tells which run made it, so that the first private folder of a later run removes
// the folders of runs that are gone (killed with their watcher, or on Windows, where a kill
// runs no handler), and never a live run's or what a link leads to.
class PrivateFolder {
public:
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // False, with the system error set, when no folder could be made.
    bool Created() const { return !path_.empty(); }
    const std::wstring& Path() const { return path_; }

private:
    // What removes the folder when the program is ended from outside; one per system.
    struct Registration;
    std::wstring path_;
    std::unique_ptr<Registration> registration_;
};

}  // namespace tarnwick
