#include "catalogue/game-download-bundle.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "app/app.hpp"
#include "catalogue/content-refresh.hpp"
#include "catalogue/game-pickPuzzle-download.hpp"
#include "engine/render/display.hpp"
#include "net/library-network.hpp"
#include "tests/catalogue/bundle-rig.hpp"
#include "tests/engine/render-fixture.hpp"
#include "tests/net/network-test-server.hpp"

namespace tilsora {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Stands in for the menu and the picker: remembers what it was handed.
struct Landing : engine::Scene {
    // Not owned: it points into the rig, so the values stay readable after the scene itself has
    // been removed.
    engine::SceneParams* seen;
    explicit Landing(engine::SceneParams* out) : seen(out) {}
    void willShow(const engine::SceneParams& params) override { *seen = params; }
};

struct BundleSceneRig : BundleRig {
    // Both stay empty until the matching Landing is shown, and a later show overwrites the earlier
    // values.
    engine::SceneParams picker, menu;
    bool pickerShown() const { return app->runtime.scenes().currentName() == bundle_scenes::kPicker; }
    bool menuShown() const { return app->runtime.scenes().currentName() == bundle_scenes::kMenu; }

    // Start-up against the server; the list is in once the opening's refresh has run.
    void startWith(const ContentServer& server) {
        // The app must be running before its scene list is touched, and both landings must be
        // known before a download can lead to one of them.
        start(server);
        auto& scenes = app->runtime.scenes();
        scenes.registerScene(bundle_scenes::kPicker, [this] { return std::make_unique<Landing>(&picker); });
        scenes.registerScene(bundle_scenes::kMenu, [this] { return std::make_unique<Landing>(&menu); });
        // ASSERT needs a function returning void, and a failure returns from this function alone:
        // the calling test is marked failed but still runs on.
        ASSERT_TRUE(until([&] { return app->settings->get(kDownloadablesGroup).size() > 0; }));
    }
    // Goes to the bundle scene as the menu does: the tile (its lock image), its name, the page.
    DownloadBundleScene* open(const std::string& category, bool withPicture = true) {
        // The scene receives the tile as an object of its parameters, so a test can follow one
        // group from here to the picker.
        auto tile = std::make_shared<engine::Group>();
        tile->name = category;
        if (withPicture) {
            // The same lock picture serves whatever category was asked for. Its off-centre
            // position and small scale give the flight a visible start.
            auto image = app->runtime.display()->newImage(app->resourcePath("images/downloadables/Sea Life_lock.png"));
            image->x = 100;
            image->y = 200;
            image->xScale = image->yScale = 0.3f;
            tile->insert(image);
        }
        engine::SceneOptions o;
        // The page number 2 is the value tests look for later, in the picker's parameters and
        // again in the menu's.
        o.params.values = {{"imageCategory", category}, {"currentScreen", 2}, {"categoryNumber", 11},
                           {"isMyCustomPuzzles", false}};
        o.params.objects["imageCategoryClicked"] = tile;
        app->runtime.scenes().gotoScene(kDownloadBundleSceneName, o);
        // A few frames run before the lookup. The result can be null, so each test asserts on it
        // before using it.
        harness->advance(20);
        return scene();
    }
    // The cast gives null both when no scene has that name and when the one found is of another
    // type.
    DownloadBundleScene* scene() const {
        return dynamic_cast<DownloadBundleScene*>(app->runtime.scenes().find(kDownloadBundleSceneName));
    }
    // Reads back the state of one category: 1 from the start of a download until it is complete, 2
    // once its pictures are in.
    nlohmann::json downloads(const std::string& category) const {
        return app->settings->get(kDownloadsGroup, category);
    }
    // Tells that a file of this name exists, not that its contents are a usable picture.
    bool stored(const std::string& file) const { return fs::exists(docs() / kPicturesFolder / file); }
};

// A port on 127.0.0.1 whose queue of connections is full: a connection to it is never
// accepted nor refused, it waits until its own time limit.
struct SilentHost {
    // Stays -1 if no socket could be made, which the destructor checks before closing it. The port
    // likewise stays 0 when the setup fails, so a test must assert that it is above 0.
    int listener = -1;
    std::vector<int> fillers;
    int port = 0;
    SilentHost() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        // The port is left at 0 by the braces above, so bind picks a free one and getsockname
        // reads back which it was.
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // With a backlog of 0 the kernel queues next to nothing, so a few connections that are
        // never accepted are enough to fill it.
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 0) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port = ntohs(a.sin_port);
        // Nobody calls accept, so these connections use up the queue and later ones get no answer.
        // They are non-blocking because a connect that finds the queue full would otherwise hold
        // up the constructor.
        for (int i = 0; i < 3; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            (void)::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers.push_back(fd);
        }
        // The connects above return before their handshakes are done; the pause lets them take
        // their places before a test relies on a full queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The fillers have to stay open as long as the host is in use, since closing them earlier
    // could free places in the queue.
    ~SilentHost() {
        for (int fd : fillers) ::close(fd);
        if (listener >= 0) ::close(listener);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
};

// Builds the server's list in its own shape: listOf({"Big"}) gives an array with one object, whose
// category is "Big" and whose images come from bundleImages("Big"). The order of the arguments is
// kept.
nlohmann::json listOf(std::initializer_list<std::string> categories) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& c : categories) list.push_back({{"category", c}, {"images", bundleImages(c)}});
    return list;
}

