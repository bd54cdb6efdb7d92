/*
 * Shows the picture categories as piles on side-by-side screens and opens the scene that belongs
 * to the tapped pile. buildCategoryList turns packaged, stored and downloadable pictures into one
 * ordered list; create draws it pile by pile, and a touch runs through onPileTouch and tapped to
 * playRandom or handOver, which leave by way of go. Piles are known by a number k counted from 1,
 * so k is entry k - 1 of categories_. When the player returns to a menu that is still built,
 * willShow takes in what was handed back and redraws that one pile. Picture orders and the last
 * random category sit in the shared MenuRunState, apart from the scene.
 */
#include "catalogue/game-pickPuzzle.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/app.hpp"
#include "game/library-keptGame.hpp"
#include "engine/system/random.hpp"
#include "i18n/library-translator.hpp"
#include "net/qel-analytics.hpp"
#include "progress/library-tutorial.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {

namespace menu_layout {

// Names and title checks both run from 1 to this number, so each packaged category must have this
// many picture files.
constexpr int kBuiltInPictures = 5;
constexpr int kMaxPerCategory = 25;
constexpr int kPilesPerScreen = 6;
constexpr float kShownW = 480, kShownH = 270;  // built-in and downloaded pictures, before scaling
constexpr double kHeaderMs = 300;
constexpr float kHeaderRise = 150;
// Tested on each axis separately: a finger exactly 5 away still counts as a tap, anything further
// becomes a swipe.
constexpr float kTapSlop = 5;
constexpr const char* kLogo = "images/init_logo_3.png";
constexpr const char* kInfo = "images/buttom-info-off.png";
constexpr const char* kLockFolder = "images/downloadables/";

// The order here is the order in which the piles fill the free places of the menu. A name added
// here needs its numbered .jpg files in the package, since the file names are composed from it.
const char* const kPictureCategories[] = {"Animals", "Butterflies", "Cars", "Landscapes", "Music",
                                          "Nature", "Spiders", "Universe", "Urban"};

}  // namespace menu_layout

using namespace menu_layout;

// Cuts the last six characters, taken as two digits and a four-character extension, then any
// digits left at the end. "Cars07.jpg" gives "Cars"; "Cars126.jpg" is first cut to "Cars1" and
// then to "Cars". Names of six characters or fewer, or with nothing but digits before the cut,
// give an empty string, which the caller skips.
std::string categoryOfStoredPicture(const std::string& fileName) {
    if (fileName.size() <= 6) return {};
    std::string base = fileName.substr(0, fileName.size() - 6);
    while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back()))) base.pop_back();
    return base;
}

// Compares the title with every name the numbering can produce, so it must match exactly, upper
// and lower case included. The two special tiles and the player's own category count as built-in
// here too, for the numbers 1 to 5.
bool isBuiltInPictureTitle(const std::string& title) {
    std::vector<std::string> categories(std::begin(kPictureCategories), std::end(kPictureCategories));
    categories.insert(categories.end(), {kCreateOwnCategory, kRandomCategory, kCustomCategory});
    for (const std::string& category : categories)
        for (int i = 1; i <= kBuiltInPictures; ++i)
            if (title == category + pictureNumber(i)) return true;
    return false;
}

