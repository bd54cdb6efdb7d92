// The creation scene played through the real start-up, with the album and camera doubles
// standing in for the player's choice and delivering real picture files made here.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/start-up.hpp"
#include "catalogue/game-opening.hpp"
#include "catalogue/game-pickPuzzle-create.hpp"
#include "catalogue/library-qalt-image.hpp"
#include "engine/native/native-doubles.hpp"
#include "engine/testing/harness.hpp"
#include "game/game-initialize.hpp"
#include "i18n/library-translator.hpp"
#include "net/qel-analytics.hpp"

namespace fs = std::filesystem;
using namespace tilsora;

namespace {

// The same size goes to the harness, the command line and the system configuration, so a test can
// write taps and expected places as fractions of it: 0.75 kW by 0.5 kH is the point 360, 160.
constexpr float kW = 480, kH = 320;

struct Colour {
    int r, g, b;
};
constexpr Colour kRed{220, 30, 30}, kBlue{30, 30, 220};

// A w x h JPEG: the first half red and the second blue, split left/right when `across`,
// else top/bottom.
std::string jpegBytes(int w, int h, bool across, int quality = 92) {
    // SDL_image saves to a path here, so the picture takes a detour through a temporary file. The
    // process id in its name keeps test processes running side by side from overwriting each
    // other's.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, kBlue.r, kBlue.g, kBlue.b));
    // Blue already covers the whole surface and red is laid over the first half: a 200 x 120
    // picture split across has red in columns 0 to 99 and blue from 100 to 199.
    const SDL_Rect half = across ? SDL_Rect{0, 0, w / 2, h} : SDL_Rect{0, 0, w, h / 2};
    SDL_FillRect(s, &half, SDL_MapRGB(s->format, kRed.r, kRed.g, kRed.b));
    const std::string path = (fs::temp_directory_path() / ("create-test-" + std::to_string(::getpid()) + ".jpg")).string();
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // a string.
    EXPECT_EQ(IMG_SaveJPG(s, path.c_str(), quality), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Closed before the removal, because some platforms refuse to delete a file that is still
    // open.
    in.close();
    fs::remove(path);
    return bytes.str();
}

// The same JPEG with an EXIF block whose orientation says how to turn it for display.
std::string withExifOrientation(const std::string& jpeg, int orientation) {
    // Each piece is given its length because it holds zero bytes; built from a plain literal, the
    // string would end at the first of them.
    std::string tiff = std::string("MM\0\x2a\0\0\0\x08", 8);               // big-endian, IFD0 at 8
    tiff += std::string("\0\x01", 2);                                       // one entry
    tiff += std::string("\x01\x12\0\x03\0\0\0\x01", 8);                     // Orientation, SHORT, 1
    // The entry's value field is four bytes wide and a SHORT sits at its front, high byte first,
    // so orientation 6 becomes 00 06 00 00.
    tiff += std::string("\0", 1) + char(orientation) + std::string("\0\0", 2);
    tiff += std::string("\0\0\0\0", 4);                                     // no further IFD
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The segment's length counts its own two bytes but not the marker: 26 bytes of TIFF and 6 of
    // heading make a payload of 32, so 34 is written, as 00 22 in hex.
    const std::size_t length = payload.size() + 2;
    const std::string app1 = std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + payload;
    // The block goes right behind the two-byte start marker. The picture data stays as it was, so
    // only a reader that heeds the orientation shows it turned.
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

// A JPEG whose frame header claims 20000 x 20000 pixels.
std::string enormousJpeg() {
    // The file stays as small as a 64 x 48 picture; only the header lies. A decoder that believed
    // it would need about 1.2 GB at three bytes a pixel.
    std::string jpeg = jpegBytes(64, 48, true);
    const std::size_t sof = jpeg.find("\xff\xc0");
    EXPECT_NE(sof, std::string::npos);
    // Behind the two marker bytes come two of length and one of precision, so the height starts at
    // offset 5 and the width at 7. Both are big-endian, and 0x4e20 is 20000.
    for (std::size_t at : {sof + 5, sof + 7}) jpeg[at] = char(0x4e), jpeg[at + 1] = char(0x20);
    return jpeg;
}

Colour pixelAt(SDL_Surface* s, int x, int y) {
    Uint32 value = 0;
    // Copies just the bytes the pixel has: a three-byte pixel read as a whole Uint32 would take in
    // part of its neighbour. Rows are stepped by pitch, which can be larger than the width times
    // the pixel size.
    std::memcpy(&value, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return {r, g, b};
}

// JPEG is lossy, so colours come back slightly off. The limits lie 70 away from the painted 220
// and 30, which absorbs that without ever letting one colour pass for the other.
bool isRed(Colour c) { return c.r > 150 && c.b < 100; }
bool isBlue(Colour c) { return c.b > 150 && c.r < 100; }

struct CreateRig {
    std::unique_ptr<engine::Harness> harness;
    std::unique_ptr<App> app;
    // Both fakes belong to app->native; these plain pointers are only for setting them up and
    // reading their records, and end with the app.
    engine::FakePhotoLibrary* album = nullptr;
    engine::FakeCamera* camera = nullptr;
    fs::path fixtures;
    engine::SceneParams menuParams;  // what the stand-in menu was entered with
    int menuEntries = 0;

    explicit CreateRig(const std::string& language = "en", const std::optional<fs::path>& documents = {},
                       const std::string& model = engine::kDesktopModel) {
        engine::HarnessOptions ho;
        ho.contentWidth = kW;
        ho.contentHeight = kH;
        harness = std::make_unique<engine::Harness>(ho);
        CommandLine options;
        // the reachability probe knocks on a closed port of this machine, never a public host
        options.probeHost = "127.0.0.1:9";
        options.screenWidth = int(kW);
        options.screenHeight = int(kH);
        engine::SystemConfig sc;
        sc.documentsDirectory = documents ? documents->string() : harness->documentsDir().string();
        sc.resourcesDirectory = TILSORA_RESOURCES_DIR;
        sc.temporaryDirectory = harness->temporaryDir().string();
        sc.cachesDirectory = harness->cachesDir().string();
        sc.screenWidth = int(kW);
        sc.screenHeight = int(kH);
        sc.appVersion = "1.0";
        sc.language = language;
        sc.model = model;
        engine::ManualClock* clock = &harness->clock();
        sc.timeSource = [clock] { return std::int64_t(clock->epochSeconds()); };
        app = startUp(options, harness->runtime(), std::make_unique<engine::SystemInfo>(sc));
        auto fakeAlbum = std::make_unique<engine::FakePhotoLibrary>();
        auto fakeCamera = std::make_unique<engine::FakeCamera>();
        album = fakeAlbum.get();
        camera = fakeCamera.get();
        app->native.photos = std::move(fakeAlbum);
        app->native.camera = std::move(fakeCamera);
        fixtures = harness->temporaryDir() / "fixtures";
        fs::create_directories(fixtures);
        // A stand-in for the menu that records how it was entered.
        struct Menu : engine::Scene {
            CreateRig* rig;
            explicit Menu(CreateRig* r) : rig(r) {}
            void willShow(const engine::SceneParams& p) override { rig->menuParams = p, ++rig->menuEntries; }
        };
        app->runtime.scenes().registerScene("game-pickPuzzle", [this] { return std::make_unique<Menu>(this); });
        harness->advance(100);
    }
    ~CreateRig() {
        harness.reset();  // scenes first: they hold the app
        app.reset();
    }

    std::string fixture(const std::string& name, const std::string& bytes) const {
        const fs::path p = fixtures / name;
        // The stream is a temporary that is closed at the end of this statement, so the file is
        // complete when its path is returned. Writing the same name again replaces the earlier
        // content.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    CreateScene* open(engine::SceneParams params = {}) {
        engine::SceneOptions o;
        o.params = std::move(params);
        app->runtime.scenes().gotoScene(kCreateSceneName, o);
        // Long enough for the tiles to reach their resting places, where choose and the camera
        // taps expect them.
        harness->advance(600);
        return scene();
    }
    // Null when the scene is not loaded or is of another type, so tests check the result of open
    // before using it.
    CreateScene* scene() const { return dynamic_cast<CreateScene*>(app->runtime.scenes().find(kCreateSceneName)); }

    // Chooses `file` in the album and waits for it to be shown (or refused).
    void choose(const std::string& file) {
        // The fake must know its answer before the tap makes the scene ask for it. The tap lands
        // on the album tile's resting place, so the scene has to be choosing, with its tiles
        // shown.
        album->photoFile = file;
        harness->tap(0.75f * kW, 0.5f * kH);
        harness->advance(100);
    }
    void tapButton(const char* name) {
        // The named button must exist, as the result of find is used directly. Its bounds are read
        // at the moment of the tap, so the tap follows wherever the layout has put it.
        const engine::Bounds b = harness->find(name)->contentBounds();
        harness->tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    nlohmann::json setting(const std::string& group, const std::string& key) { return app->settings->get(group, key); }
    std::vector<nlohmann::json> events(const std::string& name) const {
        // The log's order and repeats are kept, so comparing the result with a list of one also
        // proves that the event was sent exactly once.
        std::vector<nlohmann::json> out;
        for (const auto& e : app->analyticsLog->events())
            if (e.name == name) out.push_back(e.params);
        return out;
    }
    std::string text(const char* key) const { return app->translator->getString(key); }
    fs::path puzzles() const { return harness->documentsDir() / "images/puzzleImages"; }
    std::vector<std::string> filesIn(const fs::path& dir) const {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code a folder that does not exist gives an empty list instead of
        // throwing, so an absent folder and an empty one compare alike.
        for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorted, the names can be compared with a fixed
        // list or an earlier one.
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST(CreateScene, PlayStoresThePhotoLyingFlatWithItsTurnAndStartsTheGame) {
    // The photo as framed (portrait, or landscape turned by the player) and what is stored.
    struct Case {
        const char* what;
        int w, h;
        bool across;  // red half on the left (else on top)
        int turns;    // quarter turns counter-clockwise by the player
        int storedTurn;
        bool redOnLeft;  // of the stored, flat picture
    };
    const Case cases[] = {
        {"upright photo untouched", 120, 200, false, 0, 90, true},
        {"flat photo turned once", 200, 120, true, 1, 90, false},
        {"flat photo turned twice", 200, 120, true, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreateRig rig;
        CreateScene* scene = rig.open();
        ASSERT_NE(scene, nullptr);
        rig.choose(rig.fixture("photo.jpg", jpegBytes(c.w, c.h, c.across)));
        ASSERT_EQ(scene->state(), CreateScene::State::PhotoShown);
        EXPECT_EQ(rig.setting("settings", "openingMedia"), 0);
        for (int i = 0; i < c.turns; ++i) rig.tapButton("turn");
        rig.tapButton("play");
        rig.harness->advance(700);
        EXPECT_EQ(rig.app->runtime.scenes().currentName(), kGameSceneName);

        EXPECT_EQ(rig.filesIn(rig.puzzles()), std::vector<std::string>{"My Custom Puzzles02.jpg"});
        EXPECT_EQ(rig.setting("settings", "customPuzzlesCreated"), 1);
        EXPECT_EQ(rig.setting("customRotation", "My Custom Puzzles02_rotation"), c.storedTurn);
        const nlohmann::json created = {{"total", "My Custom Puzzles02"}}, started = {{"img", "My Custom Puzzles02.jpg"}};
        EXPECT_EQ(rig.events("Created puzzle"), std::vector<nlohmann::json>{created});
        EXPECT_EQ(rig.events("Game started"), std::vector<nlohmann::json>{started});

        SDL_Surface* stored = IMG_Load((rig.puzzles() / "My Custom Puzzles02.jpg").string().c_str());
        ASSERT_NE(stored, nullptr);
        EXPECT_GT(stored->w, stored->h);  // always lying flat
        const Colour left = pixelAt(stored, stored->w / 4, stored->h / 2);
        const Colour right = pixelAt(stored, 3 * stored->w / 4, stored->h / 2);
        EXPECT_TRUE(c.redOnLeft ? isRed(left) && isBlue(right) : isBlue(left) && isRed(right));
        SDL_FreeSurface(stored);
        // the photo itself is not kept beside the puzzle; on the desktop, whose screen does
        // not turn, the game plays an upright photo upright, from a turned copy
        auto* game = dynamic_cast<GameScene*>(rig.app->runtime.scenes().find(kGameSceneName));
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->isShownUpright(), c.storedTurn == 90);
        EXPECT_FALSE(game->isVertical());
        EXPECT_EQ(rig.filesIn(rig.harness->cachesDir()),
                  c.storedTurn == 90 ? std::vector<std::string>{"upright"} : std::vector<std::string>{});
    }
}

TEST(CreateScene, ThePhotoIsFittedIntoItsBoxButNeverEnlarged) {
    struct Case {
        int w, h;
        float scale;
    };
    // the box is 0.9 W by 0.65 H: 432 x 208
    const Case cases[] = {{100, 60, 1.0f}, {432, 208, 1.0f}, {864, 300, 0.5f}, {400, 416, 0.5f}};
    CreateRig rig;
    CreateScene* scene = rig.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        rig.choose(rig.fixture("photo.jpg", jpegBytes(c.w, c.h, true)));
        ASSERT_NE(scene->photo(), nullptr);
        // shown at the same size however finely it was decoded
        const auto& photo = *scene->photo();
        EXPECT_NEAR(photo.naturalWidth * photo.xScale, c.w * c.scale, 1);
        EXPECT_NEAR(photo.naturalHeight * photo.yScale, c.h * c.scale, 1);
        EXPECT_FLOAT_EQ(scene->photo()->x, 0.5f * kW);
        // turned, it is fitted as it is shown
        rig.tapButton("turn");
        // One turn to the left reads as 270 because the angle grows clockwise. The reference taken
        // before the turn is still used, so the turn has to change the same object and not replace
        // it.
        EXPECT_FLOAT_EQ(photo.rotation, 270);
        // These bounds are of the picture as turned, with its sides exchanged. The 864 x 300 photo
        // now stands 864 tall, so the height decides: 208 / 864 gives about 0.24, and it is shown
        // roughly 72 by 208.
        const engine::Bounds b = photo.contentBounds();
        EXPECT_LE(b.width(), 0.9f * kW + 0.5f);
        EXPECT_LE(b.height(), 0.65f * kH + 0.5f);
        EXPECT_LE(photo.xScale, 1);
        // Back asks whether to drop the photo and the first button agrees. That returns the scene
        // to its tiles, without which the next case's tap would not reach the album.
        rig.harness->key("back");
        rig.harness->answer(1);
        rig.harness->advance(50);
    }
}

TEST(CreateScene, AnExifTurnedPhotoArrivesUpright) {
    CreateRig rig;
    CreateScene* scene = rig.open();
    // stored flat, red left; orientation 6 shows it turned a quarter clockwise: red on top
    rig.choose(rig.fixture("exif.jpg", withExifOrientation(jpegBytes(200, 120, true), 6)));
    ASSERT_NE(scene->photo(), nullptr);
    // The sides are exchanged against the stored 200 x 120, so the turn is in the size the scene
    // works with.
    EXPECT_EQ(scene->photo()->naturalWidth, 120);
    EXPECT_EQ(scene->photo()->naturalHeight, 200);
    // The scene's own file is decoded again, so the turn is checked in the pixels and not just in
    // the displayed size. Both samples lie in the middle column, at 40 and 160 of 200 rows, on
    // either side of the seam at 100.
    SDL_Surface* shown = IMG_Load(scene->photoFile().c_str());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(isRed(pixelAt(shown, 60, 40)));
    EXPECT_TRUE(isBlue(pixelAt(shown, 60, 160)));
    SDL_FreeSurface(shown);
    EXPECT_EQ(fs::path(scene->photoFile()).parent_path(), rig.harness->cachesDir());
    // A match at position 0 means that the name begins with this word; whatever follows it is left
    // open.
    EXPECT_EQ(fs::path(scene->photoFile()).filename().string().rfind("camerashot", 0), 0u);
}

TEST(CreateScene, BadFilesAreRefusedInThePlayersLanguageAndChangeNothing) {
    // Another language than the rig's usual one, so that a text fixed in English would not match.
    CreateRig rig("de");
    CreateScene* scene = rig.open();
    const std::string good = jpegBytes(300, 200, true, 60);
    struct Case {
        const char* what;
        std::string bytes;
        const char* key;
    };
    // The cut multiplies before it divides, as 6 / 10 alone is 0 in whole numbers: a file of 1000
    // bytes keeps its first 600.
    const Case cases[] = {
        {"not a picture", "Just some notes, not a picture.\n", "Create_NotAPicture"},
        {"cut short", good.substr(0, good.size() * 6 / 10), "Create_NotAPicture"},
        {"empty", "", "Create_NotAPicture"},
        {"20000 x 20000", enormousJpeg(), "Create_PictureTooLarge"},
    };
    // Taken as it stands after start-up, because the app may already have written files of its own
    // there.
    const auto documentsBefore = rig.filesIn(rig.harness->documentsDir());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.choose(rig.fixture("bad.jpg", c.bytes));
        // Besides being the behaviour wanted, this lets the loop go on: the next case taps the
        // album tile again.
        EXPECT_EQ(scene->state(), CreateScene::State::Choosing);
        EXPECT_EQ(scene->photo(), nullptr);
        ASSERT_TRUE(scene->message()->isVisible);
        EXPECT_EQ(scene->message()->text(), rig.text(c.key));
        EXPECT_TRUE(scene->albumTile()->isEffectivelyVisible());
        // A refused file leaves no working copy behind.
        EXPECT_EQ(rig.filesIn(rig.harness->cachesDir()), std::vector<std::string>{});
    }
    // Guards the comparisons above: if the text were missing and the key itself came back, both
    // sides would be equal without any translation.
    EXPECT_NE(rig.text("Create_NotAPicture"), "Create_NotAPicture");
    EXPECT_EQ(rig.filesIn(rig.harness->documentsDir()), documentsBefore);
    EXPECT_EQ(rig.filesIn(rig.puzzles()), std::vector<std::string>{});
    EXPECT_EQ(rig.setting("settings", "customPuzzlesCreated"), 0);
    EXPECT_EQ(rig.setting("settings", "openingMedia"), 0);
}

// Without a chooser the album says so; on the desktop, whose window takes dropped files, it
// also says a picture file can be dropped on the window, in the player's language.
TEST(CreateScene, AMissingAlbumTellsOfDroppingAPictureWhereTheWindowTakesFiles) {
    struct Case {
        const char* model;
        const char* language;
        bool hint;
    };
    for (const Case c : {Case{engine::kDesktopModel, "en", true}, Case{engine::kDesktopModel, "ja", true},
                         Case{"iPad", "en", false}}) {
        SCOPED_TRACE(std::string(c.model) + " " + c.language);
        CreateRig rig(c.language, std::nullopt, c.model);
        CreateScene* scene = rig.open();
        ASSERT_NE(scene, nullptr);
        rig.album->present = false;
        rig.harness->tap(0.75f * kW, 0.5f * kH);
        rig.harness->advance(50);
        const std::string missing = rig.text("Create_CameraNotFound");
        EXPECT_EQ(scene->message()->text(), c.hint ? missing + "\n" + rig.text("Create_DropHint") : missing);
        EXPECT_TRUE(scene->message()->isVisible);
        EXPECT_TRUE(scene->albumTile()->isEffectivelyVisible());
        // the text stays on the screen
        const engine::Bounds b = scene->message()->contentBounds();
        EXPECT_GE(b.xMin, 0);
        EXPECT_LE(b.xMax, kW);
        EXPECT_LE(b.yMax, kH);
    }
}

TEST(CreateScene, BackWithAPhotoAsksFirstAndACancelledOrMissingSourceReturnsToChoosing) {
    CreateRig rig;
    CreateScene* scene = rig.open();
    // cancelled: the tiles come back
    rig.choose("");
    EXPECT_EQ(scene->state(), CreateScene::State::Choosing);
    EXPECT_TRUE(scene->cameraTile()->isEffectivelyVisible());
    EXPECT_FALSE(scene->message()->isVisible);
    EXPECT_EQ(rig.setting("settings", "openingMedia"), 0);
    // no camera: the missing-source text, still choosing
    rig.camera->present = false;
    rig.harness->tap(0.3f * kW, 0.5f * kH);
    rig.harness->advance(50);
    EXPECT_EQ(scene->message()->text(), rig.text("Create_CameraNotFound"));
    EXPECT_TRUE(scene->cameraTile()->isEffectivelyVisible());
    EXPECT_TRUE(rig.camera->requests.empty());
    rig.camera->present = true;

    rig.choose(rig.fixture("photo.jpg", jpegBytes(200, 120, true)));
    ASSERT_EQ(scene->state(), CreateScene::State::PhotoShown);
    rig.harness->key("back");
    ASSERT_EQ(rig.harness->pendingAlerts().size(), 1u);
    EXPECT_EQ(rig.harness->pendingAlerts()[0].message, rig.text("Create_Destroy"));
    rig.harness->answer(2);  // cancel: nothing changes
    rig.harness->advance(50);
    EXPECT_EQ(scene->state(), CreateScene::State::PhotoShown);
    EXPECT_TRUE(scene->imageButtons()->isEffectivelyVisible());
    rig.tapButton("delete");
    rig.harness->answer(1);
    rig.harness->advance(50);
    EXPECT_EQ(scene->state(), CreateScene::State::Choosing);
    EXPECT_EQ(scene->photo(), nullptr);
    EXPECT_FALSE(scene->imageButtons()->isVisible);
    EXPECT_TRUE(scene->albumTile()->isEffectivelyVisible());
    EXPECT_EQ(rig.menuEntries, 0);
    // without a photo, back leaves for the menu
    rig.harness->key("back");
    rig.harness->advance(600);
    EXPECT_EQ(rig.menuEntries, 1);
}

TEST(CreateScene, TheMenusPileFliesOutAsTheTilesAndBackIntoThePile) {
    CreateRig rig;
    engine::Display* display = rig.app->runtime.display();
    // the pile as the menu draws it: picture 2 below, picture 1 on top, in a scrolled slide
    auto slide = std::make_shared<engine::Group>();
    slide->x = -40;
    rig.app->runtime.stage()->insert(slide);
    auto pile = std::make_shared<engine::Group>();
    pile->name = "Create My Own Puzzle";
    const std::string tiles = std::string(TILSORA_RESOURCES_DIR) + "/images/puzzleImages/";
    const float cx = 0.22f * kW + 40, cy = 0.4f * kH;
    // the tiles are 480 x 270; each card is a share of a thumbnail, side by side
    const float thumb = kCreateCardShare * std::min(0.2f * kW / 480, 0.2f * kH / 270);
    const CreateCardPlaces places = createCardPlaces(cx, cy, 480 * thumb);
    auto small2 = display->newImageRect(tiles + kAlbumTileFile, 480 * thumb, 270 * thumb);
    auto small1 = display->newImageRect(tiles + kCameraTileFile, 480 * thumb, 270 * thumb);
    small2->x = places.album.x, small2->y = places.album.y;
    small1->x = places.camera.x, small1->y = places.camera.y;
    for (auto& p : {small2, small1}) pile->insert(p);
    slide->insert(pile);

    engine::SceneParams params;
    params.objects["imageCategoryClicked"] = pile;
    params.values["categoryNumber"] = 1;
    params.values["imageCategory"] = "Create My Own Puzzle";
    engine::SceneOptions o;
    o.params = params;
    rig.app->runtime.scenes().gotoScene(kCreateSceneName, o);
    rig.harness->advance(1);
    CreateScene* scene = rig.scene();
    ASSERT_NE(scene, nullptr);
    // the menu's pictures leave the pile and start from where they lay, at the same size
    EXPECT_EQ(pile->numChildren(), 0u);
    EXPECT_EQ(pile->parent(), nullptr);
    auto camera = scene->cameraTile();
    auto album = scene->albumTile();
    EXPECT_NEAR(camera->contentBounds().width(), 480 * thumb, 1);
    EXPECT_NEAR(camera->x, places.camera.x - 40, 3);
    rig.harness->advance(600);
    EXPECT_FLOAT_EQ(camera->x, 0.3f * kW);
    EXPECT_FLOAT_EQ(album->x, 0.75f * kW);
    EXPECT_FLOAT_EQ(album->y, 0.5f * kH);
    EXPECT_GT(camera->xScale, 1.5f * thumb);
    EXPECT_NE(rig.harness->find("albumLabel"), nullptr);
    // the tiles never overlap
    EXPECT_LT(camera->contentBounds().xMax, album->contentBounds().xMin);

    rig.harness->key("back");
    rig.harness->advance(200);
    EXPECT_EQ(rig.menuEntries, 0);  // still flying
    rig.harness->advance(400);
    EXPECT_EQ(rig.menuEntries, 1);
    // back where the menu draws the pile again (its top picture was 40 units left, scrolled)
    EXPECT_NEAR(camera->x, places.camera.x - 40, 1e-3);
    EXPECT_NEAR(camera->y, cy, 1e-3);
    EXPECT_NEAR(album->x, places.album.x - 40, 1e-3);
    EXPECT_NEAR(album->y, cy, 1e-3);
    EXPECT_FLOAT_EQ(album->xScale, thumb);
    EXPECT_EQ(rig.menuParams.values["randomSequenceToUse"], 2);
    EXPECT_EQ(rig.menuParams.values["categoryToUseRandomSequence"], "Create My Own Puzzle");
    EXPECT_EQ(rig.menuParams.values["categoryNumber"], 1);
}

TEST(CreateScene, ADroppedFileIsTakenAsChosenFromTheAlbum) {
    CreateRig rig;
    CreateScene* scene = rig.open();
    const std::string file = rig.fixture("dropped.jpg", jpegBytes(200, 120, true));
    rig.harness->drop(file);
    rig.harness->advance(50);
    ASSERT_EQ(scene->state(), CreateScene::State::PhotoShown);
    // A drop goes through the photo library's import and not through a request for a chooser,
    // which is why the fake keeps the two in separate lists.
    EXPECT_EQ(rig.album->imported, std::vector<std::string>{file});
    EXPECT_TRUE(rig.album->requests.empty());  // no chooser was opened
    // a bad file dropped over it changes nothing: the photo stays, with the message
    const auto shown = scene->photo();
    const std::string shownFile = scene->photoFile();
    rig.harness->drop(rig.fixture("notes.txt", "not a picture"));
    rig.harness->advance(50);
    EXPECT_EQ(scene->state(), CreateScene::State::PhotoShown);
    // Compares identity and not looks: the photo must not have been rebuilt from the same file.
    EXPECT_EQ(scene->photo(), shown);
    EXPECT_EQ(scene->photoFile(), shownFile);
    EXPECT_TRUE(fs::exists(shownFile));
    EXPECT_TRUE(scene->imageButtons()->isEffectivelyVisible());
    EXPECT_EQ(scene->message()->text(), rig.text("Create_NotAPicture"));
    // a good one takes its place
    rig.harness->drop(rig.fixture("second.jpg", jpegBytes(120, 200, false)));
    rig.harness->advance(50);
    EXPECT_NE(scene->photo(), shown);
    EXPECT_EQ(scene->photo()->naturalHeight, 200);
    // The replaced photo's working copy is deleted once the new one is in.
    EXPECT_FALSE(fs::exists(shownFile));
    // a drop elsewhere than this scene is not taken
    rig.tapButton("play");
    rig.harness->advance(700);
    rig.harness->drop(file);
    // The three are the first photo, the refused notes and the second photo; a refused file counts
    // because it was imported before it was judged. The drop made after leaving for the game adds
    // nothing.
    EXPECT_EQ(rig.album->imported.size(), 3u);
}

TEST(CreateScene, APictureDroppedOnAnySceneButAGameOpensThisSceneWithIt) {
    CreateRig rig;
    const std::string file = rig.fixture("dropped.jpg", jpegBytes(200, 120, true));
    // dropped while start-up's opening is on show (as a file named on the command line
    // arrives): it waits for the menu, which hands it on
    ASSERT_EQ(rig.app->runtime.scenes().currentName(), kOpeningSceneName);
    rig.harness->drop(file);
    for (int i = 0; i < 200 && rig.app->runtime.scenes().currentName() != kCreateSceneName; ++i) rig.harness->advance(50);
    rig.harness->advance(600);
    ASSERT_EQ(rig.app->runtime.scenes().currentName(), kCreateSceneName);
    ASSERT_EQ(rig.scene()->state(), CreateScene::State::PhotoShown);
    EXPECT_EQ(rig.album->imported, std::vector<std::string>{file});

    // from the menu
    rig.app->runtime.scenes().gotoScene("game-pickPuzzle");
    rig.harness->advance(100);
    rig.harness->drop(file);
    rig.harness->advance(800);
    EXPECT_EQ(rig.app->runtime.scenes().currentName(), kCreateSceneName);
    EXPECT_EQ(rig.album->imported.size(), 2u);

    // a game is not left for a picture
    engine::SceneOptions game;
    game.params.values = {{"name", "Animals01"}, {"sys", "resources"}};
    rig.app->runtime.scenes().gotoScene(kGameSceneName, game);
    rig.harness->advance(1500);
    ASSERT_EQ(rig.app->runtime.scenes().currentName(), kGameSceneName);
    rig.harness->drop(file);
    rig.harness->advance(800);
    EXPECT_EQ(rig.app->runtime.scenes().currentName(), kGameSceneName);
    EXPECT_EQ(rig.album->imported.size(), 2u);
}

TEST(CreateScene, AGameEndedWithTheAlbumOpenLeavesTheRestartMark) {
    // Kept apart from the harness's folders, so that the settings can be read once the rig is
    // destroyed.
    const fs::path documents = fs::temp_directory_path() / ("create-restart-" + std::to_string(::getpid()));
    fs::create_directories(documents);
    {
        CreateRig rig("en", documents);
        CreateScene* scene = rig.open();
        // Set before the choice, or the fake would answer at once and the mark would already be
        // cleared.
        rig.album->holding = true;  // the chooser stays open
        rig.choose(rig.fixture("photo.jpg", jpegBytes(64, 48, true)));
        EXPECT_EQ(scene->state(), CreateScene::State::SourceOpen);
        EXPECT_EQ(rig.setting("settings", "openingMedia"), 1);
    }  // the game ends here
    std::ifstream in(documents / "settings.ini");
    // Parsed without exceptions, and a missing mark reads as 0 below, which fails the comparison
    // with 1.
    const nlohmann::json stored = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(stored.value("openingMedia", 0), 1);
    fs::remove_all(documents);
}

TEST(CreateScene, TheCameraSpinsUntilItsPhotoArrivesAndEveryOtherSceneIsGone) {
    CreateRig rig;
    // Without a second loaded scene, the check that only this one is left would prove nothing.
    rig.app->runtime.scenes().loadScene("game-pickPuzzle");  // a hidden scene, as the menu is
    CreateScene* scene = rig.open();
    rig.camera->holding = true;  // the camera is still settling
    rig.camera->photoFile = rig.fixture("frame.jpg", jpegBytes(320, 180, true));
    rig.harness->tap(0.3f * kW, 0.5f * kH);
    rig.harness->advance(100);
    EXPECT_EQ(scene->state(), CreateScene::State::SourceOpen);
    EXPECT_TRUE(rig.app->runtime.indicators().spinnerVisible());
    EXPECT_FALSE(scene->cameraTile()->isEffectivelyVisible());
    // Opening the camera unloads the hidden scenes and keeps just the one that waits for the
    // photo.
    EXPECT_EQ(rig.app->runtime.scenes().loadedNames(), std::vector<std::string>{kCreateSceneName});
    EXPECT_EQ(rig.setting("settings", "openingMedia"), 1);
    rig.camera->holding = false;
    rig.harness->advance(50);
    EXPECT_EQ(scene->state(), CreateScene::State::PhotoShown);
    EXPECT_FALSE(rig.app->runtime.indicators().spinnerVisible());
    EXPECT_EQ(rig.setting("settings", "openingMedia"), 0);
    ASSERT_EQ(rig.camera->requests.size(), 1u);
    // The scene names the file the camera is to write, and that same file becomes the photo.
    EXPECT_EQ(rig.camera->requests[0].destination, scene->photoFile());
}

// No camera shot outlives the scene: a photo on show goes when the scene is left another
// way than by play, and a shot that arrives after the scene has gone is removed as it lands.
TEST(CreateScene, ItsPhotoFilesGoWhenTheSceneIsLeft) {
    CreateRig rig;
    CreateScene* scene = rig.open();
    rig.choose(rig.fixture("photo.jpg", jpegBytes(200, 120, true)));
    ASSERT_EQ(scene->state(), CreateScene::State::PhotoShown);
    ASSERT_EQ(rig.filesIn(rig.harness->cachesDir()).size(), 1u);
    rig.app->runtime.scenes().gotoScene("game-pickPuzzle", {});
    rig.harness->advance(100);
    EXPECT_EQ(rig.filesIn(rig.harness->cachesDir()), std::vector<std::string>{});

    scene = rig.open();
    ASSERT_NE(scene, nullptr);
    rig.camera->holding = true;
    rig.camera->photoFile = rig.fixture("frame.jpg", jpegBytes(320, 180, true));
    rig.harness->tap(0.3f * kW, 0.5f * kH);
    rig.harness->advance(100);
    ASSERT_EQ(scene->state(), CreateScene::State::SourceOpen);
    rig.app->runtime.scenes().gotoScene("game-pickPuzzle", {});
    rig.harness->advance(100);
    rig.app->runtime.scenes().removeHidden();
    rig.harness->advance(50);
    EXPECT_EQ(rig.scene(), nullptr);
    rig.camera->holding = false;
    rig.harness->advance(100);
    EXPECT_EQ(rig.camera->requests.size(), 1u);
    EXPECT_EQ(rig.filesIn(rig.harness->cachesDir()), std::vector<std::string>{});
}

// A photo too thin for any level's pieces is not a picture for a puzzle: it is refused as
// one that cannot be opened. A thin one that gives pieces is stored with its colours.
TEST(CreateScene, AThinPhotoIsRefusedUnlessItsPiecesCanBePlayed) {
    struct Case {
        const char* what;
        int w, h;
        bool shown;
    };
    for (const Case& c : {Case{"one row", 4000, 2, false}, Case{"one column", 1, 3000, false},
                          Case{"a sliver", 2000, 60, false}, Case{"thin, but playable", 1200, 140, true},
                          Case{"tall and thin, playable turned", 140, 1200, true}}) {
        SCOPED_TRACE(c.what);
        CreateRig rig;
        CreateScene* scene = rig.open();
        ASSERT_NE(scene, nullptr);
        rig.choose(rig.fixture("photo.jpg", jpegBytes(c.w, c.h, c.w > c.h)));
        if (!c.shown) {
            EXPECT_EQ(scene->state(), CreateScene::State::Choosing);
            EXPECT_TRUE(scene->message()->isVisible);
            EXPECT_EQ(scene->message()->text(), rig.text("Create_NotAPicture"));
            EXPECT_EQ(rig.filesIn(rig.harness->cachesDir()), std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(scene->state(), CreateScene::State::PhotoShown);
        rig.tapButton("play");
        rig.harness->advance(700);
        EXPECT_EQ(rig.app->runtime.scenes().currentName(), kGameSceneName);
        SDL_Surface* stored = IMG_Load((rig.puzzles() / "My Custom Puzzles02.jpg").string().c_str());
        ASSERT_NE(stored, nullptr);
        EXPECT_GT(stored->h, 4);
        EXPECT_TRUE(isRed(pixelAt(stored, stored->w / 4, stored->h / 2)));
        EXPECT_TRUE(isBlue(pixelAt(stored, 3 * stored->w / 4, stored->h / 2)));
        SDL_FreeSurface(stored);
    }
}

// A camera with a live view shows what it sees, frame after frame, with a shutter and a
// cancel button and no spinner; the shutter keeps the frame on show, which becomes the photo.
// Cancel (or the back key) closes the camera and the scene is choosing again.
TEST(CreateScene, TheLiveViewShowsTheFramesAndTheShutterKeepsTheOneOnShow) {
    CreateRig rig;
    rig.camera->live = true;
    CreateScene* scene = rig.open();
    auto& rt = rig.app->runtime;
    // the colour the screen shows in the middle of the live frame
    auto shown = [&] {
        const fs::path shot = rig.fixtures / "live.png";
        EXPECT_TRUE(rig.harness->screenshot(shot.string()));
        SDL_Surface* s = IMG_Load(shot.string().c_str());
        EXPECT_NE(s, nullptr);
        if (!s) return Colour{};
        const engine::Bounds b = rig.harness->find("liveFrame")->contentBounds();
        const float k = float(s->w) / kW;
        const Colour c = pixelAt(s, int((b.xMin + b.xMax) / 2 * k), int((b.yMin + b.yMax) / 2 * k));
        SDL_FreeSurface(s);
        return c;
    };
    for (const char* how : {"cancel", "back", "shutter"}) {
        SCOPED_TRACE(how);
        rig.harness->tap(0.3f * kW, 0.5f * kH);  // the camera tile
        rig.harness->advance(50);
        ASSERT_NE(scene->liveView(), nullptr);
        EXPECT_EQ(scene->state(), CreateScene::State::SourceOpen);
        EXPECT_FALSE(rt.indicators().spinnerVisible());
        ASSERT_NE(rig.harness->find("liveShutter"), nullptr);
        ASSERT_NE(rig.harness->find("liveCancel"), nullptr);

        rig.camera->feed(engine::FakeCamera::frameOf(320, 180, 220, 30, 30));
        rig.harness->advance(20);
        ASSERT_NE(rig.harness->find("liveFrame"), nullptr);
        EXPECT_TRUE(isRed(shown()));
        rig.camera->feed(engine::FakeCamera::frameOf(320, 180, 30, 30, 220));
        rig.harness->advance(20);
        EXPECT_TRUE(isBlue(shown()));  // the newest frame replaces the one before
        EXPECT_EQ(scene->liveView()->framesShown(), 2);

        if (std::string(how) == "shutter") {
            scene->liveView()->shutter();
            rig.camera->feed(engine::FakeCamera::frameOf(320, 180, 220, 30, 30));  // after the shutter
            EXPECT_TRUE(isBlue(shown()));  // the frame on show stays
            rig.harness->advance(50);
            EXPECT_EQ(scene->state(), CreateScene::State::PhotoShown);
            EXPECT_EQ(rig.harness->find("liveView"), nullptr);
            // the photo is the frame that was on show
            SDL_Surface* photo = IMG_Load(scene->photoFile().c_str());
            ASSERT_NE(photo, nullptr);
            EXPECT_EQ(photo->w, 320);
            EXPECT_TRUE(isBlue(pixelAt(photo, 160, 90)));
            SDL_FreeSurface(photo);
            EXPECT_NE(rig.harness->find("photo"), nullptr);
            break;
        }
        if (std::string(how) == "cancel") rig.tapButton("liveCancel");
        else rig.harness->key("back");
        rig.harness->advance(50);
        EXPECT_EQ(scene->liveView(), nullptr);
        EXPECT_EQ(rig.harness->find("liveView"), nullptr);
        EXPECT_FALSE(rig.camera->liveViewOpen());
        EXPECT_EQ(scene->state(), CreateScene::State::Choosing);
        EXPECT_TRUE(scene->cameraTile()->isEffectivelyVisible());
    }
}
