/*
 * Runs one command line of tarnwick-cli from its words to an exit status. The words are first read
 * into a Request, which settles wrong usage before a command starts; then a console user interface
 * is installed, the family is chosen from the file if it was left out, and the request runs inside
 * RunHandler. Results go to the output stream and messages to the error stream. The installed
 * interface points to a local object, so it must be set before the commands run and cleared before
 * the function returns.
 */
#include "cli/cli_command.h"

#include "commands/family.h"
#include "commands/family_commands.h"
#include "commands/family_for_file.h"
#include "commands/loose_watch.h"
#include "commands/member_commands.h"
#include "formats/packed_file_scope.h"
#include "formats/work_folder.h"
#include "platform/console.h"
#include "platform/console_ui.h"
#include "platform/error_report.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

// The family keys are joined from Families(), so a family added to that table shows up here
// without a change. The command texts are fixed and must be kept in step with ReadRequest by hand.
void PrintUsage(std::FILE* to) {
    std::string families;
    for (const Family& family : Families()) {
        families += families.empty() ? "" : ", ";
        families += family.key;
    }
    std::fprintf(to,
                 "Usage: tarnwick-cli [FAMILY] list [--long | --json] FILE\n"
                 "           list the members, one per line, or with what is known of each\n"
                 "       tarnwick-cli [FAMILY] extract [--png] [--overwrite] [--to DIR] FILE [MEMBER...]\n"
                 "           unpack FILE, or only those members, into loose files beside it;\n"
                 "           --png writes PNG images where they keep every bit, else TGA;\n"
                 "           loose files with edits not packed yet are kept unless --overwrite;\n"
                 "           --to DIR writes them into DIR instead (made when missing)\n"
                 "       tarnwick-cli [FAMILY] rebuild [--from DIR] FILE\n"
                 "           pack the loose files beside FILE into it (NAME.png where NAME.tga is absent);\n"
                 "           --from DIR packs those in DIR; FILE is written where it is\n"
                 "       tarnwick-cli [FAMILY] replace FILE MEMBER SOURCE\n"
                 "           write FILE anew with MEMBER taken from SOURCE\n"
                 "       tarnwick-cli [FAMILY] verify FILE\n"
                 "           check that FILE comes back byte for byte from its loose files\n"
                 "       tarnwick-cli [FAMILY] watch [--from DIR] FILE\n"
                 "           rebuild FILE each time its loose files change and settle, until Ctrl-C\n"
                 "       tarnwick-cli --help | --version\n"
                 "FAMILY is one of: %s; left out, it is chosen from FILE as the window chooses.\n"
                 "Messages are printed as 'TITLE: TEXT' lines on standard error.\n"
                 "Exit status: 0 success, 1 the command failed, 2 wrong usage.\n",
                 families.c_str());
}

// The problem comes first and the whole usage after it, both on the error stream, so a program
// reading standard output gets no usage text mixed into its data.
int UsageError(std::FILE* err, const std::string& problem) {
    WriteText(err, "tarnwick-cli: " + problem + "\n");
    PrintUsage(err);
    return kExitUsage;
}

// Writes the list items, one per line whatever a name from the file holds, and nothing a
// terminal would act on; false when standard output can't take them.
bool PrintItems(const std::vector<std::wstring>& items, std::FILE* out) {
    bool written = true;
    for (const std::wstring& item : items) {
        written = WriteText(out, WideToUtf8(EscapeControlCharacters(item)) + "\n");
        if (!written) break;
    }
    // The stream may hold text back, so a full disk or a closed pipe can show up as late as the
    // flush; without it a cut list would count as success.
    if (written && std::fflush(out) == 0 && std::ferror(out) == 0) return true;
    ShowModuleMessage(L"The list could not be written to standard output.");
    return false;
}

bool PrintText(const std::string& text, std::FILE* out, const wchar_t* what);

// Rebuilds `path`, then says on standard output, a line per member, what the rebuild changed
// of the file it held.
bool Rebuild(const Family& family, const std::wstring& path, std::FILE* out) {
    std::vector<std::wstring> changes;
    if (!OpenAndRebuild(family, path, &changes)) return false;
    std::string text;
    for (const std::wstring& line : changes) text += WideToUtf8(line) + "\n";
    // No changes means no output and success. When the report can't be printed the command fails,
    // although the file has been rebuilt by then.
    return text.empty() || PrintText(text, out, L"report");
}

// ReadRequest uses this list to tell a command from a family, and RunRequest treats whatever it
// has no branch for as rebuild, so a word added here needs a branch there.
bool IsCommand(const std::string& word) {
    return word == "list" || word == "extract" || word == "rebuild" || word == "replace" || word == "verify" ||
           word == "watch";
}

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Six characters and the closing zero need 7 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Names is printed by PrintItems; the other two go through ListText.
enum class ListForm { Names, Long, Json };

