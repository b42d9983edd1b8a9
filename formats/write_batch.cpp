/*
 * Pieces gather in one buffer in call order, and the caller's last Flush writes whatever remains.
 */
#include "formats/write_batch.h"

namespace tarnwick {

void WriteBatch::Add(BinaryFile& file, const void* bytes, std::size_t size) {
    if (size == 0) return;
    if (size >= kBatchBytes) {
        // Earlier pieces go out first, so the file keeps the order of the Add calls.
        Flush(file);
        file.Write(bytes, size);
        return;
    }
    if (pending_.capacity() < kBatchBytes) pending_.reserve(kBatchBytes);
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    pending_.insert(pending_.end(), first, first + size);
    if (pending_.size() >= kBatchBytes) Flush(file);
}

void WriteBatch::Flush(BinaryFile& file) {
    if (pending_.empty()) return;
    file.Write(pending_.data(), pending_.size());
    pending_.clear();
}

}  // namespace tarnwick
