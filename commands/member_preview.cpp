/*
 * Draws an archive member on the canvas by what its content turns out to be. The member is tried
 * as a WAV first; failing that, its opening bytes are read and judged as text. A sound is
 * described and then played, unless selecting it has just stopped it. Text is split into lines,
 * and each is spread, escaped and cut to the canvas's width.
 */
#include "commands/member_preview.h"

#include <algorithm>
#include <optional>

#include "archive/packing_list.h"
#include "formats/checked_reader.h"
#include "imaging/preview_drawing.h"
#include "platform/file_error.h"
#include "platform/sound_output.h"
#include "platform/text.h"
#include "sounds/sound_preview.h"
#include "sounds/wav_file.h"

namespace tarnwick {

namespace {

constexpr int kTabColumns = 4;

bool IsLineEnd(std::uint8_t byte) { return byte == '\n' || byte == '\r'; }

bool IsLayoutControl(std::uint8_t byte) { return byte == '\t' || IsLineEnd(byte) || byte == '\f'; }

// One line as shown: tabs spread to their columns, then control characters escaped.
std::wstring ShownLine(std::span<const std::uint8_t> bytes, std::size_t maxColumns) {
    std::string spread;
    for (const std::uint8_t byte : bytes) {
        if (byte == '\t') {
            // Fills to the next multiple of four: after "ab" a tab adds 2 spaces, and at column 4
            // it adds a full 4.
            spread.append(kTabColumns - spread.size() % kTabColumns, ' ');
        } else {
            spread += static_cast<char>(byte);
        }
        // Escapes only lengthen a line, so what lies past this is cut anyway.
        if (spread.size() > maxColumns) break;
    }
    std::wstring line = EscapeControlCharacters(AnsiToWide(spread));
    if (line.size() > maxColumns) {
        static constexpr std::wstring_view kCut = L"...";
        // The dots count towards the width: at 10 columns 7 characters stay before "...", while at
        // 2 columns the text goes and ".." is left.
        line.resize(maxColumns > kCut.size() ? maxColumns - kCut.size() : 0);
        line += kCut.substr(0, maxColumns - line.size());
    }
    return line;
}

void PreviewText(Canvas& canvas, PackedBytes& member, const std::wstring& itemText,
                 std::span<const std::uint8_t> start) {
    // Tested before the caption is begun, so that a binary member leaves the canvas untouched.
    if (!LooksLikePlainText(start)) return;
    // Taken from the reader, not from `start`, so the caption gives the full size even when only
    // the first bytes were read.
    const long long size = static_cast<long long>(member.Reader().Length());
    BeginCaptionedPreview(&canvas, Format(L"%s: %lld %s", {ShownName(itemText), size,
                                                           std::wstring(size == 1 ? L"byte" : L"bytes")}));
    DrawPreviewLines(&canvas, TextPreviewLines(start, PreviewLinesThatFit(canvas), PreviewColumnsThatFit(canvas)));
}

PreviewRequest PreviewWav(Canvas& canvas, PackedBytes& member, const std::wstring& itemText, const WavLayout& layout,
                          bool stoppedItsSound) {
    ShowSoundDescription(&canvas, itemText, layout.format, layout.dataSize);
    if (stoppedItsSound) return {};
    std::vector<std::uint8_t> samples;
    // With no samples, or when they can't be read, the description stays on the canvas and the
    // request still says shown.
    if (layout.dataSize > 0 && member.Reader().ReadBytesAt(layout.dataOffset, layout.dataSize, samples)) {
        PlaySamples(layout.format, std::move(samples));
    }
    return SoundPreviewRequest(true, itemText);
}

}  // namespace

bool LooksLikePlainText(std::span<const std::uint8_t> bytes) {
    // An empty member therefore gets no preview, not even a caption.
    if (bytes.empty()) return false;
    std::size_t controls = 0;
    for (const std::uint8_t byte : bytes) {
        if (byte == 0) return false;
        // Bytes from 0x80 up are not counted, so accented letters of an ANSI code page don't make
        // a text look binary.
        if ((byte < 0x20 || byte == 0x7F) && !IsLayoutControl(byte)) ++controls;
    }
    // 8192 bytes may hold up to 256 such controls; in fewer than 32 bytes a single one is too
    // many.
    return controls * 32 <= bytes.size();
}

std::vector<std::wstring> TextPreviewLines(std::span<const std::uint8_t> bytes, int maxLines, int maxColumns) {
    std::vector<std::wstring> lines;
    // A negative width becomes 0 here; cast to unsigned as it is, it would turn into a huge one.
    const std::size_t columns = static_cast<std::size_t>(std::max(0, maxColumns));
    std::size_t at = 0;
    while (at < bytes.size() && static_cast<int>(lines.size()) < maxLines) {
        const auto end = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), IsLineEnd);
        const auto endAt = static_cast<std::size_t>(end - bytes.begin());
        lines.push_back(ShownLine(bytes.subspan(at, endAt - at), columns));
        at = endAt;
        // Stepping past the line end means a final one adds no empty line: "a\r\n" gives one line,
        // while "a\n\nb" gives three, the middle one empty.
        if (at < bytes.size()) {
            // CR LF is one line end.
            const bool carriageReturn = bytes[at] == '\r';
            ++at;
            if (carriageReturn && at < bytes.size() && bytes[at] == '\n') ++at;
        }
    }
    return lines;
}

PreviewRequest SoundPreviewRequest(bool shown, const std::wstring& itemText) {
    PreviewRequest request{.shown = shown};
    // Without a device the preview still counts as shown; only the status text is added.
    if (shown && !Sound().HasDevice()) {
        request.statusText = Format(L"%s is not played: this machine has no audio device.", {itemText});
    }
    return request;
}

PreviewRequest PreviewArchiveMember(Canvas& canvas, std::size_t index, const std::wstring& itemText,
                                    bool stoppedItsSound) {
    // A preview says nothing of a member it can't read or the archive doesn't hold whole; an
    // extract says why.
    try {
        std::optional<PackedBytes> member = OpenAzpMemberAt(index);
        if (!member || !member->Whole()) return {};
        if (WavLayout layout; ReadWavLayout(member->Reader(), itemText, layout)) {
            return PreviewWav(canvas, *member, itemText, layout, stoppedItsSound);
        }
        std::vector<std::uint8_t> start;
        const std::uint64_t read = std::min<std::uint64_t>(member->Reader().Length(), kTextPreviewBytes);
        if (member->Reader().ReadBytesAt(0, read, start)) PreviewText(canvas, *member, itemText, start);
    } catch (const FileError&) {
    }
    return {};
}

}  // namespace tarnwick
