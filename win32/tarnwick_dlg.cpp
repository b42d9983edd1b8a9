/*
 * Runs the main window as a modal dialog and translates between its messages and a MainDialog.
 * DoModal hands the object to DialogProc, which keeps it in the window's user data and passes
 * messages to OnMessage once OnInitDialog has made dialog_. OnMessage and OnNotify turn them into
 * calls on dialog_, which shows its results through the DialogWindow overrides further down. Work
 * that has to wait for a control or the window to finish its own handling is posted back as a
 * private message. Layout keeps listWidth_ within bounds and derives pane_ from it, and painting
 * and the splitter rely on both.
 */
#include "win32/tarnwick_dlg.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "commands/menu_commands.h"
#include "dialog/menu_bar.h"
#include "platform/canvas.h"
#include "resources/resource.h"
#include "win32/file_drag_source.h"
#include "win32/progress_window.h"
#include "win32/win32_user_interface.h"

namespace tarnwick {

namespace {

// The menu states of the dialog are the window system's own flags.
static_assert(kMenuGrayed == MF_GRAYED && kMenuDisabled == MF_DISABLED && kMenuEnabled == MF_ENABLED &&
              kMenuChecked == MF_CHECKED);

constexpr int kStatusBarId = 1001;
// Posted to itself once the window is up, to open the file named on the command line.
constexpr UINT kOpenNamedFile = WM_APP + 1;
// Posted to itself once the list has handled what the user did, to report the selection.
constexpr UINT kReportSelection = WM_APP + 2;
// Posted to itself on a double click, after the selection it made: the row's member's Edit.
constexpr UINT kEditRow = WM_APP + 3;
// Posted to itself when it is activated, to look at the loose files once the activation is done.
constexpr UINT kLookAtLooseFiles = WM_APP + 4;

// The layout in dialog units: the template's margin, the filter field's height and the gap
// below it, the columns' widths, and the least the list and the pane may be.
constexpr int kMarginDlu = resource::kListLeftDlu;
constexpr int kFilterHeightDlu = 12;
constexpr int kFilterGapDlu = 3;
constexpr int kSmallestListDlu = resource::kListWidthDlu / 2;
constexpr int kSmallestPaneDlu = resource::kListWidthDlu;
// Indexed by MemberColumn in AddColumns, so the order here must follow that enumeration.
constexpr int kColumnWidthsDlu[kMemberColumnCount] = {80, 40, 40, 32, 32, 44, 40};

// A child window's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // A RECT is passed as its two corner points, so one call converts both from screen to client
    // coordinates.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The result later divides in WM_DPICHANGED, so it must never be 0; 96 stands in when no usable
// value can be read.
int WindowDpi(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc != nullptr) ReleaseDC(hwnd, dc);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

CTarnwickDlg::CTarnwickDlg(Win32UserInterface& ui, std::optional<std::wstring> fileToOpen)
    : ui_(ui), fileToOpen_(std::move(fileToOpen)) {}

// Defined here, where ProgressWindow is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it. Of the members, dialog_ is declared last and so
// goes first, while the objects it shows things through still exist.
CTarnwickDlg::~CTarnwickDlg() = default;

INT_PTR CTarnwickDlg::DoModal(HINSTANCE instance) {
    instance_ = instance;
    m_hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TARNWICK));
    // The last argument comes back as lParam of WM_INITDIALOG. The call returns when EndDialog
    // ends the loop, with the code given there.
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
    // OnMessage uses dialog_ without checking it, so messages that arrive earlier, such as the
    // WM_SIZE caused by PlaceStatusBar inside OnInitDialog, get the default handling.
    return self != nullptr && self->dialog_ ? self->OnMessage(message, wParam, lParam) : FALSE;
}

int CTarnwickDlg::DluX(int dlu) const {
    // MapDialogRect converts by the dialog's own font, so hwnd_ must be set before this or DluY is
    // called.
    RECT rect{0, 0, dlu, 0};
    MapDialogRect(hwnd_, &rect);
    return rect.right;
}

int CTarnwickDlg::DluY(int dlu) const {
    RECT rect{0, 0, 0, dlu};
    MapDialogRect(hwnd_, &rect);
    return rect.bottom;
}

