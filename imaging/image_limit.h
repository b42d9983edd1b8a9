#pragma once
#include <cstdint>
#include <string>

// The most memory the pixels of one image may take, whatever a file says about its size.
//
// Every format that builds an image from a file checks its size against this before it
// allocates anything: an image larger than any the game draws is refused with a message
// rather than taking gigabytes (a 25 MB run-length TGA file can claim 32768 × 32768 pixels).
namespace tarnwick {

inline constexpr std::uint64_t kLargestImageBytes = std::uint64_t{256} << 20;

// Whether width × height pixels of `bytesPerPixel` bytes stay within kLargestImageBytes.
// Sizes read from a file may hold any 32-bit value, so the product is never formed.
constexpr bool FitsImageLimit(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel = 4) {
    return width == 0 || height == 0 || bytesPerPixel == 0 ||
           (height <= kLargestImageBytes && width <= kLargestImageBytes / bytesPerPixel / height);
}

// "WHAT is W x H pixels, more than the 256 MB of pixels an image may take."
std::wstring ImageTooLargeMessage(const std::wstring& what, std::uint64_t width, std::uint64_t height);

}  // namespace tarnwick
