#include <fmt/format.h>

#include <chrono>

#include "data/remote/RemoteData.h"
#include "data/remote/WWWLoader.h"
#include "engine/web/WebRequest.h"

// The download routine lives apart: clang 14 cannot build coverage tables for split coroutines.
namespace Data {

namespace {
bool IsBlankUrl(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') return false;
    return true;
}
}  // namespace

Engine::Routine RemoteData::DownloadRoutine() {
    std::weak_ptr<bool> token = alive;
    const std::string url = DataURL();
    if (IsBlankUrl(url)) {
        LogWarning("Data URL is empty");
        MarkReady(false);
        co_return;
    }
    if (!IsWebAddress(url)) {
        LogWarning("Request data error: not an http or https address");
        MarkReady(false);
        co_return;
    }
    // A table without a limit could hold the boot for ever on a server that never answers.
    const double limit = timeout > 0 ? timeout : 5;
    auto request = Engine::WebRequest::Get(url);
    request->timeout = limit;
    request->Send();
    Log("Requesting data...");
    const auto started = std::chrono::steady_clock::now();
    while (!request->isDone()) {
        co_await Engine::NextFrame{};
        if (token.expired() || !*token.lock()) {
            request->Abort();
            co_return;
        }
        // The transfer has its own limit; this one also holds when frames stall the poller.
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!request->isDone() && waited > limit + 1.0) {
            request->Abort();
            LogWarning("Request data error: timeout");
            MarkReady(false);
            co_return;
        }
    }
    if (token.expired() || !*token.lock()) co_return;
    if (request->result() != Engine::WebRequest::Result::Success) {
        std::string error = request->error();
        if (error.empty())
            error = request->result() == Engine::WebRequest::Result::Timeout ? "timeout" : "failed";
        LogWarning("Request data error: " + error);
        MarkReady(false);
        co_return;
    }
    if (request->text().size() > MaxDataSize) {
        LogWarning(fmt::format("Request data error: the response has {} bytes, more than {}",
                               request->text().size(), MaxDataSize));
        MarkReady(false);
        co_return;
    }
    Log("Response accepted");
    const std::string body = request->text();
    request.reset();
    if (!ParseSafely(body)) {
        // The shipped (or previous) rows stay; the boot goes on with them.
        MarkReady(false);
        co_return;
    }
    Log("Data is ready");
    MarkReady(true);
}

}  // namespace Data
