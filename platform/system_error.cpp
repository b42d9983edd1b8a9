/*
 * Keeps one error code per thread, so threads don't overwrite each other's failures.
 */
#include "platform/system_error.h"

namespace tarnwick {

namespace {
thread_local std::uint32_t lastError = kErrorSuccess;
}

std::uint32_t LastSystemError() { return lastError; }

void SetLastSystemError(std::uint32_t code) { lastError = code; }

}  // namespace tarnwick
