/*
 * Runs the content server against a throwaway folder of known files and checks each answer's
 * status, type and size. ContentRoot builds that folder, and a ContentServer is started on it,
 * usually on a free port that start() returns. Ordinary requests go through the httplib client,
 * while rawStatus writes bytes straight to a socket for targets a client would rewrite. One test
 * runs the built tool as a child process and reads its port from the first output line. In each
 * test the folder is declared before its servers, so it is removed only after they are gone.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/content-server/content-server.hpp"

using tilsora::ContentServer;
namespace fs = std::filesystem;

namespace {

// The sizes matter to the tests: imagelist.txt is 22 bytes, info.json 2, Birds01.jpg 3 + 100000 =
// 100003, Birds_lock.png 4 and empty.txt 0. Changing any of these contents means changing the
// tables below. secret.txt lies beside root, not in it, and is the target of the escape attempts.
struct ContentRoot {
    fs::path base, root;
    ContentRoot() {
        std::string pattern = (fs::temp_directory_path() / "content-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, which data() of a
        // non-const string gives.
        base = ::mkdtemp(pattern.data());
        root = base / "root";
        fs::create_directories(root / "tilsora");
        write("tilsora/imagelist.txt", "[{\"category\":\"Birds\"}]");
        write("tilsora/info.json", "{}");
        // The explicit length 3 fixes how many bytes are taken from the literal before the padding
        // is appended.
        write("tilsora/Birds01.jpg", std::string("\xff\xd8\xff", 3).append(100000, 'j'));
        write("tilsora/Birds_lock.png", "\x89PNG");
        write("tilsora/empty.txt", "");
        std::ofstream(base / "secret.txt") << "secret";
        // The link is inside the served folder but its target is not, so a check of the path text
        // alone would not notice it.
        fs::create_symlink(base / "secret.txt", root / "tilsora" / "link.txt");
    }
    ~ContentRoot() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    // rel is relative to root, and its folder must exist already, since ofstream creates none.
    // Binary mode keeps the byte counts exact.
    void write(const std::string& rel, const std::string& data) const {
        std::ofstream(root / rel, std::ios::binary) << data;
    }
};

// Sends the request line exactly as given (clients tidy "..", so they cannot test this)
// and returns the status code.
int rawStatus(int port, const std::string& target) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // -1 stands for no connection at all; the restart test relies on this to see that a stopped
    // server no longer listens.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // "Connection: close" asks the server to end the connection after its answer, so the recv
    // below does not wait for more when the whole answer is shorter than the buffer.
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), 0);
    char buffer[64] = {};
    // MSG_WAITALL collects 63 bytes or reads to the end of the connection, so a status line
    // arriving in pieces is still whole. The 64th byte stays zero and ends the string for sscanf.
    const ssize_t got = ::recv(fd, buffer, sizeof buffer - 1, MSG_WAITALL);
    ::close(fd);
    int status = -1;
    // "HTTP/1.1 200" is 12 characters long, so a shorter answer cannot hold a whole status and
    // leaves -1. %*d skips the minor version.
    if (got > 12) std::sscanf(buffer, "HTTP/1.%*d %d", &status);
    return status;
}

} // namespace

TEST(ContentServer, ServesFilesWithTheirTypes) {
    ContentRoot content;
    ContentServer server(content.root.string());
    // Port 0 lets the system choose a free port, so tests can run side by side; the return value
    // is the port really bound.
    const int port = server.start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(port));

    httplib::Client client("127.0.0.1", port);
    struct Case { const char* path; const char* type; std::size_t size; };
    const Case cases[] = {
        {"/tilsora/imagelist.txt", "text/plain; charset=utf-8", 22},
        {"/tilsora/info.json", "application/json", 2},
        {"/tilsora/Birds01.jpg", "image/jpeg", 100003},
        {"/tilsora/Birds_lock.png", "image/png", 4},
        {"/tilsora/empty.txt", "text/plain; charset=utf-8", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto res = client.Get(c.path);
        // The result is empty when no answer came, so this must stop the test before res is
        // dereferenced.
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(res->body.size(), c.size);
    }
    // Equal sizes do not prove equal bytes, so the large file is also compared with the copy on
    // disk.
    const auto picture = client.Get("/tilsora/Birds01.jpg");
    std::ifstream in(content.root / "tilsora/Birds01.jpg", std::ios::binary);
    EXPECT_EQ(picture->body, std::string(std::istreambuf_iterator<char>(in), {}));

    // Missing files, directories (no listing) and other methods.
    const std::pair<const char*, int> refused[] = {{"/tilsora/nothing.jpg", 404}, {"/tilsora", 404}, {"/tilsora/", 403}};
    for (const auto& [path, status] : refused) EXPECT_EQ(client.Get(path)->status, status) << path;
    EXPECT_EQ(client.Post("/tilsora/imagelist.txt", "x", "text/plain")->status, 405);
    // The test has sent ten requests by now: five from the table, the picture again, three refused
    // GETs and one POST. Refused ones must count too, or the total would stay below nine.
    EXPECT_GE(server.requestCount(), 9u);
}

// Each target tries another spelling of a way out: plain "..", percent-encoded dots or slashes, a
// doubled leading slash, and backslashes. Even "/./", which stays inside the root, is answered
// with 403. The raw client sends them untouched, so it is the server that has to refuse them.
TEST(ContentServer, RefusesPathsThatLeaveTheRoot) {
    ContentRoot content;
    ContentServer server(content.root.string());
    const int port = server.start();
    ASSERT_GT(port, 0);
    EXPECT_EQ(rawStatus(port, "/tilsora/imagelist.txt"), 200);  // the raw client itself works
    for (const char* target : {"/../secret.txt", "/tilsora/../../secret.txt", "/%2e%2e/secret.txt",
                               "/tilsora/..%2f..%2fsecret.txt", "//etc/hostname", "/tilsora/.\\..\\x",
                               "/tilsora/./imagelist.txt"})
        EXPECT_EQ(rawStatus(port, target), 403) << target;
    // A link that leads out of the root is as good as missing.
    EXPECT_EQ(rawStatus(port, "/tilsora/link.txt"), 404);

    // The same rules are checked directly: resolveContentPath looks at the real files and so
    // notices the link, while isSafeContentPath gets nothing but the path text.
    EXPECT_FALSE(tilsora::resolveContentPath(content.root.string(), "/tilsora/link.txt"));
    EXPECT_TRUE(tilsora::resolveContentPath(content.root.string(), "/tilsora/info.json"));
    EXPECT_FALSE(tilsora::isSafeContentPath("/"));
    // The length 4 is needed to keep the zero byte; built from the bare literal, the string would
    // end at "/a".
    EXPECT_FALSE(tilsora::isSafeContentPath(std::string("/a\0b", 4)));
    EXPECT_TRUE(tilsora::isSafeContentPath("/tilsora/Winter..Scenes01.jpg"));  // dots inside a name are fine
}

TEST(ContentServer, StopsAndRestartsCleanly) {
    ContentRoot content;
    ContentServer server(content.root.string());
    const int first = server.start();
    ASSERT_GT(first, 0);
    EXPECT_EQ(server.start(), -1);  // already running
    server.stop();
    // The port was served a moment ago, so -1 here shows that stop() closed the listening socket.
    EXPECT_EQ(rawStatus(first, "/tilsora/info.json"), -1);
    ASSERT_GT(server.start(), 0);
    // The second start may get another port, so it is asked for again instead of reusing first.
    EXPECT_EQ(rawStatus(server.port(), "/tilsora/info.json"), 200);
    // Stopping right after starting must not leave the accept loop running.
    ContentServer quick(content.root.string());
    // quick goes out of scope on the next line, so its destructor meets a server that has barely
    // started; a loop left running would show as a hang.
    quick.start();
}

TEST(ContentServer, ToolPrintsWhereItListens) {
    const std::string tool = std::string(TILSORA_BINARY_DIR) + "/tools/content-server/content-server";
    if (!fs::exists(tool)) GTEST_SKIP() << "content-server not built";
    ContentRoot content;
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    // The child's standard output becomes the pipe. The parent closes its own write end, because
    // otherwise the read loop would never see the end of the pipe if the child died without
    // printing a line.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(tool.c_str(), tool.c_str(), "--root", content.root.c_str(), "--host", "127.0.0.1", "--port", "0",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // From the fork to waitpid the checks are EXPECTs, which do not leave the test, so the child
    // is signalled and reaped even when its line cannot be read and port stays 0.
    int port = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "listening on http://127.0.0.1:%d", &port), 1) << line;
    EXPECT_EQ(rawStatus(port, "/tilsora/imagelist.txt"), 200);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The tool has to handle SIGTERM and exit with 0; being killed by the signal would make
    // WIFEXITED false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ContentServer, ARangePastTheEndIs416AndOthersArePartial) {
    ContentRoot content;
    ContentServer server(content.root.string());
    const int port = server.start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    struct Case { const char* range; int status; std::size_t size; const char* contentRange; };
    // Birds01.jpg has 100003 bytes, so its offsets run from 0 to 100002. A start at 100003 is
    // already outside and gets 416 with the length alone. "-3" means the last three bytes, which
    // are the same 100000 to 100002 that "100000-" selects.
    const Case cases[] = {
        {"bytes=100003-", 416, 0, "bytes */100003"},
        {"bytes=200000-200010", 416, 0, "bytes */100003"},
        {"bytes=0-9", 206, 10, "bytes 0-9/100003"},
        {"bytes=-3", 206, 3, "bytes 100000-100002/100003"},
        {"bytes=100000-", 206, 3, "bytes 100000-100002/100003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const auto res = client.Get("/tilsora/Birds01.jpg", {{"Range", c.range}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->body.size(), c.size);
        EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange);
    }
    // An empty file has no offset 0, so even the widest range cannot be met.
    const auto empty = client.Get("/tilsora/empty.txt", {{"Range", "bytes=0-"}});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 416);
}

// Clients that connect and send half a request hold no worker another request needs.
TEST(ContentServer, HalfSentRequestsDoNotHoldUpAWholeOne) {
    ContentRoot content;
    ContentServer server(content.root.string());
    const int port = server.start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    // The sockets stay open until the whole request has been answered; closing them earlier would
    // free whatever they hold and the test would prove nothing.
    std::vector<int> idle;
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The blank line that ends the headers is left out, so the server has to go on waiting for
        // the rest.
        const std::string half = "GET /tilsora/info.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ::send(fd, half.data(), half.size(), 0);
        idle.push_back(fd);
    }
    // Served while every half-sent request still waits for its headers: with too few
    // workers it would queue behind them for seconds and the client would give up first.
    httplib::Client client("127.0.0.1", port);
    // One second is the bound that turns queueing behind the idle connections into a failed
    // request.
    client.set_read_timeout(1, 0);
    const auto res = client.Get("/tilsora/imagelist.txt");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    for (int fd : idle) ::close(fd);
}