// The list items with what the family knows of each: "NAME  key=value ..." lines, or one JSON
// array of objects.
std::string ListText(const std::vector<std::wstring>& items, const std::vector<MemberFacts>& facts, ListForm form) {
    std::string text = form == ListForm::Json ? "[" : "";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string name = WideToUtf8(EscapeControlCharacters(items[i]));
        const std::vector<MemberFact> none;
        // Facts are matched to items by position, so a family must report them in list order. An
        // item past the end of the facts, as when a family reports none, is listed by name alone.
        const std::vector<MemberFact>& known = i < facts.size() ? facts[i].facts : none;
        if (form == ListForm::Json) {
            // The comma is written before an item rather than after it, so the last one leaves no
            // trailing comma, which JSON forbids.
            text += (i == 0 ? "\n  {\"name\": " : ",\n  {\"name\": ") + JsonString(name);
            for (const MemberFact& fact : known) text += ", " + JsonString(fact.key) + ": " + std::to_string(fact.value);
            text += "}";
            continue;
        }
        text += name;
        for (std::size_t k = 0; form == ListForm::Long && k < known.size(); ++k) {
            // Two spaces part the name from the facts and one space parts the facts: "pic
            // bytes=400 width=10".
            text += (k == 0 ? "  " : " ") + std::string(known[k].key) + "=" + std::to_string(known[k].value);
        }
        text += "\n";
    }
    // An empty list comes out as "[]" on one line.
    if (form == ListForm::Json) text += items.empty() ? "]\n" : "\n]\n";
    return text;
}

// What the command line asks for, once it is read.
struct Request {
    // Null while FAMILY is left out; RunCli fills it before the request runs.
    const Family* family = nullptr;
    std::string command;
    ListForm listForm = ListForm::Names;
    bool png = false;
    bool overwrite = false;
    std::wstring path;
    // For extract, the members to unpack, with none given for the whole file; for replace, the one
    // member to write.
    std::vector<std::wstring> members;
    std::wstring source;
    // The work folder the loose files go to or come from (--to, --from); empty: FILE's own.
    std::wstring workFolder;
};

