#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The long part of a command (an extract, a rebuild, a verify, a replace) run on a thread of
// its own, so that the window's event loop goes on: it repaints, answers and offers Cancel.
//
// The work must not touch the window toolkit, whose objects belong to the window's thread.
// While it runs, the user-interface services (platform/user_interface.h) the work reaches are
// a stand-in that holds every message box and beep, and keeps the progress the steps report;
// Finish, on the window's thread, shows what was held, in order. Meanwhile the window leaves
// the module state the work uses alone (main_dialog.h).
namespace tarnwick {

// How far the work has come, as its steps last reported (formats/command_progress.h).
struct WorkProgress {
    std::wstring what;  // "Extracting", "Packing"...; empty before the first member
    int done = 0;
    int total = 0;
    // The members' bytes, where the steps count them; 0 of 0 where they don't.
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;
};

class BackgroundWork {
public:
    BackgroundWork();
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Starts `work` on its own thread. The user-interface services in use are held for it
    // until Finish.
    void Start(std::function<void()> work);
    // Started and not finished yet.
    bool Running() const { return thread_.joinable(); }
    // Whether the work has returned, so that Finish won't wait.
    bool Ended() const;
    // Asks the work to stop at its next member.
    void Cancel();
    WorkProgress Progress() const;
    // Called on the work's thread each time a member is done, after the progress is kept.
    void WatchProgress(std::function<void(const WorkProgress&)> watcher) { watcher_ = std::move(watcher); }

    // Waits for the work to end, puts the user-interface services back and shows what the work
    // said, in order. Nothing when no work runs.
    void Finish();

private:
    class HeldUi;
    void Reached(const WorkProgress& progress);

    std::unique_ptr<HeldUi> held_;
    std::thread thread_;
    mutable std::mutex mutex_;
    WorkProgress progress_;
    bool ended_ = false;
    std::function<void(const WorkProgress&)> watcher_;
};

}  // namespace tarnwick
