// The browser's WebRequest: the page's fetch through emscripten_fetch, behind the same interface as the
// desktop's libcurl version. The browser follows redirects itself and allows only what the page may reach.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <strings.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/web/WebRequest.h"

namespace Engine {

struct WebRequest::Impl {
    std::weak_ptr<WebRequest> weakSelf;
    std::shared_ptr<WebRequest> self;
    emscripten_fetch_t* fetch = nullptr;
    std::vector<std::string> headerStore;
    std::vector<const char*> headerList;
    double startedMs = 0;
    bool sent = false;
};

namespace {

struct WebState {
    std::vector<std::shared_ptr<WebRequest>> running;
    std::vector<std::shared_ptr<WebRequest>> finished;
    bool polling = false;
    bool installed = false;
};

WebState& W() {
    static WebState* state = new WebState();
    return *state;
}

void Install() {
    if (W().installed) return;
    W().installed = true;
    Loop::AddSystem(Loop::Phase::EarlyUpdate, "web", [] { WebRequest::PollAll(); });
}

bool SafeHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == ':' || c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\0') return false;
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

bool HasHeader(const std::map<std::string, std::string>& headers, const char* name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](auto& h) { return strcasecmp(h.first.c_str(), name) == 0; });
}

void RunCallback(WebRequest& r) {
    auto onDone = std::move(r.onDone_);
    r.onDone_ = nullptr;
    if (!onDone) return;
    try {
        onDone(r);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("WebRequest: completion handler threw: ") + e.what());
    } catch (...) {
        Debug::LogError("WebRequest: completion handler threw");
    }
}

std::shared_ptr<WebRequest> TakeRunning(WebRequest* r) {
    auto& run = W().running;
    auto it = std::find_if(run.begin(), run.end(), [r](auto& p) { return p.get() == r; });
    if (it == run.end()) return nullptr;
    auto keep = std::move(*it);
    run.erase(it);
    return keep;
}

// Called by the browser between frames: the result is kept, the callback waits for the next poll.
void Finish(emscripten_fetch_t* f, bool ok) {
    auto* r = static_cast<WebRequest*>(f->userData);
    auto keep = TakeRunning(r);
    if (keep) {
        r->impl_->fetch = nullptr;
        r->responseCode_ = f->status;
        const double elapsed = emscripten_get_now() - r->impl_->startedMs;
        if (ok && f->numBytes > WebRequest::MaxBodyBytes) {
            r->result_ = WebRequest::Result::ProtocolError;
            r->error_ = "response larger than " + std::to_string(WebRequest::MaxBodyBytes) + " bytes";
        } else if (ok && f->status < 400) {
            r->body_.assign(f->data, static_cast<size_t>(f->numBytes));
            r->result_ = WebRequest::Result::Success;
            r->progress_ = 1;
        } else if (f->status >= 400) {
            r->result_ = WebRequest::Result::ProtocolError;
            r->error_ = "HTTP " + std::to_string(f->status);
        } else if (r->timeout > 0 && elapsed >= r->timeout * 1000.0 - 5) {
            r->result_ = WebRequest::Result::Timeout;
            r->error_ = "timeout";
        } else {
            r->result_ = WebRequest::Result::ConnectionError;
            r->error_ = f->statusText[0] ? f->statusText : "the request failed";
        }
        W().finished.push_back(std::move(keep));
    }
    emscripten_fetch_close(f);
}

void OnSuccess(emscripten_fetch_t* f) { Finish(f, true); }
void OnError(emscripten_fetch_t* f) { Finish(f, false); }
void OnProgress(emscripten_fetch_t* f) {
    auto* r = static_cast<WebRequest*>(f->userData);
    if (f->totalBytes > 0) r->progress_ = static_cast<double>(f->dataOffset + f->numBytes) / f->totalBytes;
}

std::shared_ptr<WebRequest> Init(std::shared_ptr<WebRequest> r, const std::string& url,
                                 const std::string& method) {
    r->url_ = url;
    r->method_ = method;
    r->impl_ = std::make_unique<WebRequest::Impl>();
    r->impl_->weakSelf = r;
    return r;
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    return Init(std::shared_ptr<WebRequest>(new WebRequest()), url, "GET");
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, const std::string& body,
                                             const std::string& contentType) {
    auto r = Init(std::shared_ptr<WebRequest>(new WebRequest()), url, "POST");
    r->requestBody_ = body;
    r->contentType_ = contentType;
    return r;
}

void WebRequest::Send(std::function<void(WebRequest&)> onDone) {
    if (impl_->sent) {
        Debug::LogWarning("WebRequest: " + method_ + " sent twice; the second Send is ignored");
        return;
    }
    impl_->sent = true;
    onDone_ = std::move(onDone);
    Install();
    auto failNow = [&](const std::string& why) {
        result_ = Result::ConnectionError;
        error_ = why;
        W().finished.push_back(impl_->weakSelf.lock());
    };
    if (url_.rfind("http://", 0) != 0 && url_.rfind("https://", 0) != 0)
        return failNow("only http and https addresses are fetched");
    for (auto& [name, value] : headers) {
        if (!SafeHeader(name, value)) return failNow("bad header " + name);
        impl_->headerStore.push_back(name);
        impl_->headerStore.push_back(value);
    }
    if (method_ == "POST" && !contentType_.empty() && !HasHeader(headers, "Content-Type")) {
        impl_->headerStore.push_back("Content-Type");
        impl_->headerStore.push_back(contentType_);
    }
    for (auto& s : impl_->headerStore) impl_->headerList.push_back(s.c_str());
    impl_->headerList.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", method_.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.userData = this;
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.onprogress = OnProgress;
    attr.requestHeaders = impl_->headerList.data();
    if (timeout > 0) attr.timeoutMSecs = static_cast<unsigned long>(timeout * 1000.0);
    if (method_ == "POST") {
        attr.requestData = requestBody_.data();
        attr.requestDataSize = requestBody_.size();
    }
    impl_->startedMs = emscripten_get_now();
    W().running.push_back(impl_->weakSelf.lock());
    impl_->fetch = emscripten_fetch(&attr, url_.c_str());
    if (!impl_->fetch && TakeRunning(this)) failNow("cannot start the transfer");
}

void WebRequest::Abort() {
    if (!impl_->sent || isDone()) return;
    auto keep = TakeRunning(this);
    if (impl_->fetch) {
        emscripten_fetch_close(impl_->fetch);  // cancels it; no callback follows
        impl_->fetch = nullptr;
    }
    result_ = Result::ConnectionError;
    error_ = "aborted";
    if (keep) W().finished.push_back(std::move(keep));
}

void WebRequest::PollAll() {
    auto& w = W();
    if (w.polling) return;
    w.polling = true;
    while (!w.finished.empty()) {
        auto ended = std::move(w.finished);
        w.finished.clear();
        for (auto& r : ended)
            if (r) RunCallback(*r);
    }
    w.polling = false;
}

size_t WebRequest::RunningCount() {
    return W().running.size();
}

WebRequest::~WebRequest() {
    if (impl_ && impl_->fetch) emscripten_fetch_close(impl_->fetch);
}

}  // namespace Engine
