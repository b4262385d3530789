// The special visitors the worlds take from the pool: the bus, the delivery boy's VIP car and the VIP
// customers' looks (an ordinary look with a piece that tells who they are).
#include <string>
#include <vector>

#include "Generator.h"
#include "scene_json.h"
#include "store_prefabs.h"

namespace {

using namespace StoreScenes::SceneJson;

// Builds the vehicles and the VIP looks as JSON trees and hands them to the generator as finished
// file texts. A vehicle is put together from simple meshes under a Body node, with its wheel
// pivots in a separate node beside it. A VIP look goes the other way: the text of an ordinary look
// is parsed, renamed and given extra meshes on its head. Both ways end in the same text writer,
// which closes each file with a line break, and the generator at the end sets the output paths.
std::string FileText(const J& root) {
    std::string text;
    WriteObject(root, 0, text);
    return text + "\n";
}

// Wheels as pivots the car animator spins while the vehicle drives.
void AddWheels(J& o, double halfWidth, double axle, double size) {
    J wheels = Obj("Wheels");
    const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        // The index holds the corner: odd is the right side (+x), 2 and 3 are the rear (-z), so
        // the order of the names must stay FL, FR, RL, RR. The pivot sits half a tyre high, so the
        // tyre stands on y = 0: the bus tyre of 0.55 has its centre at 0.275.
        J w = Obj(names[i], {(i % 2 ? halfWidth : -halfWidth), size / 2, (i / 2 ? -axle : axle)});
        Add(w, Mesh("Tyre", Shape::Cylinder, {0, 0, 0}, {size, 0.18, size}, "#222222", 0, {0, 0, 90},
                    {false, false, 1, 10}));
        Add(w, Hub({0.2, size * 0.65, 0.07}, i % 2 ? 1 : -1));
        Add(wheels, std::move(w));
    }
    Add(o, std::move(wheels));
}

// A city bus, forward +z; the door side is its right (+x), where the passengers step out.
J Bus() {
    J o = Obj("Bus");
    AddComponent(o, "Bus", J{{"speed", 5}, {"rotateRadius", 1.5}});
    const double length = 4.6;
    J body = Obj("Body");
    // The hull is 1.5 wide, so its sides lie at x = ±0.75. The skirt (1.52), the stripe (1.53),
    // the windows (±0.755) and the door (0.76) reach a little further out, which keeps their faces
    // from falling into the hull's own.
    Add(body, Mesh("Hull", Shape::RoundedBox, {0, 0.95, 0}, {1.5, 1.4, length}, "#FFB703"));
    Add(body, Mesh("Skirt", Shape::Box, {0, 0.42, 0}, {1.52, 0.2, length - 0.1}, "#023047"));
    Add(body, Mesh("Roof", Shape::RoundedBox, {0, 1.7, 0}, {1.4, 0.12, length - 0.3}, "#FFFFFF"));
    for (int side = -1; side <= 1; side += 2)
        Add(body, Mesh("Windows", Shape::Box, {0.755 * side, 1.2, -0.2}, {0.02, 0.5, length - 1.4}, "#BFE6FF",
                       0, {}, {false}));
    Add(body, Mesh("Windscreen", Shape::Box, {0, 1.2, length / 2}, {1.3, 0.6, 0.02}, "#BFE6FF", 0, {}, {false}));
    Add(body, Mesh("Door", Shape::Box, {0.76, 0.95, length / 2 - 0.7}, {0.03, 1.1, 0.7}, "#219EBC", 0, {},
                   {false}));
    Add(body, Mesh("Stripe", Shape::Box, {0, 0.75, 0}, {1.53, 0.1, length - 0.2}, "#219EBC", 0, {}, {false}));
    Add(body, Mesh("Sign", Shape::Box, {0, 1.55, length / 2 + 0.01}, {0.9, 0.18, 0.02}, "#023047", 0, {},
                   {false}));
    for (int side = -1; side <= 1; side += 2) {
        Add(body, Lamp("Headlight", {0.5 * side, 0.55, length / 2}, {0.24, 0.12}, "#FFF3B0", true));
        Add(body, Lamp("Taillight", {0.52 * side, 0.55, -length / 2}, {0.2, 0.14}, "#D62828", false));
    }
    Add(o, std::move(body));
    AddWheels(o, 0.7, length / 2 - 0.8, 0.55);
    AddComponent(o, "Animator", J{{"controller", "Animators/Car"}});
    return o;
}

