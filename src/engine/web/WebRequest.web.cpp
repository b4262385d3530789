// The browser's WebRequest: the page's fetch through emscripten_fetch, behind the same interface as the
// desktop's libcurl version. The browser follows redirects itself and allows only what the page may reach.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/web/WebRequest.h"
#include "engine/web/WebRequestShared.h"

namespace Engine {
using namespace WebDetail;

// headerList holds alternating name and value pointers into headerStore, closed by a null, so the
// store must not change once the list is built.
struct WebRequest::Impl {
    emscripten_fetch_t* fetch = nullptr;
    std::vector<std::string> headerStore;
    std::vector<const char*> headerList;
    double startedMs = 0;
};

namespace {

// Called by the browser between frames: the result is kept, the callback waits for the next poll.
void Finish(emscripten_fetch_t* f, bool ok) {
    auto* r = static_cast<WebRequest*>(f->userData);
    // Taking the request off the running list decides who settles it: if it is no longer there,
    // its result stays untouched.
    auto keep = TakeRunning(r);
    if (keep) {
        r->impl_->fetch = nullptr;
        const double elapsed = emscripten_get_now() - r->impl_->startedMs;
        Outcome outcome = Outcome::Failed;
        if (ok && f->numBytes > WebRequest::MaxBodyBytes) {
            outcome = Outcome::TooLarge;
        } else if (ok || f->status >= 400) {
            // The body is copied because the fetch that owns the data is closed below. An HTTP
            // error such as 404 comes through OnError, yet still counts as an answer; its body is
            // not copied.
            if (ok) r->body_.assign(f->data, static_cast<size_t>(f->numBytes));
            outcome = Outcome::Answered;
        } else if (r->timeout > 0 && elapsed >= r->timeout * 1000.0 - 5) {
            // A time-out is recognised by the elapsed time, with 5 ms of slack: for a timeout of 2
            // s, a failure after 1996 ms counts as one, and a failure after 1990 ms stays Failed.
            outcome = Outcome::Timeout;
        }
        Settle(*r, f->status, outcome, f->statusText[0] ? f->statusText : "the request failed");
        AddFinished(std::move(keep));
    }
    emscripten_fetch_close(f);
}

void OnSuccess(emscripten_fetch_t* f) { Finish(f, true); }
void OnError(emscripten_fetch_t* f) { Finish(f, false); }
void OnProgress(emscripten_fetch_t* f) {
    auto* r = static_cast<WebRequest*>(f->userData);
    // With 512 of 2048 bytes received this gives 0.25; when the total is unknown, progress stays
    // as it was.
    if (f->totalBytes > 0) r->progress_ = static_cast<double>(f->dataOffset + f->numBytes) / f->totalBytes;
}

}  // namespace

WebRequest::WebRequest() : impl_(std::make_unique<Impl>()) {}

void WebDetail::Start(WebRequest& r) {
    auto& impl = *r.impl_;
    // rfind with position 0 tests the start of the address alone, so a match further along does
    // not count.
    if (r.url_.rfind("http://", 0) != 0 && r.url_.rfind("https://", 0) != 0)
        return FailNow(r, "only http and https addresses are fetched");
    for (auto& [name, value] : r.headers) {
        // A bad header ends the request here, whereas the libcurl transfer leaves the header out
        // and goes on. The request is not on the running list yet, so FailNow can queue it
        // directly.
        if (!SafeHeader(name, value)) return FailNow(r, "bad header " + name);
        impl.headerStore.push_back(name);
        impl.headerStore.push_back(value);
    }
    if (r.method_ == "POST" && !r.contentType_.empty() && !HasHeader(r.headers, "Content-Type")) {
        impl.headerStore.push_back("Content-Type");
        impl.headerStore.push_back(r.contentType_);
    }
    // The pointers are taken in a second pass, since growing headerStore can move its strings and
    // leave earlier pointers dangling. One header A with value 1 becomes "A", "1", null.
    for (auto& s : impl.headerStore) impl.headerList.push_back(s.c_str());
    impl.headerList.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", r.method_.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.userData = &r;
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.onprogress = OnProgress;
    attr.requestHeaders = impl.headerList.data();
    if (r.timeout > 0) attr.timeoutMSecs = static_cast<unsigned long>(r.timeout * 1000.0);
    if (r.method_ == "POST") {
        attr.requestData = r.requestBody_.data();
        attr.requestDataSize = r.requestBody_.size();
    }
    impl.startedMs = emscripten_get_now();
    // Listed before the fetch starts, so that a callback finds the request on the running list.
    AddRunning(r.weakSelf_.lock());
    impl.fetch = emscripten_fetch(&attr, r.url_.c_str());
    // If a callback has already taken the request, TakeRunning returns null and it is not finished
    // twice.
    if (!impl.fetch && TakeRunning(&r)) FailNow(r, "cannot start the transfer");
}

void WebDetail::Cancel(WebRequest& r) {
    // A request that failed to start or has finished holds no fetch.
    if (!r.impl_->fetch) return;
    emscripten_fetch_close(r.impl_->fetch);  // cancels it; no callback follows
    r.impl_->fetch = nullptr;
}

// The browser calls back between frames; nothing to drive here.
void WebDetail::Advance() {}

WebRequest::~WebRequest() {
    if (impl_ && impl_->fetch) emscripten_fetch_close(impl_->fetch);
}

}  // namespace Engine
