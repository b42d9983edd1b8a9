#pragma once
#include <memory>
#include <string>

#include "platform/binary_file.h"

namespace tarnwick {

// Writes a new version of a packed file without risking the old one: the new bytes go to a
// file of their own in the same folder, which takes the old file's place only on Commit.
// Until then, and after any failure, the old file is there byte for byte.
//
// Nothing is left behind by a rebuild that fails, is interrupted or is killed, at any moment.
// On POSIX the new file has no name until Commit; where the file system can't keep a file
// without a name, and for the moment between naming it and putting it in place, it has a
// hidden name that Ctrl-C and termination remove, and a watching process removes it when the
// program is killed (platform/posix/temporary_names.h). On Windows it is a hidden file that
// the system deletes when the program ends without Commit, however it ends, and that is
// hidden no more once it is in the target's place; one that a kill
// in the moment between two steps of Create or Commit, or a power cut, leaves behind is
// removed by the next Create of the same target. Errors while writing name the target, the
// file the user knows. An existing link in the target's place is replaced, never followed.
class ReplacementFile {
public:
    // Where the new bytes live until Commit. Unnamed is what the program uses; Named is the
    // way of file systems without unnamed files, there to be tested on any file system. On
    // Windows both are the hidden file that is deleted on close.
    enum class Temporary { Unnamed, Named };

    ReplacementFile();
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // False, with the system error set, when the folder takes no new file or the file to
    // replace is read-only. On Windows a file to replace that another program holds open is
    // refused too (sharing violation): it could not be replaced at Commit. Nothing is shown:
    // the caller words the problem (formats/file_in_use.h for a file another program holds).
    bool Create(const std::wstring& target, Temporary temporary = Temporary::Unnamed);
    BinaryFile& File() { return file_; }
    // The file the new one replaces, as Create resolved it.
    const std::wstring& Target() const { return target_; }
    // Puts the new file in the target's place once it is on the disk (the one sync it
    // costs; none while an UnsyncedCommitScope lives). False, with the system error set, on
    // failure; the target is then unchanged. A target the program holds (packed_file_hold.h)
    // is replaced only while it is still the file held.
    bool Commit();

private:
    static bool SyncsOnCommit();

    // What the system's own part keeps about the new file until Commit, with its steps.
    struct Pending;
    void Discard();

    BinaryFile file_;
    std::wstring target_;
    std::unique_ptr<Pending> pending_;
};

// While one lives, Commit puts each new file in place without waiting for its bytes to reach
// the disk. For the files a rebuild makes only to pack them: the packed file is committed with
// its sync afterwards, and after a crash the files are made again from the loose files they
// came from. A failure or an interruption still leaves the old file as it was: the new one
// takes its place only at Commit. Scopes nest.
class UnsyncedCommitScope {
public:
    UnsyncedCommitScope();
    ~UnsyncedCommitScope();
    UnsyncedCommitScope(const UnsyncedCommitScope&) = delete;
    UnsyncedCommitScope& operator=(const UnsyncedCommitScope&) = delete;

private:
    friend class ReplacementFile;
    static int depth_;
};

}  // namespace tarnwick
