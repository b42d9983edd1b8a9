#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "formats/step_result.h"
#include "platform/user_interface.h"

namespace tarnwick {

// The test form: records every message box and beep in order, and answers the open-file
// dialog from a queue of prepared answers (no answer left means the user cancels).
class RecordingUi : public UserInterface {
public:
    struct Message {
        std::wstring text;
        std::wstring title;
        MessageOwner owner;
        MessageIcon icon;
    };
    struct Event {
        enum class Kind { Message, Beep, FileDialog, FolderDialog, Question, OpenInProgram } kind;
        Message message;  // for messages; for questions, the text and title
        std::wstring filter;  // for file dialogs; for folder dialogs, the folder it starts in; the file opened
    };

    void ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner owner,
                     MessageIcon icon) override;
    void Beep() override;
    std::optional<std::wstring> ChooseFileToOpen(const std::wstring& filter) override;
    std::optional<std::wstring> ChooseFolder(const std::wstring& title, const std::wstring& start) override;
    void NoteOpenedFile(const std::wstring& path) override { openedFiles_.push_back(path); }
    // Answers with the next prepared answer; none left, with the last, as closing the box does.
    int AskThreeWay(const std::wstring& text, const std::wstring& title,
                    const std::array<std::wstring, 3>& answers) override;

    void AnswerNextFileDialog(std::optional<std::wstring> path) { answers_.push_back(std::move(path)); }
    void AnswerNextFolderDialog(std::optional<std::wstring> folder) { folderAnswers_.push_back(std::move(folder)); }
    // Records the file and says the program started, unless told otherwise.
    bool OpenInItsProgram(const std::wstring& path) override {
        events_.push_back({Event::Kind::OpenInProgram, {}, path});
        return programsStart_;
    }
    void FailToStartPrograms() { programsStart_ = false; }
    // The files opened in their programs, in order.
    std::vector<std::wstring> OpenedInPrograms() const;
    void AnswerNextQuestion(int answer) { questionAnswers_.push_back(answer); }
    // The texts of the questions asked, in order, and the answers each offered.
    std::vector<std::wstring> QuestionTexts() const;
    const std::vector<std::array<std::wstring, 3>>& QuestionAnswers() const { return offered_; }

    const std::vector<Event>& Events() const { return events_; }
    std::vector<Message> Messages() const;
    // The texts of the message boxes, in order.
    std::vector<std::wstring> MessageTexts() const;
    int BeepCount() const;
    // The files the program said it opened, which the next file dialog starts beside.
    const std::vector<std::wstring>& OpenedFiles() const { return openedFiles_; }
    // Forgets the events and the answers not used yet.
    void Clear() {
        events_.clear();
        answers_.clear();
        folderAnswers_.clear();
        questionAnswers_.clear();
        offered_.clear();
        openedFiles_.clear();
    }

private:
    std::vector<Event> events_;
    std::deque<std::optional<std::wstring>> answers_;
    std::deque<std::optional<std::wstring>> folderAnswers_;
    std::deque<int> questionAnswers_;
    bool programsStart_ = true;
    std::vector<std::array<std::wstring, 3>> offered_;
    std::vector<std::wstring> openedFiles_;
};

// Installs a recorder for the life of a scope and puts the previous services back after.
class ScopedRecordingUi : public RecordingUi {
public:
    ScopedRecordingUi() : previous_(&Ui()) { SetUi(this); }
    ~ScopedRecordingUi() override { SetUi(previous_); }
    ScopedRecordingUi(const ScopedRecordingUi&) = delete;
    ScopedRecordingUi& operator=(const ScopedRecordingUi&) = delete;

private:
    UserInterface* previous_;
};

// What a step of a module says, shown as the operation that runs it shows it; its success.
inline bool Shown(const StepResult& result) {
    ShowProblems(result);
    return result.succeeded;
}

}  // namespace tarnwick
