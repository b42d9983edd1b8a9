#include "platform/console.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdlib>

#include "platform/text.h"

namespace tarnwick {

namespace {

UINT consoleOutputCodePage = 0;

void RestoreConsoleCodePage() {
    if (consoleOutputCodePage != 0) ::SetConsoleOutputCP(consoleOutputCodePage);
}

}  // namespace

std::vector<std::string> StartConsoleProgram(int, char**) {
    // Bytes as written: "\n" stays one byte, as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The console shows what the program writes as UTF-8, and gets its own code page back at the end.
    consoleOutputCodePage = ::GetConsoleOutputCP();
    if (consoleOutputCodePage != 0 && consoleOutputCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(RestoreConsoleCodePage);
    } else {
        consoleOutputCodePage = 0;
    }
    // The arguments as the system holds them, in UTF-16, whatever the code page.
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return args;
    for (int i = 1; i < count; ++i) args.push_back(WideToUtf8(wide[i]));
    ::LocalFree(wide);
    return args;
}

bool WriteText(std::FILE* stream, std::string_view text) {
    const int descriptor = _fileno(stream);
    const HANDLE handle = descriptor >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)) : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // What the stream holds still goes first.
    if (std::fflush(stream) != 0) return false;
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        const std::wstring wide = Utf8ToWide(text);
        DWORD written = 0;
        return ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
               written == wide.size();
    }
    DWORD written = 0;
    return ::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

bool TakesProgressLine(std::FILE* stream) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return false;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
    return ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace tarnwick
