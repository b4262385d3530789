// The VIP offer of the built game, played by taps: a rich store whose tutorial is done gets a VIP car; the
// HUD's VIP button opens the offer, the advert break card pays it once, a close sends the car away, and
// with no advert ready the popup says so and stays. Read back from UI dumps and the summary line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/SummaryLine.h"
#include "support/TestDir.h"
#include "support/UiDump.h"

namespace fs = std::filesystem;

namespace {

using TestSupport::Centre;
using TestSupport::Find;
using TestSupport::Shows;

// The car comes 20-40 s after the world is shown and waits until it is answered: by this frame it waits.
constexpr int Waiting = 1400;

class VipOfferTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestSupport::TestDir("vip");
        // A rich store that has been through its first quests (the tutorial is done, the visits may come).
        const TestSupport::GameRun r = TestSupport::RunGame("--headless --scenario full --autoplay --frames 300 --dt 0.05 --seed 3 "
                                                            "--profile-dir " + (dir / "played").string());
        ASSERT_EQ(r.status, 0) << r.output;
    }
    void TearDown() override { fs::remove_all(dir); }

    struct Run {
        nlohmann::json ui = nlohmann::json::array();
        std::string output, summary;
    };
    // A copy of the played profile run for `frames` frames with these taps (frame, x, y).
    Run Play(int frames, const std::vector<std::array<int, 3>>& taps, const std::string& env = "LANG=C LANGUAGE=") {
        const fs::path profile = dir / "run";
        fs::remove_all(profile);
        fs::copy(dir / "played", profile, fs::copy_options::recursive);
        const TestSupport::UiDumpRun r =
            TestSupport::RunToUiDump(dir, profile, frames, taps, "--size 540x960 --dt 0.05 --seed 3", env);
        EXPECT_EQ(r.status, 0) << r.output;
        Run run;
        run.output = r.output;
        for (std::size_t at = r.output.find("summary: "); at != std::string::npos; at = std::string::npos)
            run.summary = r.output.substr(at, r.output.find('\n', at) - at);
        run.ui = r.ui;
        return run;
    }
    static double Figure(const std::string& summary, const std::string& key) {
        if (auto figures = TestSupport::SummaryFigures(summary))
            for (const auto& [k, v] : *figures)
                if (k == key) return v;
        return -1;
    }
    // The button's centre in the dump of the waiting car; fails the test when it is not there.
    std::array<int, 2> VipButtonCentre() {
        const Run waiting = Play(Waiting, {});
        const auto button = Find(waiting.ui, "VipButton");
        EXPECT_TRUE(button) << "a VIP car waits and its button shows: " << waiting.ui.dump().substr(0, 2000);
        if (!button) return {-1, -1};
        EXPECT_TRUE((*button)["interactable"].get<bool>());
        EXPECT_GE((*button)["rect"][2].get<double>(), 48) << "a tap target of at least 48 points";
        return Centre(*button);
    }
    fs::path dir;
};

}  // namespace

TEST_F(VipOfferTest, TheButtonOpensTheOfferInEnglishAndRussian) {
    const auto [bx, by] = VipButtonCentre();
    ASSERT_GE(bx, 0);
    for (const auto& [env, message, accept] :
         {std::tuple{"LANG=C LANGUAGE=", "A VIP guest wants to shop here! Watch a video to let them in.", "Let in"},
          std::tuple{"LANG=ru_RU.UTF-8 LANGUAGE=", "VIP-гость хочет сделать покупки! Посмотрите видео, чтобы впустить его.",
                     "Впустить"}}) {
        const Run open = Play(Waiting + 30, {{Waiting + 1, bx, by}}, env);
        EXPECT_TRUE(Find(open.ui, "Card", "DeliveryBoyPopup")) << env;
        EXPECT_TRUE(Shows(open.ui, message)) << env << open.ui.dump().substr(0, 3000);
        EXPECT_TRUE(Shows(open.ui, accept)) << env;
        const auto title = Find(open.ui, "Title", "Card");
        ASSERT_TRUE(title);
        EXPECT_FALSE(title->at("text").get<std::string>().empty()) << "the VIP's name";
        EXPECT_FALSE(title->at("text").get<std::string>().starts_with("vip_")) << "translated, not the key";
        const auto value = Find(open.ui, "Value", "Reward");
        ASSERT_TRUE(value);
        EXPECT_NE(value->at("text").get<std::string>(), "0") << "the reward is shown";
        EXPECT_EQ(Figure(open.summary, "vip"), 0) << "nothing paid yet";
    }
}

