/*
 * Tests the SyncTime component against a real HTTP server on the loopback address, whose reply
 * each test sets. Two clocks matter: routine time, which moves as the fixture steps Engine::Loop
 * by hand, and real time, which the server needs to answer. Pass moves the first alone, while
 * Until steps frames and also sleeps, so a typical test sets a reply, raises focus, passes the
 * wait and polls for the effect. SyncTime and the engine keep static state, so SetUp and TearDown
 * reset it around each test.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/boot/SyncTime.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/resources/ComponentRegistry.h"

using Game::SyncTime;

namespace {

// A loopback time service whose answer the test chooses.
class TimeService {
public:
    TimeService() {
        // Runs on a server thread, not the test's. The reply function is copied under the lock and
        // called after its release, so a reply that stalls, as in the lost-focus test, doesn't
        // block Answer.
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
        // listen_after_bind blocks until stop(), hence its own thread. The constructor then waits
        // for is_running, so the destructor's stop() meets a server that is really listening.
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
    // Counted when a request arrives, before its reply is made, so a test can see a request that
    // is still waiting. The count alone doesn't prove that the reply was applied.
    std::atomic<int> hits{0};
    std::mutex mutex;
    std::function<void(httplib::Response&)> answer = [](httplib::Response& r) { r.status = 500; };
};

// The time is fixed as text when this is called and ages while the test runs, which is why the
// checks on corrections allow a second. Three decimals keep milliseconds.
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
        // 400 rounds of 5 ms give the service at least two seconds of real time. Each round also
        // moves routine time by 1/30 s, about 13.3 s if all are used, so a long wait can itself
        // reach a retry.
        for (int i = 0; i < 400; ++i) {
            if (done()) return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Lets this much real time pass for the routines (frames of one second).
    void Pass(double seconds) {
        // 3.5 becomes frames of 1, 1, 1 and 0.5. Nothing sleeps here, so a request that falls due
        // may still be on its way afterwards; tests follow with Until.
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
    // Two seconds are short of the three-second wait; with the next 1.5 the total is 3.5 and the
    // retry falls due.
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
    // Fourteen seconds bring no second request, but 1.5 more, 15.5 in all, must make the next
    // exchange fall due.
    Pass(14.0);
    EXPECT_EQ(service.hits, 1);
    service.AnswerText(Ahead(-30));
    Pass(1.5);
    // The count rises before the reply is applied, so the wait also asks for the clock to have
    // moved from +120 to -30.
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
    // Replies that must not move the clock. 1e400 is beyond the range of a double, and 200 years
    // add 6307200000 s, which alone is past the upper limit checked in SyncTimeAnswers.
    for (const Case& c : {Case{"words", text("soon")}, Case{"NaN", text("NaN")},
                          Case{"infinite", text("inf")}, Case{"overflow", text("1e400")},
                          Case{"empty", text("")}, Case{"before the game existed", text("1600000000")},
                          Case{"two centuries ahead", text(Ahead(200 * 365 * 86400.0))},
                          Case{"HTTP error", [](httplib::Response& r) { r.status = 503; }}}) {
        SCOPED_TRACE(c.what);
        service.Answer(c.answer);
        int before = service.hits;
        Engine::LogCapture log;
        // Sixteen seconds outlast the wait after a good exchange, so the bad reply is fetched. The
        // capture is made anew for each case, so the warning is this case's own.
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
        // Holds the reply for about a second at most (200 times 5 ms), so that focus can be lost
        // while the request is open.
        for (int i = 0; i < 200 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        r.set_content(Ahead(500), "text/plain");
    });
    Engine::Application::RaiseFocus(true);
    ASSERT_TRUE(Until([&] { return service.hits == 1; }));
    Engine::Application::RaiseFocus(false);
    EXPECT_FALSE(clock->IsSyncing());
    release = true;
    // About 100 ms of real time for the held reply to come in. If it were still listened to, the
    // clock would jump by 500 s.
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

TEST_F(SyncTimeTest, NoServiceSetMeansNoRequestsAndIsSaidOnce) {
    // The fixture's clock already asked the service; a clock of a run without one never does.
    Engine::Loop::ResetAll();
    SyncTime::ResetState();
    Engine::Settings::Override("time.url", "");
    const int before = service.hits;
    Engine::LogCapture log;
    SyncTime::Ensure();
    Pass(1.0);
    Engine::Application::RaiseFocus(false);
    Engine::Application::RaiseFocus(true);
    // Twenty seconds are longer than both the retry and the exchange wait, so a loop on either
    // would show up in the count.
    Pass(20.0);
    EXPECT_EQ(service.hits, before);
    EXPECT_FALSE(SyncTime::IsSynced);
    EXPECT_EQ(log.Count("no time service is set; the device clock is used."), 1u);
    EXPECT_EQ(log.Count("before sync"), 2u);
    SyncTime::SetSyncedTime(SyncTime::DeviceTime() + 10);
    EXPECT_NEAR(Delta(), 10.0, 1e-3);
}

TEST_F(SyncTimeTest, TheClockStartsInTheForegroundAndOutlivesSceneLoads) {
    service.AnswerText(Ahead(3600));
    // Made at boot without any focus report, it asks at once.
    ASSERT_TRUE(Until([&] { return SyncTime::IsSynced; }));
    EXPECT_NEAR(Delta(), 3600.0, 1.0);
    EXPECT_EQ(SyncTime::Ensure(), clock);
    Engine::SceneManager::ReplaceActiveScene(std::make_unique<Engine::Scene>("next"));
    Frame();
    EXPECT_EQ(SyncTime::Ensure(), clock);
    EXPECT_TRUE(clock->IsSyncing());
    // A second clock in a later scene gives way to the first.
    Engine::LogCapture log;
    auto* second = Engine::GameObject::Create("Another")->AddComponent<SyncTime>();
    EXPECT_TRUE(second->isDuplicate());
    Frame();  // the duplicate destroys itself; only the first clock is left
    EXPECT_EQ(log.Count("SyncTime instance duplication.", Engine::LogLevel::Warning), 1u);
    EXPECT_EQ(SyncTime::Ensure(), clock);
}

// The accepted range runs from 1704067200 up to but not including 4859740800. That is 3155673600 s
// or 36524 days, a century with 24 leap days, since 2100 has none.
TEST(SyncTimeAnswers, RealTimesAreTakenHoweverFarFromTheDeviceClock) {
    std::string reason;
    struct Case {
        const char* body;
        bool taken;
    } cases[] = {
        {"1704067200", true},      // the first second of the earliest year
        {"1704067199.5", false},   // before it
        {"4859740799", true},      // the last second of the century after it
        {"4859740800", false},     // and after that
        {"1e300", false},
        {"-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(SyncTime::ReadAnswer(c.body, reason).has_value(), c.taken) << reason;
    }
    // Ten years from the device clock, either way, is still a time the service may teach.
    char buf[64];
    for (double years : {10.0, -1.5}) {
        std::snprintf(buf, sizeof buf, "%.0f", SyncTime::DeviceTime() + years * 365 * 86400.0);
        // Going back 1.5 years takes off 47304000 s. On a device whose date is early enough, that
        // lands before EarliestAnswer, where refusal is right, so the case is skipped.
        if (SyncTime::DeviceTime() + years * 365 * 86400.0 < SyncTime::EarliestAnswer) continue;
        EXPECT_TRUE(SyncTime::ReadAnswer(buf, reason)) << buf << ": " << reason;
    }
}

}  // namespace
