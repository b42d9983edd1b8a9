#pragma once
#include <cstdint>
#include <functional>

namespace tarnwick {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the system tick count.
std::uint32_t TickCount();

// Replaces the tick source, so timing rules can be tested exactly; an empty function puts
// the system clock back.
void SetTickSource(std::function<std::uint32_t()> source);

}  // namespace tarnwick
