#pragma once
#include <memory>
#include <string>

// Notices of changes to the files of one folder, from the system where it gives them. Where it
// doesn't (a network share, say, or too many folders watched), a wait only ends when its
// time is up, and whoever waits looks at the folder itself: a notice only says when to look.
namespace tarnwick {

class FolderWatch {
public:
    explicit FolderWatch(const std::wstring& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Waits at most `milliseconds` for a change to a file of the folder (created, written,
    // renamed, deleted); true when one came, and the notices so far are taken.
    bool WaitForChange(int milliseconds);

private:
    struct Notices;
    std::unique_ptr<Notices> notices_;
};

}  // namespace tarnwick
