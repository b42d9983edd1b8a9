#pragma once
#include <string>

#include "platform/packed_file_hold.h"

namespace tarnwick {

// The packed file a command rewrites, held against other writers for the whole command
// (platform/packed_file_hold.h), with what the user is told: at once when another program or
// command has the file, and at the command's end when its new file was refused because the
// file had changed since it was read. Both files are then as they were.
class HeldForWriting {
public:
    explicit HeldForWriting(const std::wstring& path);
    ~HeldForWriting();
    HeldForWriting(const HeldForWriting&) = delete;
    HeldForWriting& operator=(const HeldForWriting&) = delete;

    bool Held() const { return hold_.Held(); }

private:
    std::wstring path_;
    PackedFileHold hold_;
};

}  // namespace tarnwick