// The whole path with a well-behaved server: opening, preview, probe, ten transfers, the stored
// state, and the parameters the picker receives.
TEST(DownloadBundle, TileFliesPreviewFadesAndTheWholeBundleOpensThePicker) {
    ContentTree tree;
    tree.list(listOf({"Sea Life"}));
    tree.bundle("Sea Life");
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    BundleSceneRig rig;
    rig.startWith(server);
    DownloadBundleScene* scene = rig.open("Sea Life");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->category(), "Sea Life");
    const float W = rig.app->runtime.contentWidth(), H = rig.app->runtime.contentHeight();

    // The tile's picture flies to its place, then the fetched preview fades in over it.
    ASSERT_TRUE(rig.until([&] { return rig.harness->find("preview") != nullptr; }));
    rig.harness->advance(450);
    auto preview = rig.harness->find("preview");
    EXPECT_FLOAT_EQ(preview->alpha, 1.f);
    const engine::Bounds b = preview->contentBounds();
    // The middle is taken as the mean of the two edges, so the check holds whatever size the
    // preview is drawn at. One unit of slack allows for rounding.
    EXPECT_NEAR((b.xMin + b.xMax) / 2, 0.3f * W, 1);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, 0.5f * H, 1);
    EXPECT_TRUE(fs::exists(rig.docs() / "images/downloadables/Sea Life.png"));
    rig.harness->screenshot((rig.harness->root() / "offer.png").string());

    // One probe for the batch, then ten downloads at once; the picker opens with the five pictures.
    const std::size_t before = rig.app->http->inFlight();
    scene->download();
    // Counted against the earlier figure because other transfers may be under way. At this point
    // the press has added one request, the probe.
    EXPECT_EQ(rig.app->http->inFlight(), before + 1);
    EXPECT_TRUE(rig.app->network->probing());
    ASSERT_TRUE(rig.until([&] { return !rig.app->network->probing(); }));
    // Five pictures and five twins make the 10. The probe has ended and no longer counts.
    EXPECT_EQ(rig.app->http->inFlight(), before + 10);
    // The 1 is written when the transfers start, so a download that is cut short can be told from
    // one that never began.
    EXPECT_EQ(rig.downloads("Sea Life"), 1);
    EXPECT_TRUE(rig.harness->find("waitingText")->isVisible);
    ASSERT_TRUE(rig.until([&] { return rig.pickerShown(); }));
    EXPECT_EQ(rig.downloads("Sea Life"), 2);
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(rig.stored("Sea Life" + two(i) + ".jpg"));
    // The twins are not waited for; they arrive all the same.
    EXPECT_TRUE(rig.until([&] {
        for (int i = 1; i <= 5; ++i)
            if (!rig.stored("Sea Life" + two(i) + "@2x.jpg")) return false;
        return true;
    }));
    // One download adds one entry, and that entry is the bundle's complete image list, hence an
    // array within an array.
    EXPECT_EQ(rig.app->settings->get(kDownloadCreditsGroup), nlohmann::json::array({bundleImages("Sea Life")}));
    const auto& p = rig.picker;
    EXPECT_EQ(p.getString("imageCategory"), "Sea Life");
    EXPECT_EQ(p.values["imageList"], nlohmann::json({"Sea Life01.jpg", "Sea Life02.jpg", "Sea Life03.jpg",
                                                     "Sea Life04.jpg", "Sea Life05.jpg"}));
    // Runs parallel to imageList: one directory name for each of the five pictures.
    EXPECT_EQ(p.values["imageSystemDirectory"], nlohmann::json(std::vector<std::string>(5, "documents")));
    EXPECT_EQ(p.values["currentScreen"], 2);  // what the menu sent is handed on
    auto tile = std::dynamic_pointer_cast<engine::Group>(p.object("imageCategoryClicked"));
    ASSERT_NE(tile, nullptr);
    // The tile went in with its picture inside and is handed on empty, yet it is still the same
    // kind of object.
    EXPECT_EQ(tile->numChildren(), 0u);
}

