#pragma once
// The pieces the scene and prefab generators build their JSON from.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace StoreScenes::SceneJson {

using J = nlohmann::ordered_json;

// ---------------------------------------------------------------- scene objects

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline double R3(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;
}
inline J Arr(V3 v) {
    return J::array({R3(v.x), R3(v.y), R3(v.z)});
}

inline J Obj(const std::string& name, V3 pos = {}, double yaw = 0, V3 scale = {1, 1, 1}, V3 rot = {}) {
    J o;
    o["name"] = name;
    J t = J::object();
    if (pos.x != 0 || pos.y != 0 || pos.z != 0) t["position"] = Arr(pos);
    rot.y += yaw;
    if (rot.x != 0 || rot.y != 0 || rot.z != 0) t["rotation"] = Arr(rot);
    if (scale.x != 1 || scale.y != 1 || scale.z != 1) t["scale"] = Arr(scale);
    if (!t.empty()) o["transform"] = t;
    return o;
}

inline void Add(J& parent, J child) {
    if (!parent.contains("children")) parent["children"] = J::array();
    parent["children"].push_back(std::move(child));
}

inline void AddComponent(J& o, const std::string& type, J fields) {
    if (!o.contains("components")) o["components"] = J::array();
    J c;
    c["type"] = type;
    c["fields"] = std::move(fields);
    o["components"].push_back(std::move(c));
}

inline J Inactive(J o) {
    o["active"] = false;
    return o;
}

enum class Shape { Box, RoundedBox, Cylinder, Cone, Capsule, Sphere, Plane, Quad };

inline const char* ShapeName(Shape s) {
    switch (s) {
        case Shape::Box:
            return "Box";
        case Shape::RoundedBox:
            return "RoundedBox";
        case Shape::Cylinder:
            return "Cylinder";
        case Shape::Cone:
            return "Cone";
        case Shape::Capsule:
            return "Capsule";
        case Shape::Sphere:
            return "Sphere";
        case Shape::Plane:
            return "Plane";
        case Shape::Quad:
            return "Quad";
    }
    return "Box";
}

struct Look {
    bool shadows = true;
    bool unlit = false;
    double alpha = 1;
    int segments = 0;  // 0: the shape's default
};

// A unit primitive scaled into place, so equal shapes share one mesh and batch.
inline J Mesh(const std::string& name, Shape shape, V3 pos, V3 size, const std::string& color, double yaw = 0,
              V3 rot = {}, Look look = {}) {
    J o = Obj(name, pos, yaw, size, rot);
    J prim;
    prim["type"] = ShapeName(shape);
    if (shape == Shape::RoundedBox) {
        prim["radius"] = 0.12;
        prim["segments"] = 8;  // two steps round each corner
    }
    // Round shapes stay low-poly: a software renderer transforms every vertex on one thread.
    if (shape == Shape::Cylinder || shape == Shape::Cone || shape == Shape::Sphere) prim["segments"] = 10;
    if (shape == Shape::Capsule) prim["segments"] = 8;
    if (look.segments > 0) prim["segments"] = look.segments;
    J f;
    f["primitive"] = prim;
    if (look.unlit || look.alpha < 1) {
        J m;
        m["shader"] = look.unlit ? "Unlit" : "Lit";
        if (look.alpha < 1) m["transparent"] = true;
        f["material"] = m;
    }
    if (look.alpha < 1) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02X", int(std::round(look.alpha * 255)));
        f["color"] = color + buf;
    } else {
        f["color"] = color;
    }
    if (!look.shadows) f["castShadows"] = false;
    AddComponent(o, "MeshRenderer", f);
    return o;
}

// A car's lamp: only its outer face shows, so a quad on the body's front (or back) where a box's face
// stood. `size`: width and height; the face stands 0.02 out of `pos`.
inline J Lamp(const std::string& name, V3 pos, std::pair<double, double> size, const std::string& color, bool front) {
    return Mesh(name, Shape::Quad, pos + V3{0, 0, front ? 0.02 : -0.02}, {size.first, size.second, 1}, color,
                front ? 180 : 0, {}, {false});
}

// A wheel's hub: the bar that shows the wheel turning, on its outer side only (the inner one is inside
// the body); `size` as the box it stands for, `side` -1 for the wheels on the left (-x).
inline J Hub(V3 size, int side) {
    return Mesh("Hub", Shape::Quad, {side * size.x / 2, 0, 0}, {size.z, size.y, 1}, "#ADB5BD", side < 0 ? 90 : -90,
                {}, {false});
}

inline J Flat(const std::string& name, V3 pos, double w, double d, const std::string& color, double yaw = 0,
              double h = 0.04) {
    return Mesh(name, Shape::Box, pos + V3{0, h / 2, 0}, {w, h, d}, color, yaw, {}, {false});
}

inline J Text(const std::string& name, const std::string& text, V3 pos, double size, const std::string& color,
              double yaw = 0, V3 rot = {}) {
    J o = Obj(name, pos, yaw, {1, 1, 1}, rot);
    J f;
    f["text"] = text;
    f["characterSize"] = size;
    f["color"] = color;
    f["bold"] = true;
    AddComponent(o, "TextMesh", f);
    return o;
}

inline void Collider(J& o, V3 center, V3 size) {
    J f;
    f["center"] = Arr(center);
    f["size"] = Arr(size);
    AddComponent(o, "BoxCollider", f);
}

// A point: position and facing only.
inline J Point(const std::string& name, V3 pos, double yaw = 0) {
    return Obj(name, pos, yaw);
}

// One object a line, children indented below it: small files that still diff well.
inline void WriteObject(const J& o, int depth, std::string& out) {
    std::string pad(size_t(depth) * 1, ' ');
    J own = o;
    own.erase("children");
    std::string head = own.dump();
    out += pad;
    if (!o.contains("children")) {
        out += head;
        return;
    }
    head.pop_back();
    out += head + (own.empty() ? "" : ",") + "\"children\": [\n";
    const J& kids = o["children"];
    for (size_t i = 0; i < kids.size(); ++i) {
        WriteObject(kids[i], depth + 1, out);
        out += i + 1 < kids.size() ? ",\n" : "\n";
    }
    out += pad + "]}";
}

// A scene file of these root objects, each written as above.
inline std::string SceneFileText(const std::vector<J>& objects) {
    std::string text = "{\"objects\": [\n";
    for (size_t i = 0; i < objects.size(); ++i) {
        WriteObject(objects[i], 1, text);
        text += i + 1 < objects.size() ? ",\n" : "\n";
    }
    return text + "]}\n";
}

}  // namespace StoreScenes::SceneJson