// Works in passes over one growing list: collect, add special tiles and bundles, order, shuffle,
// then place. The order of the passes matters, because positions depend on how many piles exist so
// far. Null inputs skip their part: without files there are neither stored pictures nor bundles,
// without settings neither bundles nor shuffling. The run state is written only when the
// alternating order is switched on.
std::vector<Category> buildCategoryList(const CategoryListInput& in, MenuRunState& run) {
    const int pile = in.isAndroid ? 1 : 3;
    std::vector<Category> made;
    // 2. The built-in categories, five pictures each, from the package.
    auto builtIn = [&](const std::string& name, const char* ext) {
        // images and sysPath run in parallel: entry i of one belongs to entry i of the other.
        // Every step below that adds or reorders pictures has to change both.
        Category c;
        c.name = name;
        for (int i = 1; i <= kBuiltInPictures; ++i) {
            c.images.push_back(name + pictureNumber(i) + ext);
            c.sysPath.push_back(DirectoryKind::Resources);
        }
        c.n = kBuiltInPictures;
        c.thumbs = pile;
        return c;
    };
    made.push_back(builtIn(kCreateOwnCategory, ".png"));
    made.push_back(builtIn(kRandomCategory, ".png"));
    for (const char* name : kPictureCategories) made.push_back(builtIn(name, ".jpg"));

    // 3. The stored pictures go to their categories, 25 at most in each.
    std::vector<std::string> present;
    // Place 1 belongs to the create tile, so the player's own piles take 2, 3 and so on.
    int nextCustomPosition = 2;
    bool customFound = false;
    if (in.files) {
        const std::string folder = in.files->directoryPath(DirectoryKind::Documents) + "/images/puzzleImages";
        for (const std::string& file : QaltFs::RetrieveContentListInDirectory(folder, true, false, false)) {
            const std::string base = categoryOfStoredPicture(file);
            if (base.empty()) continue;
            if (std::find(present.begin(), present.end(), base) == present.end()) present.push_back(base);
            // Looks for the first pile of this name with room, trying the bare name, then name1,
            // name2 and so on, and opens a new pile when a name is not taken yet. With 60 stored
            // pictures "Boats" gets 25, "Boats1" 25 and "Boats2" 10. A packaged category starts
            // with five, so it takes 20 stored ones before a second pile opens. The pointer goes
            // into the list and holds only until the next push_back, so it is looked up afresh for
            // each file.
            Category* target = nullptr;
            for (int suffix = 0; !target; ++suffix) {
                const std::string name = suffix == 0 ? base : base + std::to_string(suffix);
                auto it = std::find_if(made.begin(), made.end(), [&](const Category& c) { return c.name == name; });
                if (it == made.end()) {
                    Category c;
                    c.name = name;
                    // Tested on the base and not on the numbered name, so the overflow piles of
                    // the player's pictures are marked and placed like the first one.
                    if (base == kCustomCategory) {
                        c.position = nextCustomPosition++;
                        c.isMyCustomPuzzles = true;
                        customFound = true;
                    }
                    made.push_back(c);
                    target = &made.back();
                } else if (it->n < kMaxPerCategory) {
                    target = &*it;
                }
            }
            target->images.push_back(file);
            target->sysPath.push_back(DirectoryKind::Documents);
            ++target->n;
            target->thumbs = std::min(pile, target->n);
        }
    }
    // 4. Without pictures of the player, the sample stands in for them.
    if (!customFound) {
        // The count is 0 although one image is listed, as the sample is not a picture of the
        // player. The name already ends in " (0)", and hideQuantity keeps label from adding a
        // second count.
        Category c;
        const std::string text = in.translator ? in.translator->getString("Cat_MyCustomPuzzles") : "My Puzzles";
        c.name = text + " (0)";
        c.images = {std::string(kCustomCategory) + "01.jpg"};
        c.sysPath = {DirectoryKind::Resources};
        c.n = 0;
        c.thumbs = 1;
        c.position = 2;
        c.hideQuantity = c.isMyCustomPuzzles = c.isPlaceholder = true;
        made.push_back(c);
    }
    // 5. The two tiles of their own.
    for (Category& c : made) {
        if (c.name == kCreateOwnCategory) {
            c.position = 1;
            c.thumbs = 2;
            c.hideQuantity = c.isCreateOwnPuzzle = true;
        } else if (c.name == kRandomCategory) {
            c.thumbs = 1;
            c.hideQuantity = c.isRandom = true;
            // Last place among the piles made so far; bundles are added afterwards and so come
            // behind it. With nothing stored there are 11 packaged piles and the sample, which
            // puts this tile at 12 and the first bundle at 13.
            c.position = int(made.size());
        }
    }
    // 6. Bundles not yet stored (or still downloading) with a lock image.
    if (in.settings) {
        // The list in memory is preferred. If it is missing or empty it is loaded for this one use
        // and freed again; the local value is what the loop reads.
        json list = in.settings->get("downloadables");
        if (!list.is_array() || list.empty()) {
            list = in.settings->load("downloadables", true);
            in.settings->free("downloadables");
        }
        if (list.is_array()) {
            for (const json& entry : list) {
                if (!entry.is_object() || !entry.contains("category") || !entry["category"].is_string()) continue;
                const std::string cat = entry["category"].get<std::string>();
                // a name from the server becomes part of a path: it must stay one plain name
                if (!isSafeFileName(cat)) continue;
                const bool stored = std::find(present.begin(), present.end(), cat) != present.end();
                // A bundle with pictures in store is left out unless its download state is 1. In
                // that state it appears twice, as a pile of the pictures stored so far and as a
                // lock.
                if (stored && in.settings->get("downloads", cat) != 1) continue;
                const std::string lock = std::string(kLockFolder) + cat + "_lock.png";
                // A lock image in the documents folder wins over a packaged one. A bundle with
                // neither gets no pile, as there would be nothing to draw.
                std::optional<DirectoryKind> where;
                if (in.files && in.files->doesFileExist(lock, DirectoryKind::Documents))
                    where = DirectoryKind::Documents;
                else if (in.files && in.files->doesFileExist(lock, DirectoryKind::Resources))
                    where = DirectoryKind::Resources;
                if (!where) continue;
                Category c;
                c.name = cat;
                c.images = {lock};
                c.sysPath = {*where};
                c.n = c.thumbs = 1;
                c.hideQuantity = c.isDownloadable = true;
                made.push_back(c);
            }
        }
    }
    // 7. Fixed positions first, the others fill the gaps in the order they were made.
    const std::size_t count = made.size();
    // A pile whose wanted place is out of range or already taken joins the loose ones instead of
    // pushing another out. With places 1, 2 and 12 fixed out of 12, the nine loose piles fill 3 to
    // 11 in their order.
    std::vector<std::optional<Category>> slots(count);
    std::vector<Category> loose;
    for (Category& c : made) {
        if (c.position && *c.position >= 1 && std::size_t(*c.position) <= count && !slots[std::size_t(*c.position - 1)])
            slots[std::size_t(*c.position - 1)] = std::move(c);
        else
            loose.push_back(std::move(c));
    }
    std::size_t next = 0;
    for (auto& slot : slots)
        if (!slot && next < loose.size()) slot = std::move(loose[next++]);
    std::vector<Category> ordered;
    for (auto& slot : slots)
        if (slot) ordered.push_back(std::move(*slot));
    for (; next < loose.size(); ++next) ordered.push_back(std::move(loose[next]));

    // 8. The alternating order.
    const bool alternate = in.settings && in.settings->get("settings", "isRandomPickPuzzle") == 1;
    // One generator, seeded with the clock in seconds, serves all piles, so the orders differ from
    // one entry to the next but follow entirely from the seed and the list.
    engine::Random shuffle(std::uint32_t(in.epochSeconds));
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        Category& c = ordered[i];
        const int position = int(i) + 1;
        if (!alternate || c.hideQuantity || c.n <= 0) continue;
        // Each name is paired with its folder so that shuffling cannot separate the two. As a pile
        // shows its first few images, the new order also changes which pictures are seen on the
        // menu.
        std::vector<std::pair<std::string, DirectoryKind>> order;
        for (std::size_t j = 0; j < c.images.size(); ++j) order.emplace_back(c.images[j], c.sysPath[j]);
        const auto kept = run.imgRandom.find(position);
        if (position == in.handedBack && kept != run.imgRandom.end()) {
            // The handed-back pile keeps its look; pictures gone since are left out and new
            // ones follow at the end.
            std::vector<std::pair<std::string, DirectoryKind>> fresh;
            for (const auto& p : kept->second)
                if (std::find(order.begin(), order.end(), p) != order.end()) fresh.push_back(p);
            for (const auto& p : order)
                if (std::find(fresh.begin(), fresh.end(), p) == fresh.end()) fresh.push_back(p);
            order = std::move(fresh);
        } else {
            // Twenty random swaps per picture: a pile of 5 gets 100. A swap may pick the same
            // place twice, which changes nothing.
            const int n = int(order.size());
            for (int s = 0; s < 20 * n; ++s) {
                const int a = int(shuffle.random(1, n)) - 1, b = int(shuffle.random(1, n)) - 1;
                std::swap(order[std::size_t(a)], order[std::size_t(b)]);
            }
        }
        // Kept under the pile's place in the menu, not its name. The next build reads it back if
        // that place is the one being handed back.
        run.imgRandom[position] = order;
        for (std::size_t j = 0; j < order.size(); ++j) {
            c.images[j] = order[j].first;
            c.sysPath[j] = order[j].second;
        }
    }

    // 9. Column by column, six to a screen.
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        Category& c = ordered[i];
        const int inScreen = int(i) % kPilesPerScreen;
        c.screen = int(i) / kPilesPerScreen + 1;
        c.DisplayCol = inScreen / 2 + 1;
        c.DisplayLine = inScreen % 2 + 1;
        c.x = (in.W - 2 * 0.28f * in.W) / 2 + float(c.DisplayCol - 1) * 0.28f * in.W;
        c.y = c.DisplayLine == 1 ? 0.4f * in.H : 0.74f * in.H;
        // Replaces the wished-for place with the real one, counted from 1, which is the k used for
        // piles throughout the scene.
        c.position = int(i) + 1;
    }
    return ordered;
}

