// The generated content tree, served by the content server and by an ordinary static web
// server, fetched with the game's own network client.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "catalogue/content-names.hpp"
#include "net/library-network.hpp"
#include "tests/app/temp-dir.hpp"
#include "tools/content-server/content-server.hpp"

namespace {

namespace fs = std::filesystem;
// Both servers below use this folder as their root, so its tilsora subfolder appears as /tilsora
// in the URLs.
const std::string kContentRoot = std::string(TILSORA_BINARY_DIR) + "/content";

// The folder on disk is the reference: each entry is requested by its own name and compared with
// its size there. Nothing but the total is written down, so files may be added freely as long as
// their types are known to the test.
TEST(ContentTree, EveryFileIsServedWithItsLengthAndTypeForGetAndHead) {
    tilsora::ContentServer server(kContentRoot);
    const int port = server.start();
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kContentRoot + "/tilsora")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string path = "/tilsora/" + name;
        const auto head = client.Head(path.c_str());
        ASSERT_TRUE(head);
        EXPECT_EQ(head->status, 200);
        // HEAD must announce the length of the file although it sends no body.
        EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(fs::file_size(entry.path())));
        EXPECT_TRUE(head->body.empty());
        const std::string ext = entry.path().extension().string();
        // An extension other than .jpg or .png is expected as plain text, so a new kind of file
        // needs its type added here.
        const std::string type = ext == ".jpg" ? "image/jpeg" : ext == ".png" ? "image/png" : "text/plain; charset=utf-8";
        EXPECT_EQ(head->get_header_value("Content-Type"), type);
        const auto get = client.Get(path.c_str());
        ASSERT_TRUE(get);
        EXPECT_EQ(get->body.size(), fs::file_size(entry.path()));
        ++files;
    }
    // This makes 53: at least four bundles of 13 files and one file more, such as imagelist.txt.
    // It keeps an almost empty folder from passing.
    EXPECT_GE(files, 4 * 13 + 1);  // per bundle: 5 pictures, 5 twins, lock, its twin, preview
    // No listing of a folder, and nothing but files.
    EXPECT_EQ(client.Get("/tilsora")->status, 404);
    EXPECT_EQ(client.Head("/tilsora/")->status, 403);
}

// python3's static file server on a free loopback port; stopped with the object.
class StaticWebServer {
public:
    // Blocks until the child prints its first line or closes its output, so the port is known once
    // the object exists. "-u" turns off Python's buffering; without it the line could sit in the
    // child while the parent waits. If anything fails, port_ stays 0, which the test checks.
    explicit StaticWebServer(const std::string& root) {
        int out[2];
        // Without a pipe no child is started, and pid_ stays -1 for the destructor.
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execlp("python3", "python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                     root.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        // "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ..."
        std::sscanf(line.c_str(), "Serving HTTP on %*s port %d", &port_);
    }
    ~StaticWebServer() {
        // The guard matters, since kill with -1 or 0 would signal whole sets of processes instead
        // of one child.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    int port() const { return port_; }

private:
    // -1 until fork succeeds, and also when it fails; the destructor acts on positive values
    // alone.
    pid_t pid_ = -1;
    int port_ = 0;
};

// Shows that the tree needs nothing special from its server: the game's client reads the list,
// downloads the pictures it names and stores them, and SDL then decodes each stored file.
TEST(ContentTree, AnOrdinaryStaticServerServesEveryBundle) {
    if (::system("python3 -c 'import http.server' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
    StaticWebServer web(kContentRoot);
    ASSERT_GT(web.port(), 0);
    tilsora::testing_support::TempDir docs;
    // The two folders match the local paths that the downloads below are given.
    fs::create_directories(docs.path / "images/puzzleImages");
    fs::create_directories(docs.path / "images/downloadables");
    engine::HttpClient http;
    tilsora::NetworkHooks hooks;
    hooks.print = tilsora::Print([](const std::string&) {});
    const std::string host = "127.0.0.1:" + std::to_string(web.port());
    tilsora::Network net(http, hooks, docs.path.string(), "Tilsora", host);
    net.New("Tilsora", {"http://" + host + "/tilsora"}, nullptr, true);

    const tilsora::JsonAnswer list = net.getJSON("imagelist.txt", {}, "GET", true);
    ASSERT_TRUE(list.ok);
    const nlohmann::json bundles = tilsora::usableBundles(list.value);
    // Equal counts mean that usableBundles dropped no entry of the generated list.
    ASSERT_EQ(bundles.size(), list.value.size());
    std::vector<std::string> stored;
    int pending = 0, failed = 0;
    auto fetch = [&](const std::string& name, const std::string& local) {
        // Counted before Download is called, so the balance holds even if the callback were to run
        // at once.
        ++pending;
        net.Download(tilsora::serverFileName(name), local, "", [&](const tilsora::NetDownloadResult& r) {
            --pending;
            if (r.isError) ++failed;
            else stored.push_back(r.name);
        });
    };
    // Names come from the list, not from the folder, so a picture that is listed but was not
    // generated shows up as a failed download.
    for (const auto& bundle : bundles) {
        const std::string category = bundle["category"];
        fetch(category + "_lock.png", "images/downloadables/" + category + "_lock.png");
        fetch(category + ".png", "images/downloadables/" + category + ".png");
        for (const auto& image : bundle["images"]) {
            const std::string title = image["title"];
            fetch(title + ".jpg", "images/puzzleImages/" + title + ".jpg");
            fetch(title + "@2x.jpg", "images/puzzleImages/" + title + "@2x.jpg");
        }
    }
    // Callbacks bring pending down while the client is pumped; the deadline turns a lost one into
    // a failed check instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pending > 0 && std::chrono::steady_clock::now() < deadline) {
        http.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(failed, 0);
    // Per bundle that is 2 files for the category and 2 for each of its 5 images, so 12 of the 13
    // generated ones; the lock's larger twin is not fetched.
    EXPECT_EQ(stored.size(), bundles.size() * 12);
    for (const std::string& name : stored) {
        // Decoding catches an error page or a cut file that was saved under a picture's name.
        SDL_Surface* image = IMG_Load((docs.path / name).c_str());
        EXPECT_NE(image, nullptr) << name;
        if (image) SDL_FreeSurface(image);
    }
    // The name has a space: it went through serverFileName for the request, but the local file
    // must keep it as it is.
    EXPECT_TRUE(fs::exists(docs.path / "images/downloadables/Sea Life_lock.png"));
}

}  // namespace
