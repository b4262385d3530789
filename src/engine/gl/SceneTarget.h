#pragma once
#include "engine/gl/GLApi.h"

namespace Engine::GL {

// The 3D view drawn at a fraction of the window's size and then drawn up to the window with a linear
// filter, so a slow device shades fewer pixels; the UI goes on top at full size. Screen and world
// points keep their relation: the picture still covers the whole window.
class SceneTarget {
public:
    // `failure` is the warning logged once when the context cannot make the target.
    SceneTarget(const char* failure = "The scaled 3D view's target cannot be made; the view is drawn at "
                                               "full size.")
        : failure_(failure) {}
    // The program that draws the target up to the window (the renderer builds it).
    void SetProgram(GLuint program);
    // Binds (making or remaking it as needed) a colour and depth target of width x height times `scale`,
    // cleared, and gives its size. False, with nothing bound, when the scale is about 1 or the target
    // cannot be made on this context: then the view is drawn straight into the window.
    bool Begin(int width, int height, float scale, int& targetWidth, int& targetHeight);
    // Binds a target of exactly w x h, made or remade as needed, as it is (not cleared).
    bool Bind(int w, int h);
    // Draws the target over the whole window (framebuffer 0, viewport width x height); no blending.
    void Present(int width, int height);
    // Frees the GL objects (context current).
    void Destroy();
    GLuint framebuffer() const { return fbo_; }
    GLuint color() const { return color_; }
    GLuint depth() const { return depth_; }
    bool broken() const { return broken_; }

private:
    bool Make(int w, int h);
    const char* failure_;
    GLuint program_ = 0;
    GLuint vao_ = 0, fbo_ = 0, color_ = 0, depth_ = 0;
    int w_ = 0, h_ = 0;
    bool broken_ = false;  // the context cannot make the target: never tried again
};

// Picks the 3D view's scale from measured frame times, as phones do: a step down when the frames stay
// over budget, a step up when the frame at the next scale would still fit with room to spare. A window of
// frames after each change is skipped, and two thresholds apart keep it from going back and forth.
class ResolutionScaler {
public:
    struct Config {
        float floor = 0.6f;
        float ceiling = 1.f;
        float step = 0.1f;
        double budgetMs = 1000.0 / 60.0;
        int windowFrames = 20;  // frames averaged for one decision
    };
    ResolutionScaler();
    explicit ResolutionScaler(const Config& config);
    // One frame's work time (from its start to its last draw done, without the wait for the display);
    // gives the scale for the next frames.
    float AddFrame(double milliseconds);
    float scale() const { return scale_; }
    // The game may change its frame rate while running: the budget follows.
    void SetBudget(double milliseconds) { config_.budgetMs = milliseconds; }
    const Config& config() const { return config_; }

private:
    Config config_;
    float scale_;
    double sum_ = 0;
    int count_ = 0;
    int overWindows_ = 0, roomWindows_ = 0, skipWindows_ = 0;
};

}  // namespace Engine::GL
