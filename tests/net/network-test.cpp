/*
 * Drives the Network client against an HTTP server on loopback and checks its answers, alerts,
 * events and stored files. A test builds a NetRig, which starts the server and wires the client's
 * hooks to two lists, then calls the blocking form, the callback form or both. Callbacks that wait
 * on a transfer arrive while the test pumps the HTTP client, so it pumps until its counter or flag
 * changes and then checks the result. Later steps of a test reuse the same rig, so lists, counters
 * and files are reset wherever a leftover could pass for a new result.
 */
#include "net/library-network.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/app/temp-dir.hpp"
#include "tests/net/network-test-server.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using testing_support::closedPort;
using testing_support::TempDir;
using testing_support::TestHttpServer;

// Binary mode keeps the bytes as stored, so the result compares exactly with what the server sent.
// A file that can't be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A network client over a fresh HTTP client, with the alerts and events it produced.
struct NetRig {
    // Members are destroyed in reverse order: net goes first, while the lists its hooks write to,
    // the HTTP client and the server still exist. Keep net last when adding members.
    TestHttpServer server;
    TempDir docs;
    engine::HttpClient http;
    std::vector<std::string> alerts, events;
    std::unique_ptr<Network> net;

    // The hooks and the form route capture this, so a rig has to stay where it was built.
    explicit NetRig(engine::HttpOptions options = quick()) : http(options) {
        server.text("/list", R"([{"category":"Sea Life"}])");
        server.text("/number", "42");
        server.text("/string", "\"hello\"");
        server.text("/empty", "{}");
        server.text("/missing", "<html><body>not here</body></html>", 404, "text/html");
        server.text("/Birds01.jpg", std::string(5000, 'J'), 200, "image/jpeg");
        server.routes().Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            server.noteBody(req);
            res.set_content(R"({"posted":true})", "application/json");
        });
        // The port is -1 until the server has started, so this has to come before server.host() is
        // read for the client below.
        server.start();
        NetworkHooks hooks;
        // An alert is flattened to title, message and first button, such as "Tilsora|Internet not
        // available|Ok", so one comparison covers it. Further buttons are dropped.
        hooks.showAlert = [this](const std::string& title, const std::string& message,
                                 const std::vector<std::string>& buttons) {
            alerts.push_back(title + "|" + message + "|" + (buttons.empty() ? "" : buttons[0]));
        };
        hooks.logEvent = [this](const std::string& name) { events.push_back(name); };
        hooks.print = Print([](const std::string&) {});
        // The last argument is the host that the connection probe asks. Tests make the probe fail
        // by pointing config().serverTestConnection at a closed port.
        net = std::make_unique<Network>(http, std::move(hooks), docs.path.string(), "Tilsora", server.host());
        fs::create_directories(docs.path / "images/puzzleImages");
    }
    // Static because the constructor's default argument calls it before a rig exists.
    static engine::HttpOptions quick() {
        engine::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.requestTimeoutMs = 5000;
        o.downloadTimeoutMs = 5000;
        return o;
    }
    // Gives up silently after 5000 rounds of at least 1 ms, so about five seconds or more. The
    // caller must check afterwards that its condition really came true.
    template <class F>
    void pumpUntil(F done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            http.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The server notes a request before answering it, so once an answer is in, its target can be
    // read here without waiting. With no requests the result is empty.
    std::string lastTarget() const {
        const auto seen = server.seen();
        return seen.empty() ? "" : seen.back().target;
    }
};

// The ampersand inside the value "x&y" goes out as it is, and an empty value keeps its equals
// sign. An empty server entry leaves the name untouched, which lets the next test pass whole
// addresses; otherwise the two are joined with a slash.
TEST(NetworkAddress, ParameterStringAndServerAddress) {
    EXPECT_EQ(parameterString({}), "");
    EXPECT_EQ(parameterString({{"a", "1"}, {"b", "x&y"}, {"c", ""}}), "a=1&b=x&y&c=");  // nothing escaped
    EXPECT_EQ(serverAddress("", "http://h/x.txt"), "http://h/x.txt");
    EXPECT_EQ(serverAddress("http://h/tilsora", "imagelist.txt"), "http://h/tilsora/imagelist.txt");
}

