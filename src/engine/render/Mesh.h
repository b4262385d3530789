#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Color.h"

namespace Engine {

// Triangles with per-vertex normals, colours and texture coordinates. Triangles wind so that
// cross(b - a, c - a) points out of the surface. The GL backend uploads on first use and again when
// `version` changes (call MarkChanged after editing).
class Mesh {
public:
    Mesh();

    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Color> colors;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> indices;

    // A simpler mesh drawn instead beyond `lodDistance` from the camera (software renderers shade every
    // vertex on one thread: distant crowds need few).
    std::shared_ptr<Mesh> lod;
    float lodDistance = 0;
    // Or, when set: the largest distance (local units) between this mesh's surface and its lod's; the lod
    // is drawn where that comes to less than about a pixel on the screen.
    float lodError = 0;
    // For shapes round about Y: the largest gap split into its part across Y (in XZ) and along Y, so a
    // part scaled thin (a leg, an arm) is judged by its width on the screen, not its length.
    float lodErrorAcross = 0;
    float lodErrorAlong = 0;

    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }
    void MarkChanged();
    Vector3 boundsMin() const { return min_; }
    Vector3 boundsMax() const { return max_; }

    // Fills missing normals, colours and uvs, and turns triangles whose winding disagrees with their
    // vertex normals (convex shapes only).
    void Finish();
    // Appends another mesh moved by `m` and tinted by `tint`.
    void Append(const Mesh& other, const Matrix4& m = Matrix4(1.f), const Color& tint = Colors::White());
    void SetColor(const Color& c);

    // Low-poly primitives centred on the origin, in the toy look: flat faces where edges are sharp,
    // smooth where they are round.
    static std::shared_ptr<Mesh> Box(const Vector3& size = {1, 1, 1}, const Color& color = Colors::White());
    static std::shared_ptr<Mesh> RoundedBox(const Vector3& size = {1, 1, 1}, float radius = 0.15f,
                                            int segments = 3, const Color& color = Colors::White());
    // Along +Y, from -height/2 to +height/2.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.f, int segments = 16,
                                          const Color& color = Colors::White());
    // Base at -height/2, tip at +height/2.
    static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.f, int segments = 16,
                                      const Color& color = Colors::White());
    // Total height along +Y, hemispheres included. `rings` from pole to pole (0: the even number nearest
    // the segments); 2 makes a sphere with 4 segments an octahedron.
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.f, int segments = 12,
                                         const Color& color = Colors::White(), int rings = 0);
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16,
                                        const Color& color = Colors::White(), int rings = 0);
    // In the XZ plane facing +Y.
    static std::shared_ptr<Mesh> Plane(float width = 10.f, float depth = 10.f,
                                       const Color& color = Colors::White());
    // In the XY plane facing -Z (towards a camera that looks along +Z), uv 0..1.
    static std::shared_ptr<Mesh> Quad(float width = 1.f, float height = 1.f,
                                      const Color& color = Colors::White());

private:
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    Vector3 min_{0, 0, 0}, max_{0, 0, 0};
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace Engine
