/*
 * Runs a handler and turns whatever it throws into one message box on the main window and a false
 * result.
 */
#include "platform/error_report.h"

#include <exception>
#include <new>

#include "platform/file_error.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {
void Report(const std::wstring& text, MessageIcon icon) {
    Ui().ShowMessage(text, kProgramTitle, MessageOwner::MainWindow, icon);
}
}  // namespace

bool RunHandler(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const FileError& e) {
        Report(e.Description(), MessageIcon::Stop);
    } catch (const InvalidArgumentError& e) {
        Report(e.Description(), MessageIcon::Stop);
    } catch (const std::bad_alloc&) {
        Report(L"Out of memory.", MessageIcon::Exclamation);
    } catch (...) {
        // Has to stay last, as it takes everything else; the text is general because the type of
        // the error isn't known here.
        Report(L"Command failed.", MessageIcon::Stop);
    }
    return false;
}

}  // namespace tarnwick
