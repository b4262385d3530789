// What polling web requests costs a frame: idle, and with many requests waiting on a silent server.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/web/WebRequest.h"

namespace {

using Engine::WebRequest;

// The baseline for the waiting case: this benchmark starts no request of its own.
void BM_PollIdle(benchmark::State& state) {
    for (auto _ : state) WebRequest::PollAll();
}
BENCHMARK(BM_PollIdle);

void BM_PollWaiting(benchmark::State& state) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, which lets the kernel pick a free one; getsockname then reads
    // it back for the URL.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // Since accept is never called, the backlog has to hold every connection; 256 is well above
    // the largest run of 64.
    listen(fd, 256);  // accepted by the kernel, never answered
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < state.range(0); ++i) {
        requests.push_back(WebRequest::Get(url));
        requests.back()->Send();
    }
    for (int i = 0; i < 20; ++i) WebRequest::PollAll();  // connected and waiting
    for (auto _ : state) WebRequest::PollAll();
    for (auto& r : requests) r->Abort();
    WebRequest::PollAll();
    close(fd);
    // Read after the aborts and the last poll, so it shows what is still running then, not how
    // many requests the timed loop polled.
    state.counters["running"] = static_cast<double>(WebRequest::RunningCount());
}
BENCHMARK(BM_PollWaiting)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