// Reads the words after the command; an empty result with `problem` set on wrong usage.
std::optional<Request> ReadRequest(const std::vector<std::string>& args, std::string& problem) {
    Request request;
    std::size_t at = 0;
    // FAMILY may be left out: a family's name is never a command's.
    if (!args.empty() && !IsCommand(args[0])) {
        // A first word that is no command must be a family, so a misspelt command such as "lst" is
        // reported here as an unknown family or command.
        request.family = FindFamily(args[0]);
        if (request.family == nullptr) {
            problem = "unknown family or command '" + args[0] + "'";
            return std::nullopt;
        }
        ++at;
    }
    if (at >= args.size()) {
        problem = "expected a command and FILE";
        return std::nullopt;
    }
    request.command = args[at++];
    if (!IsCommand(request.command)) {
        problem = "unknown command '" + request.command + "'";
        return std::nullopt;
    }
    // One form at most is taken: in "list --long --json FILE" the second option is left as an
    // operand, and the count check below turns the line away.
    if (at < args.size() && request.command == "list" && (args[at] == "--long" || args[at] == "--json")) {
        request.listForm = args[at++] == "--long" ? ListForm::Long : ListForm::Json;
    }
    // The options of extract, rebuild and watch, in any order before FILE.
    const char* folderOption = request.command == "extract"                               ? "--to"
                               : request.command == "rebuild" || request.command == "watch" ? "--from"
                                                                                            : nullptr;
    // Takes options up to the first word that isn't one. An option given twice fails its "not set
    // yet" test and ends up as an unknown option. Words after FILE are not looked at here, so in
    // "extract a.azp --png" the last word is a member name. Commands without a folder option stop
    // at once.
    while (at < args.size()) {
        if (request.command == "extract" && args[at] == "--png" && !request.png) {
            request.png = true;
            ++at;
        } else if (request.command == "extract" && args[at] == "--overwrite" && !request.overwrite) {
            request.overwrite = true;
            ++at;
        } else if (folderOption != nullptr && args[at] == folderOption && request.workFolder.empty()) {
            // An empty folder is refused because an empty workFolder means that no folder was
            // given.
            if (at + 1 >= args.size() || args[at + 1].empty()) {
                problem = std::string(folderOption) + " needs a folder";
                return std::nullopt;
            }
            request.workFolder = FullPath(Utf8ToWide(args[at + 1]));
            at += 2;
        } else if (folderOption != nullptr && args[at].starts_with("--")) {
            problem = "unknown option '" + args[at] + "' of " + request.command;
            return std::nullopt;
        } else {
            break;
        }
    }
    std::vector<std::string> operands(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
    const std::size_t count = operands.size();
    // Extract needs FILE and may name members, replace needs exactly its three operands, and the
    // other commands take FILE alone.
    const bool fits = request.command == "extract" ? count >= 1 : request.command == "replace" ? count == 3 : count == 1;
    if (!fits) {
        problem = request.command == "replace" ? "expected replace FILE MEMBER SOURCE"
                  : request.command == "extract" ? "expected extract FILE [MEMBER...]"
                                                 : "expected " + request.command + " FILE";
        return std::nullopt;
    }
    if (operands[0].empty()) {
        problem = "FILE is empty";
        return std::nullopt;
    }
    request.path = FullPath(Utf8ToWide(operands[0]));
    if (request.command == "extract") {
        for (std::size_t i = 1; i < count; ++i) request.members.push_back(Utf8ToWide(operands[i]));
    } else if (request.command == "replace") {
        request.members.push_back(Utf8ToWide(operands[1]));
        if (operands[2].empty()) {
            problem = "SOURCE is empty";
            return std::nullopt;
        }
        request.source = FullPath(Utf8ToWide(operands[2]));
    }
    return request;
}

// The flush belongs to the test, as in PrintItems. The word in `what` names the text in the
// message, so a failed report reads differently from a failed list.
bool PrintText(const std::string& text, std::FILE* out, const wchar_t* what) {
    if (WriteText(out, text) && std::fflush(out) == 0 && std::ferror(out) == 0) return true;
    ShowModuleMessage(Format(L"The %s could not be written to standard output.", {std::wstring(what)}));
    return false;
}

// Makes the folder that --to or --from names the work folder of FILE, creating it when it is
// missing. False, after saying why, when it can't be made.
bool UseWorkFolder(const Request& request) {
    if (request.workFolder.empty()) return true;
    if (!CreateFolders(request.workFolder)) {
        ShowCommandMessage(Format(L"The folder '%s' can't be made.", {EscapeControlCharacters(request.workFolder)}));
        return false;
    }
    // Set before a command runs, so that its reads and writes of loose files can find the folder.
    SetWorkFolder(request.path, request.workFolder);
    return true;
}

// Returns whether the command did its work. A verify that runs through but finds differences still
// returns true and says so in `identical`, which the other commands leave as it was. The family
// must be filled in by now.
bool RunRequest(const Request& request, std::FILE* out, bool& identical) {
    // One command, one open of the packed file for all its reads.
    const PackedFileScope reads;
    const Family& family = *request.family;
    const std::string& command = request.command;
    if (!UseWorkFolder(request)) return false;
    if (command == "list") {
        const std::optional<std::vector<std::wstring>> items = OpenFamilyFile(family, request.path);
        if (!items) return false;
        if (request.listForm == ListForm::Names) return PrintItems(*items, out);
        const std::vector<MemberFacts> facts = family.memberFacts != nullptr ? family.memberFacts() : std::vector<MemberFacts>{};
        return PrintText(ListText(*items, facts, request.listForm), out, L"list");
    }
    if (command == "extract") {
        // The answer is fixed by the command line because nobody can be asked in the middle of a
        // run.
        const EditAnswer answer = request.overwrite ? EditAnswer::Overwrite : EditAnswer::Keep;
        std::vector<LooseEdit> kept;
        const bool extracted = ExtractFile(family, request.path, request.members,
                                           request.png ? LooseImages::Png : LooseImages::Tga, nullptr,
                                           [answer](const std::vector<LooseEdit>&) { return answer; }, &kept);
        if (!kept.empty()) ShowCommandMessage(EditedFilesMessage(kept) + L" They are kept: give --overwrite to write over them.");
        // Kept edits make the command fail even when the extraction itself succeeded, so a script
        // notices that some loose files are not those of the packed file.
        return extracted && kept.empty();
    }
    if (command == "replace") return ReplaceMember(family, request.path, request.members.front(), request.source);
    if (command == "verify") {
        const std::optional<VerifyReport> report = VerifyFile(family, request.path);
        if (!report) return false;
        std::string text;
        for (const std::wstring& line : report->lines) text += WideToUtf8(line) + "\n";
        identical = report->identical;
        return PrintText(text, out, L"report");
    }
    if (command == "watch") {
        WatchAndRebuild(
            family, request.path,
            [out](const std::wstring& line) {
                std::fprintf(out, "%s\n", WideToUtf8(line).c_str());
                // Flushed line by line, because a watch goes on for long and a reader at the other
                // end of a pipe would otherwise wait for a full buffer.
                std::fflush(out);
            },
            [] { return true; });
        return true;
    }
    // Rebuild is what remains: ReadRequest lets through no word outside IsCommand.
    return Rebuild(family, request.path, out);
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
    std::string problem;
    std::optional<Request> request = ReadRequest(args, problem);
    if (!request) return UsageError(err, problem);

    // Usage errors were printed straight to the error stream above; from here on messages go
    // through this object, which lives as long as this call.
    ConsoleUi console(err);
    SetUi(&console);
    if (request->family == nullptr) {
        request->family = FamilyForFile(request->path);
        if (request->family == nullptr) {
            ShowCommandMessage(UnknownFileKindMessage(request->path));
            SetUi(nullptr);
            return kExitUsage;
        }
    }
    bool succeeded = false;
    // Starts true so that the commands that compare nothing don't fail the final test.
    bool identical = true;
    const bool ranToEnd = RunHandler([&] { succeeded = RunRequest(*request, out, identical); });
    SetUi(nullptr);
    // Success takes all three: the handler ran to its end, the command did its work, and a verify
    // found no difference.
    return ranToEnd && succeeded && identical ? kExitSuccess : kExitFailed;
}

}  // namespace tarnwick
