/*
 * Reads and writes 8-bit text by lines over a BinaryFile, with one buffer that holds either bytes
 * read ahead or output still to be written, as writing_ tells. Opening for reading settles the
 * encoding before the first line; each ReadLine then takes raw bytes from ReadRawLine, which
 * refills through FillBuffer, and converts them. Output gathers in Write and reaches the file
 * through Flush, at the latest in Close. Each way of opening closes the earlier file first.
 */
#include "platform/text_file.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/file_error.h"
#include "platform/text.h"

namespace tarnwick {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkSize = 3;
}

TextFile::~TextFile() {
    // A destructor must not throw: what is still buffered is written if it can be.
    try {
        // A caller that must learn of a failed write has to call Close itself, since the error
        // ends here.
        Close();
    } catch (...) {
    }
}

bool TextFile::OpenForReading(const std::wstring& path, ShareMode share) {
    // Comes before writing_ is reset, because Close flushes an earlier output only while writing_
    // is still true.
    Close();
    buffer_.clear();
    bufferPos_ = 0;
    bufferStart_ = 0;
    atEnd_ = false;
    writing_ = false;
    utf8_ = false;
    textStart_ = 0;
    if (!file_.OpenForReading(path, share)) return false;
    FindEncoding();
    return true;
}

void TextFile::FindEncoding() {
    std::string piece(kBufferSize, '\0');
    std::size_t got = file_.Read(piece.data(), piece.size());
    if (got >= kByteOrderMarkSize && piece.compare(0, kByteOrderMarkSize, kByteOrderMark) == 0) {
        utf8_ = true;
        textStart_ = kByteOrderMarkSize;
    } else {
        // The whole file is looked at once here, a piece at a time, before its first line is
        // read: a list's first character beyond ASCII may stand on its last line.
        std::string carried;
        bool nonAscii = false;
        bool valid = true;
        // A sequence cut by the end of a piece is scanned again with the next one: after a piece
        // ending in E2 82, those two bytes wait in `carried` until AC completes the character.
        while (valid && got > 0) {
            carried.append(piece, 0, got);
            const Utf8Scan scan = ScanUtf8(carried);
            valid = scan.valid;
            nonAscii = nonAscii || scan.nonAscii;
            carried.erase(0, carried.size() - scan.unfinished);
            got = file_.Read(piece.data(), piece.size());
        }
        // Bytes still carried mean the file ends inside a sequence, so it is read in the code
        // page.
        utf8_ = valid && carried.empty() && nonAscii;
    }
    SeekToLine(textStart_);
}

void TextFile::SeekToLine(std::uint64_t position) {
    // With a byte order mark, position 0 becomes 3, so the mark never shows up in a line.
    position = std::max(position, textStart_);
    file_.Seek(static_cast<std::int64_t>(position));
    buffer_.clear();
    bufferPos_ = 0;
    bufferStart_ = position;
    atEnd_ = false;
}

bool TextFile::Create(const std::wstring& path, ShareMode share) {
    Close();
    buffer_.clear();
    writing_ = true;
    return file_.Create(path, share);
}

bool TextFile::OpenForAppend(const std::wstring& path, ShareMode share) {
    Close();
    buffer_.clear();
    writing_ = true;
    return file_.OpenForAppend(path, share);
}

bool TextFile::FillBuffer() {
    if (atEnd_) return false;
    // Unread bytes move to the front and bufferStart_ grows by what is dropped, so LinePosition is
    // unchanged. At bufferPos_ 65000 of 65536, 536 bytes stay and new ones follow them.
    buffer_.erase(0, bufferPos_);
    bufferStart_ += bufferPos_;
    bufferPos_ = 0;
    const std::size_t old = buffer_.size();
    buffer_.resize(old + kBufferSize);
    const std::size_t got = file_.Read(buffer_.data() + old, kBufferSize);
    buffer_.resize(old + got);
    if (got == 0) atEnd_ = true;
    return got > 0;
}

bool TextFile::ReadLine(std::string& line) {
    if (!ReadRawLine(line)) return false;
    if (!utf8_) return true;
    const std::wstring text = Utf8ToWide(line);
    if (const std::size_t at = FirstCharacterNotInAnsi(text); at != std::wstring::npos) {
        // A character beyond U+FFFF takes two units, such as D83D DE00, and the error must show
        // both.
        const bool pair = at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF;
        throw FileError::CharacterNotInAnsi(file_.Path(), text, text.substr(at, pair ? 2 : 1));
    }
    line = WideToAnsi(text);
    return true;
}

bool TextFile::ReadLine(std::wstring& line) {
    std::string raw;
    if (!ReadRawLine(raw)) return false;
    line = utf8_ ? Utf8ToWide(raw) : AnsiToWide(raw);
    return true;
}

bool TextFile::ReadRawLine(std::string& line) {
    line.clear();
    if (!file_.IsOpen() || writing_) return false;
    for (;;) {
        // Searched again after each refill, so a line may outgrow one piece and a CR LF split
        // between two is still removed whole.
        const std::size_t newline = buffer_.find('\n', bufferPos_);
        if (newline != std::string::npos) {
            line.assign(buffer_, bufferPos_, newline - bufferPos_);
            bufferPos_ = newline + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        if (!FillBuffer()) {
            if (bufferPos_ >= buffer_.size()) return false;
            line.assign(buffer_, bufferPos_, std::string::npos);
            bufferPos_ = buffer_.size();
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
    }
}

void TextFile::Write(std::string_view text) {
    for (char c : text) {
        if (c == '\n') buffer_ += '\r';
        buffer_ += c;
    }
    if (buffer_.size() >= kBufferSize) Flush();
}

void TextFile::Flush() {
    // Taken out first, so that text whose writing failed is not written a second time.
    const std::string text = std::move(buffer_);
    buffer_.clear();
    if (!text.empty() && file_.IsOpen()) file_.Write(text.data(), text.size());
}

void TextFile::Close() {
    // The file is closed even when its last text can't be written; the error still reaches
    // the caller.
    std::exception_ptr failure;
    try {
        // When reading, the buffer holds the file's own bytes, which must not be written.
        if (writing_ && file_.IsOpen()) Flush();
    } catch (...) {
        failure = std::current_exception();
    }
    buffer_.clear();
    bufferPos_ = 0;
    file_.Close();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tarnwick
