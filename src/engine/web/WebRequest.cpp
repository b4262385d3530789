#include "engine/web/WebRequest.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"

namespace Engine {

struct WebRequest::Impl {
    std::weak_ptr<WebRequest> weakSelf;
    std::shared_ptr<WebRequest> self;  // keeps a running request alive when its caller lets go
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool sent = false;
    bool tooLarge = false;

    void Release() {
        if (easy) curl_easy_cleanup(easy);
        easy = nullptr;
        if (headerList) curl_slist_free_all(headerList);
        headerList = nullptr;
    }
};

namespace {

struct WebState {
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<WebRequest>> running;   // transfers inside the multi handle
    std::vector<std::shared_ptr<WebRequest>> finished;  // ended outside curl; callbacks due next poll
    bool polling = false;
};

WebState& W() {
    static WebState* state = new WebState();  // outlives static destructors; requests may still run at exit
    return *state;
}

bool EnsureCurl() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            Debug::LogError("WebRequest: curl could not be initialised; web requests fail");
            return;
        }
        W().multi = curl_multi_init();
        if (!W().multi) {
            Debug::LogError("WebRequest: curl multi handle could not be created; web requests fail");
            return;
        }
        Loop::AddSystem(Loop::Phase::EarlyUpdate, "web", [] { WebRequest::PollAll(); });
        ok = true;
    });
    return ok;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<WebRequest*>(user);
    const size_t n = size * count;
    if (n > WebRequest::MaxBodyBytes - r->body_.size()) {
        r->impl_->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    r->body_.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* r = static_cast<WebRequest*>(user);
    if (total > 0) r->progress_ = std::clamp(static_cast<double>(now) / static_cast<double>(total), 0.0, 1.0);
    return 0;
}

// Header names and values go on the wire verbatim: a line break would smuggle in another header.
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

// Takes a request out of the running list; its own reference travels with the caller from here.
std::shared_ptr<WebRequest> TakeRunning(WebRequest* r) {
    auto& run = W().running;
    auto it = std::find_if(run.begin(), run.end(), [r](auto& p) { return p.get() == r; });
    if (it == run.end()) return nullptr;
    auto keep = std::move(*it);
    run.erase(it);
    return keep;
}

void Classify(WebRequest& r, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(r.impl_->easy, CURLINFO_RESPONSE_CODE, &status);
    r.responseCode_ = status;
    if (code == CURLE_OK && status >= 400) {
        r.result_ = WebRequest::Result::ProtocolError;
        r.error_ = "HTTP " + std::to_string(status);
    } else if (code == CURLE_OK) {
        r.result_ = WebRequest::Result::Success;
        r.progress_ = 1;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        r.result_ = WebRequest::Result::Timeout;
        r.error_ = "timeout";
    } else if (r.impl_->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.result_ = WebRequest::Result::ProtocolError;
        r.error_ = "response larger than " + std::to_string(WebRequest::MaxBodyBytes) + " bytes";
        std::string().swap(r.body_);
    } else {
        r.result_ = code == CURLE_TOO_MANY_REDIRECTS ? WebRequest::Result::ProtocolError
                                                     : WebRequest::Result::ConnectionError;
        r.error_ = r.impl_->errorBuffer[0] ? r.impl_->errorBuffer : curl_easy_strerror(code);
    }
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
    impl_->self = impl_->weakSelf.lock();
    auto& w = W();
    auto failNow = [&](const std::string& why) {
        impl_->Release();
        result_ = Result::ConnectionError;
        error_ = why;
        w.finished.push_back(std::move(impl_->self));
    };
    if (!EnsureCurl()) return failNow("web requests unavailable");
    CURL* e = impl_->easy = curl_easy_init();
    if (!e) return failNow("cannot create a transfer");

    curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, impl_->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxBodyBytes));
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "CartsAndCoins");
    if (std::isfinite(timeout) && timeout > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                         std::max(1L, static_cast<long>(std::llround(timeout * 1000))));

    curl_slist* list = nullptr;
    auto add = [&](const std::string& line) {
        if (curl_slist* next = curl_slist_append(list, line.c_str())) list = next;
    };
    for (auto& [name, value] : headers) {
        if (!SafeHeader(name, value)) {
            Debug::LogWarning("WebRequest: header \"" + (SafeHeader(name, "") ? name : std::string("?")) +
                              "\" has forbidden characters; left out");
            continue;
        }
        add(name + ": " + value);
    }
    if (method_ == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(requestBody_.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, requestBody_.data());
        if (!HasHeader(headers, "Content-Type") && SafeHeader("Content-Type", contentType_))
            add("Content-Type: " + contentType_);
        if (!HasHeader(headers, "Expect")) add("Expect:");  // no 100-continue round trip
    }
    impl_->headerList = list;
    if (list) curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    if (curl_multi_add_handle(w.multi, e) != CURLM_OK) return failNow("cannot start the transfer");
    w.running.push_back(std::move(impl_->self));
}

void WebRequest::Abort() {
    if (!impl_->sent || isDone()) return;
    auto keep = TakeRunning(this);
    if (impl_->easy) curl_multi_remove_handle(W().multi, impl_->easy);
    impl_->Release();
    result_ = Result::ConnectionError;
    error_ = "aborted";
    if (keep) W().finished.push_back(std::move(keep));
}

void WebRequest::PollAll() {
    auto& w = W();
    if (!w.multi || w.polling) return;
    w.polling = true;
    if (!w.running.empty()) {
        int active = 0;
        curl_multi_perform(w.multi, &active);  // never waits
        // Collect first: callbacks may start or abort other requests.
        std::vector<std::pair<std::shared_ptr<WebRequest>, CURLcode>> done;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(w.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            WebRequest* r = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
            if (auto keep = TakeRunning(r)) done.emplace_back(std::move(keep), msg->data.result);
        }
        for (auto& [r, code] : done) {
            curl_multi_remove_handle(w.multi, r->impl_->easy);
            Classify(*r, code);
            r->impl_->Release();
        }
        for (auto& [r, code] : done) RunCallback(*r);
    }
    while (!w.finished.empty()) {
        auto ended = std::move(w.finished);
        w.finished.clear();
        for (auto& r : ended) RunCallback(*r);
    }
    w.polling = false;
}

size_t WebRequest::RunningCount() {
    return W().running.size();
}

WebRequest::~WebRequest() {
    if (impl_ && impl_->easy) {
        if (W().multi) curl_multi_remove_handle(W().multi, impl_->easy);
        impl_->Release();
    }
}

}  // namespace Engine
