#include "win32/tarnwick_dlg.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <utility>
#include <vector>

#include "commands/menu_commands.h"
#include "dialog/menu_bar.h"
#include "platform/canvas.h"
#include "resources/resource.h"
#include "win32/progress_window.h"
#include "win32/win32_user_interface.h"

namespace tarnwick {

namespace {

// The menu states of the dialog are the window system's own flags.
static_assert(kMenuGrayed == MF_GRAYED && kMenuDisabled == MF_DISABLED && kMenuEnabled == MF_ENABLED);

constexpr int kStatusBarId = 1001;
// Posted to itself once the window is up, to open the file named on the command line.
constexpr UINT kOpenNamedFile = WM_APP + 1;

// A child window's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

CTarnwickDlg::CTarnwickDlg(Win32UserInterface& ui, std::optional<std::wstring> fileToOpen)
    : ui_(ui), fileToOpen_(std::move(fileToOpen)) {}

CTarnwickDlg::~CTarnwickDlg() = default;

INT_PTR CTarnwickDlg::DoModal(HINSTANCE instance) {
    instance_ = instance;
    m_hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TARNWICK));
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_TARNWICK_DIALOG), nullptr, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CTarnwickDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CTarnwickDlg*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        self->hwnd_ = hwnd;
        self->OnInitDialog();
        return TRUE;
    }
    auto* self = reinterpret_cast<CTarnwickDlg*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self != nullptr && self->dialog_ ? self->OnMessage(message, wParam, lParam) : FALSE;
}

void CTarnwickDlg::OnInitDialog() {
    list_ = GetDlgItem(hwnd_, IDC_LIST);
    ui_.SetMainWindow(hwnd_);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    PlaceStatusBar();
    AppendWorkMenu();
    dialog_ = std::make_unique<MainDialog>(static_cast<DialogWindow&>(*this));
    dialog_->WindowCanvas().SetBackgroundColor(
        [](COLORREF c) { return std::uint32_t{GetRValue(c)} << 16 | std::uint32_t{GetGValue(c)} << 8 | GetBValue(c); }(
            GetSysColor(COLOR_BTNFACE)));
    UpdateCanvasGeometry();
    DragAcceptFiles(hwnd_, TRUE);
    if (fileToOpen_) PostMessageW(hwnd_, kOpenNamedFile, 0, 0);
}

void CTarnwickDlg::PlaceStatusBar() {
    // The status bar lies below everything the template places, and the window grows by it.
    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)), instance_, nullptr);
    RECT bar{};
    GetWindowRect(statusBar_, &bar);
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + (bar.bottom - bar.top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(statusBar_, WM_SIZE, 0, 0);
}

void CTarnwickDlg::AppendWorkMenu() {
    const MenuPopupLayout work = WorkMenuLayout();
    HMENU popup = CreatePopupMenu();
    if (popup == nullptr) return;
    for (const MenuItemLayout& item : work.items) {
        AppendMenuW(popup, MF_STRING | item.initialState, static_cast<UINT_PTR>(item.command), item.text);
    }
    AppendMenuW(GetMenu(hwnd_), MF_POPUP, reinterpret_cast<UINT_PTR>(popup), work.title);
    DrawMenuBar(hwnd_);
}

void CTarnwickDlg::UpdateCanvasGeometry() {
    // Window coordinates start at the outer corner of the frame; the client area ends where
    // the status bar starts.
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    RECT client{};
    GetClientRect(hwnd_, &client);
    const RECT bar = ChildRect(hwnd_, statusBar_);
    const int left = origin.x - outer.left;
    const int top = origin.y - outer.top;
    dialog_->WindowCanvas().SetWindowGeometry({0, 0, outer.right - outer.left, outer.bottom - outer.top},
                                              {left, top, left + client.right, top + bar.top});
}

INT_PTR CTarnwickDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDC_LIST) {
                if (HIWORD(wParam) == LBN_SELCHANGE) {
                    dialog_->OnSelchangeList(static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0)));
                }
            } else if (id == IDOK) {
                dialog_->OnOk();
            } else if (id == IDCANCEL) {
                dialog_->OnCancel();
            } else {
                dialog_->OnCommand(id);
            }
            return TRUE;
        }
        case WM_TIMER:
            dialog_->OnTimer(static_cast<int>(wParam));
            return TRUE;
        case WM_CLOSE:
            // A command that runs ends at its next member first, and says what it did; the
            // window then closes as the close box closes it.
            dialog_->OnClosing();
            return FALSE;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(wParam) != list_) return FALSE;
            ShowMemberMenu(lParam);
            return TRUE;
        case WM_PAINT:
            OnPaint();
            return TRUE;
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case kOpenNamedFile:
            if (fileToOpen_) dialog_->OpenFile(*std::exchange(fileToOpen_, std::nullopt));
            return TRUE;
        case WM_MOVE:
            UpdateCanvasGeometry();
            return FALSE;
        case WM_SETCURSOR:
            if (!busy_) return FALSE;
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(m_hIcon);
        default:
            return FALSE;
    }
}

