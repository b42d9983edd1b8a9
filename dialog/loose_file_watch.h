#pragma once
#include <atomic>
#include <string>
#include <thread>

// Notices that the files of a work folder changed, from the system's change notices, waited
// for on a thread of its own so that the window's event loop goes on; the window asks at its
// timer's ticks. A notice only says when to look: what changed is found by looking.
namespace tarnwick {

class LooseFileWatch {
public:
    explicit LooseFileWatch(std::wstring folder);
    ~LooseFileWatch();
    LooseFileWatch(const LooseFileWatch&) = delete;
    LooseFileWatch& operator=(const LooseFileWatch&) = delete;

    const std::wstring& Folder() const { return folder_; }
    // Whether a change came since the last ask.
    bool TakeChange() { return changed_.exchange(false); }

private:
    std::wstring folder_;
    std::atomic<bool> changed_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tarnwick
