#include "dialog/background_work.h"

#include <vector>

#include "formats/command_progress.h"
#include "platform/user_interface.h"

namespace tarnwick {

// The user-interface services while the work runs: holds what would reach the screen, for the
// window's thread to show later, and keeps the progress.
class BackgroundWork::HeldUi : public UserInterface {
public:
    HeldUi(BackgroundWork& work, UserInterface& shown) : work_(work), shown_(shown) {}

    void ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner owner,
                     MessageIcon icon) override {
        held_.push_back([=, shown = &shown_] { shown->ShowMessage(text, title, owner, icon); });
    }
    void Beep() override {
        held_.push_back([shown = &shown_] { shown->Beep(); });
    }
    int AskThreeWay(const std::wstring& text, const std::wstring& title,
                    const std::array<std::wstring, 3>& answers) override {
        return work_.Ask(text, title, answers);
    }
    // The work asks for no file: what a command needs to know of that is asked before it starts.
    std::optional<std::wstring> ChooseFileToOpen(const std::wstring&) override { return std::nullopt; }
    void NoteOpenedFile(const std::wstring& path) override {
        held_.push_back([=, shown = &shown_] { shown->NoteOpenedFile(path); });
    }
    void ProgressBytes(std::uint64_t done, std::uint64_t total) override {
        bytesDone_ = done;
        bytesTotal_ = total;
    }
    void Progress(const std::wstring& what, int done, int total) override {
        work_.Reached({what, done, total, bytesDone_, bytesTotal_});
        // Bytes are said again with each member that has them.
        bytesDone_ = 0;
        bytesTotal_ = 0;
    }

    UserInterface& Shown() { return shown_; }
    // What was held, in order; shown once. Each shows on the services the work started
    // with, so it outlives this stand-in.
    std::vector<std::function<void()>> TakeHeld() { return std::move(held_); }

private:
    BackgroundWork& work_;
    UserInterface& shown_;
    std::vector<std::function<void()>> held_;
    std::uint64_t bytesDone_ = 0;
    std::uint64_t bytesTotal_ = 0;
};

BackgroundWork::BackgroundWork() = default;

BackgroundWork::~BackgroundWork() {
    if (!Running()) return;
    // The window goes while the work runs: it stops at its next member, and what it said has
    // no window left to be shown in.
    Cancel();
    thread_.join();
    SetUi(&held_->Shown());
}

void BackgroundWork::Start(std::function<void()> work) {
    if (Running()) return;
    ClearStopAsk();
    progress_ = {};
    ended_ = false;
    question_.reset();
    held_ = std::make_unique<HeldUi>(*this, Ui());
    SetUi(held_.get());
    thread_ = std::thread([this, work = std::move(work)] {
        work();
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    });
}

bool BackgroundWork::Ended() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

void BackgroundWork::Cancel() {
    if (!Running()) return;
    AskToStop();
    const std::lock_guard<std::mutex> lock(mutex_);
    if (question_ && !question_->answer) {
        question_->answer = static_cast<int>(question_->answers.size()) - 1;
        changed_.notify_all();
    }
}

int BackgroundWork::Ask(const std::wstring& text, const std::wstring& title, const std::array<std::wstring, 3>& answers) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Cancelled already, the work gets the answer that changes nothing without a question.
    if (StopAsked()) return static_cast<int>(answers.size()) - 1;
    question_ = Question{text, title, answers, false, std::nullopt};
    changed_.notify_all();
    changed_.wait(lock, [this] { return question_->answer.has_value(); });
    const int answer = *question_->answer;
    question_.reset();
    return answer;
}

bool BackgroundWork::ServeQuestion() {
    Question asked;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!question_ || question_->taken || question_->answer) return false;
        question_->taken = true;
        asked = *question_;
    }
    const int answer = held_->Shown().AskThreeWay(asked.text, asked.title, asked.answers);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (question_ && !question_->answer) question_->answer = answer;
    changed_.notify_all();
    return true;
}

WorkProgress BackgroundWork::Progress() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
}

void BackgroundWork::Reached(const WorkProgress& progress) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        progress_ = progress;
    }
    if (watcher_) watcher_(progress);
}

void BackgroundWork::Finish() {
    if (!Running()) return;
    // The work may ask on its way; the thread that waits for it answers.
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return ended_ || (question_ && !question_->taken && !question_->answer); });
            if (ended_) break;
        }
        ServeQuestion();
    }
    thread_.join();
    ClearStopAsk();
    SetUi(&held_->Shown());
    const std::vector<std::function<void()>> held = held_->TakeHeld();
    held_.reset();
    for (const std::function<void()>& show : held) show();
}

}  // namespace tarnwick
