/*
 * Builds a small popup with a text line, a progress bar and a Cancel button, and keeps it for
 * reuse. The first Show creates the windows, later calls update them, and Hide only makes them
 * invisible. The object's address travels through window creation into the window's user data,
 * where WindowProc finds it to run the cancel callback.
 */
#include "win32/progress_window.h"

#include <commctrl.h>

namespace tarnwick {

namespace {

constexpr const wchar_t* kClassName = L"TarnwickProgress";
constexpr int kWidth = 380;
constexpr int kHeight = 136;

}  // namespace

ProgressWindow::ProgressWindow(HINSTANCE instance, HWND owner, std::function<void()> cancel)
    : instance_(instance), owner_(owner), cancel_(std::move(cancel)) {}

ProgressWindow::~ProgressWindow() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void ProgressWindow::Create() {
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = WindowProc;
    type.hInstance = instance_;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = kClassName;
    RegisterClassExW(&type);  // fails harmlessly when the class is there from an earlier window
    RECT owner{};
    GetWindowRect(owner_, &owner);
    // Centred on the owner: one at left 100 and 1000 wide puts the left edge at 100 + (1000 - 380)
    // / 2 = 410. The last argument, `this`, reaches WindowProc with WM_NCCREATE.
    hwnd_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW, kClassName, L"",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU, owner.left + (owner.right - owner.left - kWidth) / 2,
                            owner.top + (owner.bottom - owner.top - kHeight) / 2, kWidth, kHeight, owner_, nullptr,
                            instance_, this);
    const auto font = static_cast<WPARAM>(SendMessageW(owner_, WM_GETFONT, 0, 0));
    text_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, 12, 12, kWidth - 36, 20, hwnd_, nullptr,
                            instance_, nullptr);
    bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 12, 38, kWidth - 36, 18, hwnd_, nullptr,
                           instance_, nullptr);
    SendMessageW(bar_, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    // The button's control id is IDCANCEL, so a click arrives in WindowProc as WM_COMMAND with
    // that id in the low word.
    HWND button = CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                  kWidth - 24 - 88, 68, 88, 26, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance_, nullptr);
    for (HWND control : {text_, button}) SendMessageW(control, WM_SETFONT, font, FALSE);
}

void ProgressWindow::Show(const std::wstring& title, const std::wstring& text, int percent) {
    if (hwnd_ == nullptr) Create();
    // If creation failed there is nothing to update, and the next Show tries again.
    if (hwnd_ == nullptr) return;
    SetWindowTextW(hwnd_, title.c_str());
    SetWindowTextW(text_, text.c_str());
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    if (!IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

void ProgressWindow::Hide() {
    if (hwnd_ != nullptr) ShowWindow(hwnd_, SW_HIDE);
}

LRESULT CALLBACK ProgressWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Returning 0 keeps WM_CLOSE from DefWindowProcW, which would destroy the window while hwnd_
    // still named it. Messages sent before WM_NCCREATE find a null `self` and take the default
    // path.
    if (self != nullptr && ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE)) {
        // The command stops at its next member; its end hides the window.
        SetWindowTextW(self->text_, L"Cancelling...");
        if (self->cancel_) self->cancel_();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tarnwick
