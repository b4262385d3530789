/*
 * Keeps the books for requests, whichever transfer carries them. Get or Post creates a request,
 * Send starts it, and it sits on the running list until it ends, fails or is aborted. It then
 * moves to the finished list, and PollAll runs its callback. Both lists hold shared pointers, so a
 * request nobody else owns lives until its callback has returned. The state has no lock, so these
 * calls belong on one thread.
 */
#include "engine/web/WebRequestShared.h"

#include <strings.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"

namespace Engine {
namespace WebDetail {
namespace {

// A request is taken out of running before it enters finished. The polling flag stops a handler
// from re-entering PollAll, and installed keeps the frame loop from getting the poll twice.
struct WebState {
    std::vector<std::shared_ptr<WebRequest>> running;   // transfers under way
    std::vector<std::shared_ptr<WebRequest>> finished;  // ended; callbacks due next poll
    bool polling = false;
    bool installed = false;
};

WebState& W() {
    static WebState* state = new WebState();  // outlives static destructors; requests may still run at exit
    return *state;
}

void Install() {
    if (W().installed) return;
    W().installed = true;
    Loop::AddSystem(Loop::Phase::EarlyUpdate, "web", [] { WebRequest::PollAll(); });
}

std::shared_ptr<WebRequest> Init(std::shared_ptr<WebRequest> r, const std::string& url, const std::string& method) {
    r->url_ = url;
    r->method_ = method;
    // Send needs this to put the request on the lists. Without it lock() would give null, and a
    // failed start would be dropped with its callback.
    r->weakSelf_ = r;
    return r;
}

}  // namespace

void Settle(WebRequest& r, long status, Outcome outcome, const std::string& message) {
    using Result = WebRequest::Result;
    r.responseCode_ = status;
    switch (outcome) {
    case Outcome::Answered:
        // A status of 399 is still a success, 400 is an error. The body is left as received in
        // both cases.
        if (status >= 400) {
            r.result_ = Result::ProtocolError;
            r.error_ = "HTTP " + std::to_string(status);
        } else {
            r.result_ = Result::Success;
            // Fills the bar even when the total length was unknown during the transfer.
            r.progress_ = 1;
        }
        return;
    case Outcome::Timeout:
        r.result_ = Result::Timeout;
        r.error_ = "timeout";
        return;
    case Outcome::TooLarge:
        r.result_ = Result::ProtocolError;
        r.error_ = "response larger than " + std::to_string(WebRequest::MaxBodyBytes) + " bytes";
        // Swapping with a temporary gives the memory back at once; clear() would normally keep the
        // capacity, here up to 32 MiB.
        std::string().swap(r.body_);
        return;
    case Outcome::TooManyRedirects:
        r.result_ = Result::ProtocolError;
        r.error_ = message;
        return;
    case Outcome::Failed:
        r.result_ = Result::ConnectionError;
        r.error_ = message;
        return;
    }
}

void FailNow(WebRequest& r, const std::string& why) {
    // isDone() turns true right away, while the callback still waits for PollAll.
    r.result_ = WebRequest::Result::ConnectionError;
    r.error_ = why;
    AddFinished(r.weakSelf_.lock());
}

// Compares addresses without reading through r. The pointer is moved out before the erase, so
// erasing cannot destroy the request, and a second attempt to take it gets null.
std::shared_ptr<WebRequest> TakeRunning(WebRequest* r) {
    auto& run = W().running;
    auto it = std::find_if(run.begin(), run.end(), [r](auto& p) { return p.get() == r; });
    if (it == run.end()) return nullptr;
    auto keep = std::move(*it);
    run.erase(it);
    return keep;
}

void AddRunning(std::shared_ptr<WebRequest> r) {
    W().running.push_back(std::move(r));
}

void AddFinished(std::shared_ptr<WebRequest> r) {
    // Dropping null here lets PollAll dereference the entries without a check.
    if (r) W().finished.push_back(std::move(r));
}

void RunCallback(WebRequest& r) {
    // Moving the handler out frees its captures when this returns, so a handler that holds its own
    // request's shared pointer does not keep it alive in a cycle.
    auto onDone = std::move(r.onDone_);
    r.onDone_ = nullptr;
    if (!onDone) return;
    // An exception that got through would skip the remaining callbacks of the round and leave
    // polling set, which would stop later polls.
    try {
        onDone(r);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("WebRequest: completion handler threw: ") + e.what());
    } catch (...) {
        Debug::LogError("WebRequest: completion handler threw");
    }
}

// Blanks are refused in a name but allowed in a value: "X-Id" with "a b" passes, "X Id" does not.
bool SafeHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == ':' || c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\0') return false;
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// Header names ignore case in HTTP but the map's keys do not, so a caller's "content-type" is
// found as "Content-Type" too.
bool HasHeader(const std::map<std::string, std::string>& headers, const char* name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](auto& h) { return strcasecmp(h.first.c_str(), name) == 0; });
}

}  // namespace WebDetail

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    return WebDetail::Init(std::shared_ptr<WebRequest>(new WebRequest()), url, "GET");
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, const std::string& body,
                                             const std::string& contentType) {
    auto r = WebDetail::Init(std::shared_ptr<WebRequest>(new WebRequest()), url, "POST");
    r->requestBody_ = body;
    r->contentType_ = contentType;
    return r;
}

void WebRequest::Send(std::function<void(WebRequest&)> onDone) {
    if (sent_) {
        Debug::LogWarning("WebRequest: " + method_ + " sent twice; the second Send is ignored");
        return;
    }
    // Not reset afterwards, so a request that failed needs a new object for another try.
    sent_ = true;
    onDone_ = std::move(onDone);
    // Also when the transfer cannot start, so that its failure reaches the callback.
    WebDetail::Install();
    WebDetail::Start(*this);
}

void WebRequest::Abort() {
    if (!sent_ || isDone()) return;
    // Held for the rest of the call, because the running list may have had the last reference to
    // this object.
    auto keep = WebDetail::TakeRunning(this);
    WebDetail::Cancel(*this);
    result_ = Result::ConnectionError;
    error_ = "aborted";
    WebDetail::AddFinished(std::move(keep));
}

void WebRequest::PollAll() {
    auto& w = WebDetail::W();
    if (w.polling) return;
    w.polling = true;
    if (!w.running.empty()) WebDetail::Advance();
    // Callbacks may start or abort other requests: each round takes the list as it stands.
    while (!w.finished.empty()) {
        // The list is moved out first, since a handler that aborts or starts a request may add to
        // finished and would invalidate the loop. Those additions get their callbacks in the next
        // round of this same call.
        auto ended = std::move(w.finished);
        w.finished.clear();
        for (auto& r : ended) WebDetail::RunCallback(*r);
    }
    w.polling = false;
}

size_t WebRequest::RunningCount() {
    // Requests that ended but still wait for their callback are not counted.
    return WebDetail::W().running.size();
}

}  // namespace Engine
