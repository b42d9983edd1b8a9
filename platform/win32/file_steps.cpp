#include <windows.h>

#include <unordered_set>

#include "platform/win32/win32_files.h"

namespace tarnwick {

namespace {

struct FileSteps {
    FileSteps() { ::InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    std::unordered_set<HANDLE> open;
};

// Never destroyed: a step may still wait for it while the program ends.
FileSteps& Steps() {
    static FileSteps* steps = new FileSteps;
    return *steps;
}

}  // namespace

FileStep::FileStep() { ::EnterCriticalSection(&Steps().lock); }

FileStep::~FileStep() { ::LeaveCriticalSection(&Steps().lock); }

void NoteFileOpened(HANDLE handle) {
    const FileStep step;
    Steps().open.insert(handle);
}

void NoteFileClosed(HANDLE handle) {
    const FileStep step;
    Steps().open.erase(handle);
}

void StopFileSteps() {
    FileSteps& steps = Steps();
    // Entered and never left.
    ::EnterCriticalSection(&steps.lock);
    for (const HANDLE handle : steps.open) ::CloseHandle(handle);
    steps.open.clear();
}

}  // namespace tarnwick
