#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/family.h"

// The commands a modder runs on single members of a packed file, and the check of a whole
// file: the same for the command line and both windows. Each opens the packed file itself and
// leaves the family's module holding the packed file as it now is; an extract and a verify
// work on a copy of it in a private folder. Messages are shown as the other commands show
// theirs.
namespace tarnwick {

// The form of the images an extract writes.
enum class LooseImages {
    Tga,
    Png  // PNG where it keeps every bit of the image, else TGA, with a message
};

// A loose file holds an edit when the member it is of would pack from it to other bytes than
// the member holds now (an image saved with other header bytes, or as PNG, with the same
// pixels holds none), or when it is a list that differs from the one the extract writes.
struct LooseEdit {
    std::wstring member;               // as listed; for a list, its file name
    std::vector<std::wstring> files;   // the loose files in the folder that hold it
};

// What to do with loose files that hold edits, once they are known and before anything is
// written.
enum class EditAnswer { Overwrite, Keep, Cancel };
using EditQuestion = std::function<EditAnswer(const std::vector<LooseEdit>& edits)>;

// Opens the packed file `path` and writes its loose files into its work folder
// (formats/work_folder.h); given `members`, only theirs, and of the family's manifests those
// that don't exist there yet, whole. An unknown member is refused before anything is written.
// A loose file already there that holds what
// the extract would write, or packs to the same member, is left as it is; for those that
// hold edits `ask` says what to do (left out: they are kept), and `kept` gets the ones kept.
// Cancelled, nothing is written and the extract fails without a message. `written`, where
// given, gets the number of files written there.
bool ExtractFile(const Family& family, const std::wstring& path, const std::vector<std::wstring>& members,
                 LooseImages images = LooseImages::Tga, std::size_t* written = nullptr, const EditQuestion& ask = {},
                 std::vector<LooseEdit>* kept = nullptr);

// ExtractFile of the packed file `path` that the family's module holds from its Open (the
// window's, which lists it), as TGA images: a file gone or changed since is extracted as it was
// read, and the family's own messages say what fails, as the family's Extract has always said.
bool ExtractHeldFile(const Family& family, const std::wstring& path, const std::vector<std::wstring>& members,
                     std::size_t* written, const EditQuestion& ask, std::vector<LooseEdit>* kept);

// A loose file of a member in the work folder of its packed file: its name there (an image
// there in its other form, PNG for TGA, by that name), and whether it is there yet.
struct MemberFile {
    std::wstring name;
    bool there = false;
    bool image = false;  // a TGA or PNG file
};

// The loose files an extract writes for `member` of the packed file `path`, in the order it
// writes them, as its work folder holds them; nothing, after a message, when the file can't be
// read or has no such member. Tried in a private folder: nothing is written in the work folder.
std::optional<std::vector<MemberFile>> MemberLooseFiles(const Family& family, const std::wstring& path,
                                                        const std::wstring& member);

// The members (and lists) of the packed file `path` whose loose files in its work folder hold
// edits, as an extract's question names them; nothing, after a message, when the file can't
// be read. Nothing is written in the work folder.
std::optional<std::vector<LooseEdit>> FindLooseEdits(const Family& family, const std::wstring& path);

// "3 loose files differ from the packed file: A.tga, B.tga, C.wav." naming the files of
// `edits` (the first few, and how many more).
std::wstring EditedFilesMessage(const std::vector<LooseEdit>& edits);

// The family's rebuild of `path`, which it holds or was pointed at, from the loose files in
// its work folder, the current folder. An image NAME.png is taken where NAME.tga is absent; files
// no list names are not looked at. With `changes`, puts there a line for each member whose
// picture is packed at another depth than the file held ("Badge: the 16-bit picture is
// packed as 32-bit."), then what the family's steps say they changed (an alpha channel
// dropped, colours rounded to the levels of an STM file).
bool RebuildFile(const Family& family, const std::wstring& path, std::vector<std::wstring>* changes = nullptr);

// Rebuilds `path` as the rebuild command does: opened first where it exists, so that what a
// rebuild carries over from the file it read is kept; else made anew from the loose files in
// its work folder. `changes`, where given, gets what the rebuild says it changed, as RebuildFile gives it.
bool OpenAndRebuild(const Family& family, const std::wstring& path, std::vector<std::wstring>* changes = nullptr);

// Writes the packed file `path` anew with `member` packed from `source` (a picture, a sound or
// any file, as the member is), through the family's own checks and an atomic replacement;
// every other byte of the file is copied from where it lies. `source` must be a regular file
// of a size the member can have, which is asked before it is opened. A loose file of the
// member in the packed file's work folder is written anew with the new member, with a message.
bool ReplaceMember(const Family& family, const std::wstring& path, const std::wstring& member,
                   const std::wstring& source);

// What a verify found: whether the rebuilt file is byte for byte the file, and lines that say
// so or say what differs.
struct VerifyReport {
    bool identical = false;
    std::vector<std::wstring> lines;
};

// Extracts `path` into a private folder, rebuilds it there and compares; nothing when the
// extract or rebuild failed (after their messages).
std::optional<VerifyReport> VerifyFile(const Family& family, const std::wstring& path);

// The source files that `replace` takes for `member`, as a file dialog's filter; empty when
// the member can't be replaced alone.
std::wstring ReplacementFilter(const Family& family, const std::wstring& member);

}  // namespace tarnwick
