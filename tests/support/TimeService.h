#pragma once
// A time service on loopback for runs of the built game (CARTS_TIME_URL): it answers GET /time with
// whatever its body gives, by default the device clock some seconds ahead; a late one holds its answer until
// `ready` says so (a slow service whose answer comes once the world has opened, however slow the machine).
#include <httplib.h>

#include <atomic>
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
    explicit TimeService(std::function<std::string()> body, std::function<bool()> ready = {}) {
        server.Get("/time", [this, body = std::move(body), ready = std::move(ready)](const httplib::Request&,
                                                                                     httplib::Response& res) {
            // bounded, so a run that never gets ready still ends
            for (int i = 0; ready && !ready() && !stopping && i < 24000; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content(body(), "text/plain");
        });
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A service `ahead` seconds in front of the device clock (the player's absence).
    explicit TimeService(double ahead, std::function<bool()> ready = {})
        : TimeService([ahead] { return TimeText(Now() + ahead); }, std::move(ready)) {}
    TimeService(const TimeService&) = delete;
    TimeService& operator=(const TimeService&) = delete;
    ~TimeService() {
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/time"; }

private:
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopping = false;
    int port = 0;
};

}  // namespace TestSupport
