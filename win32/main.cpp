// tarnwick.exe: the program's window on Windows. `tarnwick FILE` opens FILE once the window
// is up.
#include <windows.h>
#include <ole2.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "platform/folder.h"
#include "platform/sound_output.h"
#include "platform/user_interface.h"
#include "win32/tarnwick_dlg.h"
#include "win32/wave_out_sound.h"
#include "platform/window_settings.h"
#include "win32/win32_user_interface.h"
#include "win32/win32_window_settings.h"

namespace {

// The full path of the file named on the command line, or nothing when there is none. The
// dialog makes its own folder current, so a relative name is made whole first.
std::optional<std::wstring> FileNamedOnCommandLine() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::optional<std::wstring> path;
    if (arguments != nullptr && count >= 2) path = tarnwick::FullPath(arguments[1]);
    LocalFree(arguments);
    return path;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The shell's folder dialog needs COM on the window's thread, and dragging files out OLE.
    const HRESULT com = OleInitialize(nullptr);
    tarnwick::Win32UserInterface ui;
    tarnwick::WaveOutSound sound;
    tarnwick::Win32WindowSettings settings;
    tarnwick::SetUi(&ui);
    tarnwick::SetSoundOutput(&sound);
    tarnwick::SetSettings(&settings);
    {
        tarnwick::CTarnwickDlg dialog(ui, FileNamedOnCommandLine());
        dialog.DoModal(instance);
    }
    tarnwick::SetSettings(nullptr);
    tarnwick::SetSoundOutput(nullptr);
    tarnwick::SetUi(nullptr);
    if (SUCCEEDED(com)) OleUninitialize();
    return 0;
}
