#include "platform/folder_watch.h"

#include <windows.h>

namespace tarnwick {

struct FolderWatch::Notices {
    HANDLE change = INVALID_HANDLE_VALUE;
};

FolderWatch::FolderWatch(const std::wstring& folder) : notices_(std::make_unique<Notices>()) {
    notices_->change = ::FindFirstChangeNotificationW(
        folder.c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
}

FolderWatch::~FolderWatch() {
    if (notices_->change != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(notices_->change);
}

bool FolderWatch::WaitForChange(int milliseconds) {
    if (notices_->change == INVALID_HANDLE_VALUE) {
        ::Sleep(static_cast<DWORD>(milliseconds));
        return false;
    }
    if (::WaitForSingleObject(notices_->change, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) return false;
    ::FindNextChangeNotification(notices_->change);
    return true;
}

}  // namespace tarnwick