// The server has no @2x files here, so those requests fail while the pictures succeed. Two
// downloads then overlap, one from a tap and one from a direct call.
TEST(DownloadBundle, MissingTwinsStillCompleteAndEveryDownloadAddsCredits) {
    ContentTree tree;
    tree.list(listOf({"Fireworks"}));
    tree.bundle("Fireworks", /*twins=*/false);
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    BundleSceneRig rig;
    rig.startWith(server);
    DownloadBundleScene* scene = rig.open("Fireworks");
    ASSERT_NE(scene, nullptr);
    rig.harness->advance(500);
    // The tap goes to the middle of the button's real bounds, so the press passes through the
    // touch handling as a player's would.
    const engine::Bounds button = rig.harness->find("downloadButton")->contentBounds();
    rig.harness->tap((button.xMin + button.xMax) / 2, (button.yMin + button.yMax) / 2);
    // Time for the button's action to run before the state is checked.
    rig.harness->advance(120);
    ASSERT_TRUE(scene->downloading());
    scene->download();  // a second, independent download of the same files
    ASSERT_TRUE(rig.until([&] { return rig.pickerShown(); }));
    // The picker may open while the second download is still finishing. The result of this wait is
    // not used, because the size check below decides.
    rig.until([&] { return rig.app->settings->get(kDownloadCreditsGroup).size() == 2; }, 500);
    EXPECT_EQ(rig.downloads("Fireworks"), 2);
    // The answer to a missing twin must not be saved under the twin's name.
    EXPECT_FALSE(rig.stored("Fireworks01@2x.jpg"));
    const nlohmann::json credits = rig.app->settings->get(kDownloadCreditsGroup);
    // An ASSERT rather than an EXPECT, since the next line reads the second entry.
    ASSERT_EQ(credits.size(), 2u);
    EXPECT_EQ(credits[0], credits[1]);
}

// The tile comes without a picture, and the preview is already on disk under the documents folder
// before the scene opens.
TEST(DownloadBundle, EmptyTileShowsTheLockImageAndAStoredPreviewNeedsNoNetwork) {
    ContentTree tree;
    tree.list(listOf({"Christmas"}));
    tree.bundle("Christmas");
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    BundleSceneRig rig;
    rig.startWith(server);
    writeImageFile(rig.docs() / "images/downloadables/Christmas.png", 64, 40, true);
    // Taken after the start-up refresh, so a later difference could come only from opening the
    // scene.
    const std::size_t requests = server.requestCount();
    DownloadBundleScene* scene = rig.open("Christmas", /*withPicture=*/false);
    ASSERT_NE(scene, nullptr);
    auto tile = std::dynamic_pointer_cast<engine::Group>(rig.harness->find("Christmas"));
    ASSERT_NE(tile, nullptr);
    // The group was sent in empty, so this one child was put there by the scene.
    ASSERT_EQ(tile->numChildren(), 1u);
    auto lock = std::dynamic_pointer_cast<engine::Image>(tile->child(0));
    ASSERT_NE(lock, nullptr);
    EXPECT_NE(lock->requestedPath.find("images/downloadables/Christmas_lock.png"), std::string::npos);
    // The preview waits 300 ms after the picture's 400 ms flight, then fades in 400 ms.
    rig.harness->advance(600);
    auto preview = rig.harness->find("preview");
    ASSERT_NE(preview, nullptr);
    // With the 20 ms spent in open(), 620 ms have passed, short of the 700 ms (400 + 300) at which
    // the fade begins.
    EXPECT_FLOAT_EQ(preview->alpha, 0.f);
    rig.harness->advance(800);
    // Now 1420 ms have passed, beyond the end of the fade at 1100 ms (700 + 400). The lock picture
    // has faded out in exchange.
    EXPECT_FLOAT_EQ(preview->alpha, 1.f);
    EXPECT_FLOAT_EQ(lock->alpha, 0.f);
    // An equal count shows that the stored file was used and no new copy was asked for.
    EXPECT_EQ(server.requestCount(), requests);
}

