#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gl/GLApi.h"

namespace Engine::GL {

struct FrameStats {
    int drawCalls = 0;
    int instances = 0;      // mesh instances drawn in the camera passes
    int shadowCasters = 0;  // instances drawn into the shadow map
    int triangles = 0;        // mesh triangles sent in the camera passes (two-sided ones count once)
    int shadowTriangles = 0;  // and into the shadow maps
    int sprites = 0;
    int glyphs = 0;
    int uiItems = 0;
    int sceneWidth = 0, sceneHeight = 0;  // the 3D view's pixels: fewer than the window's when scaled
    bool stillPicture = false;    // the still things came from the kept picture
    bool pictureRedrawn = false;  // and it was drawn again this frame
    int shadowDecals = 0;         // boxes of movers' shadows laid on it
};

// Draws the scene's cameras (lit meshes, instanced by mesh and material, a directional light with a
// soft shadow map, sprites, billboards and 3D texts) and then the UI canvases, into the current
// framebuffer. Needs a current GL 3.3 core or GLES 3.0 / WebGL 2 context.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Loads the functions and builds the shaders; false with a logged error when the context cannot.
    bool Initialize(GetProcAddress getProc, bool gles);
    // Frees the GL objects (the context must still be current).
    void Shutdown();
    bool initialized() const;

    // One frame into a framebuffer of width x height pixels.
    void Render(int width, int height);
    // The current framebuffer's pixels, RGBA rows bottom-up.
    bool ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba);

    const FrameStats& stats() const;
    // "OpenGL ES 3.2 Mesa ... | llvmpipe ..."
    std::string info() const;
    int shadowMapSize = 1024;
    // The 3D view's share of the window's width and height (0.1 to 1); below 1 it is drawn smaller and
    // filtered up to the window, the UI still at full size.
    float resolutionScale = 1.f;
    // The still things of the view kept in a picture drawn again only when it would change; each frame
    // copies it and draws the moving things on it. Off: every frame draws everything.
    bool keepStillPicture = true;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine::GL
