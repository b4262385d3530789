/*
 * Draws a scene into an offscreen colour and depth target, stretches it over the window, and picks
 * the scale for it from measured frame times. Begin turns the scale into a pixel size and goes
 * through Bind, which calls Make when the size differs or no target exists; after the scene is
 * drawn, Present puts the colour on framebuffer 0. ResolutionScaler makes no GL calls and shares
 * no state with SceneTarget, so the caller carries its scale to Begin.
 */
#include "engine/gl/SceneTarget.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace Engine::GL {

void SceneTarget::SetProgram(GLuint program) {
    program_ = program;
}

bool SceneTarget::Make(int w, int h) {
    // The names are made once; a resize gives them new storage, and the old picture is lost.
    if (!fbo_) {
        gl().GenFramebuffers(1, &fbo_);
        gl().GenTextures(1, &color_);
        gl().GenTextures(1, &depth_);
    }
    gl().BindTexture(GL_TEXTURE_2D, color_);
    // Filters before the upload: the driver keeps no room for a mip chain.
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl().BindTexture(GL_TEXTURE_2D, depth_);
    // GLES 3.0 cannot filter depth linearly without a compare mode, and the default minifying
    // filter wants mipmaps; either would leave this texture incomplete.
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl().TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    gl().BindTexture(GL_TEXTURE_2D, 0);
    gl().BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    if (gl().CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Debug::LogWarning(failure_);
        gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
        Destroy();
        broken_ = true;
        return false;
    }
    w_ = w;
    h_ = h;
    return true;
}

bool SceneTarget::Begin(int width, int height, float scale, int& targetWidth, int& targetHeight) {
    // Set before any early return, so on false the caller still has the window's size to draw at.
    targetWidth = width;
    targetHeight = height;
    if (broken_ || !program_ || !(scale < 0.995f) || width <= 0 || height <= 0) return false;
    scale = std::max(scale, 0.1f);
    // A 1280 x 720 window at scale 0.6 gives 768 x 432; the minimum of 1 keeps tiny windows from
    // rounding to zero.
    const int w = std::max(1, int(std::lround(float(width) * scale)));
    const int h = std::max(1, int(std::lround(float(height) * scale)));
    if (!Bind(w, h)) return false;
    // glClear obeys the write masks, so one left off by an earlier draw would keep old depth or
    // colour.
    gl().DepthMask(GL_TRUE);
    gl().ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl().ClearColor(0.12f, 0.13f, 0.16f, 1.f);
    gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    targetWidth = w;
    targetHeight = h;
    return true;
}

bool SceneTarget::Bind(int w, int h) {
    if (broken_ || w <= 0 || h <= 0) return false;
    if ((w != w_ || h != h_ || !fbo_) && !Make(w, h)) return false;
    gl().BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl().Viewport(0, 0, w, h);
    gl().Disable(GL_SCISSOR_TEST);
    return true;
}

// Leaves depth test, blending and culling off and framebuffer 0 bound; only the depth mask is
// turned back on, so later passes set what they need.
void SceneTarget::Present(int width, int height) {
    if (!fbo_) return;
    if (!vao_) gl().GenVertexArrays(1, &vao_);  // a draw needs one bound, even with no attributes
    gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl().Viewport(0, 0, width, height);
    gl().Disable(GL_SCISSOR_TEST);
    gl().Disable(GL_DEPTH_TEST);
    gl().Disable(GL_BLEND);
    gl().Disable(GL_CULL_FACE);
    gl().DepthMask(GL_FALSE);
    gl().UseProgram(program_);
    gl().ActiveTexture(GL_TEXTURE0);
    gl().BindTexture(GL_TEXTURE_2D, color_);
    gl().BindVertexArray(vao_);
    // With PresentVertex, indexes 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), so one triangle
    // covers the window.
    gl().DrawArrays(GL_TRIANGLES, 0, 3);
    gl().BindVertexArray(0);
    gl().BindTexture(GL_TEXTURE_2D, 0);
    gl().DepthMask(GL_TRUE);
}

void SceneTarget::Destroy() {
    if (fbo_) gl().DeleteFramebuffers(1, &fbo_);
    if (color_) gl().DeleteTextures(1, &color_);
    if (depth_) gl().DeleteTextures(1, &depth_);
    if (vao_) gl().DeleteVertexArrays(1, &vao_);
    // Zeroed names make a second call do nothing and let Bind build the target anew, unless
    // broken_ is set, which stays.
    fbo_ = color_ = depth_ = vao_ = 0;
    w_ = h_ = 0;
}

ResolutionScaler::ResolutionScaler() : ResolutionScaler(Config{}) {}

ResolutionScaler::ResolutionScaler(const Config& config) : config_(config) {
    // The ceiling is clamped first because it bounds the floor, and the least step keeps AddFrame
    // from dividing by zero.
    config_.ceiling = std::clamp(config_.ceiling, 0.1f, 1.f);
    config_.floor = std::clamp(config_.floor, 0.1f, config_.ceiling);
    config_.step = std::max(config_.step, 0.01f);
    config_.windowFrames = std::max(config_.windowFrames, 1);
    scale_ = config_.ceiling;
}

float ResolutionScaler::AddFrame(double ms) {
    // A load or a pause says nothing about what a frame costs.
    if (!(ms >= 0) || ms > 250) return scale_;
    sum_ += ms;
    if (++count_ < config_.windowFrames) return scale_;
    const double mean = sum_ / count_;
    sum_ = 0;
    count_ = 0;
    if (skipWindows_ > 0) {  // the frames right after a change still carry the old size
        --skipWindows_;
        return scale_;
    }
    const double budget = config_.budgetMs;
    // The next scale up on the ceiling's steps (a floor off those steps goes back onto them).
    const float stepsDown = std::ceil((config_.ceiling - scale_) / config_.step - 0.001f);
    // With ceiling 1, step 0.1 and scale 0.8, stepsDown is 2 and up is 0.9; at the ceiling, up
    // equals the scale and no climb follows.
    const float up = std::min(config_.ceiling, config_.ceiling - config_.step * std::max(0.f, stepsDown - 1.f));
    // What the frame would cost at the next scale up, if all of it grew with the pixels.
    const double atUp = mean * double(up / scale_) * double(up / scale_);
    // For a 16.67 ms budget, a mean above 17.5 ms counts as over; climbing from 0.8 to 0.9 needs a
    // mean below about 11.2 ms.
    if (mean > budget * 1.05 && scale_ > config_.floor) {
        roomWindows_ = 0;
        if (++overWindows_ >= 2) {
            scale_ = std::max(config_.floor, std::round((scale_ - config_.step) * 1000.f) / 1000.f);
            overWindows_ = 0;
            skipWindows_ = 1;
        }
    } else if (up > scale_ && atUp < budget * 0.85) {
        overWindows_ = 0;
        if (++roomWindows_ >= 4) {
            scale_ = std::round(up * 1000.f) / 1000.f;
            roomWindows_ = 0;
            skipWindows_ = 1;
        }
    } else {
        // A window between the thresholds ends both runs, so only consecutive windows add up to a
        // change.
        overWindows_ = roomWindows_ = 0;
    }
    return scale_;
}

}  // namespace Engine::GL
