#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "commands/family.h"

// The preview of an archive member that is neither an effect sequence nor vehicle art, by what
// its bytes are. A WAV sound says its length, rate, channels and bits and plays; selected again
// while it plays, it stops. Plain text shows the first of its lines that fit the preview area,
// control characters escaped; only the start of such a member is read. Anything else shows
// nothing.
namespace tarnwick {

// At most this many bytes of a text member are read for its preview.
inline constexpr std::size_t kTextPreviewBytes = 8192;

// Whether `bytes`, the start of a member, read as plain text: no NUL byte, and control
// characters other than tabs, line ends and form feeds no more than one byte in 32.
bool LooksLikePlainText(std::span<const std::uint8_t> bytes);

// Text in the ANSI code page as the preview shows it: lines end at CR LF, LF or CR; tabs are
// spaces to the next column of four; other control characters are escaped ("\x1b"); a line
// longer than `maxColumns` characters is cut, ending "...". At most `maxLines` lines.
std::vector<std::wstring> TextPreviewLines(std::span<const std::uint8_t> bytes, int maxLines, int maxColumns);

// What a sound preview asks of the window: the status line says that nothing is heard on a
// machine without an audio device.
PreviewRequest SoundPreviewRequest(bool shown, const std::wstring& itemText);

// Previews member `index` of the packing list as what its bytes are. The selection has stopped
// the sound that played (StopSoundForSelection); `stoppedItsSound` when that was this member's
// own, which then only says what it is. A member that is neither a WAV sound nor plain text, or
// can't be read, shows nothing; its selections count as those of any item do.
PreviewRequest PreviewArchiveMember(Canvas& canvas, std::size_t index, const std::wstring& itemText,
                                    bool stoppedItsSound);

}  // namespace tarnwick
