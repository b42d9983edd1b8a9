#pragma once
#include <string>
#include <string_view>

namespace tarnwick {

// The manifest field splitter. Starting at `position` (0 for the first call), skips every
// delimiter, returns the text up to the next delimiter or the end, and moves `position` just
// past that delimiter. When nothing but delimiters remains it returns an empty token and
// sets `position` to -1; a call with position -1 throws InvalidArgumentError.
std::wstring NextToken(std::wstring_view text, std::wstring_view delimiters, int& position);

}  // namespace tarnwick