// The order matters. The status bar makes the window taller, so it comes before smallest_ is
// measured. The Work menu is appended before MainDialog is made, so that a ShowMenuState call from
// it finds those items too. Layout comes after, so that dialog_ learns the pane's size.
void CTarnwickDlg::OnInitDialog() {
    list_ = GetDlgItem(hwnd_, IDC_LIST);
    filter_ = GetDlgItem(hwnd_, IDC_FILTER);
    ui_.SetMainWindow(hwnd_);
    dpi_ = WindowDpi(hwnd_);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(filter_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Filter"));
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    AddColumns();
    listWidth_ = DluX(resource::kListWidthDlu);
    PlaceStatusBar();
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    smallest_ = {outer.right - outer.left, outer.bottom - outer.top};
    AppendWorkMenu();
    dialog_ = std::make_unique<MainDialog>(static_cast<DialogWindow&>(*this));
    // A COLORREF holds red in its lowest byte, while the canvas's pixels hold blue there, as
    // OnPaint's bitmap expects. The lambda swaps them: 0x00C8D0D4 becomes 0xD4D0C8.
    dialog_->WindowCanvas().SetBackgroundColor(
        [](COLORREF c) { return std::uint32_t{GetRValue(c)} << 16 | std::uint32_t{GetGValue(c)} << 8 | GetBValue(c); }(
            GetSysColor(COLOR_BTNFACE)));
    Layout();
    DragAcceptFiles(hwnd_, TRUE);
    if (fileToOpen_) PostMessageW(hwnd_, kOpenNamedFile, 0, 0);
}

void CTarnwickDlg::AddColumns() {
    for (int column = 0; column < kMemberColumnCount; ++column) {
        const auto which = static_cast<MemberColumn>(column);
        LVCOLUMNW item{};
        item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        item.fmt = IsNumericColumn(which) ? LVCFMT_RIGHT : LVCFMT_LEFT;
        item.cx = DluX(kColumnWidthsDlu[column]);
        item.pszText = const_cast<wchar_t*>(MemberColumnTitle(which));
        // The same number comes back as iSubItem in LVN_GETDISPINFOW and LVN_COLUMNCLICK, where
        // OnNotify casts it to a MemberColumn.
        item.iSubItem = column;
        SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    }
}

void CTarnwickDlg::PlaceStatusBar() {
    // The status bar lies below everything the template places, and the window grows by it.
    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)), instance_, nullptr);
    // The bar was created with size zero and sizes itself to its parent, so its height has to be
    // read back. A window 400 high with a bar of 22 becomes 422 high.
    RECT bar{};
    GetWindowRect(statusBar_, &bar);
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + (bar.bottom - bar.top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTarnwickDlg::AppendWorkMenu() {
    const MenuPopupLayout work = WorkMenuLayout();
    HMENU popup = CreatePopupMenu();
    if (popup == nullptr) return;
    for (const MenuItemLayout& item : work.items) {
        AppendMenuW(popup, MF_STRING | item.initialState, static_cast<UINT_PTR>(item.command), item.text);
    }
    // Once appended, the popup belongs to the menu bar and is destroyed with it, so it isn't freed
    // here.
    AppendMenuW(GetMenu(hwnd_), MF_POPUP, reinterpret_cast<UINT_PTR>(popup), work.title);
    DrawMenuBar(hwnd_);
}

void CTarnwickDlg::Layout() {
    // A minimised window has an empty client area; laying it out would squeeze listWidth_ to its
    // minimum and lose the user's split.
    if (statusBar_ == nullptr || IsIconic(hwnd_)) return;
    // The status bar moves itself to the bottom edge on WM_SIZE, so this must come before its top
    // is read.
    SendMessageW(statusBar_, WM_SIZE, 0, 0);
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int statusTop = ChildRect(hwnd_, statusBar_).top;
    const int marginX = DluX(kMarginDlu);
    const int marginY = DluY(kMarginDlu);
    const int widest = client.right - 2 * marginX - DluX(kSmallestPaneDlu);
    // With a client width of 800, margins of 10 and a smallest pane of 300, `widest` is 800 - 20 -
    // 300 = 480, and a list of 600 is cut to 480. The outer max comes last, so in a window too
    // narrow for both the list keeps its minimum and the pane gives way.
    listWidth_ = std::max(DluX(kSmallestListDlu), std::min(listWidth_, widest));
    const int filterHeight = DluY(kFilterHeightDlu);
    const int listTop = marginY + filterHeight + DluY(kFilterGapDlu);
    MoveWindow(filter_, marginX, marginY, listWidth_, filterHeight, TRUE);
    MoveWindow(list_, marginX, listTop, listWidth_, std::max(0, statusTop - marginY - listTop), TRUE);
    // The pane is the client area right of the list and the bar beside it, down to the
    // status bar, as the previews' area always was.
    pane_ = {marginX + listWidth_ + marginX, 0, std::max<LONG>(client.right, marginX + listWidth_ + marginX), statusTop};
    if (dialog_) dialog_->OnPreviewPaneResized(pane_.right - pane_.left, pane_.bottom - pane_.top);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// The bar is exactly the margin between list and pane. Its height comes from pane_, so it is only
// right after Layout has run.
RECT CTarnwickDlg::SplitterRect() const {
    const int marginX = DluX(kMarginDlu);
    return {marginX + listWidth_, 0, marginX + listWidth_ + marginX, pane_.bottom};
}

std::vector<int> CTarnwickDlg::SelectedRows() const {
    std::vector<int> rows;
    // Each search starts after the row given, so -1 includes row 0 and the rows come out in
    // ascending order. ReportSelection relies on that when it compares two results as vectors.
    for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
        rows.push_back(row);
    }
    return rows;
}

int CTarnwickDlg::FocusedRow() const { return ListView_GetNextItem(list_, -1, LVNI_FOCUSED); }

void CTarnwickDlg::ReportSelection() {
    // Cleared first, so that anything the user does from here on posts a new report.
    reportPending_ = false;
    std::vector<int> rows = SelectedRows();
    const int focused = FocusedRow();
    // The focused row can be unselected, for instance after Ctrl+click took it out of the
    // selection; -1 is passed then.
    const int row = focused >= 0 && ListView_GetItemState(list_, focused, LVIS_SELECTED) != 0 ? focused : -1;
    // Taking the snapshot out limits it to this one report. Without a snapshot, as after a click,
    // the selection is reported even when it is unchanged.
    const std::optional<std::pair<std::vector<int>, int>> before = std::exchange(selectionBeforeKey_, std::nullopt);
    if (before && before->first == rows && before->second == focused) return;
    dialog_->OnSelectRows(rows, row);
}

INT_PTR CTarnwickDlg::OnNotify(const NMHDR& header) {
    if (header.hwndFrom != list_) return FALSE;
    const auto report = [this] {
        // Only the first event posts the message; later ones find the flag set and share that
        // report, so a click followed by a double click can be reported once.
        if (!std::exchange(reportPending_, true)) PostMessageW(hwnd_, kReportSelection, 0, 0);
    };
    switch (header.code) {
        case LVN_GETDISPINFOW: {
            // The list holds no text of its own and asks for each cell as it draws. The answer
            // goes back through the structure, hence the cast away from const.
            auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
            if ((info.item.mask & LVIF_TEXT) != 0 && info.item.pszText != nullptr && info.item.cchTextMax > 0) {
                const std::wstring text =
                    dialog_->Table().Cell(info.item.iItem, static_cast<MemberColumn>(info.item.iSubItem));
                // cchTextMax counts the terminator: a buffer of 260 takes at most 259 characters,
                // and longer text is cut.
                const std::size_t length = std::min(text.size(), static_cast<std::size_t>(info.item.cchTextMax - 1));
                std::copy_n(text.begin(), length, info.item.pszText);
                info.item.pszText[length] = L'\0';
            }
            return TRUE;
        }
        case LVN_COLUMNCLICK:
            dialog_->OnSortColumn(static_cast<MemberColumn>(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem));
            return TRUE;
        case NM_CLICK:
            // Every click is a selection, also of the row selected already.
            report();
            return TRUE;
        // The selection is reported directly here, not by a posted message, so that dialog_ has it
        // before it is asked for the dragged rows.
        case LVN_BEGINDRAG:
            // The rows dragged out go as their loose files, copied where they are dropped.
            ReportSelection();
            DragFilesOut(dialog_->OnDragOutRows(SelectedRows()));
            return TRUE;
        case NM_DBLCLK: {
            report();
            const int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
            // Posted messages keep their order, so the report queued above is handled before this
            // one. A double click on empty space gives -1 and edits nothing.
            if (row >= 0) PostMessageW(hwnd_, kEditRow, static_cast<WPARAM>(row), 0);
            return TRUE;
        }
        case NM_RCLICK: {
            // The list selects the row under a right click: a change of the selection by it is
            // the user's, known before the context menu shows.
            std::vector<int> members;
            for (const int row : SelectedRows()) members.push_back(dialog_->Table().MemberAt(row));
            // Rows follow the sort order on screen, so rows 0 and 1 may hold members 7 and 3.
            // Sorting gives {3, 7}, which compares the same however the table is sorted.
            std::sort(members.begin(), members.end());
            if (members != dialog_->Table().SelectedMembers()) ReportSelection();
            // FALSE keeps the default handling, from which WM_CONTEXTMENU follows and opens the
            // menu.
            return FALSE;
        }
        // The notification comes before the list acts on the key, so the snapshot holds the state
        // before it. While a report is pending the earlier snapshot stays, and several quick keys
        // are compared with the state before the first.
        case LVN_KEYDOWN:
            // Known once the list has moved; a key that changes nothing is no selection.
            if (!reportPending_) selectionBeforeKey_ = std::make_pair(SelectedRows(), FocusedRow());
            report();
            return TRUE;
        default:
            return FALSE;
    }
}

// TRUE means the message was handled, FALSE leaves it to the dialog's default handling. For most
// messages a result other than that has to be set through DWLP_MSGRESULT.
INT_PTR CTarnwickDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDC_FILTER) {
                if (HIWORD(wParam) == EN_CHANGE) {
                    // The extra character makes room for the terminator, and the count
                    // GetWindowTextW returns leaves it out: "abc" needs a buffer of 4 and ends as
                    // a string of 3.
                    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(filter_)) + 1, L'\0');
                    text.resize(static_cast<std::size_t>(GetWindowTextW(filter_, text.data(), static_cast<int>(text.size()))));
                    dialog_->OnFilterText(text);
                }
            } else if (id == IDOK) {
                // Enter, from the list or the filter field.
                dialog_->OnEnterKey(FocusedRow());
            } else if (id == IDCANCEL) {
                // Escape; the close box and Alt+F4 come as WM_CLOSE.
                dialog_->OnEscapeKey();
            } else {
                dialog_->OnCommand(id);
            }
            return TRUE;
        }
        case WM_ACTIVATE:
            // Back from another program, perhaps the one that changed the loose files.
            if (LOWORD(wParam) != WA_INACTIVE) PostMessageW(hwnd_, kLookAtLooseFiles, 0, 0);
            // The default handling still has to run, as it gives the focus back to the control
            // that had it.
            return FALSE;
        case kLookAtLooseFiles:
            dialog_->OnActivated();
            return TRUE;
        case WM_CLOSE:
            // A command that runs ends at its next member first, and says what it did; the
            // window then closes as File > Exit closes it.
            dialog_->OnClosing();
            dialog_->OnCommand(kCmdFileExit);
            return TRUE;
        case WM_NOTIFY: {
            const INT_PTR result = OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
            if (result) SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, 0);
            return result;
        }
        case kReportSelection:
            ReportSelection();
            return TRUE;
        case kEditRow:
            dialog_->OnDoubleClickRow(static_cast<int>(wParam));
            return TRUE;
        case WM_TIMER:
            dialog_->OnTimer(static_cast<int>(wParam));
            return TRUE;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(wParam) != list_) return FALSE;
            ShowMemberMenu(lParam);
            return TRUE;
        case WM_PAINT:
            OnPaint();
            return TRUE;
        case WM_SIZE:
            Layout();
            return TRUE;
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {smallest_.cx, smallest_.cy};
            return TRUE;
        case WM_DPICHANGED: {
            // The template's size at the new DPI is the new smallest; the dialog's font and so
            // its units follow the screen.
            const int dpi = HIWORD(wParam);
            // From 96 to 144 DPI a width of 600 becomes 900. dpi_ is the divisor and so changes
            // only after all three values are scaled. The new minimum must be set before
            // SetWindowPos, which asks for it through WM_GETMINMAXINFO.
            smallest_ = {MulDiv(smallest_.cx, dpi, dpi_), MulDiv(smallest_.cy, dpi, dpi_)};
            listWidth_ = MulDiv(listWidth_, dpi, dpi_);
            dpi_ = dpi;
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                         suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
            // If the suggested size equals the present one no WM_SIZE comes, so the layout is done
            // here in any case.
            Layout();
            return TRUE;
        }
        case WM_LBUTTONDOWN: {
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const RECT bar = SplitterRect();
            if (!PtInRect(&bar, at)) return FALSE;
            // Remembering where the bar was gripped keeps it from jumping to the pointer. With a
            // margin of 10 and a list of 300 the bar starts at 310; a press at 314 gives 4, and a
            // move to 364 sets the list to 364 - 4 - 10 = 350.
            dragOffset_ = at.x - bar.left;
            SetCapture(hwnd_);
            return TRUE;
        }
        case WM_MOUSEMOVE:
            if (!dragOffset_) return FALSE;
            // With the mouse captured the position may lie outside the window, even below zero;
            // Layout brings the width back within its limits.
            listWidth_ = GET_X_LPARAM(lParam) - *dragOffset_ - DluX(kMarginDlu);
            Layout();
            return TRUE;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (!dragOffset_) return FALSE;
            // Reset before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that nested
            // message then finds no drag and does nothing.
            dragOffset_.reset();
            if (message == WM_LBUTTONUP) ReleaseCapture();
            return TRUE;
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case kOpenNamedFile:
            if (fileToOpen_) dialog_->OpenFile(*std::exchange(fileToOpen_, std::nullopt));
            return TRUE;
        case WM_SETCURSOR: {
            // Controls pass WM_SETCURSOR to their parent first, so the wait cursor also covers the
            // list and the filter. For the same reason the splitter's cursor needs the check that
            // wParam is this window.
            if (busy_) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            } else {
                POINT at{};
                GetCursorPos(&at);
                ScreenToClient(hwnd_, &at);
                const RECT bar = SplitterRect();
                if (reinterpret_cast<HWND>(wParam) != hwnd_ || LOWORD(lParam) != HTCLIENT || !PtInRect(&bar, at)) {
                    return FALSE;
                }
                SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            }
            // The TRUE result stops further handling, which would otherwise set the control's or
            // the class's own cursor over this one.
            SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        case WM_QUERYDRAGICON:
            // This is one of the few messages whose result a dialog procedure returns directly.
            return reinterpret_cast<INT_PTR>(m_hIcon);
        default:
            return FALSE;
    }
}

