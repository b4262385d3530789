#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "core/boot/SyncTime.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Settings.h"
#include "engine/resources/ComponentRegistry.h"

using Game::SyncTime;

namespace {

// A loopback time service whose answer the test chooses.
class TimeService {
public:
    TimeService() {
        server.Get("/time", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            std::function<void(httplib::Response&)> a;
            {
                std::lock_guard<std::mutex> lock(mutex);
                a = answer;
            }
            a(res);
        });
        server.set_keep_alive_max_count(1);  // one request per connection: stop() never waits on an idle one
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TimeService() {
        server.stop();
        thread.join();
    }
    void Answer(std::function<void(httplib::Response&)> a) {
        std::lock_guard<std::mutex> lock(mutex);
        answer = std::move(a);
    }
    void AnswerText(const std::string& body) {
        Answer([body](httplib::Response& r) { r.set_content(body, "text/plain"); });
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/time"; }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<int> hits{0};
    std::mutex mutex;
    std::function<void(httplib::Response&)> answer = [](httplib::Response& r) { r.status = 500; };
};

std::string Ahead(double seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", SyncTime::DeviceTime() + seconds);
    return buf;
}

class SyncTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Loop::ResetAll();
        Engine::Application::ResetState();
        Engine::Settings::ClearOverrides();
        SyncTime::ResetState();
        Engine::Settings::Override("time.url", service.Url());
        clock = Engine::GameObject::Create("SyncTime")->AddComponent<SyncTime>();
        Frame();
    }
    void TearDown() override {
        Engine::Loop::ResetAll();
        Engine::Settings::ClearOverrides();
        SyncTime::ResetState();
    }
    void Frame(double dt = 1.0 / 30.0) { Engine::Loop::Frame(dt); }
    // Runs frames (with real waits for the loopback service) until `done`, for at most a few seconds.
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 400; ++i) {
            if (done()) return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Lets this much real time pass for the routines (frames of one second).
    void Pass(double seconds) {
        for (double t = 0; t < seconds; t += 1.0) Frame(std::min(1.0, seconds - t));
    }
    double Delta() const { return SyncTime::SyncedTime() - SyncTime::DeviceTime(); }

    TimeService service;
    SyncTime* clock = nullptr;
};

TEST_F(SyncTimeTest, WithoutTheServiceTheDeviceClockIsUsedAndRetriedEveryThreeSeconds) {
    Engine::LogCapture log;
    Engine::Application::RaiseFocus(true);
    ASSERT_TRUE(
        Until([&] { return service.hits == 1 && log.Contains("retrying", Engine::LogLevel::Warning); }));
    EXPECT_FALSE(SyncTime::IsSynced);
    EXPECT_NEAR(Delta(), 0.0, 1e-3);
    EXPECT_EQ(log.Count("before sync"), 1u);
    Pass(2.0);
    EXPECT_EQ(service.hits, 1);
    Pass(1.5);
    EXPECT_TRUE(Until([&] { return service.hits == 2; }));
    // A second focus report while the loop runs logs again but starts no second loop.
    Engine::Application::RaiseFocus(true);
    EXPECT_EQ(log.Count("before sync"), 2u);
}

TEST_F(SyncTimeTest, ServiceAheadCorrectsTheClockUntilTheNextExchange) {
    service.AnswerText(Ahead(120));
    double reported = 0;
    SyncTime::OnSync += [&](double t) { reported = t; };
    Engine::LogCapture log;
    Engine::Application::RaiseFocus(true);
    ASSERT_TRUE(Until([&] { return SyncTime::IsSynced; }));
    EXPECT_NEAR(Delta(), 120.0, 1.0);
    EXPECT_NEAR(reported - SyncTime::DeviceTime(), 120.0, 1.0);
    EXPECT_TRUE(log.Contains(" at sync"));
    Pass(14.0);
    EXPECT_EQ(service.hits, 1);
    service.AnswerText(Ahead(-30));
    Pass(1.5);
    ASSERT_TRUE(Until([&] { return service.hits == 2 && std::fabs(Delta() + 30.0) < 1.0; }));
}

