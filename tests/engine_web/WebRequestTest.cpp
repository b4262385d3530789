/*
 * Runs the engine's HTTP client against a real local server and checks results, error texts, size
 * bound, timeout and abort. One httplib server on its own thread serves the whole suite, while raw
 * sockets play a closed port and a server that never answers. A request starts with `Send`, but
 * its completion callback is delivered while `Loop::Frame` runs, so tests pump frames through
 * `RunFrames` until it is done. `TearDown` waits for leftover requests, so none carries over into
 * the next test.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/web/WebRequest.h"

using Engine::WebRequest;
using Result = WebRequest::Result;
using Clock = std::chrono::steady_clock;

namespace {

// A socket bound on loopback: listening but never accepting (a server that never answers), or closed
// right away (a port nobody listens on).
int BoundSocket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes the kernel pick a free one; `getsockname` then tells which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    // The caller owns the descriptor and has to close it.
    return fd;
}

// Wall-clock measurements, apart from the simulated step given to the loop.
struct Pumped {
    int frames = 0;
    double seconds = 0;
    double longestFrame = 0;
};

// Real frames with real sleeps until `done` holds or `limit` seconds passed.
Pumped RunFrames(const std::function<bool()>& done, double limit = 10) {
    Pumped p;
    const auto start = Clock::now();
    // `done` is asked before the first frame, so a condition that already holds runs none.
    // Reaching `limit` is no failure here; callers check the outcome themselves.
    while (!done() && p.seconds < limit) {
        auto begin = Clock::now();
        Engine::Loop::Frame(1.0 / 60);
        // Times the frame alone and leaves out the sleep below, so a high value means the loop
        // itself was held up.
        p.longestFrame =
            std::max(p.longestFrame, std::chrono::duration<double>(Clock::now() - begin).count());
        ++p.frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        p.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return p;
}

class WebRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new httplib::Server();
        auto& s = *server;
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        s.Get("/fail500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        s.Get("/redirect",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // Redirects to itself for ever, so the client has to give up after some number of hops.
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // Leads from HTTP to a local file, a scheme the client must not follow.
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        // Reports what arrived: content type, token header, whether the bad headers came through, body.
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // A request with type "text/plain", token "t" and body "x" comes back as
            // "text/plain|t|no|no|x".
            std::string seen = req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Token") +
                               "|" + (req.has_header("X-Evil") ? "yes" : "no") + "|" +
                               (req.has_header("X-Injected") ? "yes" : "no") + "|";
            res.set_content(seen + req.body, "application/octet-stream");
        });
        // One byte over the bound, streamed without a length, and announced with one.
        s.Get("/huge-stream", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                    static const std::string chunk(1 << 16, 'z');
                    // `offset` counts the bytes already sent. The last write is cut to what
                    // remains, so the total is exactly one over the bound.
                    const size_t total = WebRequest::MaxBodyBytes + 1;
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    return sink.write(chunk.data(), std::min(chunk.size(), total - offset));
                });
        });
        s.Get("/huge-length", [](const httplib::Request&, httplib::Response& res) {
            // The announced length lets the client refuse before it has read the whole body.
            res.set_content_provider(WebRequest::MaxBodyBytes + 1, "application/octet-stream",
                                     [](size_t offset, size_t length, httplib::DataSink& sink) {
                                         static const std::string chunk(1 << 16, 'z');
                                         return sink.write(chunk.data(), std::min(chunk.size(), length));
                                     });
        });
        s.set_keep_alive_max_count(1);  // no idle connections keep stop() waiting
        // Binding happens before the thread starts, so `port` is known by the time any test builds
        // a URL.
        port = s.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        // Listening blocks until `stop()`, hence the separate thread; the loop below holds the
        // tests back until the server is running.
        thread = new std::thread([] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static void TearDownTestSuite() {
        // The order matters: `stop()` makes the thread's function return, `join()` waits for that,
        // and only then may the thread and the server it used be deleted.
        server->stop();
        thread->join();
        delete thread;
        delete server;
    }
    void TearDown() override {
        // Gives unfinished requests up to 5 seconds of frames to end, then insists that none is
        // left.
        RunFrames([] { return WebRequest::RunningCount() == 0; }, 5);
        EXPECT_EQ(WebRequest::RunningCount(), 0u);
    }
    static std::string Url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    static inline httplib::Server* server = nullptr;
    static inline std::thread* thread = nullptr;
    static inline int port = 0;
};

TEST_F(WebRequestTest, GetResultsAreDistinct) {
    struct Case {
        std::string url;
        Result result;
        // 0 when no HTTP response was received.
        long code;
        std::string body;   // checked when not empty
        std::string error;  // exact when not empty
    };
    // A redirect that cannot be completed keeps the 302 of the last reply: the loop ends as a
    // protocol error, the jump to a file as a connection error. Unsupported schemes never get a
    // response, so their code is 0; the ftp URL names the live server's port, so a missing
    // listener is not the reason.
    const std::vector<Case> cases{
        {Url("/hello"), Result::Success, 200, "hello", ""},
        {Url("/redirect"), Result::Success, 200, "hello", ""},
        {Url("/missing"), Result::ProtocolError, 404, "", "HTTP 404"},
        {Url("/fail500"), Result::ProtocolError, 500, "broken", "HTTP 500"},
        {Url("/loop"), Result::ProtocolError, 302, "", ""},
        {Url("/to-file"), Result::ConnectionError, 302, "", ""},
        {"file:///etc/hostname", Result::ConnectionError, 0, "", ""},
        {"ftp://127.0.0.1:" + std::to_string(port) + "/x", Result::ConnectionError, 0, "", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = WebRequest::Get(c.url);
        int calls = 0;
        r->Send([&](WebRequest& done) {
            ++calls;
            EXPECT_EQ(&done, r.get());
        });
        // Holds even for URLs that can be turned down at once, so callers never see the callback
        // run inside `Send`.
        EXPECT_EQ(calls, 0) << "completion must wait for the frame loop";
        RunFrames([&] { return calls > 0; });
        ASSERT_EQ(calls, 1);
        EXPECT_EQ(r->result(), c.result) << r->error();
        EXPECT_TRUE(r->isDone());
        EXPECT_EQ(r->responseCode(), c.code);
        if (!c.body.empty()) {
            EXPECT_EQ(r->text(), c.body);
        }
        if (!c.error.empty()) {
            EXPECT_EQ(r->error(), c.error);
        }
        if (c.result == Result::Success) {
            EXPECT_EQ(r->progress(), 1.0);
        } else {
            // Also covers the cases above whose exact message is left open.
            EXPECT_FALSE(r->error().empty());
        }
    }
}

TEST_F(WebRequestTest, PostSendsBodyTypeAndHeaders) {
    struct Case {
        std::string body, contentType;
        std::map<std::string, std::string> headers;
        std::string seen;  // what the server reports before the body
        bool warned;
    };
    // The length is given because the text holds a zero byte, where a plain C string would end: 21
    // characters, the zero, "tail" and 0xff make 27. The "%2C" has to arrive as it is, neither
    // decoded nor encoded again.
    const std::string binary("name=Bob&amount=1%2C5\0tail\xff", 27);
    // Includes an empty body, which must still carry its content type, and one of 2 << 20 bytes,
    // or 2 MiB.
    const std::vector<Case> cases{
        {binary, "application/x-test", {{"X-Token", "abc"}}, "application/x-test|abc|no|no|", false},
        {"", "text/plain; charset=utf-8", {}, "text/plain; charset=utf-8||no|no|", false},
        {std::string(2 << 20, 'p'),
         "application/octet-stream",
         {},
         "application/octet-stream||no|no|",
         false},
        // A header carrying a line break is left out, not smuggled through.
        {"x",
         "text/plain",
         {{"X-Evil", "1\r\nX-Injected: yes"}, {"X-Token", "t"}},
         "text/plain|t|no|no|",
         true},
        // An explicit Content-Type header wins over the argument.
        {"x", "text/plain", {{"content-type", "application/json"}}, "application/json||no|no|", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.seen);
        auto r = WebRequest::Post(Url("/echo"), c.body, c.contentType);
        r->headers = c.headers;
        // Must exist before `Send`, which checks the headers and logs the warning right away,
        // before any frame runs.
        Engine::LogCapture log;
        r->Send();
        EXPECT_EQ(log.Contains("forbidden characters", Engine::LogLevel::Warning), c.warned);
        RunFrames([&] { return r->isDone(); });
        ASSERT_EQ(r->result(), Result::Success) << r->error();
        // Compared as a bool so that a mismatch prints 200 bytes and not the whole 2 MiB body.
        EXPECT_TRUE(r->text() == c.seen + c.body) << r->text().substr(0, 200);
    }
}

TEST_F(WebRequestTest, ClosedPortIsAConnectionError) {
    int closedPort = 0;
    // The port was free a moment ago and has no listener once the socket is closed.
    close(BoundSocket(closedPort));
    auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/");
    r->timeout = 5;
    r->Send();
    RunFrames([&] { return r->isDone(); });
    EXPECT_EQ(r->result(), Result::ConnectionError);
    EXPECT_FALSE(r->error().empty());
    EXPECT_EQ(r->responseCode(), 0);
}

TEST_F(WebRequestTest, SilentServerTimesOutWhileFramesRun) {
    int silentPort = 0;
    int fd = BoundSocket(silentPort);
    ASSERT_EQ(listen(fd, 8), 0);  // the kernel completes the handshake; nobody ever reads or answers
    auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(silentPort) + "/");
    // In seconds. The connection itself succeeds, so this limit has to cover the wait for an
    // answer too.
    r->timeout = 1;
    r->Send();
    Pumped p = RunFrames([&] { return r->isDone(); }, 5);
    close(fd);
    EXPECT_EQ(r->result(), Result::Timeout);
    EXPECT_EQ(r->error(), "timeout");
    // Staying under the 5-second limit of `RunFrames` shows that the request ended by itself; 0.9
    // leaves a little slack below the 1-second timeout.
    EXPECT_LT(p.seconds, 5.0);
    EXPECT_GE(p.seconds, 0.9);
    // With a sleep of 2 ms per turn, a second has room for hundreds of frames, so 20 is a low bar
    // even on a slow machine.
    EXPECT_GT(p.frames, 20) << "frames must keep running during the wait";
    EXPECT_LT(p.longestFrame, 0.5) << "a frame waited on the network";
}

TEST_F(WebRequestTest, OversizedBodyIsRefused) {
    // The first path gives no length, so the excess shows only while reading; the second announces
    // it in the header.
    for (const char* path : {"/huge-stream", "/huge-length"}) {
        SCOPED_TRACE(path);
        auto r = WebRequest::Get(Url(path));
        r->timeout = 10;
        r->Send();
        RunFrames([&] { return r->isDone(); });
        EXPECT_EQ(r->result(), Result::ProtocolError);
        EXPECT_NE(r->error().find("larger than"), std::string::npos) << r->error();
        EXPECT_LE(r->text().size(), WebRequest::MaxBodyBytes);
    }
}

TEST_F(WebRequestTest, RequestOutlivesItsCallersPointer) {
    // Declared outside the block because the callback writes to them after the block has ended.
    int calls = 0;
    std::string body;
    {
        auto r = WebRequest::Get(Url("/hello"));
        r->Send([&](WebRequest& done) {
            ++calls;
            body = done.text();
        });
    }
    // The local handle is gone, yet the request still counts as running and must keep itself alive
    // until its callback has run.
    EXPECT_EQ(WebRequest::RunningCount(), 1u);
    RunFrames([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(body, "hello");
}

TEST_F(WebRequestTest, AbortEndsTheRequestOnce) {
    int silentPort = 0;
    int fd = BoundSocket(silentPort);
    listen(fd, 8);
    std::vector<Result> seen;
    auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(silentPort) + "/");
    r->Send([&](WebRequest& done) { seen.push_back(done.result()); });
    // The condition never holds, so this simply runs frames for 50 ms to get the request under
    // way.
    RunFrames([] { return false; }, 0.05);
    r->Abort();
    // A second abort must change nothing and bring no second callback.
    r->Abort();
    // The state changes inside `Abort`, without waiting for a frame.
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(WebRequest::RunningCount(), 0u);
    RunFrames([&] { return !seen.empty(); }, 2);
    // Another 50 ms in which a duplicate callback would show up in `seen`.
    RunFrames([] { return false; }, 0.05);
    close(fd);
    EXPECT_EQ(seen, std::vector<Result>{Result::ConnectionError});
    EXPECT_EQ(r->error(), "aborted");

    // Sending twice is refused, not run twice.
    Engine::LogCapture log;
    r->Send();
    EXPECT_TRUE(log.Contains("sent twice", Engine::LogLevel::Warning));
}

}  // namespace
