#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The whole-window drawing surface the previews draw on, like a window's device context:
// window size with caption and border included, positions in window coordinates. The dialog
// shows the client part of it; tests read its pixels directly.
namespace tarnwick {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct TextRun {
    int x = 0;
    int y = 0;
    std::wstring text;
};

class Canvas {
public:
    // `outer` is the window's rectangle (left and top 0); `client` the client area inside
    // it, in window coordinates. Resizing erases the canvas.
    void SetWindowGeometry(const Rect& outer, const Rect& client);
    const Rect& WindowRect() const { return outer_; }
    const Rect& ClientRect() const { return client_; }
    // The colour the window's background is painted with, 0x00RRGGBB; a preview clears its
    // area with it.
    void SetBackgroundColor(std::uint32_t color) { background_ = color & 0xFFFFFFu; }
    std::uint32_t BackgroundColor() const { return background_; }

    // Colours are 0x00RRGGBB. Everything is clipped to the window.
    void FillRect(const Rect& rect, std::uint32_t color);
    // Copies `width` × `height` pixels of 4 bytes each (blue, green, red, unused), rows top
    // to bottom, with its top-left corner at (x, y).
    void Blit32(int x, int y, int width, int height, const std::uint8_t* pixels);
    void DrawText(int x, int y, const std::wstring& text);
    // Forgets everything drawn.
    void Erase();

    bool IsPainted(int x, int y) const;
    // The colour at (x, y), 0x00RRGGBB; 0 where nothing was drawn.
    std::uint32_t PixelAt(int x, int y) const;
    const std::vector<TextRun>& TextRuns() const { return texts_; }
    bool IsEmpty() const { return empty_; }

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < outer_.right && y < outer_.bottom; }

    Rect outer_;
    Rect client_;
    std::uint32_t background_ = 0xF0F0F0;
    // 0xFFRRGGBB where painted, 0 where not.
    std::vector<std::uint32_t> pixels_;
    std::vector<TextRun> texts_;
    bool empty_ = true;
};

}  // namespace tarnwick
