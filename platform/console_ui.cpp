#include "platform/console_ui.h"

#include <string>

#include "platform/console.h"
#include "platform/text.h"

namespace tarnwick {

ConsoleUi::ConsoleUi(std::FILE* out) : out_(out), showProgress_(TakesProgressLine(out)) {}

void ConsoleUi::EndProgressLine() {
    if (progressLineOpen_) {
        WriteText(out_, "\r\033[K");
        progressLineOpen_ = false;
    }
}

void ConsoleUi::ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner,
                            MessageIcon) {
    EndProgressLine();
    std::wstring line = title + L": " + text;
    // One line per message box, even when a text holds line breaks; any other control
    // character, which a name from a file may hold, is shown rather than sent to the terminal.
    for (wchar_t& c : line) {
        if (c == L'\n' || c == L'\r') c = L' ';
    }
    WriteText(out_, WideToUtf8(EscapeControlCharacters(line)) + "\n");
    std::fflush(out_);
}

std::optional<std::wstring> ConsoleUi::ChooseFileToOpen(const std::wstring&) { return std::nullopt; }

void ConsoleUi::Progress(const std::wstring& what, int done, int total) {
    if (!showProgress_) return;
    WriteText(out_, "\r\033[K" + WideToUtf8(what) + " " + std::to_string(done) + "/" + std::to_string(total));
    std::fflush(out_);
    progressLineOpen_ = true;
    if (done >= total) EndProgressLine();
}

}  // namespace tarnwick
