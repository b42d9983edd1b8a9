#include "formats/write_batch.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bytes;
using test::ReadFileBytes;
using test::TempFolder;

// Whatever the sizes of the pieces, small ones gathered and large ones written straight
// through, the file holds them in order, once each.
TEST(WriteBatchTest, TheFileHoldsEveryPieceInOrder) {
    TempFolder folder;
    constexpr std::size_t kMegabyte = 1 << 20;
    const std::vector<std::vector<std::size_t>> cases = {
        {},
        {0, 5, 0},
        {kMegabyte - 3, 2, 1, 7},
        {10, 2 * kMegabyte + 1, 3},
        {kMegabyte, kMegabyte},
    };
    WriteBatch batch;  // one batch for every file, as a rebuild keeps it
    for (const auto& sizes : cases) {
        SCOPED_TRACE(::testing::PrintToString(sizes));
        Bytes expected;
        BinaryFile file;
        ASSERT_TRUE(file.Create(L"pieces.bin", ShareMode::DenyWrite));
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            Bytes piece(sizes[i]);
            for (std::size_t b = 0; b < piece.size(); ++b) piece[b] = static_cast<std::uint8_t>(i * 31 + b % 251);
            batch.Add(file, piece.data(), piece.size());
            expected.insert(expected.end(), piece.begin(), piece.end());
        }
        batch.Flush(file);
        file.Close();
        EXPECT_TRUE(ReadFileBytes(folder.Path() / "pieces.bin") == expected);
    }
}

}  // namespace
}  // namespace tarnwick