// Without a run state handed in the scene makes its own, so run_ is never null and needs no check
// later.
PickPuzzleScene::PickPuzzleScene(App& app, std::shared_ptr<MenuRunState> run)
    : app_(app), run_(run ? std::move(run) : std::make_shared<MenuRunState>()), files_(QaltFs::forApp(app)) {}

// destroy sets both ids to 0 after removing the listeners, so nothing is removed twice when it ran
// first.
PickPuzzleScene::~PickPuzzleScene() {
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
    if (screenListener_) app_.runtime.listeners().remove(screenListener_);
}

// Values missing from the record leave the fields as they were, so a return without a record keeps
// the last screen and category.
void PickPuzzleScene::takeOver(const engine::SceneParams& p) {
    if (p.values.contains("randomSequenceToUse")) randomSequenceToUse_ = int(p.getNumber("randomSequenceToUse"));
    if (p.values.contains("categoryToUseRandomSequence"))
        categoryToUseRandomSequence_ = p.getString("categoryToUseRandomSequence");
    if (p.values.contains("currentScreen")) currentScreen_ = int(p.getNumber("currentScreen"));
    if (p.values.contains("categoryNumber")) categoryNumber_ = int(p.getNumber("categoryNumber"));
}

void PickPuzzleScene::create(engine::Group& view, const engine::SceneParams& params) {
    engine::Runtime& rt = app_.runtime;
    auto& scenes = manager();
    // 1. The game's scenes are built afresh from here.
    for (const char* n : {"game-endscore", "game-initialize", "game-options"}) scenes.removeScene(n);
    // Must come before the list is built: the category number decides which pile keeps its picture
    // order, and further down which one appears without fading in.
    takeOver(params);
    builtThisEntry_ = true;
    const float W = rt.contentWidth(), H = rt.contentHeight();
    images_ = std::make_unique<QaltImage>(rt.display(), files_, W, H,
                                          [this] { return app_.system->epochSeconds(); });
    images_->New(H, W, 0, 0.2f * H, 0.2f * W, 0.6f * H, 0.6f * W);

    // Built before the check for a display, so the list exists and can be described even when
    // nothing can be drawn.
    categories_ = buildCategoryList(listInput(), *run_);

    engine::Display* display = rt.display();
    if (!display) return;
    const float s = std::min(H / 500.f, W / 850.f);

    // The header: logo and the two buttons, the first object of the scene.
    header_ = display->newGroup();
    header_->name = "menuHeader";
    auto logo = display->newImage(app_.resourcePath(kLogo));
    logo->name = "menuLogo";
    logo->x = 0.5f * W;
    logo->y = 0.12f * H;
    logo->xScale = logo->yScale = 0.5f * s;
    header_->insert(logo);
    auto info = display->newImage(app_.resourcePath(kInfo));
    info->name = "menuInfo";
    info->x = 0.95f * W;
    info->y = 0.95f * H;
    info->xScale = info->yScale = 0.7f * s;
    // Every phase is answered with true, so a touch on the button goes no further even while the
    // menu is not listening.
    info->onTouch = [this](engine::TouchEvent& e) {
        if (!listening_ || leaving_) return true;
        if (e.phase != engine::TouchPhase::Began) return true;  // once per touch
        if (app_.analytics) app_.analytics->logEvent("Info", json::object());
        go("game-about", {});
        return true;
    };
    UiKit kit(*display, rt.transitions(), rt.touches(), W, H, app_.resourcePath("images"));
    ButtonPtr config = kit.createButtomQALT("back-button-gray", std::string("buttom-config-off.png"),
                                            [this](const ButtonEvent& e) -> std::optional<bool> {
                                                if (!listening_ || leaving_) return true;
                                                if (e.phase == "release") {
                                                    if (app_.analytics)
                                                        app_.analytics->logEvent("Config window", json::object());
                                                    go("game-config", {});
                                                }
                                                return true;
                                            });
    config->name = "menuConfig";
    config->x = 0.13f * W;
    config->y = 0.1f * H;
    config->xScale *= 0.8f;
    config->yScale *= 0.8f;
    // the two buttons keep to their corners of the screen when the window changes shape
    config->pins = engine::PinLeft | engine::PinTop;
    info->pins = engine::PinRight | engine::PinBottom;
    header_->insert(config);
    header_->insert(info);
    // The resting height, noted before any transition moves the header. headerUp and headerBack
    // both measure from it.
    headerHome_ = header_->y;
    view.insert(header_);

    slideView_ = newSlides();
    view.insert(slideView_);
    for (std::size_t k = 1; k <= categories_.size(); ++k) drawPile(int(k), int(k) == categoryNumber_);
    // The screens lie a screen's width apart: a window of another shape spaces them anew, at once.
    if (!screenListener_)
        screenListener_ = rt.listeners().addScreenListener(guard([this](const engine::Bounds&) {
            // The list goes in as a copy with its order and places unchanged; only the slide view
            // and the piles are made again.
            if (slideView_ && images_ && !leaving_) layOutAgain(categories_, true);
        }));
}

