#include "win32/win32_user_interface.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/folder.h"

namespace tarnwick {

namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\Tarnwick";
constexpr const wchar_t* kLastFolderValue = L"LastFolder";

std::wstring LastOpenedFolder() {
    wchar_t folder[MAX_PATH * 4] = {};
    // Counted in bytes; a value that doesn't fit makes the read fail and counts as no folder.
    DWORD size = sizeof(folder) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kLastFolderValue, RRF_RT_REG_SZ, nullptr, folder, &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    const DWORD attributes = GetFileAttributesW(folder);
    // A folder that is gone is forgotten.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? folder : L"";
}

// Starts the folder dialog in the folder its caller gave.
int CALLBACK StartInFolder(HWND dialog, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED && start != 0) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

}  // namespace

std::optional<std::wstring> Win32UserInterface::ChooseFolder(const std::wstring& title, const std::wstring& start) {
    BROWSEINFOW browse{};
    browse.hwndOwner = owner_;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = StartInFolder;
    browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (chosen == nullptr) return std::nullopt;
    std::wstring folder(32768, L'\0');
    const bool named = SHGetPathFromIDListEx(chosen, folder.data(), static_cast<DWORD>(folder.size()), GPFIDL_DEFAULT);
    CoTaskMemFree(chosen);
    if (!named) return std::nullopt;
    folder.resize(folder.find(L'\0'));
    return folder;
}

void Win32UserInterface::ShowMessage(const std::wstring& text, const std::wstring& title, MessageOwner owner,
                                     MessageIcon icon) {
    UINT type = MB_OK;
    if (icon == MessageIcon::Stop) type |= MB_ICONHAND;
    // Running out of memory is reported over every window.
    if (icon == MessageIcon::Exclamation) type |= MB_ICONEXCLAMATION | MB_SYSTEMMODAL;
    MessageBoxW(owner == MessageOwner::MainWindow ? owner_ : nullptr, text.c_str(), title.c_str(), type);
}

int Win32UserInterface::AskThreeWay(const std::wstring& text, const std::wstring& title,
                                    const std::array<std::wstring, 3>& answers) {
    // The window's manifest asks for the common controls of version 6, whose task dialog
    // takes buttons of our own words.
    const TASKDIALOG_BUTTON buttons[] = {{100, answers[0].c_str()}, {101, answers[1].c_str()},
                                         {IDCANCEL, answers[2].c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner_;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszContent = text.c_str();
    config.cButtons = static_cast<UINT>(std::size(buttons));
    config.pButtons = buttons;
    config.nDefaultButton = 101;
    int chosen = IDCANCEL;
    if (FAILED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr))) {
        // Without the task dialog the message box's own three buttons stand for ours.
        const std::wstring said = text + L"\n\nYes: " + answers[0] + L". No: " + answers[1] + L". Cancel: " +
                                  answers[2] + L".";
        const int answer = MessageBoxW(owner_, said.c_str(), title.c_str(), MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
        return answer == IDYES ? 0 : answer == IDNO ? 1 : 2;
    }
    return chosen == 100 ? 0 : chosen == 101 ? 1 : 2;
}

void Win32UserInterface::Beep() { MessageBeep(MB_OK); }

std::optional<std::wstring> Win32UserInterface::ChooseFileToOpen(const std::wstring& filter) {
    // The dialog takes the description|pattern| pairs with NULs in place of the bars.
    std::wstring filters = filter;
    std::replace(filters.begin(), filters.end(), L'|', L'\0');
    // "Text|*.txt|" has become two NUL-terminated strings; this extra NUL ends the list.
    filters.push_back(L'\0');
    const std::wstring initialFolder = LastOpenedFolder();
    // The leading NUL means no file name is preset; the size leaves room for long paths.
    std::wstring file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    // Cancelling and a failing dialog both end here.
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    // Without the cut the string would keep all 32768 characters.
    file.resize(file.find(L'\0'));
    return file;
}

bool Win32UserInterface::OpenInItsProgram(const std::wstring& path) {
    // The shell's value above 32 says the program started; the program's own folder is the file's.
    const std::wstring folder = FolderPart(path);
    const HINSTANCE started = ShellExecuteW(owner_, L"open", path.c_str(), nullptr,
                                            folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(started) > 32;
}

void Win32UserInterface::NoteOpenedFile(const std::wstring& path) {
    std::wstring folder = FolderPart(path);
    // "C:\games\" is kept as "C:\games"; a drive's root keeps its separator.
    if (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    if (folder.empty()) return;
    // The size is in bytes with the terminator: "C:\games" takes (8 + 1) * 2 = 18. A failed write
    // goes unreported.
    RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kLastFolderValue, REG_SZ, folder.c_str(),
                    static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
}

}  // namespace tarnwick