// The delivery boy's black limousine with a golden stripe; the ring above it shows while it waits for a tap.
J VipCar() {
    J o = Obj("VIP Car");
    const double length = 2.9;
    J body = Obj("Body");
    Add(body, Mesh("Chassis", Shape::RoundedBox, {0, 0.42, 0}, {1.15, 0.5, length}, "#1B1B1E"));
    Add(body, Mesh("Cabin", Shape::RoundedBox, {0, 0.85, -0.15}, {1.0, 0.42, 1.7}, "#3A3A45"));
    Add(body, Mesh("Stripe", Shape::Box, {0, 0.5, 0}, {1.17, 0.06, length - 0.2}, "#FFC300", 0, {}, {false}));
    // Rests on the cabin: the cabin's top is at 0.85 + 0.21 = 1.06, which is also the underside of
    // this disc (1.08 - 0.02). A change of the cabin's height has to move it too.
    Add(body, Mesh("Star", Shape::Cylinder, {0, 1.08, -0.15}, {0.32, 0.04, 0.32}, "#FFC300", 0, {}, {false}));
    for (int side = -1; side <= 1; side += 2) {
        Add(body, Lamp("Headlight", {0.38 * side, 0.48, length / 2}, {0.22, 0.1}, "#FFF3B0", true));
        Add(body, Lamp("Taillight", {0.4 * side, 0.48, -length / 2}, {0.2, 0.1}, "#D62828", false));
    }
    Add(o, std::move(body));
    AddWheels(o, 0.55, length / 2 - 0.5, 0.44);
    J wait = Inactive(Obj("Wait Effect", {0, 2.2, 0}));
    // The VipCar component below finds this node by the id, so both spellings must agree.
    wait["id"] = "waitEffect";
    Add(wait, Mesh("Ring", Shape::Cylinder, {0, 0, 0}, {1.1, 0.06, 1.1}, "#FFD60A", 0, {90, 0, 0},
                   {false, true, 1, 24}));
    // The layers are stacked along +z: the ring's face is at 0.03, the gem's front at 0.14 and the
    // label at 0.16, so each shows in front of the one before.
    Add(wait, Mesh("Gem", Shape::Sphere, {0, 0, 0.04}, {0.55, 0.55, 0.2}, "#FFFFFF", 0, {}, {false}));
    Add(wait, Text("Label", "VIP", {0, 0, 0.16}, 0.28, "#7B2CBF", 180));
    AddComponent(wait, "LookToCamera", J::object());
    Add(o, std::move(wait));
    // Taps land on the whole car and the ring above it.
    Collider(o, {0, 1.1, 0}, {1.6, 2.4, length + 0.4});
    AddComponent(o, "VipCar", J{{"speed", 5}, {"rotateRadius", 1}, {"waitEffect", J{{"ref", "waitEffect"}}}});
    AddComponent(o, "Animator", J{{"controller", "Animators/Car"}});
    return o;
}

struct VipLook {
    std::string name;
    size_t base;  // the ordinary look it starts from
    std::vector<J> pieces;  // added to the head
};

// Returns the first direct child of that name, or null when there is no child list or no match.
// The pointer leads into the tree itself, so changes through it stay in `o`; it holds only until
// that child list grows or is replaced.
J* Child(J& o, const std::string& name) {
    if (!o.contains("children")) return nullptr;
    for (J& c : o["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

// Piece positions are relative to the head, with +z towards the face: glasses sit at z = 0.17,
// hats above y = 0.1. Each look starts from a different base, 0 to 4.
std::vector<VipLook> VipLooks() {
    return {
        {"vip_rockstar", 4,
         {Mesh("Shades", Shape::Box, {0, 0.04, 0.17}, {0.3, 0.07, 0.03}, "#111111"),
          Mesh("Spikes", Shape::Cone, {0, 0.2, 0}, {0.3, 0.2, 0.3}, "#E63946")}},
        {"vip_chef", 0,
         {Mesh("Chef Hat", Shape::Cylinder, {0, 0.26, 0}, {0.32, 0.3, 0.32}, "#FFFFFF"),
          Mesh("Chef Hat Top", Shape::Sphere, {0, 0.43, 0}, {0.4, 0.18, 0.4}, "#FFFFFF")}},
        {"vip_astronaut", 2,
         {Mesh("Helmet", Shape::Sphere, {0, 0.01, 0}, {0.48, 0.48, 0.48}, "#E9ECEF"),
          Mesh("Visor", Shape::Sphere, {0, 0.02, 0.1}, {0.36, 0.26, 0.3}, "#1D3557")}},
        {"vip_grandma", 1,
         {Mesh("Grey Hair", Shape::Sphere, {0, 0.08, -0.02}, {0.39, 0.28, 0.39}, "#CED4DA"),
          Mesh("Glasses", Shape::Box, {0, 0.04, 0.17}, {0.28, 0.05, 0.02}, "#7B2CBF")}},
        {"vip_detective", 3,
         {Mesh("Brim", Shape::Cylinder, {0, 0.14, 0}, {0.5, 0.03, 0.5}, "#5C4033"),
          Mesh("Crown", Shape::Cylinder, {0, 0.22, 0}, {0.32, 0.16, 0.32}, "#5C4033")}},
    };
}

J VipVisual(const VipLook& v) {
    J o = J::parse(StoreScenes::CustomerLookText(v.base));
    o["name"] = v.name;
    // Pieces go on only if the look has a Body with a Head in it; otherwise the look is written
    // renamed but without them, and no error is raised. Adding to the head does not disturb the
    // body's child list, so `head` stays valid through the loop.
    if (J* body = Child(o, "Body"))
        if (J* head = Child(*body, "Head"))
            for (const J& piece : v.pieces) Add(*head, piece);
    return o;
}

}  // namespace

CARTS_GENERATOR(visitor_prefabs, "the bus, the VIP car and the VIP customers' looks (Prefabs/)",
                [](const std::string&, Tools::Files& out, std::string&) {
                    out["Prefabs/Cars/Bus.json"] = FileText(Bus());
                    out["Prefabs/Cars/VipCar.json"] = FileText(VipCar());
                    // The look's name serves both as the file name and as the root's name, so the
                    // two cannot drift apart.
                    for (const VipLook& v : VipLooks())
                        out["Prefabs/Customers/" + v.name + ".json"] = FileText(VipVisual(v));
                    return true;
                });
