/*
 * Hashes byte ranges of one packed file, opened once at construction and read in 64 KB steps,
 * while a count shared by the whole program can switch the hashing off.
 */
#include "commands/member_digest.h"

#include <array>

#include "formats/packed_file_scope.h"
#include "platform/file_error.h"

namespace tarnwick {

namespace {

// A count instead of a flag lets scopes nest: digests come back when the last one ends.
int digestsLeftOut = 0;

}  // namespace

DigestsLeftOutScope::DigestsLeftOutScope() { ++digestsLeftOut; }
DigestsLeftOutScope::~DigestsLeftOutScope() { --digestsLeftOut; }

MemberDigests::MemberDigests(const std::wstring& packedFilePath) : file_(OpenPackedFileForCommand(packedFilePath)) {
    if (file_->IsOpen()) length_ = file_->Length();
}

std::optional<std::uint64_t> MemberDigests::Of(std::uint64_t offset, std::uint64_t size) {
    // The offset is tested first, so the subtraction can't wrap, as offset + size could for a huge
    // size. A range of 0 bytes passes and gives the starting value.
    if (digestsLeftOut != 0 || !file_->IsOpen() || offset > length_ || size > length_ - offset) return std::nullopt;
    // FNV-1a: enough to tell changed bytes from unchanged ones, which is all it is asked.
    std::uint64_t digest = 14695981039346656037ULL;
    try {
        file_->Seek(static_cast<std::int64_t>(offset));
        std::array<unsigned char, 65536> buffer;
        while (size > 0) {
            const std::size_t step = size < buffer.size() ? static_cast<std::size_t>(size) : buffer.size();
            if (file_->Read(buffer.data(), step) != step) return std::nullopt;
            for (std::size_t i = 0; i < step; ++i) digest = (digest ^ buffer[i]) * 1099511628211ULL;
            size -= step;
        }
    } catch (const FileError&) {
        return std::nullopt;
    }
    return digest;
}

}  // namespace tarnwick
