/*
 * Gives a millisecond tick count from the steady clock, or from a replacement function while one
 * is set.
 */
#include "platform/clock.h"

#include <chrono>
#include <utility>

namespace tarnwick {

namespace {
std::function<std::uint32_t()>& Source() {
    static std::function<std::uint32_t()> source;
    return source;
}
}  // namespace

std::uint32_t TickCount() {
    if (Source()) return Source()();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, which makes the count wrap.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetTickSource(std::function<std::uint32_t()> source) { Source() = std::move(source); }

}  // namespace tarnwick
