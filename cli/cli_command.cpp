#include "cli/cli_command.h"

#include "commands/family.h"
#include "commands/family_commands.h"
#include "platform/console_ui.h"
#include "platform/error_report.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

void PrintUsage(std::FILE* to) {
    std::string families;
    for (const Family& family : Families()) {
        families += families.empty() ? "" : ", ";
        families += family.key;
    }
    std::fprintf(to,
                 "Usage: tarnwick-cli FAMILY list    FILE   list the members, one per line\n"
                 "       tarnwick-cli FAMILY extract FILE   unpack FILE into loose files beside it\n"
                 "       tarnwick-cli FAMILY rebuild FILE   pack the loose files beside FILE into it\n"
                 "       tarnwick-cli --help | --version\n"
                 "FAMILY is one of: %s.\n"
                 "Messages are printed as 'TITLE: TEXT' lines on standard error.\n"
                 "Exit status: 0 success, 1 the command failed, 2 wrong usage.\n",
                 families.c_str());
}

int UsageError(std::FILE* err, const std::string& problem) {
    std::fprintf(err, "tarnwick-cli: %s\n", problem.c_str());
    PrintUsage(err);
    return kExitUsage;
}

std::wstring AbsolutePath(const std::string& file) {
    const std::wstring path = Utf8ToWide(file);
    if (IsAbsolutePath(path)) return path;
    return JoinPath(CurrentFolder(), path);
}

// Writes the list items, one per line whatever a name from the file holds, and nothing a
// terminal would act on; false when standard output can't take them.
bool PrintItems(const std::vector<std::wstring>& items, std::FILE* out) {
    for (const std::wstring& item : items) {
        if (std::fprintf(out, "%s\n", WideToUtf8(EscapeControlCharacters(item)).c_str()) < 0) break;
    }
    if (std::fflush(out) == 0 && std::ferror(out) == 0) return true;
    ShowModuleMessage(L"The list could not be written to standard output.");
    return false;
}

bool Rebuild(const Family& family, const std::wstring& path) {
    if (FileExists(path)) {
        if (!OpenFamilyFile(family, path)) return false;
    } else {
        if (!EnterFolderOf(path)) return false;
        family.setPackedFilePath(path);
    }
    return RunFamilySteps(family.rebuildSteps);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        PrintUsage(out);
        return kExitSuccess;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::fprintf(out, "tarnwick-cli %s\n", TARNWICK_VERSION);
        return kExitSuccess;
    }
    if (args.size() != 3) return UsageError(err, "expected FAMILY, a command and FILE");
    const Family* family = FindFamily(args[0]);
    if (family == nullptr) return UsageError(err, "unknown family '" + args[0] + "'");
    const std::string& command = args[1];
    if (command != "list" && command != "extract" && command != "rebuild") {
        return UsageError(err, "unknown command '" + command + "'");
    }
    if (args[2].empty()) return UsageError(err, "FILE is empty");
    const std::wstring path = AbsolutePath(args[2]);

    ConsoleUi console(err);
    SetUi(&console);
    bool succeeded = false;
    const bool ranToEnd = RunHandler([&] {
        if (command == "list") {
            const std::optional<std::vector<std::wstring>> items = OpenFamilyFile(*family, path);
            succeeded = items && PrintItems(*items, out);
        } else if (command == "extract") {
            succeeded = OpenFamilyFile(*family, path) && RunExtractSteps(*family);
        } else {
            succeeded = Rebuild(*family, path);
        }
    });
    SetUi(nullptr);
    return ranToEnd && succeeded ? kExitSuccess : kExitFailed;
}

}  // namespace tarnwick
