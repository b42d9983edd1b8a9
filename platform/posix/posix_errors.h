#pragma once
#include <cstdint>
#include <string>

// POSIX error numbers as the Windows codes the program shows (system_error.h).
namespace tarnwick {

std::uint32_t SystemErrorFromErrno(int errnoValue);

// The code for a failed open, create or delete of `path`. POSIX reports a missing folder like
// a missing file; Windows tells them apart (3 and 2).
std::uint32_t SystemErrorForPath(int errnoValue, const std::wstring& path);

}  // namespace tarnwick
