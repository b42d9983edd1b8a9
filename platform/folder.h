#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Folder services and the letter-case rule for file names.
//
// Windows file names ignore letter case and the program relies on it (a member "FXDATA.FX"
// is the file "FXData.fx"). On a case-sensitive file system, a name is looked up as given
// first; when nothing of that exact name exists, an entry of its folder that matches it
// ignoring case is used instead (the first of them in sorting order when there are several).
// While a command runs, each folder is read once for this (folder_index.h).
namespace tarnwick {

// The path in UTF-8: the file system's encoding on POSIX, and the code page of the C runtime
// on Windows, where the program's manifest makes it UTF-8.
std::string NativePath(const std::wstring& path);

// The existing file or folder that `path` names under the letter-case rule, or `path`
// itself when there is none.
std::wstring ResolveName(const std::wstring& path);

// The folder part of a path: everything up to and including its last '/' or '\'; empty
// when the path has neither.
std::wstring FolderPart(const std::wstring& path);

// The part after the folder part.
std::wstring FileNamePart(const std::wstring& path);

// The separator of the paths the program builds and shows: '/' on POSIX, '\' on Windows.
wchar_t PathSeparator();

// Joins a folder and a name with PathSeparator, unless the folder is empty or already ends in
// a separator.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// Whether a path names its file without the current folder: "/..." on POSIX; "C:\...",
// "C:/..." and "\\server\share\..." on Windows.
bool IsAbsolutePath(const std::wstring& path);

// `path` made whole as the system makes a path given to a program whole: a relative path
// joined to the current folder; on Windows also a path on a drive's own current folder
// ("C:KRImages.pix") and one from the current drive's root ("\KRImages.pix"), as
// GetFullPathNameW resolves them. The one place where the program completes a path.
std::wstring FullPath(const std::wstring& path);

std::wstring CurrentFolder();
// False, with the system error set, when the folder can't be made current.
bool SetCurrentFolder(const std::wstring& folder);
// The folder that holds the running program.
std::wstring ExecutableFolder();

bool FileExists(const std::wstring& path);

// Makes the folder `folder` with the folders it lies in, where they are missing. True when
// the folder is there at the end.
bool CreateFolders(const std::wstring& folder);

// What stands at a path, asked before anything opens it: opening a fifo for reading waits
// for a writer that may never come, and a device gives bytes without end. A link is followed.
enum class FileKind { Missing, Regular, Folder, Fifo, Device, Other };
struct FileKindAndSize {
    FileKind kind = FileKind::Missing;
    std::uint64_t size = 0;  // of a regular file
};
// Under the letter-case rule; nothing is opened for reading or writing.
FileKindAndSize FileKindOf(const std::wstring& path);

// Whether an existing file carries no write permission at all: the read-only attribute of
// this platform. Such a file is never written, even by a user whose rights would allow it.
// A symbolic link is not a read-only file: an output replaces it and never writes through it.
bool IsReadOnlyFile(const std::wstring& path);

// Whether `path` is a regular file itself, not a symbolic link to one nor a folder or device:
// a file of the user's that an output may leave as it is (a link it replaces instead).
bool IsPlainFile(const std::wstring& path);

// Whether two names reach the same existing file under the letter-case rule.
bool IsSameFile(const std::wstring& a, const std::wstring& b);

// Deletes a file under the letter-case rule; false with the system error set on failure. A
// file the program has open for reading is not deleted (sharing violation).
bool DeleteFileByName(const std::wstring& path);

// Whether `name` matches a pattern of '*' and '?', ignoring letter case.
bool WildcardMatch(const std::wstring& pattern, const std::wstring& name);

// The names (without folder) of the files in the pattern's folder that match its last part,
// sorted by name.
std::vector<std::wstring> FindFiles(const std::wstring& pattern);

// Whether a name taken from a packed file, a manifest or a description may be used as a file
// name in the current folder: not empty, not "." or "..", no '/' or '\', no drive, no
// control character, and nothing Windows cannot hold as a file name (any of < > : " | ? *,
// a trailing dot or space, a device name such as CON, NUL, COM1 or LPT1 with or without an
// extension). Such names cannot leave the folder they are written to, and a folder of them
// can be copied to Windows and back unchanged.
bool IsPlainFileName(const std::wstring& name);

}  // namespace tarnwick