// The pointers are borrowed from the scene and the app, so the record is meant to be used at once
// and not stored.
CategoryListInput PickPuzzleScene::listInput() const {
    CategoryListInput in;
    in.files = &files_;
    in.settings = app_.settings.get();
    in.translator = app_.translator.get();
    in.isAndroid = app_.globals.flags.isAndroid != 0;
    in.epochSeconds = app_.system->epochSeconds();
    in.W = app_.runtime.contentWidth();
    in.H = app_.runtime.contentHeight();
    in.handedBack = categoryNumber_;
    return in;
}

SlideViewPtr PickPuzzleScene::newSlides() {
    const float W = app_.runtime.contentWidth(), H = app_.runtime.contentHeight();
    SlideView::Screen screen;
    // The globals are used once they are set; a value of 0 or less falls back to the content size
    // and its middle.
    screen.width = float(app_.globals.SCREEN_WIDTH > 0 ? app_.globals.SCREEN_WIDTH : W);
    screen.height = float(app_.globals.SCREEN_HEIGHT > 0 ? app_.globals.SCREEN_HEIGHT : H);
    screen.centerX = float(app_.globals.CENTER_X > 0 ? app_.globals.CENTER_X : W / 2);
    screen.centerY = float(app_.globals.CENTER_Y > 0 ? app_.globals.CENTER_Y : H / 2);
    screen.isAndroid = app_.globals.flags.isAndroid != 0;
    // Screens lie a whole screen width apart, so a band beside the content area never
    // shows the next screen's piles.
    return SlideView::New(app_.runtime, screen, nullptr, std::nullopt, 1);
}

// Builds the list again and compares it with the one on show by name, pictures, count and screen.
// Returns true only if the piles were laid out anew, and false also while the scene has no slides
// yet.
bool PickPuzzleScene::contentChanged() {
    if (!slideView_ || !images_) return false;
    CategoryListInput in = listInput();
    // Places are counted from 1, so 0 matches no pile and none is treated as handed back.
    in.handedBack = 0;
    std::vector<Category> fresh = buildCategoryList(in, *run_);
    auto same = [](const Category& a, const Category& b) {
        return a.name == b.name && a.images == b.images && a.n == b.n && a.screen == b.screen;
    };
    if (std::equal(fresh.begin(), fresh.end(), categories_.begin(), categories_.end(), same)) return false;
    // The piles are laid out anew on the screen the player is on, and fade in as on entry.
    layOutAgain(std::move(fresh), false);
    return true;
}