TEST_F(VipOfferTest, WatchingTheBreakPaysOnceAndTheVipGoesShopping) {
    const auto [bx, by] = VipButtonCentre();
    ASSERT_GE(bx, 0);
    const Run open = Play(Waiting + 30, {{Waiting + 1, bx, by}});
    const auto accept = Find(open.ui, "AcceptButton", "Card");
    ASSERT_TRUE(accept) << open.ui.dump().substr(0, 3000);
    const auto [ax, ay] = Centre(*accept);
    // The break card counts its 5 seconds (100 frames) down; waited out, the reward is paid.
    const Run during = Play(Waiting + 60, {{Waiting + 1, bx, by}, {Waiting + 31, ax, ay}});
    EXPECT_TRUE(Find(during.ui, "Countdown")) << "the advert break card shows";
    EXPECT_EQ(Figure(during.summary, "vip"), 0);
    // Paid a few frames ago: the reward rises as a floating amount by the button, beside the burst.
    const auto reward = Find(open.ui, "Value", "Reward");
    ASSERT_TRUE(reward);
    const Run rising = Play(Waiting + 140, {{Waiting + 1, bx, by}, {Waiting + 31, ax, ay}});
    EXPECT_EQ(Figure(rising.summary, "vip"), 1) << rising.summary;
    const auto amount = Find(rising.ui, "Amount");
    ASSERT_TRUE(amount) << rising.ui.dump().substr(0, 3000);
    EXPECT_EQ(amount->at("text"), "+" + reward->at("text").get<std::string>());
    const Run paid = Play(Waiting + 200, {{Waiting + 1, bx, by}, {Waiting + 31, ax, ay}});
    EXPECT_EQ(Figure(paid.summary, "vip"), 1) << paid.summary;
    EXPECT_FALSE(Find(paid.ui, "Card", "DeliveryBoyPopup")) << "the popup closed";
    EXPECT_FALSE(Find(paid.ui, "VipButton")) << "the button goes while the VIP shops";
    EXPECT_FALSE(Find(paid.ui, "Countdown"));
    EXPECT_NE(paid.output.find("VIP visit accepted"), std::string::npos) << paid.output;
}

TEST_F(VipOfferTest, ClosingTheOfferSendsTheCarAwayUnpaid) {
    const auto [bx, by] = VipButtonCentre();
    ASSERT_GE(bx, 0);
    const Run open = Play(Waiting + 30, {{Waiting + 1, bx, by}});
    const auto close = Find(open.ui, "CloseButton", "Card");
    ASSERT_TRUE(close);
    const auto [cx, cy] = Centre(*close);
    const Run closed = Play(Waiting + 60, {{Waiting + 1, bx, by}, {Waiting + 31, cx, cy}});
    EXPECT_FALSE(Find(closed.ui, "Card", "DeliveryBoyPopup"));
    EXPECT_FALSE(Find(closed.ui, "VipButton")) << "the car is leaving";
    EXPECT_EQ(Figure(closed.summary, "vip"), 0);
}

TEST_F(VipOfferTest, WithoutAnAdvertThePopupSaysSoAndStays) {
    const auto [bx, by] = VipButtonCentre();
    ASSERT_GE(bx, 0);
    const std::string env = "LANG=C LANGUAGE= CARTS_ADS_STANDIN=false";
    const Run open = Play(Waiting + 30, {{Waiting + 1, bx, by}}, env);
    const auto accept = Find(open.ui, "AcceptButton", "Card");
    ASSERT_TRUE(accept);
    const auto [ax, ay] = Centre(*accept);
    const Run refused = Play(Waiting + 40, {{Waiting + 1, bx, by}, {Waiting + 31, ax, ay}}, env);
    EXPECT_TRUE(Shows(refused.ui, "The video is not ready yet")) << refused.ui.dump().substr(0, 3000);
    EXPECT_TRUE(Find(refused.ui, "Card", "DeliveryBoyPopup")) << "the offer stays open";
    EXPECT_FALSE(Find(refused.ui, "Countdown"));
    EXPECT_EQ(Figure(refused.summary, "vip"), 0);
}