// A download has to outlive its scene: its state and credits are still written after the player
// has left, but it must no longer change what is on show.
TEST(DownloadBundle, BackDuringADownloadAsksAndOkLeavesWithTheStateStillWritten) {
    ContentTree tree;
    tree.list(listOf({"Sea Life"}));
    tree.bundle("Sea Life");
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    BundleSceneRig rig;
    rig.startWith(server);
    DownloadBundleScene* scene = rig.open("Sea Life");
    ASSERT_NE(scene, nullptr);
    scene->download();
    // No frames are run between the press and this key, so the download is certain to be still
    // under way.
    rig.harness->key("back");
    auto alerts = rig.harness->pendingAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Tilsora");
    // Answers count the buttons from 1 in this order: 1 is Ok and 2 is Cancel.
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Ok", "Cancel"}));
    rig.harness->answer(2);  // cancel: the download and the scene stay
    EXPECT_TRUE(scene->downloading());
    EXPECT_EQ(rig.app->runtime.scenes().currentName(), kDownloadBundleSceneName);
    rig.harness->key("back");
    ASSERT_EQ(rig.harness->pendingAlerts().size(), 1u);
    rig.harness->answer(1);  // Ok: to the menu, on the page it came from
    ASSERT_TRUE(rig.until([&] { return rig.menuShown(); }));
    EXPECT_EQ(rig.menu.values["currentScreen"], 2);
    // The scene pointer must not be used after this line. What is checked from here on is read
    // from the settings and the runtime.
    rig.app->runtime.scenes().removeScene(kDownloadBundleSceneName);  // as the menu purges it
    ASSERT_TRUE(rig.until([&] { return rig.downloads("Sea Life") == 2; }));
    EXPECT_EQ(rig.app->settings->get(kDownloadCreditsGroup).size(), 1u);
    EXPECT_TRUE(rig.menuShown());  // the picker does not open behind the player's back
    // The indicator belongs to the runtime, not to the scene, so it has to be taken down even
    // though the scene that was downloading is gone.
    EXPECT_FALSE(rig.app->runtime.indicators().activityIndicatorVisible());

    // With nothing running, back leaves at once.
    DownloadBundleScene* again = rig.open("Sea Life");
    ASSERT_NE(again, nullptr);
    rig.harness->key("back");
    EXPECT_TRUE(rig.harness->pendingAlerts().empty());
    ASSERT_TRUE(rig.until([&] { return rig.menuShown(); }));
}

