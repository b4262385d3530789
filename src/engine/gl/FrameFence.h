#pragma once
#include <deque>

#include "engine/gl/GLApi.h"

namespace Engine::GL {

// Keeps the driver at most `framesInFlight` frames behind the game. A software renderer queues what it is
// given and an offscreen surface's swap waits for nothing, so without a fence the queue grows to gigabytes
// of binned triangles and the frame rate the game sees is that of the queue, not of the pictures.
class FrameFence {
public:
    explicit FrameFence(int framesInFlight = 2) : framesInFlight_(framesInFlight < 1 ? 1 : framesInFlight) {}
    // After a frame's last draw: fences it and waits until at most framesInFlight - 1 earlier frames are
    // still being drawn. Needs the context current.
    void EndFrame();
    // Forgets the fences (context current); before the context goes.
    void Reset();
    int pending() const { return int(fences_.size()); }

private:
    int framesInFlight_;
    std::deque<GLsync> fences_;
    bool warned_ = false;
};

}  // namespace Engine::GL
