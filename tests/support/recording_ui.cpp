/*
 * Stands in for the user in tests: each call for a message, beep, dialog, question or program
 * start is appended to one event list, and dialogs and questions are answered from queues the test
 * fills beforehand. Each kind of dialog has its own queue, taken from the front, so answers must
 * be queued in the order of the calls. The query methods filter the event list by kind and return
 * copies in the order of the events.
 */
#include "tests/support/recording_ui.h"

namespace tarnwick {

void RecordingUi::ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner owner,
                              MessageIcon icon) {
    events_.push_back({Event::Kind::Message, {text, title, owner, icon}, {}});
}

void RecordingUi::Beep() { events_.push_back({Event::Kind::Beep, {}, {}}); }

std::optional<std::wstring> RecordingUi::ChooseFileToOpen(const std::wstring& filter) {
    // Recorded before the queue is looked at, so a cancelled dialog shows among the events too.
    events_.push_back({Event::Kind::FileDialog, {}, filter});
    if (answers_.empty()) return std::nullopt;
    // A queued nullopt also cancels but uses up its place: after nullopt and "a" are queued, the
    // first call cancels and the second gives "a".
    std::optional<std::wstring> answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

std::optional<std::wstring> RecordingUi::ChooseFolder(const std::wstring&, const std::wstring& start) {
    events_.push_back({Event::Kind::FolderDialog, {}, start});
    if (folderAnswers_.empty()) return std::nullopt;
    std::optional<std::wstring> answer = std::move(folderAnswers_.front());
    folderAnswers_.pop_front();
    return answer;
}

int RecordingUi::AskThreeWay(const std::wstring& text, const std::wstring& title,
                             const std::array<std::wstring, 3>& answers) {
    events_.push_back({Event::Kind::Question, {text, title, MessageOwner::MainWindow, MessageIcon::None}, {}});
    // Grows in step with the Question events, so entry n holds the answers offered by the nth
    // question.
    offered_.push_back(answers);
    // Answers are indexes 0 to 2 into the three offered, so 2 is the last.
    if (questionAnswers_.empty()) return 2;
    const int answer = questionAnswers_.front();
    questionAnswers_.pop_front();
    return answer;
}

std::vector<std::wstring> RecordingUi::QuestionTexts() const {
    std::vector<std::wstring> texts;
    for (const Event& e : events_) {
        if (e.kind == Event::Kind::Question) texts.push_back(e.message.text);
    }
    return texts;
}

std::vector<std::wstring> RecordingUi::OpenedInPrograms() const {
    std::vector<std::wstring> files;
    for (const Event& e : events_) {
        if (e.kind == Event::Kind::OpenInProgram) files.push_back(e.filter);
    }
    return files;
}

std::vector<RecordingUi::Message> RecordingUi::Messages() const {
    std::vector<Message> messages;
    for (const Event& e : events_) {
        // The kind has to be checked, since questions fill in the message as well.
        if (e.kind == Event::Kind::Message) messages.push_back(e.message);
    }
    return messages;
}

std::vector<std::wstring> RecordingUi::MessageTexts() const {
    std::vector<std::wstring> texts;
    for (const Message& m : Messages()) texts.push_back(m.text);
    return texts;
}

int RecordingUi::BeepCount() const {
    int count = 0;
    for (const Event& e : events_) count += e.kind == Event::Kind::Beep ? 1 : 0;
    return count;
}

}  // namespace tarnwick