// Checks that an endless body and a stalled one both come to an end, leave no file behind, and do
// not stop the frame loop.
TEST(DownloadBundle, HostileServerWritesNothingOutsideThePicturesFolderAndTheGameRuns) {
    // One bundle whose first picture never ends (a gigabyte, streamed) and whose second
    // answers its headers and then stalls; the rest are error pages.
    TestHttpServer hostile;
    // Read on the server's threads and set on the test's, hence atomic. It lets the stalled
    // handler return early.
    std::atomic<bool> stopping{false};
    hostile.text("/tilsora/imagelist.txt", listOf({"Big"}).dump());
    hostile.routes().Get("/tilsora/Big01.jpg", [](const httplib::Request&, httplib::Response& res) {
        // Announces 1,073,741,824 bytes and hands them out in pieces of at most 65,536, so the
        // server never holds the full body in memory.
        res.set_content_provider(1ull << 30, "image/jpeg", [](size_t offset, size_t length, httplib::DataSink& sink) {
            static const std::string chunk(1 << 16, '\xff');
            (void)offset;
            // The smaller of the two sizes keeps the last piece within the announced length. A
            // failed write, as when the client hangs up, ends the stream.
            return sink.write(chunk.data(), std::min(length, chunk.size()));
        });
    });
    hostile.routes().Get("/tilsora/Big02.jpg", [&stopping](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("image/jpeg", [&stopping](size_t, httplib::DataSink& sink) {
            // Sends nothing for up to 200 x 25 ms = 5 s, well past the stall limit of 1 s set
            // below.
            for (int i = 0; i < 200 && !stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
            sink.done();
            return true;
        });
    });
    hostile.start();
    BundleSceneRig rig;
    rig.start(hostile.base() + "/tilsora", hostile.host());
    auto& scenes = rig.app->runtime.scenes();
    scenes.registerScene(bundle_scenes::kPicker, [&rig] { return std::make_unique<Landing>(&rig.picker); });
    ASSERT_TRUE(rig.until([&] { return rig.app->settings->get(kDownloadablesGroup).size() == 1; }));
    // The options are copied, changed in one field and set back, so the game's other limits still
    // apply in this test.
    engine::HttpOptions limits = rig.app->http->options();
    limits.stallTimeoutMs = 1000;
    rig.app->http->setOptions(limits);
    // A snapshot to compare with at the end, which would show partly received files left in the
    // temporary folder.
    const auto outsideBefore = filesBelow(rig.harness->root() / "temporary");
    DownloadBundleScene* scene = rig.open("Big");
    ASSERT_NE(scene, nullptr);
    scene->download();
    const bool ended = rig.until([&] { return !scene->downloading(); }, 8000);
    // Set before the ASSERT, which returns at once when it fails and would leave the handler
    // sleeping.
    stopping = true;
    ASSERT_TRUE(ended);
    EXPECT_EQ(rig.downloads("Big"), 1);  // not complete: the button stays for another try
    EXPECT_EQ(rig.app->runtime.scenes().currentName(), kDownloadBundleSceneName);
    // The folder should be empty, so anything found is a failure. ADD_FAILURE does not stop the
    // loop, so each stray file is named.
    for (const auto& entry : fs::recursive_directory_iterator(rig.docs() / kPicturesFolder))
        ADD_FAILURE() << "stored: " << entry.path().filename();
    EXPECT_EQ(filesBelow(rig.harness->root() / "temporary"), outsideBefore);
    rig.harness->advance(100);  // still drawing frames
    EXPECT_TRUE(rig.harness->screenshot((rig.harness->root() / "after.png").string()));
}

// File names and sizes below a folder (a failure prints names, not pictures).
std::map<std::string, std::size_t> sizesBelow(const fs::path& dir) {
    std::map<std::string, std::size_t> out;
    for (const auto& [name, bytes] : filesBelow(dir)) out[name] = bytes.size();
    return out;
}

// Guards the names already taken in the pictures folder: one clash is with a photo on disk, the
// other with a picture of the game.
TEST(DownloadBundle, ABundleCannotTakeThePlayersPhotoOrAnotherPicturesName) {
    // The server's bundle names its pictures after the player's photos and a picture of the game.
    ContentTree tree;
    nlohmann::json images = bundleImages("Reef");
    // Counted from 0, so the second and the fourth picture are renamed while the other three keep
    // their harmless names. A few bad names are enough to refuse the bundle.
    images[1]["title"] = "My Custom Puzzles02";
    images[3]["title"] = "Animals01";
    tree.list(nlohmann::json::array({{{"category", "Reef"}, {"images", images}},
                                     {{"category", "Kites"}, {"images", bundleImages("Kites")}}}));
    // The files are really on the server, including the two with the clashing names below, so the
    // test cannot pass merely because a fetch found nothing.
    tree.bundle("Reef");
    for (const char* stolen : {"My Custom Puzzles02", "Animals01"})
        writeImageFile(tree.base() / (tree.server(stolen) + ".jpg"), 64, 36, false);
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    BundleSceneRig rig;
    // Must be there before the app starts. It is 40 x 30 while the server's pictures are 64 x 36,
    // so an overwrite would show in the bytes.
    writeImageFile(rig.docs() / kPicturesFolder / "My Custom Puzzles02.jpg", 40, 30, false);
    const auto before = filesBelow(rig.docs() / kPicturesFolder);
    const auto beforeSizes = sizesBelow(rig.docs() / kPicturesFolder);
    rig.startWith(server);
    // The bundle is refused whole: not stored in the list, and pressing download fetches nothing.
    const nlohmann::json stored = rig.app->settings->get(kDownloadablesGroup);
    // The sound bundle from the same list is kept, so one bad bundle does not cost the player the
    // others.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["category"], "Kites");
    DownloadBundleScene* scene = rig.open("Reef");
    ASSERT_NE(scene, nullptr);
    scene->download();
    ASSERT_TRUE(rig.until([&] { return !scene->downloading(); }));
    EXPECT_TRUE(rig.harness->find("downloadFailed")->isVisible);
    EXPECT_FALSE(rig.pickerShown());
    // Sizes are compared first because a failure prints them readably. The comparison of the bytes
    // below is wrapped in EXPECT_TRUE so that it prints no picture data.
    EXPECT_EQ(sizesBelow(rig.docs() / kPicturesFolder), beforeSizes);
    EXPECT_TRUE(filesBelow(rig.docs() / kPicturesFolder) == before);  // the photo is the player's still
}

// A picture that arrives whole by its Content-Length but is not one the game can keep.
TEST(DownloadBundle, CutAndOversizedPicturesAreNeitherKeptNorCounted) {
    render_test::TempDir pictures;
    // Both pictures are valid to begin with: opaque, with the column number in the lowest byte.
    // Each mode then spoils one aspect.
    ASSERT_TRUE(render_test::writePicture(pictures.file("p.jpg"), 64, 36, [](int x, int) { return 0xFF000000u | unsigned(x); }));
    ASSERT_TRUE(render_test::writePicture(pictures.file("p.png"), 64, 36, [](int x, int) { return 0xFF000000u | unsigned(x); }));
    const auto jpeg = render_test::bytesOf(pictures.file("p.jpg"));
    auto bombPng = render_test::bytesOf(pictures.file("p.png"));
    // A PNG holds its width in bytes 16 to 19 and its height in bytes 20 to 23, high byte first.
    // The real 64 and 36 leave the upper two bytes at zero, so writing 0x75 0x30 into the lower
    // two gives 0x7530 = 30000.
    for (int at : {16, 20}) {  // 30000 x 30000
        bombPng[std::size_t(at + 2)] = 0x75;
        bombPng[std::size_t(at + 3)] = 0x30;
    }
    // One body breaks off early; the other two are small files with huge claims. At four bytes a
    // pixel, 20000 x 20000 would need 1.6 GB, so the size in the header has to be judged before
    // any decoding.
    const std::pair<const char*, std::vector<unsigned char>> modes[] = {
        {"half of each JPEG", {jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)}},
        {"a JPEG claiming 20000 x 20000", render_test::jpegClaimingSize(jpeg, 20000, 20000)},
        {"a PNG claiming 30000 x 30000", bombPng},
    };
    for (const auto& [mode, body] : modes) {
        // Adds the mode to failure messages, which otherwise would not tell the three rounds
        // apart.
        SCOPED_TRACE(mode);
        TestHttpServer hostile;
        hostile.text("/tilsora/imagelist.txt", listOf({"Reef"}).dump());
        const std::string served(body.begin(), body.end());
        hostile.routes().Get(R"(/tilsora/Reef0\d(@2x)?\.jpg)", [served](const httplib::Request&, httplib::Response& res) {
            res.set_content(served, "image/jpeg");  // an honest Content-Length for what is sent
        });
        hostile.start();
        // A new rig for each mode, so state 1 or a stored file from one round cannot be mistaken
        // for the next one's.
        BundleSceneRig rig;
        rig.start(hostile.base() + "/tilsora", hostile.host());
        rig.app->runtime.scenes().registerScene(bundle_scenes::kPicker,
                                                [&rig] { return std::make_unique<Landing>(&rig.picker); });
        ASSERT_TRUE(rig.until([&] { return rig.app->settings->get(kDownloadablesGroup).size() == 1; }));
        DownloadBundleScene* scene = rig.open("Reef");
        ASSERT_NE(scene, nullptr);
        scene->download();
        ASSERT_TRUE(rig.until([&] { return !scene->downloading(); }));
        // The transfers themselves succeeded, so this 1 shows that a picture counts only once it
        // has proved usable.
        EXPECT_EQ(rig.downloads("Reef"), 1);
        EXPECT_FALSE(rig.pickerShown());
        EXPECT_TRUE(rig.harness->find("downloadFailed")->isVisible);
        for (int i = 1; i <= 5; ++i) EXPECT_FALSE(rig.stored("Reef" + two(i) + ".jpg")) << i;
    }
}

