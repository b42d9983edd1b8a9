#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The user-interface services the program relies on: message boxes, the beep, the open-file
// and folder dialogs and progress of long runs. The dialog gives them their Qt form, tarnwick-cli prints
// them on standard error, and tests record them.
namespace tarnwick {

inline constexpr const wchar_t* kProgramTitle = L"Tarnwick";

// Which window owns a message box: none (the format modules' own messages) or the main
// window (the commands' messages).
enum class MessageOwner { None, MainWindow };

enum class MessageIcon { None, Stop, Exclamation };

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A modal message box with one OK button.
    virtual void ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner owner,
                             MessageIcon icon) = 0;
    virtual void Beep() = 0;
    // A modal question owned by the main window with three answers, such as "Overwrite them",
    // "Keep them" and "Cancel"; returns the index of the one chosen. The last answer must be
    // the one that changes nothing: closing the box chooses it, and so does a front end that
    // can't ask.
    virtual int AskThreeWay(const std::wstring& /*text*/, const std::wstring& /*title*/,
                            const std::array<std::wstring, 3>& /*answers*/) {
        return 2;
    }
    // The open-file dialog. `filter` is a list of description|pattern| pairs. Returns the full
    // path of the chosen file, or nothing when the user cancels.
    virtual std::optional<std::wstring> ChooseFileToOpen(const std::wstring& filter) = 0;
    // The folder dialog, titled `title`, starting in `start`. Returns the chosen folder's full
    // path, or nothing when the user cancels.
    virtual std::optional<std::wstring> ChooseFolder(const std::wstring& /*title*/, const std::wstring& /*start*/) {
        return std::nullopt;
    }
    // Opens the file `path` in the program the system gives its type, as a double click in
    // the file manager would; false when that could not be started.
    virtual bool OpenInItsProgram(const std::wstring& /*path*/) { return false; }
    // A file was opened: the next open-file dialog starts in its folder.
    virtual void NoteOpenedFile(const std::wstring& /*path*/) {}
    // Reports how far a long Extract or Rebuild has come; `done` runs from 1 to `total`.
    virtual void Progress(const std::wstring& /*what*/, int /*done*/, int /*total*/) {}
    // The bytes of the members done and of them all, where the command knows them; said just
    // before the Progress of the same member.
    virtual void ProgressBytes(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
};

// The services in use. Until a front end installs its own, the console form is used.
UserInterface& Ui();
void SetUi(UserInterface* ui);

// What becomes of the progress of work whose messages are held.
enum class HeldProgress { PassedOn, Held };

// While it lasts, the messages shown are kept rather than shown, and the beep, the dialogs and
// the opening of files do nothing: for work the user did not ask for (a look at the loose
// files, a trial rebuild) or whose messages are said another way. Its progress goes on to the
// services it stands in for, unless it is held too.
class HeldMessages final : public UserInterface {
public:
    explicit HeldMessages(HeldProgress progress = HeldProgress::PassedOn);
    ~HeldMessages() override;
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    void ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner owner,
                     MessageIcon icon) override;
    void Beep() override {}
    std::optional<std::wstring> ChooseFileToOpen(const std::wstring&) override { return std::nullopt; }
    void Progress(const std::wstring& what, int done, int total) override;
    void ProgressBytes(std::uint64_t done, std::uint64_t total) override;

    // The texts of the messages held, in the order shown.
    const std::vector<std::wstring>& Texts() const { return texts_; }

private:
    UserInterface* outer_;
    HeldProgress progress_;
    std::vector<std::wstring> texts_;
};

// A format module's own message: no owner window, title "Tarnwick" unless given, OK button.
void ShowModuleMessage(const std::wstring& text, const std::wstring& title = kProgramTitle);
// A command's message, owned by the main window, title "Tarnwick".
void ShowCommandMessage(const std::wstring& text);

}  // namespace tarnwick
