#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The long part of a command (an extract, a rebuild, a verify, a replace) run on a thread of
// its own, so that the window's event loop goes on: it repaints, answers and offers Cancel.
//
// The work must not touch the window toolkit, whose objects belong to the window's thread.
// While it runs, the user-interface services (platform/user_interface.h) the work reaches are
// a stand-in that holds every message box and beep, and keeps the progress the steps report;
// Finish, on the window's thread, shows what was held, in order. A question the work asks
// waits for the window's thread, which asks it at its next look (ServeQuestion) and hands the
// answer back. Meanwhile the window leaves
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
    // Asks the work to stop at its next member; a question it waits on gets its last answer.
    void Cancel();
    // On the window's thread: asks the question the work waits on, if any, through the
    // services the work started with, and hands it the answer. Whether there was one.
    bool ServeQuestion();
    WorkProgress Progress() const;
    // Called on the work's thread each time a member is done, after the progress is kept.
    void WatchProgress(std::function<void(const WorkProgress&)> watcher) { watcher_ = std::move(watcher); }

    // Waits for the work to end, puts the user-interface services back and shows what the work
    // said, in order. Nothing when no work runs.
    void Finish();

private:
    class HeldUi;
    void Reached(const WorkProgress& progress);
    // On the work's thread: waits until the window's thread has answered.
    int Ask(const std::wstring& text, const std::wstring& title, const std::array<std::wstring, 3>& answers);

    // A question of the work's: asked once the window's thread took it, answered once it has
    // an answer.
    struct Question {
        std::wstring text;
        std::wstring title;
        std::array<std::wstring, 3> answers;
        bool taken = false;
        std::optional<int> answer;
    };

    std::unique_ptr<HeldUi> held_;
    std::thread thread_;
    mutable std::mutex mutex_;
    WorkProgress progress_;
    bool ended_ = false;
    std::optional<Question> question_;
    // Said when the work ends, asks or is answered.
    std::condition_variable changed_;
    std::function<void(const WorkProgress&)> watcher_;
};

}  // namespace tarnwick
