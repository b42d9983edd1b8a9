#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/binary_file.h"

namespace tarnwick {

// Digests of byte ranges of one packed file, read through the file the command holds open: a
// verify tells by them which members came back with other bytes.
class MemberDigests {
public:
    explicit MemberDigests(const std::wstring& packedFilePath);

    // The digest of `size` bytes at `offset`; nothing when they don't lie in the file or
    // can't be read.
    std::optional<std::uint64_t> Of(std::uint64_t offset, std::uint64_t size);

private:
    std::shared_ptr<BinaryFile> file_;
    std::uint64_t length_ = 0;
};

}  // namespace tarnwick