void CTarnwickDlg::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd_, &paint);
    const Canvas& canvas = dialog_->WindowCanvas();
    const Rect& client = canvas.ClientRect();
    const int width = client.Width();
    const int height = client.Height();
    if (width > 0 && height > 0) {
        // The list box and the status bar keep what they drew.
        for (HWND child : {list_, statusBar_}) {
            const RECT rect = ChildRect(hwnd_, child);
            ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
        }
        // The canvas's client part as one top-down 32-bit bitmap; what no preview drew is the
        // window's background.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int wx = client.left + x;
                const int wy = client.top + y;
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    canvas.IsPainted(wx, wy) ? canvas.PixelAt(wx, wy) : canvas.BackgroundColor();
            }
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
        const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        for (const TextRun& run : canvas.TextRuns()) {
            TextOutW(dc, run.x - client.left, run.y - client.top, run.text.c_str(), static_cast<int>(run.text.size()));
        }
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd_, &paint);
}

void CTarnwickDlg::OnDropFiles(HDROP drop) {
    std::optional<std::wstring> path;
    // One file at a time, as the Open commands take it.
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        std::wstring name(DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
        path = std::move(name);
    }
    DragFinish(drop);
    if (path) dialog_->OpenFile(*path);
}

void CTarnwickDlg::ShowMenuState(int command, unsigned state) {
    EnableMenuItem(GetMenu(hwnd_), static_cast<UINT>(command), MF_BYCOMMAND | state);
}

void CTarnwickDlg::ShowListItems(const std::vector<std::wstring>& items) {
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    for (const std::wstring& item : items) {
        SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
}

void CTarnwickDlg::ShowMemberMenu(LPARAM at) {
    POINT screen{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    int row = static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0));
    if (screen.x == -1 && screen.y == -1) {
        // From the keyboard: the menu opens at the selected item, or at the list's corner.
        RECT item{};
        if (row < 0 || SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) ==
                           LB_ERR) {
            item = RECT{};
        }
        screen = {item.left, item.bottom};
        ClientToScreen(list_, &screen);
    } else {
        POINT client = screen;
        ScreenToClient(list_, &client);
        const LRESULT hit = SendMessageW(list_, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
        row = HIWORD(hit) != 0 ? -1 : static_cast<int>(LOWORD(hit));
    }
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    for (const MenuItemLayout& item : MemberMenuLayout()) {
        const bool enabled = dialog_->MemberCommandEnabled(item.command, row);
        AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(item.command), item.text);
    }
    const int command = static_cast<int>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr));
    DestroyMenu(menu);
    if (command != 0) dialog_->OnMemberCommand(command, row);
}

void CTarnwickDlg::ShowTitle(const std::wstring& title) { SetWindowTextW(hwnd_, title.c_str()); }

void CTarnwickDlg::ShowStatusText(const std::wstring& text) {
    SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CTarnwickDlg::StartTimer(int id, int milliseconds) {
    SetTimer(hwnd_, static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr);
}

void CTarnwickDlg::StopTimer(int id) { KillTimer(hwnd_, static_cast<UINT_PTR>(id)); }

void CTarnwickDlg::ShowProgress(const std::wstring& title, const std::wstring& text, int percent) {
    if (!progress_) progress_ = std::make_unique<ProgressWindow>(instance_, hwnd_, [this] { dialog_->OnCancelWork(); });
    progress_->Show(title, text, percent);
}

void CTarnwickDlg::HideProgress() {
    if (progress_) progress_->Hide();
}

void CTarnwickDlg::RepaintCanvas() {
    // Every pixel of the client area is drawn anew, so nothing needs erasing first.
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
}

void CTarnwickDlg::ShowBusy(bool busy) {
    busy_ = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

bool CTarnwickDlg::IsMinimised() const { return IsIconic(hwnd_) != FALSE; }

void CTarnwickDlg::EndDialog(int code) { ::EndDialog(hwnd_, code); }

}  // namespace tarnwick
