#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace tarnwick {

// The progress window of a command that runs beside the event loop: a small window owned by
// the main window, its title saying how far the command has come ("37% Extracting
// KRImages.pix"), a line and a bar saying it again, and Cancel. It is shown without taking the
// focus, so that Escape in the main window cancels too; its close box cancels as well. It stays
// until the command ends, which hides it.
class ProgressWindow {
public:
    ProgressWindow(HINSTANCE instance, HWND owner, std::function<void()> cancel);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void Show(const std::wstring& title, const std::wstring& text, int percent);
    void Hide();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Create();

    HINSTANCE instance_;
    HWND owner_;
    std::function<void()> cancel_;
    HWND hwnd_ = nullptr;
    HWND text_ = nullptr;
    HWND bar_ = nullptr;
};

}  // namespace tarnwick
