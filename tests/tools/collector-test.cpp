// The analytics collector of the content server: what it refuses, and that it stores only
// what it accepted.
#include <gtest/gtest.h>

#include "engine/http/http-client.hpp"
#include "tests/net/analytics-fixture.hpp"

namespace tilsora {
namespace {

using namespace testing_support;

TEST(CollectorTest, RefusesWhatIsNotAWellSignedBatchAndStoresTheRest) {
    TempDir dir;
    CollectorOptions co;
    co.file = (dir.path / "events.jsonl").string();
    co.secrets = {{kTestGameKey, kTestSecret}};
    Collector collector(co);
    ASSERT_GT(collector.start(), 0);
    engine::HttpClient http;

    const std::string signedBody = R"({"gameKey":")" + kTestGameKey + R"(","dropped":0,"events":[{"n":1}]})";
    const std::string good = "HMAC-SHA256 " + collectorSignature(kTestSecret, signedBody);
    struct Case {
        std::string body, signature;
        long status;
    };
    const std::vector<Case> cases = {
        {R"({"key":"ABCDEFGHIJ0123456789","events":[{"n":0}]})", "", 200},  // the primary service signs nothing
        {"not json", "", 400},
        {signedBody, "", 401},
        {signedBody, "HMAC-SHA256 " + collectorSignature("wrong", signedBody), 401},
        {R"({"gameKey":"ffffffffffffffffffffffffffffffff","events":[]})", good, 401},  // unknown game
        {signedBody + " ", good, 401},  // the body changed after signing
        {signedBody, good, 200},
    };
    for (const Case& c : cases) {
        engine::HttpHeaders headers = {{"Content-Type", "application/json"}};
        if (!c.signature.empty()) headers.push_back({"Authorization", c.signature});
        const engine::HttpResponse r = http.post(collector.url(), c.body, headers);
        EXPECT_EQ(r.status, c.status) << c.body;
    }
    EXPECT_EQ(http.get(collector.url()).status, 404);  // POSTs on its one path only
    const std::vector<nlohmann::json> stored = jsonLines(co.file);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["service"], "primary");
    EXPECT_EQ(stored[1]["service"], "secondary");
    EXPECT_EQ(stored[1]["batch"]["events"][0]["n"], 1);
}

}  // namespace
}  // namespace tilsora