TEST(NetworkJson, WholeAddressAndTheQuestionMarkRule) {
    NetRig rig;
    // Default server list (one empty entry): the whole address is fetched unchanged.
    const JsonAnswer blocking = rig.net->getJSON(rig.server.base() + "/list", {}, "GET", true);
    // Stops the test here on failure, since indexing a value that isn't an array would throw.
    ASSERT_TRUE(blocking.ok);
    EXPECT_EQ(blocking.value[0]["category"], "Sea Life");
    EXPECT_EQ(rig.lastTarget(), "/list?");  // blocking GET: "?" even without parameters
    // Has to be a copy: seen() returns a temporary vector, and a reference to its last element
    // would dangle.
    const auto head = rig.server.seen().back();
    EXPECT_EQ(head.contentType, "application/json");
    EXPECT_EQ(head.accept, "application/json");

    bool done = false;
    nlohmann::json got;
    rig.net->getJSON(rig.server.base() + "/list", {}, [&](bool ok, const nlohmann::json& v) {
        // A failed answer leaves done false, so the pumping runs out and the assertion below
        // reports it.
        done = ok;
        got = v;
    }, "GET", true);
    rig.pumpUntil([&] { return done; });
    ASSERT_TRUE(done);
    EXPECT_EQ(rig.lastTarget(), "/list");  // callback GET: no "?" for no parameters
    EXPECT_EQ(got[0]["category"], "Sea Life");

    // Without this reset the next pumpUntil would return at once and lastTarget would still be the
    // earlier "/list".
    done = false;
    rig.net->getJSON(rig.server.base() + "/list", {{"a", "1"}, {"b", "2"}}, [&](bool ok, const nlohmann::json&) {
        done = ok;
    }, "GET", true);
    rig.pumpUntil([&] { return done; });
    EXPECT_EQ(rig.lastTarget(), "/list?a=1&b=2");

    // POST: the parameters are the form body, with its length.
    const JsonAnswer posted = rig.net->getJSON(rig.server.base() + "/form", {{"x", "1"}, {"y", "22"}}, "POST", true);
    ASSERT_TRUE(posted.ok);
    const auto form = rig.server.seen().back();
    EXPECT_EQ(form.target, "/form");
    EXPECT_EQ(form.body, "x=1&y=22");
    EXPECT_EQ(form.contentType, "application/x-www-form-urlencoded");
    // "x=1" is 3 bytes, "&" is 1 and "y=22" is 4, which makes 8.
    EXPECT_EQ(form.contentLength, "8");
    EXPECT_TRUE(rig.alerts.empty());
    EXPECT_TRUE(rig.events.empty());
}

TEST(NetworkJson, AnswersThatAreNotTablesGiveTheAlertAndCodeThree) {
    NetRig rig;
    // With one real server in the list, the short names in the table resolve against it: "number"
    // is fetched from base() + "/number".
    rig.net->New("Tilsora", {rig.server.base()}, nullptr, true);
    struct Case {
        const char* path;
        bool callback;
        bool ok;
        int code;
    };
    const Case cases[] = {
        {"number", false, false, kNetNotJson}, {"string", false, false, kNetNotJson},
        {"number", true, false, kNetNotJson},  {"empty", false, true, 0},
        {"empty", true, true, 0},
        // Callback mode takes any status as an answer: the HTML page is not JSON.
        {"missing", true, false, kNetNotJson},
        // Blocking mode counts a 404 as the server failing.
        {"missing", false, false, kNetAllServersFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.callback ? " callback" : " blocking"));
        rig.alerts.clear();
        rig.events.clear();
        // Starts as the opposite of what is expected, so a callback that never runs can't pass by
        // chance.
        bool ok = !c.ok;
        nlohmann::json value;
        int calls = 0;
        if (c.callback) {
            rig.net->getJSON(c.path, {}, [&](bool k, const nlohmann::json& v) {
                ++calls;
                ok = k;
                value = v;
            }, "GET", true);
            rig.pumpUntil([&] { return calls > 0; });
            EXPECT_EQ(calls, 1);
        } else {
            const JsonAnswer a = rig.net->getJSON(c.path, {}, "GET", true);
            ok = a.ok;
            // The callback form hands over the error code as its JSON value. Folding the blocking
            // code into value the same way lets both forms share the checks below.
            value = a.ok ? a.value : nlohmann::json(a.code);
        }
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(value, nlohmann::json::object());
        } else {
            EXPECT_EQ(value, c.code);
        }
        // The alert belongs to code three alone: a failing server is reported through events, and
        // an empty object is a valid answer that causes neither.
        const bool alerted = c.code == kNetNotJson;
        ASSERT_EQ(rig.alerts.size(), alerted ? 1u : 0u);
        if (alerted) {
            EXPECT_EQ(rig.alerts[0], std::string("Tilsora|") + kNotJsonMessage + "|Ok");
        }
        if (c.code == kNetAllServersFailed) {
            EXPECT_EQ(rig.events, (std::vector<std::string>{"Network error", "Network error: "}));
        }
    }
}

