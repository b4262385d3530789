#pragma once

namespace Engine {

// The size of what the player sees, in pixels (the window's drawable size, or the headless default).
// Screen points have their origin at the bottom-left corner, y up.
class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    // Dots per inch of the display (96 when unknown); UI scalers may use it for physical sizes.
    static float dpi() { return dpi_; }
    // Set by the window backend on open and on every resize (tests set it by hand).
    static void SetSize(int w, int h) {
        width_ = w > 0 ? w : 1;
        height_ = h > 0 ? h : 1;
    }
    static void SetDpi(float dpi) { dpi_ = dpi > 0 ? dpi : 96.f; }

private:
    static inline int width_ = 540;
    static inline int height_ = 960;
    static inline float dpi_ = 96.f;
};

}  // namespace Engine