void CTarnwickDlg::OnPaint() {
    PAINTSTRUCT paint{};
    // BeginPaint and EndPaint run even when there is nothing to draw, since they mark the area as
    // painted; without them WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd_, &paint);
    const Canvas& canvas = dialog_->WindowCanvas();
    const Rect& shown = dialog_->PreviewShownRect();
    const int width = std::min<int>(shown.Width(), pane_.right - pane_.left);
    const int height = std::min<int>(shown.Height(), pane_.bottom - pane_.top);
    if (width > 0 && height > 0) {
        // Text runs may reach past the pane, and the clipping keeps them off the status bar and
        // the list's side.
        IntersectClipRect(dc, pane_.left, pane_.top, pane_.right, pane_.bottom);
        // The pane's part of the canvas as one top-down 32-bit bitmap; what no preview drew is
        // the window's background.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int cx = shown.left + x;
                const int cy = shown.top + y;
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    canvas.IsPainted(cx, cy) ? canvas.PixelAt(cx, cy) : canvas.BackgroundColor();
            }
        }
        // Rows of 32-bit pixels are aligned without padding, so the vector can be passed as it is.
        // The negative height makes its first row the top one.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, pane_.left, pane_.top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
        const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        for (const TextRun& run : canvas.TextRuns()) {
            // Runs are placed in canvas coordinates: with shown.left 200 and pane_.left 400, a run
            // at x 250 is drawn at 450.
            TextOutW(dc, pane_.left + run.x - shown.left, pane_.top + run.y - shown.top, run.text.c_str(),
                     static_cast<int>(run.text.size()));
        }
        SelectObject(dc, oldFont);
    }
    EndPaint(hwnd_, &paint);
}

