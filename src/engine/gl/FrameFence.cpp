#include "engine/gl/FrameFence.h"

#include "engine/core/Log.h"

namespace Engine::GL {

void FrameFence::EndFrame() {
    // The browser presents when the frame's callback returns and never queues (and WebGL cannot wait).
#if defined(__EMSCRIPTEN__)
    constexpr bool browser = true;
#else
    constexpr bool browser = false;
#endif
    if (browser || !gl().FenceSync || !gl().ClientWaitSync || !gl().DeleteSync) return;
    GLsync fence = gl().FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) return;
    fences_.push_back(fence);
    while (int(fences_.size()) >= framesInFlight_) {
        GLsync oldest = fences_.front();
        // The fence's flush bit sends the frame off, so waiting cannot stall on commands never submitted.
        GLenum r = GL_TIMEOUT_EXPIRED;
        for (int tries = 0; tries < 10 && r == GL_TIMEOUT_EXPIRED; ++tries)
            r = gl().ClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000ull);
        if (r == GL_WAIT_FAILED && !warned_) {
            Debug::LogWarning("Waiting for a frame's fence failed; frames are not limited.");
            warned_ = true;
        }
        gl().DeleteSync(oldest);
        fences_.pop_front();
        if (r == GL_WAIT_FAILED) break;
    }
}

void FrameFence::Reset() {
    if (!gl().DeleteSync) fences_.clear();
    for (GLsync f : fences_) gl().DeleteSync(f);
    fences_.clear();
}

}  // namespace Engine::GL
