#include "effects/fx_player.h"

#include <algorithm>

#include "archive/packing_list.h"
#include "effects/fx_module.h"
#include "imaging/preview_drawing.h"
#include "imaging/tga_image.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/folder.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

constexpr int kTextTop = 48;

void EndPlayback(FxSequenceFrames& player) {
    player.dc = nullptr;
    player.playing = false;
    player.lastTick = 0;
    player.currentFrame = 0;
}

// Anchors come from the files and may lie far off. Coordinates are held to a range in which a
// frame's far edge still fits an int; the canvas clips what lies outside the window.
constexpr std::int64_t kFarthest = std::int64_t{1} << 30;

// A window coordinate `distance` away from `from`.
int Offset(int from, std::int64_t distance) {
    return static_cast<int>(std::clamp<std::int64_t>(from + distance, -kFarthest, kFarthest));
}

Rect FrameRect(const FxSequence& sequence, int frame, int centreX, int centreY) {
    const int left = Offset(centreX, -std::int64_t{sequence.anchors[frame].x});
    const int top = Offset(centreY, -std::int64_t{sequence.anchors[frame].y});
    return {left, top, Offset(left, FrameWidth(sequence, frame)), Offset(top, FrameHeight(sequence, frame))};
}

}  // namespace

FxSequenceFrames& TheFxPlayer() { return TheFxModule().player; }

std::optional<int> SelectFxListItem(Canvas& canvas, const std::wstring& itemText) {
    const FxSequence* sequence = FindFxSequence(itemText);
    std::optional<PackedBytes> member = OpenAzpMember(itemText);
    if (!member) return std::nullopt;
    FxSequenceFrames& player = TheFxPlayer();
    // The preview shows nothing of a frame file it can't load; the extract says why.
    if (!LoadSequenceFrames(sequence, member->Reader(), player)) return std::nullopt;
    StartFxPlayback(&canvas);
    if (sequence->rate <= 0) return std::nullopt;
    // Above 1000 frames a second the division gives 0, a period no timer has.
    return std::max(1, 1000 / sequence->rate);
}

bool StartFxPlayback(Canvas* dc) {
    FxSequenceFrames& player = TheFxPlayer();
    if (dc == nullptr) return false;
    player.dc = dc;
    player.playing = true;
    player.lastTick = TickCount();
    player.currentFrame = 0;
    const FxSequence& sequence = player.sequence;
    const std::wstring& archivePath = ThePackingList().packedFilePath;
    const std::wstring archiveName = archivePath.empty() ? std::wstring(L"Effects.azp") : FileNamePart(archivePath);
    std::wstring text = Format(L"Playing: '%s' from '%s' Frames: %d  Rate: %d ",
                               {ShownName(SequenceName(sequence)), ShownName(archiveName),
                                static_cast<long long>(sequence.frameCount), static_cast<long long>(sequence.rate)});
    if (sequence.loops != 0) text += L"LOOPS ";
    if (sequence.tailing != 0) text += L"TAILING";
    dc->DrawText(dc->WindowRect().Width() / 3, kTextTop, text);
    // Without a positive rate there is no timer period, so nothing may play.
    if (sequence.rate <= 0) {
        EndPlayback(player);
        return false;
    }
    return StepFxPlayback();
}

bool StepFxPlayback() {
    FxSequenceFrames& player = TheFxPlayer();
    if (!player.playing || player.dc == nullptr) return false;
    if (player.currentFrame >= player.frameCount) {
        EndPlayback(player);  // the last frame stays on screen
        return false;
    }
    // Counted as a difference, so the tick count wrapping at 2^32 doesn't stall playback.
    const std::uint32_t now = TickCount();
    if (now - player.lastTick <= kFxFrameInterval) return true;

    const FxSequence& sequence = player.sequence;
    const int frame = player.currentFrame;
    TgaImage image(FrameWidth(sequence, frame), FrameHeight(sequence, frame), player.FramePixels(frame));
    if (image.pixels) {
        if (player.version != kFxVersion) image.DecodeFiveBitPixels();
        const Rect& window = player.dc->WindowRect();
        const int centreX = static_cast<std::uint16_t>(window.right - window.left) / 2;
        const int centreY = static_cast<std::uint16_t>(window.bottom - window.top) / 2;
        if (frame > 0) FillGrey(player.dc, FrameRect(sequence, frame - 1, centreX, centreY));
        const Rect at = FrameRect(sequence, frame, centreX, centreY);
        DrawOverGrey(image, player.dc, at.left, at.top);
    }
    player.lastTick = now;
    ++player.currentFrame;
    return true;
}

}  // namespace tarnwick
