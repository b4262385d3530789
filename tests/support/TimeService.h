#pragma once
// A time service on loopback for runs of the built game (CARTS_TIME_URL): it answers GET /time with
// whatever its body gives, by default the device clock some seconds ahead, after `delay` seconds (a slow
// service whose answer comes once the world has opened).
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace TestSupport {

// The device clock in seconds since 1970.
inline double Now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Seconds as the service sends them ("1766620800.125").
inline std::string TimeText(double seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    return buf;
}

class TimeService {
public:
    explicit TimeService(std::function<std::string()> body, double delay = 0) {
        server.Get("/time", [body = std::move(body), delay](const httplib::Request&, httplib::Response& res) {
            if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
            res.set_content(body(), "text/plain");
        });
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A service `ahead` seconds in front of the device clock (the player's absence).
    explicit TimeService(double ahead, double delay = 0)
        : TimeService([ahead] { return TimeText(Now() + ahead); }, delay) {}
    TimeService(const TimeService&) = delete;
    TimeService& operator=(const TimeService&) = delete;
    ~TimeService() {
        server.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/time"; }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

}  // namespace TestSupport
