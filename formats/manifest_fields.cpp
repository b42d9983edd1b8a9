/*
 * Turns a manifest line into an entry count: with a limit of 100, "99" gives 99, "100" gives 0.
 */
#include "formats/manifest_fields.h"

#include "platform/text.h"

namespace tarnwick {

std::int32_t ReadManifestCount(TextFile& manifest, std::int32_t limit) {
    std::string line;
    const std::int32_t count = manifest.ReadLine(line) ? ParseDecimal(line) : 0;
    return (count < 1 || count >= limit) ? 0 : count;
}

}  // namespace tarnwick