void CTarnwickDlg::OnDropFiles(HDROP drop) {
    std::vector<std::wstring> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The first call gives the length without the terminator, the second fills the buffer and
        // returns the count that trims it. The names have to be copied before DragFinish frees the
        // drop's memory.
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        paths.push_back(std::move(name));
    }
    DragFinish(drop);
    dialog_->OnDropFiles(paths);
}

void CTarnwickDlg::ShowMenuState(int command, unsigned state) {
    // Windows sets greying and check marks by separate calls, so the state is split between them.
    // A state without kMenuChecked removes an existing check mark.
    EnableMenuItem(GetMenu(hwnd_), static_cast<UINT>(command), MF_BYCOMMAND | (state & ~kMenuChecked));
    CheckMenuItem(GetMenu(hwnd_), static_cast<UINT>(command), MF_BYCOMMAND | (state & kMenuChecked));
}

void CTarnwickDlg::ShowListRows(const MemberTable& table) {
    ListView_SetItemCountEx(list_, table.RowCount(), 0);
    // Index -1 addresses every row, clearing the old selection before the table's own is set;
    // members without a row are skipped. Reports start from clicks, keys and drags, not from item
    // changes, so none of this is reported back as the user's doing.
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
    for (const int member : table.SelectedMembers()) {
        const int row = table.RowOf(member);
        if (row >= 0) ListView_SetItemState(list_, row, LVIS_SELECTED, LVIS_SELECTED);
    }
    const HWND header = ListView_GetHeader(list_);
    for (int column = 0; column < kMemberColumnCount; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, column, &item);
        // The format is read, changed and written back, so the column keeps its alignment while an
        // old arrow goes.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (table.SortColumn() && static_cast<int>(*table.SortColumn()) == column) {
            item.fmt |= table.SortAscending() ? HDF_SORTUP : HDF_SORTDOWN;
        }
        Header_SetItem(header, column, &item);
    }
    InvalidateRect(list_, nullptr, TRUE);
}

