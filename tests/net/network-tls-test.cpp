// https answers are taken only from a server whose certificate checks out: a server on
// 127.0.0.1 with a self-signed certificate is refused, for requests and downloads alike.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/http/http-client.hpp"
#include "tests/app/temp-dir.hpp"
#include "tests/net/network-test-server.hpp"

namespace {

namespace fs = std::filesystem;
using tilsora::testing_support::TempDir;

TEST(NetworkTls, SelfSignedCertificateIsRefused) {
    // The openssl tool makes the certificate and also acts as the server, so without it there is
    // nothing to test.
    if (::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl not installed";
    TempDir dir;
    const std::string key = (dir.path / "key.pem").string(), cert = (dir.path / "cert.pem").string();
    // With -nodes the key is stored unencrypted, so the server can start without asking for a
    // passphrase.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                             " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(::system(make.c_str()), 0);
    const int port = tilsora::testing_support::closedPort();
    const pid_t pid = ::fork();
    // The child either becomes the openssl server or leaves through _exit, so it never runs on
    // into the test or flushes output buffers copied from the parent.
    if (pid == 0) {
        const std::string accept = "127.0.0.1:" + std::to_string(port);
        ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(), "-cert", cert.c_str(),
                 "-key", key.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    engine::HttpOptions options;
    options.connectTimeoutMs = 2000;
    options.requestTimeoutMs = 5000;
    engine::HttpClient http(options);
    bool listening = false;
    // The child needs time to start listening, so plain TCP connections are tried up to 200 times,
    // 20 ms apart.
    for (int i = 0; i < 200 && !listening; ++i) {
        listening = http.tcpConnect("127.0.0.1", port, 1);
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(listening);
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/";
    const engine::HttpResponse answer = http.get(url);
    EXPECT_FALSE(answer.ok);
    // A refused connection or a timeout would also clear ok, so the error text must name the
    // certificate as the reason.
    EXPECT_NE(answer.error.find("certificate"), std::string::npos) << answer.error;
    const std::string file = (dir.path / "page.html").string();
    const engine::DownloadResult download = http.downloadFile(url, file);
    EXPECT_TRUE(download.networkError);
    EXPECT_FALSE(download.stored);
    ::kill(pid, SIGTERM);
    // waitpid collects the stopped child, so no zombie process remains; its status is not
    // examined.
    int status = 0;
    ::waitpid(pid, &status, 0);
}

}  // namespace