// Swaps the slide view for a new one and draws every pile into it. Callers check first that a
// slide view exists.
void PickPuzzleScene::layOutAgain(std::vector<Category> categories, bool atOnce) {
    // Read before the swap, because the new slide view does not know which screen the player was
    // on.
    const int page = slideView_->getImageNumber();
    auto old = slideView_;
    engine::Group* view = old->parent();
    old->removeListeners();
    slideView_ = newSlides();
    // Goes in at the old view's index, so it keeps its place in the drawing order relative to the
    // header. The local pointer keeps the old view alive until it has been taken out.
    if (view) view->insert(std::size_t(std::max(0, view->indexOf(old.get()))), slideView_);
    old->removeSelf();
    categories_ = std::move(categories);
    // Both maps point into the removed view and are filled again by drawPile.
    piles_.clear();
    labels_.clear();
    for (std::size_t k = 1; k <= categories_.size(); ++k) drawPile(int(k), atOnce);
    if (page > 1) slideView_->goToSlide(page);
}

// The map does not own the piles, so the result is null both for an unknown number and for a pile
// that has since been released.
engine::GroupPtr PickPuzzleScene::pileOf(int k) const {
    const auto it = piles_.find(k);
    return it == piles_.end() ? nullptr : it->second.lock();
}

// Translated name and count, as in "Cars (12)"; without a translator the plain category name is
// used.
std::string PickPuzzleScene::label(const Category& c) const {
    std::string text = app_.translator ? app_.translator->getString("Cat_", c.name) : c.name;
    if (!c.hideQuantity) text += " (" + std::to_string(c.n) + ")";
    return text;
}

// Draws pile k and its label and puts both on their screen of the slide view. A number outside the
// list, or a missing display or slide view, leaves everything as it is. The old label is replaced
// here, but an old pile is not: willShow removes that itself before it calls this.
void PickPuzzleScene::drawPile(int k, bool atOnce) {
    engine::Display* display = app_.runtime.display();
    if (!display || k < 1 || std::size_t(k) > categories_.size() || !slideView_) return;
    const Category& c = categories_[std::size_t(k - 1)];
    const float W = app_.runtime.contentWidth(), H = app_.runtime.contentHeight();
    // Only the category handed back uses the sequence number that came with it, so its pictures
    // lie as they did in the scene before; the others pass 0.
    const int set = c.name == categoryToUseRandomSequence_ ? randomSequenceToUse_ : 0;
    const auto positions = images_->CreateRandomPositions(c.x, c.y, set);
    auto pile = display->newGroup();
    pile->name = c.name;
    // These pictures can have any shape, so their real size is read from the file. The rest are
    // taken as 480 by 270, which also stands in when a size cannot be read.
    const bool natural = c.isCreateOwnPuzzle || (c.isMyCustomPuzzles && !c.isPlaceholder);
    const bool outlined = !c.isCreateOwnPuzzle && !c.isDownloadable;
    engine::Vec2 topPos{c.x, c.y};
    float topHalfHeight = 0;
    const int thumbs = std::min<int>(c.thumbs, int(c.images.size()));
    // Runs from the last thumbnail to the first, because later inserts lie on top: picture 1 ends
    // up uppermost and the label is placed by it.
    for (int i = thumbs; i >= 1; --i) {
        const std::string& file = c.images[std::size_t(i - 1)];
        const DirectoryKind dir = c.sysPath[std::size_t(i - 1)];
        const std::string path =
            c.isDownloadable ? files_.absolutePath(file, dir) : files_.absolutePath(kPuzzleImagesFolder + file, dir);
        float w = kShownW, h = kShownH;
        if (natural || c.isDownloadable) {
            const engine::ImageInfo info = display->imageSize(path);
            if (info.loaded && info.width > 0 && info.height > 0) {
                w = float(info.width);
                h = float(info.height);
            }
        }
        float rotation = 0;
        // The turn is stored under the file name without its four-character extension:
        // "Boats03.jpg" is looked up as "Boats03_rotation". Without a number there the picture
        // stays upright.
        if (file.size() > 4) {
            const json turn = app_.settings->get("customRotation", file.substr(0, file.size() - 4) + "_rotation");
            if (turn.is_number()) rotation = turn.get<float>();
        }
        auto [f, fy] = images_->GetScaleFactor(w, h, rotation, QaltImage::Box::Thumbnail);
        (void)fy;
        if (c.isCreateOwnPuzzle) f *= kCreateCardShare;
        // Drawn at the size it is shown, so no more pixels than the screen shows are decoded.
        const float sw = std::max(1.f, std::round(w * f)), sh = std::max(1.f, std::round(h * f));
        engine::Vec2 at = positions[std::size_t(i - 1)];
        if (c.isCreateOwnPuzzle) {
            // side by side, neither card over the other
            const CreateCardPlaces places = createCardPlaces(c.x, c.y, sw);
            at = i == 1 ? places.camera : places.album;
            at.y += 0.5f * (sh / kCreateCardShare - sh);  // level with the bottoms of the other piles
        }
        if (outlined) {
            auto outline = display->newRect(sw + 2, sh + 2, {255, 255, 255, 255});
            outline->name = "outline";
            outline->x = at.x;
            outline->y = at.y;
            outline->rotation = rotation;
            pile->insert(outline);
        }
        auto img = display->newImageRect(path, sw, sh);
        img->name = file;
        img->x = at.x;
        img->y = at.y;
        img->rotation = rotation;
        pile->insert(img);
        if (c.isCreateOwnPuzzle && i <= 2) addCardCaption(*pile, i == 1 ? "Create_CameraCard" : "Create_AlbumCard", at, sw, sh);
        if (c.isPlaceholder && i == 1) addCardCaption(*pile, "Cat_YourPhotoHere", at, sw, sh, true);
        if (c.isRandom && i == 1) addCardCaption(*pile, "Cat_SurpriseMe", at, sw, sh);
        if (i == 1) {
            topPos = at;
            // A picture on its side is as tall as it is wide when upright, so half the width
            // counts for the label. A turn of 270 leaves 90 after the division by 180, and -90
            // becomes 90 as well. An outline adds its one unit.
            const float r = std::fabs(std::fmod(rotation, 180.f));
            topHalfHeight = (r == 90 ? sw : sh) / 2 + (outlined ? 1 : 0);
        }
    }
    // A pile is handed on to the scene the player opens with it and may be shown there after
    // the menu has been unloaded: its touches reach the menu only while the menu is there.
    pile->onTouch = guard([this, k](engine::TouchEvent& e) { return onPileTouch(k, e); });
    const int effect = atOnce ? SlideView::ANIMATION_INSTANTANEOUS : SlideView::ANIMATION_CONSTANT_APPEAR;
    slideView_->addImageToGroup(pile, c.name, c.screen, effect);
    piles_[k] = pile;

    // On the first drawing the entry is new and empty, and there is nothing to remove.
    if (const auto old = labels_[k].lock()) old->removeSelf();
    engine::TextStyle st;
    st.size = H / 31.25f;
    const int language = app_.translator ? app_.translator->getLanguageNumber() : 1;
    if (H > 320 && (language == 5 || language == 6)) st.size -= 2;
    st.color = {255, 255, 255, 255};
    const std::string caption = label(c);
    // bold in every language: a face without a bold weight is emboldened by the renderer
    st.bold = true;
    auto text = display->newText(caption, st);
    text->name = "label:" + c.name;
    text->setReferencePoint(engine::ReferencePoint::TopCenter);
    // The create tile has two cards side by side, so its label is centred on the pile and not
    // under the uppermost card.
    text->x = c.isCreateOwnPuzzle ? c.x : topPos.x;
    text->y = topPos.y + topHalfHeight + 5;
    (void)W;
    slideView_->addImageToGroup(text, c.name, c.screen, effect);
    labels_[k] = text;
}

