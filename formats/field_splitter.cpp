/*
 * Cuts one token per call out of a text, with the caller's `position` as the only state kept
 * between calls.
 */
#include "formats/field_splitter.h"

#include "platform/file_error.h"

namespace tarnwick {

std::wstring NextToken(std::wstring_view text, std::wstring_view delimiters, int& position) {
    if (position < 0) throw InvalidArgumentError();
    std::size_t at = static_cast<std::size_t>(position);
    while (at < text.size() && delimiters.find(text[at]) != std::wstring_view::npos) ++at;
    if (at >= text.size()) {
        position = -1;
        return std::wstring();
    }
    const std::size_t end = text.find_first_of(delimiters, at);
    const std::size_t stop = end == std::wstring_view::npos ? text.size() : end;
    // A token that ends the text leaves `position` at its size: "a,b" gives 2, then 3, and -1 only
    // on the third call.
    position = static_cast<int>(end == std::wstring_view::npos ? text.size() : end + 1);
    return std::wstring(text.substr(at, stop - at));
}

}  // namespace tarnwick