TEST(NetworkJson, ProbeFailureGivesCodeOneWithoutEventsOrAlert) {
    NetRig rig;
    rig.net->config().serverTestConnection = "127.0.0.1:" + std::to_string(closedPort());
    // The arguments after the address are left at their defaults, and with those the connection is
    // probed before the request. The empty request list below shows that nothing was sent once the
    // probe had failed.
    const JsonAnswer a = rig.net->getJSON(rig.server.base() + "/list");
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.code, kNetNoInternet);
    int calls = 0;
    EXPECT_FALSE(rig.net->getJSON(rig.server.base() + "/list", {}, [&](bool ok, const nlohmann::json& v) {
        ++calls;
        EXPECT_FALSE(ok);
        EXPECT_EQ(v, kNetNoInternet);
    }));
    // No pumping comes before this check: when the probe fails, the callback runs inside getJSON
    // itself.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(rig.alerts.empty());
    EXPECT_TRUE(rig.events.empty());
    EXPECT_TRUE(rig.server.seen().empty());
    // The probe on its own alerts when asked to.
    EXPECT_EQ(rig.net->testConnection(true).code, kNetNoInternet);
    EXPECT_EQ(rig.alerts, (std::vector<std::string>{"Tilsora|Internet not available|Ok"}));
}

TEST(NetworkProbe, BothFormsAgainstALiveAndAClosedHost) {
    NetRig rig;
    // The rig has no route for "/", so the server answers 404, yet the probe succeeds: it asks
    // whether the host answers, not what it says.
    EXPECT_TRUE(rig.net->testConnection(false).ok);
    int answers = 0;
    bool reached = false;
    rig.net->testConnection(false, [&](bool ok, int) {
        ++answers;
        reached = ok;
    });
    rig.pumpUntil([&] { return answers > 0; });
    EXPECT_TRUE(reached);
    EXPECT_EQ(rig.lastTarget(), "/");
    rig.net->config().serverTestConnection = "127.0.0.1:" + std::to_string(closedPort());
    int code = 0;
    rig.net->testConnection(true, [&](bool ok, int c) {
        ++answers;
        reached = ok;
        code = c;
    });
    // The first probe left answers at 1, so the second has reported once the count passes 1.
    // Waiting for more than 0 would return immediately.
    rig.pumpUntil([&] { return answers > 1; });
    EXPECT_FALSE(reached);
    EXPECT_EQ(code, kNetNoInternet);
    EXPECT_EQ(rig.alerts.size(), 1u);
}

TEST(NetworkDownload, FirstServerRefusesSecondServes) {
    NetRig rig;
    const std::string dead = "http://127.0.0.1:" + std::to_string(closedPort());
    rig.net->New("Tilsora", {dead, rig.server.base()}, nullptr, true);
    int calls = 0;
    NetDownloadResult result;
    const NetOutcome started = rig.net->Download("Birds01.jpg", "images/puzzleImages/Birds01.jpg", "",
                                                 [&](const NetDownloadResult& r) {
                                                     ++calls;
                                                     result = r;
                                                 });
    // This says that the download was accepted, not that it finished; the callback has yet to run.
    EXPECT_TRUE(started.ok);
    EXPECT_EQ(calls, 0);
    rig.pumpUntil([&] { return calls > 0; });
    for (int i = 0; i < 20; ++i) rig.http.pump();  // nothing more may arrive
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result.isError);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.name, "images/puzzleImages/Birds01.jpg");
    EXPECT_EQ(result.directory, rig.docs.path.string());
    EXPECT_EQ(rig.events, (std::vector<std::string>{"Network error", "Network error: Server #1 (" + dead +
                                                                         ") is not avaiable."}));
    EXPECT_EQ(readFile(rig.docs.path / "images/puzzleImages/Birds01.jpg"), std::string(5000, 'J'));

    // Blocking: the same walk, the same events before the second attempt.
    rig.events.clear();
    // Removes the first download's file, so the size check below can't be met by what the callback
    // form stored.
    fs::remove(rig.docs.path / "images/puzzleImages/Birds01.jpg");
    EXPECT_TRUE(rig.net->Download("Birds01.jpg", "images/puzzleImages/Birds01.jpg").ok);
    EXPECT_EQ(rig.events.size(), 2u);
    EXPECT_EQ(fs::file_size(rig.docs.path / "images/puzzleImages/Birds01.jpg"), 5000u);
}