// Writes a translated caption on a card inside the pile, so it moves and is removed with it.
// Without a translator the key itself is shown.
void PickPuzzleScene::addCardCaption(engine::Group& pile, const char* key, engine::Vec2 at, float w, float h,
                                     bool onPaper) {
    engine::Display* display = app_.runtime.display();
    if (!display) return;
    const std::string caption = app_.translator ? app_.translator->getString(key) : std::string(key);
    // In the card's lower part, below its picture: the camera's and album's words on their
    // coloured cards, white with a shadow; the sample's invitation dark on its paper.
    engine::TextStyle st;
    st.bold = true;
    st.size = (onPaper ? 0.075f : 0.17f) * h;
    st.color = onPaper ? engine::Color{90, 64, 51, 255} : engine::Color{255, 255, 255, 255};
    auto text = display->newText(caption, st);
    // The text may fill nine tenths of the card. On a card 100 wide a text of 120 is scaled by 90
    // / 120, to three quarters of its size.
    const float room = 0.9f * w;
    if (text->width > room && text->width > 0) {
        st.size *= room / text->width;  // a long word is drawn smaller rather than past the card
        text->setStyle(st);
    }
    const float y = at.y + (onPaper ? 0.40f : 0.33f) * h;
    if (!onPaper) {
        // Copied from the style after the fitting, so both texts have the same size, and inserted
        // before the caption so that it lies beneath it, one unit right and down.
        engine::TextStyle shade = st;
        shade.color = {0, 0, 0, 100};
        auto shadow = display->newText(caption, shade);
        shadow->name = std::string("shadow:") + key;
        shadow->x = at.x + 1;
        shadow->y = y + 1;
        pile.insert(shadow);
    }
    text->name = std::string("caption:") + key;
    text->x = at.x;
    text->y = y;
    pile.insert(text);
}

// Tells a tap from a swipe. While the menu is hidden or already leaving, the touch is refused, so
// a second tap cannot open another scene.
bool PickPuzzleScene::onPileTouch(int k, engine::TouchEvent& e) {
    if (!listening_ || leaving_) return false;
    auto& touches = app_.runtime.touches();
    switch (e.phase) {
        case engine::TouchPhase::Began:
            // With the focus set, the later phases of this touch come to the pile even if the
            // finger slides off it; Ended and Cancelled must release it again.
            touches.setFocus(e.target, e.id);
            return true;
        case engine::TouchPhase::Moved:
            // a finger that wanders is a swipe: the slide view takes the touch over
            if (std::fabs(e.x - e.xStart) > kTapSlop || std::fabs(e.y - e.yStart) > kTapSlop)
                slideView_->takeFocus(e);
            return true;
        case engine::TouchPhase::Ended: {
            touches.setFocus(nullptr, e.id);
            // The pile may have been redrawn since the touch began, so it is looked up by number.
            // The tap counts only if the finger lifts inside its present bounds.
            const auto pile = pileOf(k);
            if (!pile) return true;
            const engine::Bounds b = pile->contentBounds();
            if (e.x >= b.xMin && e.x <= b.xMax && e.y >= b.yMin && e.y <= b.yMax) tapped(k);
            return true;
        }
        case engine::TouchPhase::Cancelled:
            touches.setFocus(nullptr, e.id);
            return true;
    }
    return false;
}

