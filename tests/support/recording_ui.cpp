#include "tests/support/recording_ui.h"

namespace tarnwick {

void RecordingUi::ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner owner,
                              MessageIcon icon) {
    events_.push_back({Event::Kind::Message, {text, title, owner, icon}, {}});
}

void RecordingUi::Beep() { events_.push_back({Event::Kind::Beep, {}, {}}); }

std::optional<std::wstring> RecordingUi::ChooseFileToOpen(const std::wstring& filter) {
    events_.push_back({Event::Kind::FileDialog, {}, filter});
    if (answers_.empty()) return std::nullopt;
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

std::vector<RecordingUi::Message> RecordingUi::Messages() const {
    std::vector<Message> messages;
    for (const Event& e : events_) {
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
