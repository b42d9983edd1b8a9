/*
 * Serialises name and data pairs into one archive image in memory: the first pass writes the
 * directory while adding up offsets, the second appends the data in the same order.
 */
#include "tests/support/archive_builder.h"

#include "tests/support/effects_fixtures.h"

namespace tarnwick::test {

Bytes BuildAzp(const std::vector<Member>& members) {
    ByteWriter w;
    w.I32(static_cast<std::int32_t>(members.size()));
    // The data starts after the count and the directory: three members give 4 + 264 * 3 = 796.
    std::uint32_t offset = 4 + 264 * static_cast<std::uint32_t>(members.size());
    for (const auto& [name, data] : members) {
        w.Field(name, 256).U32(offset).U32(static_cast<std::uint32_t>(data.size()));
        offset += static_cast<std::uint32_t>(data.size());
    }
    for (const auto& member : members) w.Append(member.second);
    return w.Data();
}

std::vector<Member> SampleMembers() {
    return {{"a.bin", {1, 2, 3, 4, 5}}, {"b.bin", {0xFF, 0x00, 0x80}}, {"FXData.fx", FxDataBytes({})}};
}

}  // namespace tarnwick::test