void CTarnwickDlg::ShowMemberMenu(LPARAM at) {
    POINT screen{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    int row = FocusedRow();
    if (screen.x == -1 && screen.y == -1) {
        // From the keyboard: the menu opens at the focused row, or at the list's corner.
        RECT item{};
        if (row < 0 || !ListView_GetItemRect(list_, row, &item, LVIR_BOUNDS)) item = RECT{};
        screen = {item.left, item.bottom};
        ClientToScreen(list_, &screen);
    } else {
        LVHITTESTINFO hit{};
        hit.pt = screen;
        ScreenToClient(list_, &hit.pt);
        // A point below the last row gives -1, and MemberAt is called with it all the same.
        row = ListView_HitTest(list_, &hit);
    }
    const int member = dialog_->Table().MemberAt(row);
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    for (const MenuItemLayout& item : MemberMenuLayout()) {
        const bool enabled = dialog_->MemberCommandEnabled(item.command, member);
        AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(item.command), item.text);
    }
    // The menu has returned before the command runs.
    const int command = static_cast<int>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr));
    DestroyMenu(menu);
    // 0 means the menu was dismissed. The member was looked up before the menu opened, so the
    // command applies to the row it was opened on.
    if (command != 0) dialog_->OnMemberCommand(command, member);
}

