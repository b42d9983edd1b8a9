// Prints what Windows itself reads from each program named on the command line: the strings of
// its version information, its fixed file version and whether it carries an icon, one
// "NAME KEY=VALUE" line each, for the installer test to compare with the project's version.
//   tarnwick-program-resources PROGRAM.exe...
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring BaseName(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool HasIcon(const wchar_t* path) {
  HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return false;
  bool found = false;
  EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */,
                     [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR found) -> BOOL {
                       *reinterpret_cast<bool*>(found) = true;
                       return FALSE;
                     },
                     reinterpret_cast<LONG_PTR>(&found));
  FreeLibrary(module);
  return found;
}

// Returns false when PATH has no readable version information.
bool Report(const wchar_t* path) {
  const std::string name = Utf8(BaseName(path).c_str());
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) {
    std::printf("%s version=none\n", name.c_str());
    return false;
  }
  std::vector<unsigned char> info(size);
  if (!GetFileVersionInfoW(path, 0, size, info.data())) return false;

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
    std::printf("%s fixed=%u.%u.%u.%u\n", name.c_str(), unsigned{HIWORD(fixed->dwFileVersionMS)},
                unsigned{LOWORD(fixed->dwFileVersionMS)}, unsigned{HIWORD(fixed->dwFileVersionLS)},
                unsigned{LOWORD(fixed->dwFileVersionLS)});
  }
  // The strings of the first language the program declares.
  struct Translation { WORD language, code_page; }* translation = nullptr;
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(*translation)) {
    std::printf("%s translation=none\n", name.c_str());
    return false;
  }
  for (const wchar_t* key : {L"ProductName", L"ProductVersion", L"FileVersion", L"FileDescription",
                             L"CompanyName", L"LegalCopyright", L"OriginalFilename"}) {
    wchar_t query[128];
    swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->code_page, key);
    wchar_t* value = nullptr;
    if (VerQueryValueW(info.data(), query, reinterpret_cast<void**>(&value), &length) && value) {
      std::printf("%s %s=%s\n", name.c_str(), Utf8(key).c_str(), Utf8(value).c_str());
    }
  }
  std::printf("%s icon=%s\n", name.c_str(), HasIcon(path) ? "yes" : "no");
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarnwick-program-resources PROGRAM.exe...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (!Report(argv[i])) status = 1;
  }
  return status;
}