// Sends the header 150 units above its resting place in 300 ms, out of the way of the pile that
// opens.
void PickPuzzleScene::headerUp() {
    if (!header_) return;
    engine::TransitionParams tp;
    tp.y = headerHome_ - kHeaderRise;
    tp.time = kHeaderMs;
    app_.runtime.transitions().to(header_, tp);
}

// Puts the header at rest and fades it in, but does nothing if it is already there and no
// transition was running, so an ordinary entry causes no flicker.
void PickPuzzleScene::headerBack() {
    if (!header_) return;
    // Cancelling may stop the header halfway up or half faded. Any cancelled transition therefore
    // leads to a full reset of height and alpha below.
    const bool rising = app_.runtime.transitions().cancelAll(header_.get()) > 0;
    if (!rising && header_->y >= headerHome_) return;
    header_->y = headerHome_;
    header_->alpha = 0;
    engine::TransitionParams tp;
    tp.alpha = 1;
    tp.time = kHeaderMs;
    app_.runtime.transitions().to(header_, tp);
}

// Every way out of the menu passes here. leaving_ is set only when the change is accepted and
// stays set until willShow, which blocks further taps in between.
bool PickPuzzleScene::go(const std::string& scene, engine::SceneOptions options) {
    if (manager().gotoScene(scene, std::move(options))) {
        leaving_ = true;
        return true;
    }
    // Not built into this game yet: the menu stays as it is.
    app_.print("menu: no scene named " + scene + "; staying on the menu");
    headerBack();
    return false;
}

// The sample pile is left out before the header moves. For the others the header rises first; if
// no scene opens, go or playRandom brings it back.
void PickPuzzleScene::tapped(int k) {
    const Category& c = categories_[std::size_t(k - 1)];
    if (c.isPlaceholder) return;
    headerUp();
    auto log = [this](const std::string& event, const json& params) {
        if (app_.analytics) app_.analytics->logEvent(event, params);
    };
    if (c.isRandom) {
        log("Random Puzzle", json::object());
        playRandom();
    } else if (c.isCreateOwnPuzzle) {
        log("Creating puzzle", json::object());
        handOver(k, "game-pickPuzzle-create");
    } else if (c.isDownloadable) {
        log("Check downloadables", {{"cat", c.name}});
        handOver(k, "game-download-bundle");
    } else {
        log("Category select", {{"cat", c.name}});
        handOver(k, "game-pickPuzzle-slideView");
    }
}

// Picks a category, then a picture in it, and starts the game with that picture. Special tiles,
// the sample and bundles are excluded through hideQuantity, and so is the category chosen last
// time.
void PickPuzzleScene::playRandom() {
    engine::Random& rnd = app_.system->random();
    const int count = int(categories_.size());
    // This check makes sure the loop below can end: it draws until a fitting category comes up,
    // and would run forever if there were none. That happens, for example, when the only fitting
    // one was chosen last time.
    bool any = false;
    for (int i = 1; i <= count; ++i)
        any = any || (!categories_[std::size_t(i - 1)].hideQuantity && i != run_->lastRandomCat &&
                      !categories_[std::size_t(i - 1)].images.empty());
    if (!any) return headerBack();
    int pick = 0;
    do {
        pick = int(rnd.random(1, count));
    } while (pick == run_->lastRandomCat || categories_[std::size_t(pick - 1)].hideQuantity ||
             categories_[std::size_t(pick - 1)].images.empty());
    const Category& c = categories_[std::size_t(pick - 1)];
    const int picture = int(rnd.random(1, int(c.images.size()))) - 1;
    // Kept in the run state, so the same category is not chosen twice running even if the menu has
    // been built anew in between.
    run_->lastRandomCat = pick;
    engine::SceneOptions o;
    o.effect = "zoomInOut";
    o.time = 500;
    o.params.values = {{"name", c.images[std::size_t(picture)]},
                       {"sys", directoryKindName(c.sysPath[std::size_t(picture)])}};
    go("game-initialize", std::move(o));
}

// Passes the category's pictures, its number and the pile object itself to the next scene, which
// can then go on showing the pile.
void PickPuzzleScene::handOver(int k, const char* sceneName) {
    const Category& c = categories_[std::size_t(k - 1)];
    // For a scene that is not registered go is called without a record, and nothing is noted as
    // handed over.
    if (!manager().isRegistered(sceneName)) {
        go(sceneName, {});
        return;
    }
    engine::SceneOptions o;
    json list = json::array(), dirs = json::array();
    for (std::size_t i = 0; i < c.images.size(); ++i) {
        list.push_back(c.images[i]);
        dirs.push_back(directoryKindName(c.sysPath[i]));
    }
    // Noted here so that the next scene can hand back the screen the player left from.
    currentScreen_ = slideView_ ? slideView_->getImageNumber() : 1;
    o.params.values = {{"imageList", list},
                       {"imageSystemDirectory", dirs},
                       {"imageCategory", c.name},
                       {"categoryNumber", k},
                       {"currentScreen", currentScreen_},
                       {"isMyCustomPuzzles", c.isMyCustomPuzzles}};
    if (const auto pile = pileOf(k)) o.params.objects["imageCategoryClicked"] = pile;
    // handedOut_ covers a return without a category number: willShow then still knows which pile
    // is gone and has to be redrawn.
    categoryNumber_ = k;
    handedOut_ = k;
    go(sceneName, std::move(o));
}