void CTarnwickDlg::ShowTitle(const std::wstring& title) { SetWindowTextW(hwnd_, title.c_str()); }

void CTarnwickDlg::ShowStatusText(const std::wstring& text) {
    SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CTarnwickDlg::StartTimer(int id, int milliseconds) {
    // Without a callback the ticks arrive as WM_TIMER in OnMessage. Starting an id that is already
    // running replaces its timer.
    SetTimer(hwnd_, static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr);
}

void CTarnwickDlg::StopTimer(int id) { KillTimer(hwnd_, static_cast<UINT_PTR>(id)); }

void CTarnwickDlg::ShowProgress(const std::wstring& title, const std::wstring& text, int percent) {
    // Made on first use and kept, so later commands reuse the same window. The callback looks up
    // dialog_ only when Cancel is used.
    if (!progress_) progress_ = std::make_unique<ProgressWindow>(instance_, hwnd_, [this] { dialog_->OnCancelWork(); });
    progress_->Show(title, text, percent);
}

void CTarnwickDlg::HideProgress() {
    if (progress_) progress_->Hide();
}

void CTarnwickDlg::RepaintCanvas() {
    // Every pixel of the pane is drawn anew, so nothing needs erasing first.
    InvalidateRect(hwnd_, &pane_, FALSE);
    // Paints at once instead of waiting until the message queue is empty.
    UpdateWindow(hwnd_);
}

void CTarnwickDlg::ShowBusy(bool busy) {
    busy_ = busy;
    // WM_SETCURSOR comes only when the mouse moves, so the cursor is changed here directly; busy_
    // keeps it that way afterwards.
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

bool CTarnwickDlg::IsMinimised() const { return IsIconic(hwnd_) != FALSE; }

// The member hides the Windows function of the same name, so the leading :: is needed. The code
// becomes DoModal's result.
void CTarnwickDlg::EndDialog(int code) { ::EndDialog(hwnd_, code); }

}  // namespace tarnwick
