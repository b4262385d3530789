#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Engine {

// An HTTP request (libcurl's multi interface on the desktop, the page's fetch in the browser), advanced
// once per frame by the frame loop: it never blocks a frame. Only http and https, also for redirects (at most MaxRedirects). A running
// request keeps itself alive, so the caller may drop its pointer. Addresses may come from settings,
// so nothing here logs them: callers report failures in their own words.
class WebRequest {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, Timeout };

    static std::shared_ptr<WebRequest> Get(const std::string& url);
    static std::shared_ptr<WebRequest> Post(
        const std::string& url, const std::string& body,
        const std::string& contentType = "application/x-www-form-urlencoded");

    // Seconds; 0 means none. Set before Send.
    double timeout = 0;
    std::map<std::string, std::string> headers;

    // Starts it; `onDone` runs on the frame loop when it ends (any result), never inside Send.
    // A request is sent once; a second Send is ignored with a warning.
    void Send(std::function<void(WebRequest&)> onDone = nullptr);
    // Ends it now as ConnectionError "aborted"; `onDone` follows on the next poll.
    void Abort();

    bool isDone() const { return result_ != Result::InProgress; }
    Result result() const { return result_; }
    long responseCode() const { return responseCode_; }
    const std::string& text() const { return body_; }
    // curl's message for connection errors, "HTTP <code>" for HTTP errors, "timeout" for time-outs,
    // "response larger than <MaxBodyBytes> bytes" for oversized bodies (ProtocolError, text emptied).
    const std::string& error() const { return error_; }
    const std::string& url() const { return url_; }
    double progress() const { return progress_; }

    // Advances every running request (the frame loop does this in EarlyUpdate).
    static void PollAll();
    static size_t RunningCount();

    // A response body larger than this ends the request with ProtocolError, so a hostile server
    // cannot exhaust memory.
    static constexpr size_t MaxBodyBytes = size_t{32} << 20;
    // Redirects followed (http and https only) before the request fails.
    static constexpr long MaxRedirects = 5;

    ~WebRequest();

    // Implementation details, public for the poller.
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string url_, method_, requestBody_, contentType_, body_, error_;
    Result result_ = Result::InProgress;
    long responseCode_ = 0;
    double progress_ = 0;
    std::function<void(WebRequest&)> onDone_;
    std::weak_ptr<WebRequest> weakSelf_;
    bool sent_ = false;

private:
    WebRequest();
};

}  // namespace Engine
