#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text_file.h"

// The rules every manifest and every fixed name field of a packed file follow.
namespace tarnwick {

// Reads the count line of a manifest: its decimal value when it is at least 1 and below
// `limit`, otherwise (and when there is no line) 0.
std::int32_t ReadManifestCount(TextFile& manifest, std::int32_t limit);

// The text of a NUL-terminated name field, up to its terminator or the field's end.
template <std::size_t N>
std::string NameFieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Stores `name` in a name field with its terminator and zeroes the rest; false, leaving
// the field as it was, when the name doesn't fit.
template <std::size_t N>
bool SetNameField(char (&field)[N], std::string_view name) {
    if (name.size() >= N) return false;
    std::memset(field, 0, N);
    std::memcpy(field, name.data(), name.size());
    return true;
}

}  // namespace tarnwick
