/*
 * Moves HTTP transfers forward through one libcurl multi handle shared by the requests. Start
 * configures an easy handle, attaches it to the multi handle and puts the request on the running
 * list. Advance, called by the poll, lets curl work without waiting; during that call OnBody and
 * OnProgress write straight into the WebRequest. A transfer that ended leaves the running list,
 * gets its result and joins the finished list, where its callback waits for the poll.
 */
#include "engine/web/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/web/WebRequestShared.h"

namespace Engine {
using namespace WebDetail;

// The curl side of one request. curl keeps pointers to errorBuffer and headerList, so both must
// stay in place until the easy handle is cleaned up.
struct WebRequest::Impl {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;

    // Cleans up the easy handle before the header list, because the handle still points at the
    // list. Nulling both pointers makes a repeated call harmless. A handle attached to the multi
    // handle must be removed from it first.
    void Release() {
        if (easy) curl_easy_cleanup(easy);
        easy = nullptr;
        if (headerList) curl_slist_free_all(headerList);
        headerList = nullptr;
    }
};

namespace {

CURLM* multi = nullptr;

// Sets curl up on the first call and remembers the outcome: after a failure later calls return
// false without another try, and multi must not be used.
bool EnsureCurl() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            Debug::LogError("WebRequest: curl could not be initialised; web requests fail");
            return;
        }
        multi = curl_multi_init();
        if (!multi) {
            Debug::LogError("WebRequest: curl multi handle could not be created; web requests fail");
            return;
        }
        ok = true;
    });
    return ok;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<WebRequest*>(user);
    const size_t n = size * count;
    // Subtracting from the limit avoids the overflow that adding the sizes could cause; body_
    // cannot pass the limit, so the difference is not negative. With 33554432 allowed and 33554000
    // stored, a chunk of 432 bytes fits and one of 433 is refused.
    if (n > WebRequest::MaxBodyBytes - r->body_.size()) {
        r->impl_->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    r->body_.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* r = static_cast<WebRequest*>(user);
    // The total is 0 while the length is unknown, and progress then keeps its last value.
    if (total > 0) r->progress_ = std::clamp(static_cast<double>(now) / static_cast<double>(total), 0.0, 1.0);
    return 0;
}

// Must run while the easy handle exists, since the status is read from it. A 404 also arrives as
// CURLE_OK here; Settle turns the status into an HTTP error.
void Classify(WebRequest& r, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(r.impl_->easy, CURLINFO_RESPONSE_CODE, &status);
    const std::string message = r.impl_->errorBuffer[0] ? r.impl_->errorBuffer : curl_easy_strerror(code);
    Outcome outcome = Outcome::Failed;
    // OnBody's refusal reaches this point as a plain write error, so the tooLarge flag is what
    // tells it from other failures. CURLE_FILESIZE_EXCEEDED covers a length announced as over the
    // limit.
    if (code == CURLE_OK)
        outcome = Outcome::Answered;
    else if (code == CURLE_OPERATION_TIMEDOUT)
        outcome = Outcome::Timeout;
    else if (r.impl_->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        outcome = Outcome::TooLarge;
    else if (code == CURLE_TOO_MANY_REDIRECTS)
        outcome = Outcome::TooManyRedirects;
    Settle(r, status, outcome, message);
}

}  // namespace

WebRequest::WebRequest() : impl_(std::make_unique<Impl>()) {}

void WebDetail::Start(WebRequest& r) {
    auto& impl = *r.impl_;
    auto failNow = [&](const std::string& why) {
        impl.Release();
        FailNow(r, why);
    };
    if (!EnsureCurl()) return failNow("web requests unavailable");
    CURL* e = impl.easy = curl_easy_init();
    if (!e) return failNow("cannot create a transfer");

    curl_easy_setopt(e, CURLOPT_URL, r.url_.c_str());
    // Lets Advance get from a finished easy handle back to its request.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &r);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, WebRequest::MaxRedirects);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, impl.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
    // Works on the announced length; a body without one is measured by OnBody as it arrives.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(WebRequest::MaxBodyBytes));
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &r);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "CartsAndCoins");
    // Zero, negative, infinite or NaN timeouts set no limit. A tiny one such as 0.0004 s rounds to
    // 0 ms, which curl reads as no limit, so it is raised to 1.
    if (std::isfinite(r.timeout) && r.timeout > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                         std::max(1L, static_cast<long>(std::llround(r.timeout * 1000))));

    curl_slist* list = nullptr;
    auto add = [&](const std::string& line) {
        // A failed append returns null and leaves the list as it was, so the old head is kept.
        if (curl_slist* next = curl_slist_append(list, line.c_str())) list = next;
    };
    for (auto& [name, value] : r.headers) {
        if (!SafeHeader(name, value)) {
            Debug::LogWarning("WebRequest: header \"" + (SafeHeader(name, "") ? name : std::string("?")) +
                              "\" has forbidden characters; left out");
            continue;
        }
        add(name + ": " + value);
    }
    if (r.method_ == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // curl does not copy the body given through POSTFIELDS: requestBody_ must stay unchanged
        // until the transfer ends. The explicit size lets it contain zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.requestBody_.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.requestBody_.data());
        if (!HasHeader(r.headers, "Content-Type") && SafeHeader("Content-Type", r.contentType_))
            add("Content-Type: " + r.contentType_);
        if (!HasHeader(r.headers, "Expect")) add("Expect:");  // no 100-continue round trip
    }
    impl.headerList = list;
    if (list) curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    if (curl_multi_add_handle(multi, e) != CURLM_OK) return failNow("cannot start the transfer");
    // The running list now shares ownership, which keeps the request alive while curl holds raw
    // pointers to it.
    AddRunning(r.weakSelf_.lock());
}

void WebDetail::Cancel(WebRequest& r) {
    if (r.impl_->easy) curl_multi_remove_handle(multi, r.impl_->easy);
    r.impl_->Release();
}

void WebDetail::Advance() {
    if (!multi) return;
    int active = 0;
    curl_multi_perform(multi, &active);  // never waits
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        WebRequest* r = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        // Holds the request from here on, because the running list has given up its share.
        auto keep = TakeRunning(r);
        if (!keep) continue;
        curl_multi_remove_handle(multi, r->impl_->easy);
        Classify(*r, msg->data.result);
        r->impl_->Release();
        AddFinished(std::move(keep));
    }
}

// A request that ended, was cancelled or failed to start has already released its handle, and
// nothing is left to do here.
WebRequest::~WebRequest() {
    if (impl_ && impl_->easy) {
        if (multi) curl_multi_remove_handle(multi, impl_->easy);
        impl_->Release();
    }
}

}  // namespace Engine
