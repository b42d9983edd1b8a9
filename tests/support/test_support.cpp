/*
 * Holds the part of the test helpers that standard C++ can do: cleaning up the temporary folder,
 * reading and writing whole files, wording error messages and building byte fixtures. The file
 * helpers open in binary mode, so bytes pass unchanged on every system. ByteWriter's methods
 * append to one buffer and return the writer, so calls chain in the order of the file's layout.
 */
#include "tests/support/test_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/system_error.h"
#include "platform/text.h"

namespace tarnwick::test {

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The current folder is left first, because Windows won't remove a folder that is in use as
    // one. The owner's rights are then added back, in case a test took them from the folder, or
    // its entries could not be deleted. Errors are dropped, as a destructor must not throw.
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::wstring TempFolder::File(const std::string& name) const { return (path_ / name).wstring(); }

Bytes ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take every byte, where formatted reading would skip white space. A
    // file that can't be opened gives an empty result, the same as an empty file.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring ErrorMessage(std::uint32_t code, std::wstring_view doing) {
    return L"Error " + std::to_wstring(code) + L" " + std::wstring(doing) + L" (" + SystemErrorText(code) + L").";
}

std::string ErrorMessageUtf8(std::uint32_t code, std::wstring_view doing) { return WideToUtf8(ErrorMessage(code, doing)); }

std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderListing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // The directory iterator gives entries in no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteFileText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

ByteWriter& ByteWriter::U8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

ByteWriter& ByteWriter::U16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

ByteWriter& ByteWriter::U32(std::uint32_t v) {
    // Lowest byte first: 0x11223344 is written as 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
    return *this;
}

ByteWriter& ByteWriter::Append(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::Ascii(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

ByteWriter& ByteWriter::Field(std::string_view text, std::size_t size) {
    // Field("ab", 4) gives 61 62 00 00, and Field("abcd", 2) gives 61 62 with no zero at the end.
    for (std::size_t i = 0; i < size; ++i) bytes_.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    return *this;
}

ByteWriter& ByteWriter::Zeros(std::size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
}

}  // namespace tarnwick::test
