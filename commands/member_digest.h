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

// While one lives, MemberDigests gives no digest and reads nothing: a rebuild compares the
// sizes and depths of the members it held and packed, and reading every member's bytes twice
// for digests it does not look at would cost more than the rebuild.
class DigestsLeftOutScope {
public:
    DigestsLeftOutScope();
    ~DigestsLeftOutScope();
    DigestsLeftOutScope(const DigestsLeftOutScope&) = delete;
    DigestsLeftOutScope& operator=(const DigestsLeftOutScope&) = delete;
};

}  // namespace tarnwick
