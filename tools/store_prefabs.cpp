/*
 * Builds the JSON text of prefabs for customers, cars, bubbles and the money effect, and returns
 * it as a map from path to text without writing to disk here. Each builder grows a tree of
 * objects, gives ids to the children its component must reach, fills a component struct with
 * references to those ids and attaches it to the root. Two static tables, one of people and one of
 * cars, drive the numbered looks, so a row's position decides its file number. Children are moved
 * into their parents, so each must be complete before it is added.
 */
#include "store_prefabs.h"

#include "Generator.h"

#include <vector>

#include "component_fields.h"
#include "engine/anim/Animator.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/customers/Bubbles.h"
#include "game/customers/CustomerVisualObject.h"
#include "game/customers/LookToCamera.h"
#include "game/customers/WalkingObject.h"
#include "game/effects/MoneyIncomeObject.h"
#include "game/vehicles/CustomerCar.h"
#include "game/world/ActiveVisualObject.h"
#include "scene_json.h"

namespace StoreScenes {

namespace {

using namespace SceneJson;

// Sets the id before copying the other keys. An id already present in o would therefore overwrite
// the one passed in, so give this an object without one.
J WithId(J o, const std::string& id) {
    J out;
    out["id"] = id;
    for (auto& [k, v] : o.items()) out[k] = v;
    return out;
}

// A look's animator with its controller asset.
void AttachAnimator(J& o, const char* controller) {
    Engine::Animator animator;
    animator.controllerPath = controller;
    Wiring::Attach(o, animator);
}

// WriteObject appends to text starting at depth 0, and the newline ends the file.
std::string FileText(const J& root) {
    std::string text;
    WriteObject(root, 0, text);
    return text + "\n";
}

// ---------------------------------------------------------------- customers

// Dozens of people are on screen at once: their round parts get few segments, and only the torso and the
// legs cast a shadow.
const Look Trunk{true, false, 1, 8};
// Same as Trunk except for the first value, which turns the shadow off. Arms and long back hair
// use it.
const Look Limb{false, false, 1, 8};
const Look Round{false, false, 1, 10};
const Look Detail{false, false, 1, 6};

// The walking body: the navigation agent and the walker; the look is attached under it by the pool.
J CustomerBase() {
    // Holds no visible mesh, so one base serves every look in People().
    J o = Obj("Customer");
    Wiring w;
    // Walks at about the pace the customer timings announce for the lot and the store.
    Engine::NavMeshAgent agent;
    agent.speed = 2.2f;
    agent.angularSpeed = 540;
    agent.acceleration = 20;
    agent.radius = 0.28f;
    agent.height = 1.5f;
    agent.obstacleAvoidanceType = Engine::ObstacleAvoidanceType::Low;
    Wiring::Attach(o, agent);
    Game::WalkingObject walker;
    walker.speed = 3.5f;
    walker.positionAccuracy = 0.25f;
    // The reference goes by id, so it can be made before the point exists, but the string must
    // equal the id given to BubblePoint below. The height of 2.4 is the same for all looks; the
    // tallest, with height 1.08, has its head pivot at about 1.28.
    walker.bubblePoint = w.PointWithId("bubblePoint");
    Wiring::Attach(o, walker);
    Add(o, WithId(Point("BubblePoint", {0, 2.4, 0}), "bubblePoint"));
    return o;
}

// Filled by position in People(). The five colours are all strings, so swapping two of them still
// compiles and just paints the wrong part.
struct Person {
    std::string shirt, pants, skin, hair, shoes;
    enum class Hair { Short, Long, Cap, Bun } style;
    double height;  // torso stretch, so the crowd is not all one size
};

// Built once on the first call, so references to its rows stay valid afterwards. Row 0 becomes
// Visual_1.json; a row inserted in the middle renumbers all the looks after it, while one appended
// at the end leaves the existing numbers alone.
const std::vector<Person>& People() {
    static const std::vector<Person> people = {
        {"#4D96FF", "#2B2D42", "#F1C27D", "#3D2B1F", "#FFFFFF", Person::Hair::Short, 1.0},
        {"#FF6B6B", "#3A506B", "#FFDBAC", "#E8B04B", "#222222", Person::Hair::Long, 0.95},
        {"#6BCB77", "#5C4033", "#C68642", "#1B1B1B", "#FF9F1C", Person::Hair::Cap, 1.05},
        {"#FFD93D", "#264653", "#8D5524", "#2B1D14", "#FFFFFF", Person::Hair::Bun, 0.97},
        {"#9B5DE5", "#1D3557", "#FFE0BD", "#A0522D", "#E63946", Person::Hair::Short, 1.08},
        {"#F15BB5", "#6C757D", "#E0AC69", "#4A2C2A", "#2EC4B6", Person::Hair::Long, 0.92},
    };
    return people;
}

// A customer look: limbs are pivots at the joints with their meshes as children, as the customer animator
// keys them; the products a customer bought are hidden effect objects on the body part they belong to.
J CustomerVisual(size_t index) {
    // The index wraps for the person but not for the name: with six rows, index 6 gives the first
    // person again, called "Customer Look 7".
    const Person& p = People()[index % People().size()];
    const double k = p.height;
    J o = Obj("Customer Look " + std::to_string(index + 1));
    Wiring w;
    Game::CustomerVisualObject look;
    // Records which body part an effect object belongs to. The id must match the one given to the
    // object through WithId, as the reference holds nothing else to find it by.
    auto part = [&](Game::PartPlace place, const std::string& id) {
        look.partsVisual.push_back({place, Engine::Ref<Engine::GameObject>(w.ObjectWithId(id))});
    };

    // Side is -1 for left and 1 for right, which mirrors x. The pivot at 0.5 is the hip and the
    // meshes hang below it, so turning the pivot swings the whole leg. Legs go on the root, not on
    // Body, and keep their length whatever the person's height.
    for (int side = -1; side <= 1; side += 2) {
        J leg = Obj(side < 0 ? "LegLeft" : "LegRight", {0.11 * side, 0.5, 0});
        Add(leg, Mesh("Leg", Shape::Capsule, {0, -0.24, 0}, {0.17, 0.5, 0.17}, p.pants, 0, {}, Trunk));
        Add(leg, Mesh("Shoe", Shape::Box, {0, -0.46, 0.04}, {0.17, 0.1, 0.26}, p.shoes, 0, {}, Detail));
        Add(o, std::move(leg));
    }

    // Has no offset of its own, so heights inside it are measured from the ground and include the
    // 0.5 of the legs.
    J body = Obj("Body");
    Add(body,
        Mesh("Torso", Shape::Capsule, {0, 0.5 + 0.3 * k, 0}, {0.44, 0.62 * k, 0.3}, p.shirt, 0, {}, Trunk));
    // Head and arms both hang from this height, so they follow the torso's stretch. With k = 1 it
    // is 1.02 and the head sits at 1.24; with k = 0.92 it is about 0.98 and the head sits at about
    // 1.20.
    const double shoulder = 0.5 + 0.52 * k;
    J head = Obj("Head", {0, shoulder + 0.22, 0});
    Add(head, Mesh("Face", Shape::Sphere, {0, 0, 0}, {0.34, 0.36, 0.34}, p.skin, 0, {}, Round));
    Add(head, Mesh("Nose", Shape::Sphere, {0, -0.01, 0.17}, {0.06, 0.06, 0.06}, p.skin, 0, {}, Detail));
    Add(head,
        Mesh("Eye", Shape::Sphere, {-0.07, 0.04, 0.155}, {0.045, 0.045, 0.03}, "#1B1B1B", 0, {}, Detail));
    Add(head,
        Mesh("Eye", Shape::Sphere, {0.07, 0.04, 0.155}, {0.045, 0.045, 0.03}, "#1B1B1B", 0, {}, Detail));
    // There is no default case, so a style added to the enum needs a case here or the head gets no
    // hair. The cap and its visor use a fixed red instead of the person's hair colour.
    switch (p.style) {
        case Person::Hair::Short:
            Add(head,
                Mesh("Hair", Shape::Sphere, {0, 0.07, -0.02}, {0.37, 0.26, 0.37}, p.hair, 0, {}, Round));
            break;
        case Person::Hair::Long:
            Add(head,
                Mesh("Hair", Shape::Sphere, {0, 0.06, -0.02}, {0.38, 0.28, 0.38}, p.hair, 0, {}, Round));
            Add(head, Mesh("Hair Back", Shape::Capsule, {0, -0.12, -0.13}, {0.34, 0.38, 0.12}, p.hair, 0, {},
                           Limb));
            break;
        case Person::Hair::Cap:
            Add(head, Mesh("Cap", Shape::Cylinder, {0, 0.13, 0}, {0.37, 0.12, 0.37}, "#E63946"));
            Add(head, Mesh("Visor", Shape::Box, {0, 0.09, 0.2}, {0.28, 0.03, 0.16}, "#E63946"));
            break;
        case Person::Hair::Bun:
            Add(head,
                Mesh("Hair", Shape::Sphere, {0, 0.06, -0.02}, {0.37, 0.26, 0.37}, p.hair, 0, {}, Round));
            Add(head, Mesh("Bun", Shape::Sphere, {0, 0.2, -0.1}, {0.16, 0.16, 0.16}, p.hair, 0, {}, Detail));
            break;
    }
    // Bought in electronics: headphones.
    {
        J phones = Inactive(WithId(Obj("Headphones"), "fxHead"));
        Add(phones, Mesh("Band", Shape::Box, {0, 0.19, 0}, {0.4, 0.04, 0.06}, "#222222"));
        Add(phones,
            Mesh("Ear", Shape::Cylinder, {-0.19, 0, 0}, {0.12, 0.06, 0.12}, "#222222", 0, {0, 0, 90}));
        Add(phones, Mesh("Ear", Shape::Cylinder, {0.19, 0, 0}, {0.12, 0.06, 0.12}, "#222222", 0, {0, 0, 90}));
        Add(head, std::move(phones));
        part(Game::PartPlace::Head, "fxHead");
    }
    // Bought sweets: a candy bow in the hair.
    {
        J bow = Inactive(WithId(Obj("Candy Bow", {0.12, 0.17, 0}), "fxHair"));
        Add(bow, Mesh("Left", Shape::Cone, {-0.05, 0, 0}, {0.08, 0.1, 0.08}, "#FF4D9D", 0, {0, 0, 90}));
        Add(bow, Mesh("Right", Shape::Cone, {0.05, 0, 0}, {0.08, 0.1, 0.08}, "#FF4D9D", 0, {0, 0, -90}));
        Add(head, std::move(bow));
        part(Game::PartPlace::Hair, "fxHair");
    }
    // The head is moved away here, so anything worn on it has to be added above.
    Add(body, std::move(head));

    for (int side = -1; side <= 1; side += 2) {
        J arm = Obj(side < 0 ? "ArmLeft" : "ArmRight", {0.27 * side, shoulder, 0});
        Add(arm,
            Mesh("Arm", Shape::Capsule, {0.02 * side, -0.22, 0}, {0.13, 0.48, 0.13}, p.shirt, 0, {}, Limb));
        Add(arm,
            Mesh("Hand", Shape::Sphere, {0.02 * side, -0.47, 0}, {0.11, 0.11, 0.11}, p.skin, 0, {}, Detail));
        // Only the right arm gets the bag, so the id and the Arms entry occur once per look. As a
        // child of the arm pivot, it follows the arm's rotation.
        if (side > 0) {
            // Bought fruit, bread or fish: a shopping bag swinging with the hand.
            J bag = Inactive(WithId(Obj("Shopping Bag", {0.04, -0.62, 0.02}), "fxArms"));
            Add(bag, Mesh("Bag", Shape::RoundedBox, {0, 0, 0}, {0.1, 0.26, 0.24}, "#F4A261"));
            Add(bag, Mesh("Greens", Shape::Sphere, {0, 0.14, 0.03}, {0.09, 0.09, 0.09}, "#6BCB77"));
            Add(arm, std::move(bag));
            part(Game::PartPlace::Arms, "fxArms");
        }
        Add(body, std::move(arm));
    }
    // Bought drinks, dairy or meat: a carton carried in front.
    {
        // Hangs on Body rather than on an arm, so it doesn't swing. Its height follows the torso:
        // 0.82 for k = 1. Positive z is the front, the side the nose is on.
        J box = Inactive(WithId(Obj("Carton", {0, 0.5 + 0.32 * k, 0.26}), "fxChest"));
        Add(box, Mesh("Box", Shape::Box, {0, 0, 0}, {0.36, 0.24, 0.22}, "#D4A373"));
        Add(box, Mesh("Tape", Shape::Box, {0, 0.121, 0}, {0.37, 0.01, 0.05}, "#E9EDC9", 0, {}, {false}));  // in the box's shadow
        Add(body, std::move(box));
        part(Game::PartPlace::Chest, "fxChest");
    }
    Add(o, std::move(body));

    // Attached only now because the calls to part() above fill partsVisual: Head, Hair, Arms and
    // Chest, in that order.
    Wiring::Attach(o, look);
    AttachAnimator(o, "Animators/Customer");
    return o;
}

// ---------------------------------------------------------------- cars

J CustomerCarBase() {
    // Carries just the driving component; the bodies are separate prefabs made by CarVisual.
    J o = Obj("Customer Car");
    Game::CustomerCar car;
    car.speed = 5;
    car.rotateRadius = 1;
    Wiring::Attach(o, car);
    return o;
}

// The kind chooses the proportions and extra parts in CarVisual, while the name only labels the
// root object.
struct CarStyle {
    std::string name, paint;
    enum class Kind { Sedan, Hatch, Van, Pickup, Taxi } kind;
};

// As with People(), row order sets the file numbers: Sedan is Visual_1 and Taxi is Visual_5.
const std::vector<CarStyle>& CarStyles() {
    static const std::vector<CarStyle> styles = {
        {"Sedan", "#E63946", CarStyle::Kind::Sedan}, {"Hatchback", "#4D96FF", CarStyle::Kind::Hatch},
        {"Van", "#F1FAEE", CarStyle::Kind::Van},     {"Pickup", "#2A9D8F", CarStyle::Kind::Pickup},
        {"Taxi", "#FFD23F", CarStyle::Kind::Taxi},
    };
    return styles;
}

// A car body (forward is +z), with the wheels as pivots the car animator spins while it drives.
J CarVisual(size_t index) {
    const CarStyle& s = CarStyles()[index % CarStyles().size()];
    J o = Obj(s.name);
    const std::string glass = "#BFE6FF";
    // These are the sedan's proportions, which the taxi shares through the default case. The other
    // kinds override only what differs, so the hatchback and the pickup keep the cabin height of
    // 0.45.
    double length = 2.1, cabinZ = -0.1, cabinLength = 1.1, cabinH = 0.45;
    switch (s.kind) {
        case CarStyle::Kind::Hatch:
            length = 1.8;
            cabinZ = -0.2;
            cabinLength = 1.0;
            break;
        case CarStyle::Kind::Van:
            length = 2.3;
            cabinZ = -0.1;
            cabinLength = 1.9;
            cabinH = 0.75;
            break;
        case CarStyle::Kind::Pickup:
            length = 2.3;
            cabinZ = 0.35;
            cabinLength = 0.8;
            break;
        default:
            break;
    }
    J body = Obj("Body");
    // The chassis top is at 0.45 + 0.55 / 2 = 0.725. The cabin starts at 0.72, sinking in slightly
    // so that no gap shows between them.
    Add(body, Mesh("Chassis", Shape::RoundedBox, {0, 0.45, 0}, {1.1, 0.55, length}, s.paint));
    Add(body,
        Mesh("Cabin", Shape::RoundedBox, {0, 0.72 + cabinH / 2, cabinZ}, {0.96, cabinH, cabinLength}, glass));
    // Shortening the roof by 0.3 and shifting it back by half of that keeps the rear edges flush:
    // both cabin and roof end at z = -1.05. At the front the roof stops at 0.55 and the cabin at
    // 0.85, leaving glass uncovered there.
    if (s.kind == CarStyle::Kind::Van)
        Add(body, Mesh("Roof", Shape::RoundedBox, {0, 0.72 + cabinH - 0.02, cabinZ - 0.15},
                       {0.98, 0.08, cabinLength - 0.3}, s.paint));
    if (s.kind == CarStyle::Kind::Pickup)
        Add(body, Mesh("Load", Shape::Box, {0, 0.76, -0.55}, {0.9, 0.1, 0.9}, "#6D597A"));
    // The sign rests on the cabin: its bottom is 1.24 - 0.07 = 1.17, equal to the cabin top of
    // 0.72 + 0.45. The checks are 1.12 wide against the chassis's 1.1, so they stand out 0.01 on
    // each side.
    if (s.kind == CarStyle::Kind::Taxi) {
        Add(body, Mesh("Sign", Shape::RoundedBox, {0, 1.24, cabinZ}, {0.42, 0.14, 0.22}, "#222222"));
        Add(body, Mesh("Checks", Shape::Box, {0, 0.52, 0}, {1.12, 0.08, length - 0.3}, "#222222"));
    }
    for (int side = -1; side <= 1; side += 2) {
        Add(body, Lamp("Headlight", {0.36 * side, 0.5, length / 2}, {0.22, 0.1}, "#FFF3B0", true));
        Add(body, Lamp("Taillight", {0.38 * side, 0.5, -length / 2}, {0.2, 0.1}, "#D62828", false));
    }
    Add(o, std::move(body));
    J wheels = Obj("Wheels");
    // Keeps the wheels 0.4 in from either end whatever the length: 0.65 for the sedan, 0.5 for the
    // hatchback.
    const double axle = length / 2 - 0.4;
    const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    // The order of names must match this arithmetic: an odd i is the right side, and i / 2 is 0
    // for the front axle and 1 for the rear. So i = 2 is WheelRL, at x = -0.52 and z = -axle. The
    // height 0.22 is half the tyre's 0.44, which puts its bottom on the ground.
    for (int i = 0; i < 4; ++i) {
        J w = Obj(names[i], {(i % 2 ? 0.52 : -0.52), 0.22, (i / 2 ? -axle : axle)});
        Add(w, Mesh("Tyre", Shape::Cylinder, {0, 0, 0}, {0.44, 0.16, 0.44}, "#222222", 0, {0, 0, 90},
                    {false, false, 1, 10}));
        Add(w, Hub({0.18, 0.3, 0.06}, i % 2 ? 1 : -1));
        Add(wheels, std::move(w));
    }
    Add(o, std::move(wheels));
    Game::ActiveVisualObject visual;
    Wiring::Attach(o, visual);
    AttachAnimator(o, "Animators/Car");
    return o;
}

// ---------------------------------------------------------------- bubbles

void AttachLookToCamera(J& o) {
    Game::LookToCamera look;
    Wiring::Attach(o, look);
}

// The bubble above a customer: a white disc facing the camera with an icon and an emotion on it; the sprites
// are set by the bubble when it is shown.
J CreaturesBubble() {
    J o = Obj("Customer Bubble");
    // Large enough to read from the camera's height above the store.
    Add(o, Mesh("Back", Shape::Cylinder, {0, 0, 0.02}, {1.3, 0.03, 1.3}, "#FFFFFF", 0, {90, 0, 0},
                {false, true, 1, 24}));
    Add(o, Mesh("Tail", Shape::Cone, {0, -0.7, 0.02}, {0.34, 0.3, 0.03}, "#FFFFFF", 0, {180, 0, 0},
                {false, true, 1, 3}));
    J icon = WithId(Obj("Icon"), "icon");
    const J sprite = J{{"shader", "Sprite"}, {"transparent", true}};
    AddComponent(icon, "SpriteRenderer",
                 J{{"size", J::array({0.9, 0.9})}, {"sortingOrder", 1}, {"material", sprite}});
    Add(o, std::move(icon));
    // Starts hidden, unlike the icon, and its higher sorting order draws it over the icon.
    J emotion = WithId(Inactive(Obj("Emotion")), "emotion");
    AddComponent(emotion, "SpriteRenderer",
                 J{{"size", J::array({1.0, 1.0})}, {"sortingOrder", 2}, {"material", sprite}});
    Add(o, std::move(emotion));
    Wiring w;
    Game::WorldBubbleWithEmotion bubble;
    // Each reference names an object by id and a component by type, so the object with that id
    // must carry a SpriteRenderer.
    bubble.iconSpriteRenderer = w.ComponentWithId<Engine::SpriteRenderer>("icon");
    bubble.emotionSpriteRenderer = w.ComponentWithId<Engine::SpriteRenderer>("emotion");
    Wiring::Attach(o, bubble);
    AttachLookToCamera(o);
    return o;
}

// The bubble above a worker while it serves: the product on a white disc, a ring filling round it.
J WorkerBubble() {
    J o = Obj("Worker Bubble");
    Add(o, Mesh("Back", Shape::Cylinder, {0, 0, 0.02}, {1.1, 0.03, 1.1}, "#FFFFFF", 0, {90, 0, 0},
                {false, true, 1, 24}));
    const J sprite = J{{"shader", "Sprite"}, {"transparent", true}};
    // The ring goes by the id "shadow" to match the component's field. At 1.25 it is wider than
    // the 1.1 disc and so shows around its edge; the icon's sorting order of 2 keeps it above the
    // ring.
    J shadow = WithId(Obj("Progress"), "shadow");
    AddComponent(shadow, "SpriteRenderer",
                 J{{"sprite", "ui/ring"},
                   {"color", "#2EC4B6"},
                   {"size", J::array({1.25, 1.25})},
                   {"sortingOrder", 1},
                   {"material", sprite}});
    Add(o, std::move(shadow));
    J icon = WithId(Obj("Icon"), "icon");
    AddComponent(icon, "SpriteRenderer",
                 J{{"size", J::array({0.75, 0.75})}, {"sortingOrder", 2}, {"material", sprite}});
    Add(o, std::move(icon));
    Wiring w;
    Game::WorldBubbleWithProgress bubble;
    bubble.iconSpriteRenderer = w.ComponentWithId<Engine::SpriteRenderer>("icon");
    bubble.shadowSpriteRenderer = w.ComponentWithId<Engine::SpriteRenderer>("shadow");
    Wiring::Attach(o, bubble);
    AttachLookToCamera(o);
    return o;
}

// ---------------------------------------------------------------- effects

// The amount a paying customer leaves, rising from above its head with the coin beside it.
J MoneyIncomeObject() {
    J o = Obj("Money Income");
    // Anchored at its left, the text grows away from the coin however long the amount gets. The
    // coin is 0.75 wide around x = -0.2 and so ends at 0.175, short of the text's start at 0.25.
    J text = WithId(Obj("Amount", {0.25, 0, 0}), "text");
    AddComponent(text, "TextMesh",
                 J{{"text", "+0"},
                   {"characterSize", 0.75},
                   {"color", "#FFE45C"},
                   {"bold", true},
                   {"anchor", "MiddleLeft"}});
    Add(o, std::move(text));
    J icon = WithId(Obj("Coin", {-0.2, 0, 0}), "icon");
    AddComponent(
        icon, "SpriteRenderer",
        J{{"size", J::array({0.75, 0.75})}, {"material", J{{"shader", "Sprite"}, {"transparent", true}}}});
    Add(o, std::move(icon));
    Wiring w;
    Game::MoneyIncomeObject income;
    // The three times add up to 1.2.
    income.showTime = 0.25f;
    income.holdTime = 0.55f;
    income.hideTime = 0.4f;
    income.distance = 1.6f;
    income.text = w.ComponentWithId<Engine::TextMesh>("text");
    income.icon = w.ComponentWithId<Engine::SpriteRenderer>("icon");
    Wiring::Attach(o, income);
    // Here the root itself starts inactive, whereas the bubbles above are returned active.
    return Inactive(o);
}

}  // namespace

// Gives the look through dump() rather than FileText, so the text lacks the file layout and
// closing newline of the prefab with the same content. Any index works, since CustomerVisual wraps
// it.
std::string CustomerLookText(size_t index) {
    return CustomerVisual(index).dump();
}

// Loop indexes start at 0 and file names at 1. The loops follow the table sizes, so a new row in
// People() or CarStyles() yields its file without a change here.
std::map<std::string, std::string> BuildPrefabs() {
    std::map<std::string, std::string> files;
    files["Prefabs/Customers/CustomerBase.json"] = FileText(CustomerBase());
    for (size_t i = 0; i < People().size(); ++i)
        files["Prefabs/Customers/Visual_" + std::to_string(i + 1) + ".json"] = FileText(CustomerVisual(i));
    files["Prefabs/Cars/CustomerCarBase.json"] = FileText(CustomerCarBase());
    for (size_t i = 0; i < CarStyles().size(); ++i)
        files["Prefabs/Cars/Visual_" + std::to_string(i + 1) + ".json"] = FileText(CarVisual(i));
    files["Prefabs/Bubbles/CreaturesBubble.json"] = FileText(CreaturesBubble());
    files["Prefabs/Bubbles/WorkerBubble.json"] = FileText(WorkerBubble());
    files["Prefabs/Effects/MoneyIncomeObject.json"] = FileText(MoneyIncomeObject());
    return files;
}

}  // namespace StoreScenes

// Passes the function itself rather than its result, so the name must be qualified here, outside
// the namespace.
CARTS_GENERATOR(store_prefabs, "the pooled people, cars, bubbles and effects (Prefabs/)", Tools::FromCode(StoreScenes::BuildPrefabs));