// Runs on every entry, after create on the first. The record must be taken over before the redraw
// and before the jump to the screen, as both use its values.
void PickPuzzleScene::willShow(const engine::SceneParams& params) {
    leaving_ = false;
    auto& scenes = manager();
    // 1. The scene that came before is purged.
    if (!scenes.previousName().empty() && scenes.previousName() != name()) scenes.removeScene(scenes.previousName());
    // 2. The header comes back if a tapped pile sent it up.
    headerBack();
    // 3. The category handed back is drawn anew, once. A pile handed over and not given back
    // (back from the bundle scene the picker led to) is drawn anew too: the scene it went to
    // kept it.
    if (!builtThisEntry_) {
        // A category number in the record names the pile to redraw; otherwise it is the one handed
        // out. If neither applies the number is 0 and no pile is touched.
        const bool fromPicker = params.values.contains("categoryNumber");
        takeOver(params);
        const int redraw = fromPicker ? categoryNumber_ : handedOut_;
        if (redraw >= 1 && std::size_t(redraw) <= categories_.size()) {
            // The old pile may still exist, here or in the scene that received it, and would
            // otherwise be shown along with the new one.
            if (const auto old = pileOf(redraw)) old->removeSelf();
            drawPile(redraw, true);
        }
    }
    builtThisEntry_ = false;
    handedOut_ = 0;
    // 4. and 5.
    listening_ = true;
    if (slideView_ && currentScreen_ > 0) slideView_->goToSlide(currentScreen_);
    if (!keyListener_) {
        // The device's back key does nothing on the hub.
        keyListener_ = app_.runtime.listeners().addKeyListener([this](const engine::KeyEvent& k) {
            // While an alert is open the key is not claimed here, so it remains for the alert.
            return k.keyName == "back" && !app_.runtime.alerts().any();
        });
    }
}

// Runs after willShow, when the menu is on screen, so that the notices appear over it.
void PickPuzzleScene::didShow(const engine::SceneParams&) {
    // 6. Due explanations, then 7. the restart notice.
    if (Tutorial* t = app_.settings->tutorial) {
        t->displayTut(kTutNewDifficulty);
        t->displayTut(kTutFirstDifficulty);
    }
    if (app_.settings->get("settings", "openingMedia") == 1) {
        // Cleared before the notice is shown, so it appears once per occurrence.
        app_.settings->set("settings", "openingMedia", 0);
        app_.runtime.alerts().show(app_.globals.gameName,
                                   "ERROR: Unknown error forced the game to re-start. We are working to solve it.",
                                   {"Ok"}, nullptr);
    }
    // The game an earlier run left unfinished, offered once a run, on top of the rest.
    if (!run_->keptGameOffered) {
        // Set before the offer is made and kept in the run state, so that a rebuilt menu does not
        // ask again.
        run_->keptGameOffered = true;
        offerKeptGame(app_, owner());
    }
}

// Stops touches and keys and notes the current screen, so that willShow can go back to it if no
// other is handed over.
void PickPuzzleScene::willHide() {
    listening_ = false;
    if (slideView_) currentScreen_ = slideView_->getImageNumber();
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
    keyListener_ = 0;
}

// Takes the slide view's listeners off before removing it, so that no event reaches a view that is
// gone. The ids become 0 for the check in the destructor.
void PickPuzzleScene::destroy() {
    listening_ = false;
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
    if (screenListener_) app_.runtime.listeners().remove(screenListener_);
    keyListener_ = screenListener_ = 0;
    if (slideView_) {
        slideView_->removeListeners();
        slideView_->removeSelf();
        slideView_.reset();
    }
}

// Writes the state as data without changing it. The current screen comes from the slide view while
// there is one, otherwise from the last value noted.
void PickPuzzleScene::describe(nlohmann::json& out) const {
    json cats = json::array();
    for (const Category& c : categories_) {
        json dirs = json::array();
        for (DirectoryKind d : c.sysPath) dirs.push_back(directoryKindName(d));
        cats.push_back({{"name", c.name},
                        {"label", label(c)},
                        {"images", c.images},
                        {"sysPath", dirs},
                        {"n", c.n},
                        {"thumbs", c.thumbs},
                        {"position", c.position.value_or(0)},
                        {"screen", c.screen},
                        {"DisplayCol", c.DisplayCol},
                        {"DisplayLine", c.DisplayLine},
                        {"x", c.x},
                        {"y", c.y},
                        {"hideQuantity", c.hideQuantity},
                        {"isCreateOwnPuzzle", c.isCreateOwnPuzzle},
                        {"isRandom", c.isRandom},
                        {"isMyCustomPuzzles", c.isMyCustomPuzzles},
                        {"isDownloadable", c.isDownloadable}});
    }
    out["categories"] = cats;
    out["currentScreen"] = slideView_ ? slideView_->getImageNumber() : currentScreen_;
    out["lastRandomCat"] = run_->lastRandomCat;
    out["listening"] = listening_;
}

// Asks the renderer to decode the menu's pictures before the menu is shown. Without a renderer, or
// before the menu scene can be found, it does nothing.
void decodeMenuAhead(App& app) {
    engine::Renderer* renderer = app.runtime.renderer();
    engine::Scene* menu = app.runtime.scenes().find(kPickPuzzleScene);
    if (renderer && menu) renderer->decodeAheadOf(menu->view());
}

}  // namespace tilsora