// The content server works and only the probe's host is silent, so the outcome depends on the
// probe alone.
TEST(DownloadBundle, AProbeHostThatNeverAnswersHoldsNoFrameAndTheLineSaysSo) {
    ContentTree tree;
    tree.list(listOf({"Sea Life"}));
    tree.bundle("Sea Life");
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    SilentHost silent;
    ASSERT_GT(silent.port, 0);
    BundleSceneRig rig;
    rig.earlierVersionPlayer();  // the seasonal download would be due too
    rig.start(server.baseUrl() + "/tilsora", silent.host());
    auto& scenes = rig.app->runtime.scenes();
    scenes.registerScene(bundle_scenes::kPicker, [&rig] { return std::make_unique<Landing>(&rig.picker); });
    // Opened without waiting for a refreshed list, since the refresh depends on the same
    // unanswered probe.
    DownloadBundleScene* scene = rig.open("Sea Life");
    ASSERT_NE(scene, nullptr);
    scene->download();  // returns at once, the probe still unanswered
    EXPECT_TRUE(rig.app->network->probing());
    EXPECT_TRUE(scene->downloading());
    EXPECT_TRUE(rig.harness->find("waitingText")->isVisible);
    // The probe gives up by its own bound; the refresh and the download both hear it.
    ASSERT_TRUE(rig.until([&] { return !scene->downloading(); }));
    EXPECT_FALSE(rig.app->network->probing());
    EXPECT_FALSE(rig.harness->find("waitingText")->isVisible);
    auto line = std::dynamic_pointer_cast<engine::Text>(rig.harness->find("downloadFailed"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible);
    EXPECT_EQ(line->text(), "The pictures could not be downloaded. Please try again later.");
    // Neither the refresh nor the download sent anything to the content server: requests wait for
    // a successful probe.
    EXPECT_EQ(server.requestCount(), 0u);
}

// Covers the failure line over two presses: hidden at first, shown after a failure, hidden during
// the next try and shown again.
TEST(DownloadBundle, WithoutAContentServerTheLineSaysThePicturesCouldNotBeDownloaded) {
    BundleSceneRig rig;
    // A closed port refuses the connection outright, unlike SilentHost, where the probe has to run
    // into its time limit.
    rig.start("", "127.0.0.1:" + std::to_string(closedPort()));
    rig.harness->advance(100);
    DownloadBundleScene* scene = rig.open("Sea Life");  // from the packaged list
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(rig.harness->find("downloadFailed")->isVisible);
    scene->download();
    ASSERT_TRUE(rig.until([&] { return !scene->downloading(); }));
    EXPECT_TRUE(rig.harness->find("downloadFailed")->isVisible);
    EXPECT_FALSE(rig.harness->find("downloadProgress")->isVisible);
    EXPECT_EQ(rig.app->runtime.scenes().currentName(), kDownloadBundleSceneName);
    // A new press hides the line while it runs.
    scene->download();
    EXPECT_FALSE(rig.harness->find("downloadFailed")->isVisible);
    ASSERT_TRUE(rig.until([&] { return !scene->downloading(); }));
    EXPECT_TRUE(rig.harness->find("downloadFailed")->isVisible);
}

TEST(DownloadBundle, ProgressShowsPicturesDoneOfAllUntilTheDownloadHasEnded) {
    // Four pictures come at once; the fifth waits until the test lets it go.
    ContentTree tree;
    // Only the files are put in the tree. The list is served by the scripted server below, which
    // also reads the pictures from here.
    tree.bundle("Kites");
    std::atomic<bool> release{false};
    TestHttpServer slow;
    slow.text("/tilsora/imagelist.txt", listOf({"Kites"}).dump());
    slow.routes().Get(R"(/tilsora/(Kites0\d(@2x)?\.jpg|Kites\.png))", [&](const httplib::Request& req, httplib::Response& res) {
        // Group 1 of the pattern is the bare file name, used for this test and to find the file.
        // The wait is bounded at 3000 x 5 ms = 15 s, so a failing test still ends.
        if (req.matches[1] == "Kites05.jpg")
            for (int i = 0; i < 3000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(tree.base() / req.matches[1].str(), std::ios::binary);
        res.set_content(std::string(std::istreambuf_iterator<char>(in), {}), "image/jpeg");
    });
    slow.start();
    BundleSceneRig rig;
    rig.start(slow.base() + "/tilsora", slow.host());
    rig.app->runtime.scenes().registerScene(bundle_scenes::kPicker,
                                            [&rig] { return std::make_unique<Landing>(&rig.picker); });
    ASSERT_TRUE(rig.until([&] { return rig.app->settings->get(kDownloadablesGroup).size() == 1; }));
    DownloadBundleScene* scene = rig.open("Kites");
    ASSERT_NE(scene, nullptr);
    auto count = std::dynamic_pointer_cast<engine::Text>(rig.harness->find("downloadCount"));
    auto bar = std::dynamic_pointer_cast<engine::ProgressBar>(rig.harness->find("downloadProgress"));
    ASSERT_NE(count, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(count->isVisible);
    scene->download();
    EXPECT_TRUE(count->isVisible);
    // The total is 5 although ten files are fetched: twins are not part of the count.
    EXPECT_EQ(count->text(), "0 / 5");
    const bool four = rig.until([&] { return count->text() == "4 / 5"; });
    // This and the bar's value are copied while the fifth picture is still held back, because both
    // may change as soon as it is released.
    const bool waitingMeanwhile = rig.harness->find("waitingText")->isVisible;
    const float shown = bar->progress();
    // Comes before the ASSERT, so that a failed wait does not leave the server's handler waiting.
    release = true;
    ASSERT_TRUE(four);
    EXPECT_TRUE(waitingMeanwhile);
    EXPECT_TRUE(bar->isVisible);
    // Four of five pictures: 4 / 5 = 0.8.
    EXPECT_NEAR(shown, 0.8f, 1e-6);
    rig.harness->screenshot((rig.harness->root() / "progress.png").string());
    ASSERT_TRUE(rig.until([&] { return rig.pickerShown(); }));
    EXPECT_EQ(rig.downloads("Kites"), 2);
}

// A byte arrives every 250 ms, so the connection is never silent for the full second. A limit that
// watched for silence alone would not fire; the amount received has to count as well.
TEST(DownloadBundle, AServerThatDripsIsGivenUpByTheStallLimit) {
    std::atomic<bool> stopping{false};
    TestHttpServer drip;
    drip.text("/tilsora/imagelist.txt", listOf({"Drops"}).dump());
    drip.routes().Get(R"(/tilsora/.*\.(jpg|png))", [&stopping](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("image/jpeg", [&stopping](size_t, httplib::DataSink& sink) {
            // four bytes a second, bounded: never still long enough for a plain stall limit
            for (int i = 0; i < 400 && !stopping; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                if (!sink.write("\xff", 1)) return false;
            }
            sink.done();
            return true;
        });
    });
    drip.start();
    BundleSceneRig rig;
    rig.start(drip.base() + "/tilsora", drip.host());
    ASSERT_TRUE(rig.until([&] { return rig.app->settings->get(kDownloadablesGroup).size() == 1; }));
    engine::HttpOptions limits = rig.app->http->options();  // the game's, with a short stall time
    limits.stallTimeoutMs = 1000;
    rig.app->http->setOptions(limits);
    DownloadBundleScene* scene = rig.open("Drops");
    ASSERT_NE(scene, nullptr);
    scene->download();
    const bool ended = rig.until([&] { return !scene->downloading(); }, 3000);
    // As in the hostile server's test, the handler is released before an ASSERT can return.
    stopping = true;
    ASSERT_TRUE(ended);
    EXPECT_TRUE(rig.harness->find("downloadFailed")->isVisible);
    EXPECT_FALSE(rig.stored("Drops01.jpg"));
}

// Resumes a download that was left in state 1, through the scene that takes just a category name.
TEST(PickDownload, FetchesWhatIsMissingAndOpensThePicker) {
    ContentTree tree;
    tree.list(listOf({"Sea Life"}));
    tree.bundle("Sea Life");
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    BundleSceneRig rig;
    rig.startWith(server);
    // An unfinished download: two pictures arrived.
    rig.app->settings->set(kDownloadsGroup, "Sea Life", 1);
    // Pictures 1 and 4 are present and 2, 3 and 5 missing. The gap in the middle means each file
    // must be looked for; carrying on from a count would fetch the wrong ones.
    for (int i : {1, 4}) {
        writeImageFile(rig.docs() / kPicturesFolder / ("Sea Life" + two(i) + ".jpg"), 64, 36, false);
        writeImageFile(rig.docs() / kPicturesFolder / ("Sea Life" + two(i) + "@2x.jpg"), 128, 72, false);
    }
    const std::size_t requests = server.requestCount();
    engine::SceneOptions o;
    o.params.values = {{"download", "Sea Life"}};
    rig.app->runtime.scenes().gotoScene(kPickDownloadSceneName, o);
    ASSERT_TRUE(rig.until([&] { return rig.pickerShown(); }));
    // 3 x 2 = 6, so nothing already on disk was fetched again.
    EXPECT_EQ(server.requestCount() - requests, 6u);  // three pictures and their twins
    EXPECT_EQ(rig.downloads("Sea Life"), 2);
    // The picker gets the full bundle, the two older pictures included, not just what was fetched
    // now.
    EXPECT_EQ(rig.picker.values["imageList"].size(), 5u);
    EXPECT_EQ(rig.picker.getString("imageCategory"), "Sea Life");
}

// The list names the bundle but every picture request fails, so there is nothing to show in the
// picker.
TEST(PickDownload, NothingFetchedLeadsToTheMenu) {
    ContentTree tree;
    tree.list(listOf({"Sea Life"}));  // listed, but none of its files are served
    ContentServer server(tree.dir.path.string());
    ASSERT_GT(server.start(), 0);
    BundleSceneRig rig;
    rig.startWith(server);
    rig.app->settings->set(kDownloadsGroup, "Sea Life", 1);
    engine::SceneOptions o;
    o.params.values = {{"download", "Sea Life"}};
    rig.app->runtime.scenes().gotoScene(kPickDownloadSceneName, o);
    ASSERT_TRUE(rig.until([&] { return rig.menuShown(); }));
    // The state stays unfinished, which leaves the bundle open for another try.
    EXPECT_EQ(rig.downloads("Sea Life"), 1);
    // An unknown category goes straight back too.
    o.params.values = {{"download", "../Nowhere"}};
    // The options are reused with a name that is in no list and would climb out of its folder if
    // it were joined to a path.
    rig.app->runtime.scenes().gotoScene(kPickDownloadSceneName, o);
    // The scene comes on show once the menu's fade has ended, and leaves at once: both are
    // waited for as events, the frames they take depend on the transfers still under way.
    ASSERT_TRUE(rig.until([&] { return rig.app->runtime.scenes().currentName() == kPickDownloadSceneName; }));
    EXPECT_TRUE(rig.until([&] { return rig.menuShown(); }));
}

}  // namespace
}  // namespace tilsora
