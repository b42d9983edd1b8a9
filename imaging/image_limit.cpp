/*
 * Words the refusal of an oversized image; the limit becomes megabytes by a 20-bit shift, so 256
 * << 20 bytes is shown as 256.
 */
#include "imaging/image_limit.h"

#include "platform/text.h"

namespace tarnwick {

std::wstring ImageTooLargeMessage(const std::wstring& what, std::uint64_t width, std::uint64_t height) {
    return Format(L"%s is %llu x %llu pixels, more than the %llu MB of pixels an image may take.",
                  {what, static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                   static_cast<unsigned long long>(kLargestImageBytes >> 20)});
}

}  // namespace tarnwick
