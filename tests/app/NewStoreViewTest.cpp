// A bought world opens with only its parking and no tutorial to fly the camera: its first view must show the
// first department for sale between the quest panel and the corner buttons, where a tap offers it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/ContentDir.h"
#include "support/GameRun.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::Centre;
using TestSupport::Find;

namespace {

const json* Child(const json& objects, const std::string& name) {
    for (const auto& o : objects)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

std::array<double, 3> Vec(const json& o, const char* key) {
    const json& v = o.at("transform").at(key);
    return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
}

// Where the start view of a world scene shows a world point, in window points from the top-left: the rig at
// its shipped place, its camera pitched down (no yaw, no roll), a vertical field of view.
std::optional<std::array<double, 2>> OnStartView(const std::string& scene, const std::string& prefab, double w, double h) {
    std::ifstream in(TestSupport::ContentDir() + "/scenes/" + scene + ".json");
    const json s = json::parse(in);
    const json* rig = Child(s["objects"], "Camera Rig");
    if (!rig) return std::nullopt;
    const json* camera = Child(rig->at("children"), "Main Camera");
    if (!camera) return std::nullopt;
    double fov = 60;
    for (const auto& c : camera->at("components"))
        if (c["type"] == "Camera") fov = c["fields"].value("fieldOfView", 60.0);
    std::optional<std::array<double, 3>> target;
    for (const auto& o : s["objects"]) {
        std::vector<const json*> stack{&o};
        while (!stack.empty() && !target) {
            const json* x = stack.back();
            stack.pop_back();
            if (x->value("prefab", "") == prefab) target = Vec(*x, "position");
            if (x->contains("children"))
                for (const auto& c : x->at("children")) stack.push_back(&c);
        }
    }
    if (!target) return std::nullopt;
    const auto r = Vec(*rig, "position"), l = Vec(*camera, "position");
    const double pitch = Vec(*camera, "rotation")[0] * M_PI / 180;
    const double d[3] = {(*target)[0] - r[0] - l[0], (*target)[1] - r[1] - l[1], (*target)[2] - r[2] - l[2]};
    const double forward = -d[1] * std::sin(pitch) + d[2] * std::cos(pitch);
    const double up = d[1] * std::cos(pitch) + d[2] * std::sin(pitch);
    const double t = std::tan(fov / 2 * M_PI / 180);
    return std::array<double, 2>{w / 2 + d[0] / (forward * t * w / h) * w / 2, h / 2 - up / (forward * t) * h / 2};
}

}  // namespace

TEST(NewStoreView, TheBoughtWorldShowsItsFirstSalePlateClearOfTheHudAndATapThereOffersIt) {
    // The second world bought from a bought-out first, the third from a bought-out second.
    for (const auto& [scenario, scene] : {std::pair{"world2_ready", "world_2"}, std::pair{"world3_ready", "world_3"}})
    for (const auto& [w, h] : {std::array<int, 2>{540, 960}, std::array<int, 2>{1280, 720}}) {
        SCOPED_TRACE(scene);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const fs::path dir = fs::temp_directory_path() / ("carts-new-store-" + size + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        int run = 0;
        // A new profile of the scenario each run, played with `taps`, dumped at `frame`.
        auto dump = [&](int frame, const std::vector<std::array<int, 3>>& taps) {
            const TestSupport::UiDumpRun r =
                TestSupport::RunToUiDump(dir, dir / ("p" + std::to_string(run++)), frame, taps,
                                         "--scenario " + std::string(scenario) + " --dt 0.05 --seed 7 --size " + size);
            EXPECT_EQ(r.status, 0) << size << ": " << r.output.substr(0, 2000);
            return r.ui;
        };
        const json hud = dump(90, {});
        const std::optional<json> newWorld = Find(hud, "Button", "NewWorld");
        ASSERT_TRUE(newWorld) << size;
        std::vector<std::array<int, 3>> taps{{100, Centre(*newWorld)[0], Centre(*newWorld)[1]}};
        const json window = dump(150, taps);
        const std::optional<json> buy = Find(window, "BuyButton", "Window");
        ASSERT_TRUE(Find(window, "NewWorldWindow") && buy) << size;
        taps.push_back({160, Centre(*buy)[0], Centre(*buy)[1]});

        // In the new store, before any gesture: the sale plate between the panel's foot and the buttons' tops.
        const json arrived = dump(400, taps);
        ASSERT_FALSE(Find(arrived, "NewWorldWindow")) << size << ": the world was bought and opened";
        const std::optional<json> panel = Find(arrived, "QuestPanel");
        ASSERT_TRUE(panel) << size;
        const double panelFoot = panel->at("rect")[1].get<double>() + panel->at("rect")[3].get<double>();
        double buttonsTop = h;
        for (const char* button : {"BuildingsButton", "TalentsButton", "NewWorld", "VipOffer"})
            if (const auto b = Find(arrived, button)) buttonsTop = std::min(buttonsTop, b->at("rect")[1].get<double>());
        const auto plate = OnStartView(scene, "Prefabs/Buildings/Platforms/department_fruits", w, h);
        ASSERT_TRUE(plate) << "the scene's camera and first sale plate";
        const auto [x, y] = *plate;
        EXPECT_GT(x, 0) << size;
        EXPECT_LT(x, w) << size;
        EXPECT_GT(y, panelFoot + 20) << size << ": the plate shows below the quest panel";
        EXPECT_LT(y, buttonsTop - 20) << size << ": and above the corner buttons";

        // A player taps it there and is offered the department.
        taps.push_back({400, int(x), int(y)});
        const json offered = dump(440, taps);
        EXPECT_TRUE(Find(offered, "Window", "DepartmentsUpgradesPopup")) << size << ": the tap at " << x << "," << y;
        EXPECT_TRUE(Find(offered, "BuyButton", "Window")) << size << ": the popup offers the department for sale";
        fs::remove_all(dir);
    }
}