TEST_F(SyncTimeTest, BadAnswersAreRefusedAndTheLastCorrectionStays) {
    service.AnswerText(Ahead(60));
    Engine::Application::RaiseFocus(true);
    ASSERT_TRUE(Until([&] { return SyncTime::IsSynced; }));
    struct Case {
        const char* what;
        std::function<void(httplib::Response&)> answer;
    };
    auto text = [](std::string body) {
        return [body](httplib::Response& r) { r.set_content(body, "text/plain"); };
    };
    for (const Case& c : {Case{"words", text("soon")}, Case{"NaN", text("NaN")},
                          Case{"infinite", text("inf")}, Case{"overflow", text("1e400")},
                          Case{"empty", text("")}, Case{"two years ahead", text(Ahead(2 * 365 * 86400.0))},
                          Case{"HTTP error", [](httplib::Response& r) { r.status = 503; }}}) {
        SCOPED_TRACE(c.what);
        service.Answer(c.answer);
        int before = service.hits;
        Engine::LogCapture log;
        Pass(16.0);
        ASSERT_TRUE(Until([&] {
            return service.hits > before && !SyncTime::IsSynced &&
                   log.Contains("SyncTime:", Engine::LogLevel::Warning);
        }));
        EXPECT_NEAR(Delta(), 60.0, 1.0);
        service.AnswerText(Ahead(60));
        Pass(3.5);
        ASSERT_TRUE(Until([&] { return SyncTime::IsSynced; }));
    }
    std::string reason;
    std::string padded = Ahead(5);
    padded.insert(padded.begin(), ' ');
    padded.push_back('\n');
    EXPECT_TRUE(SyncTime::ReadAnswer(padded, reason));
}

TEST_F(SyncTimeTest, LosingFocusCancelsTheRequestAndRegainingItStartsAtOnce) {
    std::atomic<bool> release{false};
    service.Answer([&](httplib::Response& r) {
        for (int i = 0; i < 200 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        r.set_content(Ahead(500), "text/plain");
    });
    Engine::Application::RaiseFocus(true);
    ASSERT_TRUE(Until([&] { return service.hits == 1; }));
    Engine::Application::RaiseFocus(false);
    EXPECT_FALSE(clock->IsSyncing());
    release = true;
    for (int i = 0; i < 20; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(SyncTime::IsSynced);
    EXPECT_NEAR(Delta(), 0.0, 1e-3);
    service.AnswerText(Ahead(40));
    Engine::Application::RaisePause(true);
    Engine::Application::RaisePause(false);
    EXPECT_TRUE(clock->IsSyncing());
    ASSERT_TRUE(Until([&] { return SyncTime::IsSynced; }));
    EXPECT_EQ(service.hits, 2);
    EXPECT_NEAR(Delta(), 40.0, 1.0);
}

TEST_F(SyncTimeTest, SceneFilesCanNameTheComponent) {
    SyncTime::Register();
    auto* go = Engine::GameObject::Create("FromScene");
    EXPECT_NE(dynamic_cast<SyncTime*>(Engine::ComponentRegistry::AddTo(*go, "SyncTime")), nullptr);
}

TEST_F(SyncTimeTest, NoServiceSetMeansNoRequests) {
    Engine::Settings::Override("time.url", "");
    Engine::LogCapture log;
    Engine::Application::RaiseFocus(true);
    Pass(20.0);
    EXPECT_EQ(service.hits, 0);
    EXPECT_FALSE(SyncTime::IsSynced);
    EXPECT_TRUE(log.Contains("no time service is set"));
    SyncTime::SetSyncedTime(SyncTime::DeviceTime() + 10);
    EXPECT_NEAR(Delta(), 10.0, 1e-3);
}

}  // namespace
