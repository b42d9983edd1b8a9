#pragma once
#include <memory>
#include <string>

namespace tarnwick {

// Keeps a packed file from other writers while one command rewrites it, and keeps the command
// from putting its new file in the place of one it did not read.
//
// While the hold lives, another hold of the same file, in this program or another, is refused;
// on POSIX that is an advisory lock that every program honouring such locks respects, on
// Windows the file is also shared for reading only, so no other program opens it to write.
// A ReplacementFile committed to the held file first checks that the file there is still the
// one held (the same file, of the same size and modification time); when it is not, the
// commit is refused and both files stay as they are. After a commit the hold is on the new
// file. A file that is not there yet is held as absent: a commit is refused once one is.
class PackedFileHold {
public:
    explicit PackedFileHold(const std::wstring& path);
    ~PackedFileHold();
    PackedFileHold(const PackedFileHold&) = delete;
    PackedFileHold& operator=(const PackedFileHold&) = delete;

    // False when another hold has the file (system error kErrorLockViolation) or, on Windows,
    // another program has it open to write, or without sharing it (kErrorSharingViolation).
    // A file the hold cannot open for another reason is held by its identity alone, so that
    // the command meets that reason where it would have.
    bool Held() const { return held_; }
    // Whether a commit to the file was refused because the file was no longer the one held.
    bool CommitRefused() const;

    // The system's part, shared with the replacement file's commit.
    struct State;

private:
    std::unique_ptr<State> state_;
    bool held_ = false;
};

// Whether another program has the file at `path` open in a way that keeps this one from
// reading or replacing it (Windows only; on POSIX nothing is ever held that way).
bool InUseByAnotherProgram(const std::wstring& path);

}  // namespace tarnwick
