/*
 * Runs the HTTP client against a real server on the loopback address, so sockets, timeouts and
 * redirects behave as in use. The blocking calls return their answer directly. The asynchronous
 * ones deliver theirs from pump(), on the thread that calls it, which is why callbacks here write
 * plain locals without locks. Temporary directories show what downloads leave on disk after
 * success, failure, cancelling and destruction of the client.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/http/http-client.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A real HTTP server on 127.0.0.1 with the endpoints the tests need.
class LoopbackServer {
public:
    // The routes are registered before the thread starts, so the server does not see the table
    // change while it is serving.
    LoopbackServer() {
        server_.Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            res.set_content("hello " + req.get_header_value("X-Name"), "text/plain");
        });
        server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" + req.body,
                            "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>not here</html>", "text/html");
        });
        server_.Get("/picture.jpg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(3000, 'J'), "image/jpeg");
        });
        // Sized: the length is announced up front.
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200000, 'B'), "application/octet-stream");
        });
        // Streamed: no length announced, the cap must be enforced while receiving.
        server_.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
            // Called again and again with the number of bytes sent so far: 20 chunks of 10000
            // bytes, then done() closes the stream at 200000.
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 200000) {
                    sink.done();
                    return true;
                }
                const std::string chunk(10000, 'S');
                sink.write(chunk.data(), chunk.size());
                return true;
            });
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Long enough to outlast the 100 ms timeout of one test and to keep downloads
            // unfinished in another.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            res.set_content("late", "text/plain");
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            // A redirect that changes the scheme from http to file, which the client must not
            // follow.
            res.set_redirect("file:///etc/hostname");
        });
        server_.Get("/to-hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        // Binding picks a free port and makes it known before the thread starts, so url() is
        // usable as soon as the constructor returns.
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would be lost and leave join() waiting forever.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        // Ends the accept loop in the other thread; without it join() would not return.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    int port = 0;
    // Atomic because handlers raise it on the server's threads while the test reads it.
    std::atomic<int> hits{0};

private:
    httplib::Server server_;
    std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    // The address is left at port 0, so bind() lets the system choose a free one and getsockname()
    // reads it back. As listen() is not called and the socket is closed, connecting to that port
    // is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The kernel fills the port in network byte order.
    return ntohs(addr.sin_port);
}

// A fresh directory for one test, removed with its contents when the object goes.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "http-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    // Counts the entries directly in the directory, so a leftover temporary file shows up whatever
    // its name is.
    std::size_t count() const { return std::distance(fs::directory_iterator(path), fs::directory_iterator()); }
};

// Returns an empty string when the file cannot be opened, so a missing file fails a comparison
// with expected content.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pumps the client as the frame loop would, until the condition holds or 5 s pass.
template <class Done>
bool pumpUntil(HttpClient& client, Done done) {
    // The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before pumping, so one that already holds returns true without
    // delivering anything more.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Callbacks run inside this call, and the next test of the condition sees what they
        // changed.
        client.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(HttpBlocking, GetAndPostCarryHeadersBodiesAndStatus) {
    LoopbackServer server;
    HttpClient client;

    const HttpResponse hello = client.get(server.url("/hello"), {{"X-Name", "Tilsora"}});
    EXPECT_TRUE(hello.ok);
    EXPECT_EQ(hello.status, 200);
    EXPECT_EQ(hello.body, "hello Tilsora");

    const HttpResponse echo = client.post(server.url("/echo"), "a=1&b=2",
                                          {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(echo.status, 200);
    EXPECT_EQ(echo.body, "POST|application/x-www-form-urlencoded|a=1&b=2");

    // An error status is still an answer.
    const HttpResponse missing = client.get(server.url("/missing"));
    EXPECT_TRUE(missing.ok);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "<html>not here</html>");

    // No answer came at all, so ok is false, the status stays 0 and the reason is in error.
    const HttpResponse refused = client.get("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.empty());
}

TEST(HttpBlocking, RefusesUnsafeRequestsBeforeSendingThem) {
    LoopbackServer server;
    HttpClient client;
    // The counter is compared again below: the refusals must happen before a request reaches the
    // server, not through its reply.
    const int before = server.hits;
    // Sent as it stands, the line break would end this header and start a second one.
    EXPECT_FALSE(client.get(server.url("/hello"), {{"X-Name", "a\r\nX-Injected: 1"}}).ok);
    // A space is not allowed in a header name, and neither is it in the method further down.
    EXPECT_FALSE(client.get(server.url("/hello"), {{"Bad Name", "v"}}).ok);
    EXPECT_FALSE(client.get("file:///etc/hostname").ok);
    EXPECT_FALSE(client.send("GE T", server.url("/hello"), {}, {}).ok);
    EXPECT_EQ(server.hits, before);

    // Redirects stay within the scheme asked for.
    EXPECT_FALSE(client.get(server.url("/to-file")).ok);
    const HttpResponse followed = client.get(server.url("/to-hello"));
    EXPECT_EQ(followed.status, 200);
    // The redirect was followed to /hello; without an X-Name header the server adds nothing after
    // the space.
    EXPECT_EQ(followed.body, "hello ");
}

TEST(HttpBlocking, TimeoutEndsASlowAnswer) {
    LoopbackServer server;
    HttpOptions options;
    // The route answers after 400 ms, four times this limit.
    options.requestTimeoutMs = 100;
    HttpClient client(options);
    const HttpResponse slow = client.get(server.url("/slow"));
    EXPECT_FALSE(slow.ok);
    EXPECT_FALSE(slow.error.empty());
}

TEST(HttpAsync, RequestCompletesOnlyThroughPump) {
    LoopbackServer server;
    HttpClient client;
    EXPECT_FALSE(client.busy());
    // -1 means there is nothing to wait for, in contrast to the 0 expected below.
    EXPECT_EQ(client.nextWaitMs(), -1);

    int calls = 0;
    HttpResponse got;
    // Copies the response, since the test looks at it after the callback has returned.
    client.request("POST", server.url("/echo"), {{"Content-Type", "application/json"}}, "{\"a\":1}",
                   [&](const HttpResponse& r) { ++calls, got = r; });
    // A failure known at once still waits for pump().
    int failures = 0;
    // The scheme is refused without any network traffic, yet the callback must not run inside
    // request(): a caller can rely on its own code finishing first.
    client.request("GET", "ftp://127.0.0.1/x", {}, {}, [&](const HttpResponse& r) {
        ++failures;
        EXPECT_FALSE(r.ok);
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(client.busy());
    // The ftp failure is ready for delivery, so the loop should pump again without sleeping.
    EXPECT_EQ(client.nextWaitMs(), 0);

    ASSERT_TRUE(pumpUntil(client, [&] { return calls == 1 && failures == 1; }));
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "POST|application/json|{\"a\":1}");
    EXPECT_FALSE(client.busy());
    // With nothing left, pump() reports no work and does not repeat a callback.
    EXPECT_FALSE(client.pump());
    EXPECT_EQ(calls, 1);
}

TEST(HttpAsync, ACompletionWhoseOwnerHasGoneNeverRuns) {
    LoopbackServer server;
    TempDir dir;
    HttpClient client;
    int calls = 0;
    // Held by pointer so that the test can end this lifetime while the transfers run; alive lasts
    // until the end of the test.
    auto gone = std::make_unique<Lifetime>();
    Lifetime alive;
    // A stray callback would add 100, which cannot be confused with the single expected call. The
    // server takes /echo by POST, so this GET ends in an error status, but the test counts
    // callbacks and not successes.
    client.request("GET", server.url("/echo"), {}, {}, [&](const HttpResponse&) { calls += 100; }, gone->owner());
    client.download(server.url("/picture.jpg"), dir.file("p.jpg"), [&](const DownloadResult&) { calls += 100; }, {},
                    gone->owner());
    client.request("GET", server.url("/echo"), {}, {}, [&](const HttpResponse&) { ++calls; }, alive.owner());
    gone.reset();  // the scene that asked is unloaded while the transfers run
    // Waits for the client to go idle rather than for a callback, as two of the three will not
    // come.
    ASSERT_TRUE(pumpUntil(client, [&] { return !client.busy(); }));
    EXPECT_EQ(calls, 1);
    // The owner governs the callback and not the transfer, so the file is still written.
    EXPECT_EQ(readFile(dir.file("p.jpg")), std::string(3000, 'J')) << "the download itself completes";
}

TEST(HttpAsync, SeveralTransfersAndAFailureEachCallBackOnce) {
    LoopbackServer server;
    TempDir dir;
    HttpClient client;
    int ok = 0, refused = 0;
    for (int i = 0; i < 10; ++i)
        client.download(server.url("/picture.jpg"), dir.file(std::to_string(i) + "-p.jpg"),
                        [&](const DownloadResult& r) { ok += r.stored ? 1 : 0; });
    // A refused connection among the downloads must fail alone, without disturbing the ten others.
    client.request("GET", "http://127.0.0.1:" + std::to_string(closedPort()) + "/", {}, {},
                   [&](const HttpResponse& r) { refused += r.ok ? 0 : 1; });
    ASSERT_TRUE(pumpUntil(client, [&] { return !client.busy(); }));
    EXPECT_EQ(ok, 10);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(dir.count(), 10u);  // no temporary files left behind
    EXPECT_EQ(readFile(dir.file("7-p.jpg")), std::string(3000, 'J'));
}

TEST(HttpAsync, DownloadReplacesTheFileOnlyForACompleteAnswer) {
    LoopbackServer server;
    TempDir dir;
    HttpClient client;
    const std::string target = dir.file("picture.jpg");
    // The temporary stream is closed at the end of this statement, so "old" is on disk before a
    // download starts.
    std::ofstream(target) << "old";

    std::vector<DownloadResult> results;
    auto keep = [&](const DownloadResult& r) { results.push_back(r); };
    // Three ways to fail: an error status, a local directory that does not exist, and a refused
    // connection. The first and last aim at the existing file, which must survive both.
    client.download(server.url("/missing"), target, keep);
    client.download(server.url("/picture.jpg"), dir.file("no-such-dir/picture.jpg"), keep);
    client.download("http://127.0.0.1:" + std::to_string(closedPort()) + "/p.jpg", target, keep);
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(pumpUntil(client, [&] { return results.size() == 3; }));
    EXPECT_EQ(readFile(target), "old");
    // Just the old picture is there; failed downloads leave no temporary file beside it.
    EXPECT_EQ(dir.count(), 1u);
    for (const DownloadResult& r : results) EXPECT_FALSE(r.stored);
    // Sorted by the order they end in: the local failure is delivered first.
    EXPECT_TRUE(results[0].networkError);
    EXPECT_EQ(results[0].file, dir.file("no-such-dir/picture.jpg"));
    // The order of the two network results is not fixed, so the 404 is searched for instead of
    // expected at an index.
    bool saw404 = false;
    for (const DownloadResult& r : results)
        if (r.status == 404) {
            saw404 = true;
            // An error status counts as an answer from the server; the result says so through
            // status and stored, not as a network error.
            EXPECT_FALSE(r.networkError);
            EXPECT_EQ(r.file, target);
        }
    EXPECT_TRUE(saw404);

    results.clear();
    client.download(server.url("/picture.jpg"), target, keep);
    ASSERT_TRUE(pumpUntil(client, [&] { return results.size() == 1; }));
    EXPECT_FALSE(results[0].networkError);
    EXPECT_EQ(results[0].status, 200);
    EXPECT_TRUE(results[0].stored);
    EXPECT_EQ(readFile(target), std::string(3000, 'J'));
}

TEST(HttpDownload, BlockingDownloadTruncatesAndKeepsWhatCame) {
    LoopbackServer server;
    TempDir dir;
    HttpClient client;
    const std::string target = dir.file("picture.jpg");
    // Longer than the 3000 bytes to come, so a write that did not truncate would leave a tail of
    // x's.
    std::ofstream(target) << std::string(10000, 'x');

    const DownloadResult ok = client.downloadFile(server.url("/picture.jpg"), target);
    EXPECT_FALSE(ok.networkError);
    EXPECT_TRUE(ok.stored);
    EXPECT_EQ(readFile(target), std::string(3000, 'J'));

    const DownloadResult missing = client.downloadFile(server.url("/missing"), target);
    EXPECT_FALSE(missing.networkError);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.stored);
    // Unlike download(), the blocking form writes the body of an error answer over the file;
    // stored is what tells the caller that it is not the picture.
    EXPECT_EQ(readFile(target), "<html>not here</html>");

    // A file that cannot be created is reported as networkError too, although the server is
    // reachable.
    EXPECT_TRUE(client.downloadFile(server.url("/picture.jpg"), dir.file("none/p.jpg")).networkError);
}

TEST(HttpDownload, SizeCapFailsSizedAndStreamedAnswers) {
    LoopbackServer server;
    TempDir dir;
    HttpOptions options;
    // Half of the 200000 bytes both routes send. This limit is for downloads to a file, the next
    // one for bodies kept in memory.
    options.maxDownloadBytes = 100000;
    options.maxBodyBytes = 100000;
    HttpClient client(options);

    for (const char* path : {"/big", "/stream"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(client.downloadFile(server.url(path), dir.file("blocking.bin")).networkError);
        EXPECT_FALSE(client.get(server.url(path)).ok);

        // Stays empty until the callback runs, so "not called yet" differs from a failed result.
        std::optional<DownloadResult> result;
        client.download(server.url(path), dir.file("async.bin"), [&](const DownloadResult& r) { result = r; });
        ASSERT_TRUE(pumpUntil(client, [&] { return result.has_value(); }));
        EXPECT_TRUE(result->networkError);
        EXPECT_FALSE(result->stored);
        EXPECT_FALSE(fs::exists(dir.file("async.bin")));
    }
    EXPECT_EQ(dir.count(), 1u);  // only the blocking file; no partial async files
    // The blocking call keeps what arrived before it gave up, but not more than the cap.
    EXPECT_LE(fs::file_size(dir.file("blocking.bin")), 100000u);
}

TEST(HttpAsync, CancelAndDestructionDropCallbacksAndPartialFiles) {
    LoopbackServer server;
    TempDir dir;
    int calls = 0;
    {
        // Lives in its own block so that its destructor runs, with one download still open, before
        // the checks below.
        HttpClient client;
        const RequestId first = client.download(server.url("/slow"), dir.file("a"), [&](auto&) { ++calls; });
        client.download(server.url("/slow"), dir.file("b"), [&](auto&) { ++calls; });
        // Gets the transfers going; the server waits 400 ms before answering, so they should still
        // be open when cancelled.
        client.pump();
        EXPECT_TRUE(client.cancel(first));
        // The id is spent after the first cancel, and a second one reports that instead of
        // failing.
        EXPECT_FALSE(client.cancel(first));
        EXPECT_EQ(client.inFlight(), 1u);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(dir.count(), 0u);
}

TEST(HttpTcpConnect, ListeningAndClosedPorts) {
    LoopbackServer server;
    HttpClient client;
    EXPECT_TRUE(client.tcpConnect("127.0.0.1", server.port, 1.0));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.tcpConnect("127.0.0.1", closedPort(), 0.5));
    // Loose on purpose: it shows that the attempt is bounded by something near its 0.5 s limit,
    // without depending on a fast machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // A host with a path attached is refused, and so is port 0 below.
    EXPECT_FALSE(client.tcpConnect("127.0.0.1/evil", 80, 0.5));
    EXPECT_FALSE(client.tcpConnect("127.0.0.1", 0, 0.5));
}
