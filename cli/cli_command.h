#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace tarnwick {

// Exit codes of tarnwick-cli.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// tarnwick-cli FAMILY list|extract|rebuild FILE, or --help, or --version. The commands do
// what the dialog's Open, Extract and Rebuild do, in FILE's folder; every message box is a
// "TITLE: TEXT" line on `err`, and `list` writes the list-box items to `out`.
int RunCli(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace tarnwick