TEST(NetworkDownload, FailuresLeaveNoFileAndCallBackOnce) {
    NetRig rig;
    rig.net->New("Tilsora", {rig.server.base()}, nullptr, true);
    const fs::path target = rig.docs.path / "images/puzzleImages/Gone01.jpg";

    // Every server fails (a 404 page): error result, the two closing events, nothing stored.
    int calls = 0;
    NetDownloadResult result;
    rig.net->Download("missing", "images/puzzleImages/Gone01.jpg", "", [&](const NetDownloadResult& r) {
        ++calls;
        result = r;
    });
    rig.pumpUntil([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.status, 404);
    EXPECT_FALSE(fs::exists(target));
    // Looks at the closing event alone, the one that sums up the failed walk through the servers.
    EXPECT_EQ(rig.events.back(), "Network error: All servers are unavailable");
    const NetOutcome blocking = rig.net->Download("missing", "images/puzzleImages/Gone01.jpg");
    EXPECT_EQ(blocking.code, kNetAllServersFailed);
    EXPECT_FALSE(fs::exists(target));  // a stored picture is never an error page

    // No connection at all: one error callback, from the pump once the probe has failed.
    rig.events.clear();
    rig.net->config().serverTestConnection = "127.0.0.1:" + std::to_string(closedPort());
    calls = 0;
    rig.net->Download("Birds01.jpg", "images/puzzleImages/Birds01.jpg", "", [&](const NetDownloadResult& r) {
        ++calls;
        result = r;
    });
    // Unlike getJSON, whose callback ran inside the call when the probe failed, Download reports
    // the same failure later, from the pump.
    EXPECT_EQ(calls, 0);
    rig.pumpUntil([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"Network error", "Network error: Internet not available"}));
    for (int i = 0; i < 20; ++i) rig.http.pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rig.net->Download("Birds01.jpg", "images/puzzleImages/Birds01.jpg").code, kNetNoInternet);

    // A local path that would leave the directory is refused before anything is sent.
    rig.net->config().serverTestConnection = rig.server.host();
    const std::size_t requests = rig.server.seen().size();
    // The third path climbs out step by step: into images, back to the root, then above it. The
    // last one stays inside but has an empty part, which is refused too.
    for (const char* local : {"../Birds01.jpg", "/tmp/Birds01.jpg", "images/../../x.jpg", "images//x.jpg"}) {
        calls = 0;
        rig.net->Download("Birds01.jpg", local, "", [&](const NetDownloadResult& r) {
            ++calls;
            result = r;
        });
        // The refusal reaches the callback during the call, with no pumping.
        EXPECT_EQ(calls, 1) << local;
        EXPECT_TRUE(result.isError) << local;
        EXPECT_FALSE(rig.net->Download("Birds01.jpg", local).ok) << local;
    }
    EXPECT_EQ(rig.server.seen().size(), requests);
    // The explicit length keeps the embedded null; built from the bare literal, the string would
    // end at "images/a" and the null would never be tested. The 15 characters include the
    // literal's closing null as well.
    EXPECT_FALSE(isSafeLocalPath(std::string("images/a\0b.jpg", 15)));
    EXPECT_TRUE(isSafeLocalPath("images/puzzleImages/Sea Life01.jpg"));
}

}  // namespace
}  // namespace tilsora
