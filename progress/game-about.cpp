#include "progress/game-about.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/app.hpp"
#include "engine/scene/scene-manager.hpp"
#include "engine/system/regular-file.hpp"

namespace tilsora {

// Named rather than anonymous: the unity build puts this file in one unit with others.
namespace about_scene {

constexpr const char* kPickPuzzle = "game-pickPuzzle";
constexpr const char* kGameInfo = "game-info";
constexpr const char* kBuiltInCredits = "credits.json";
// one element per completed download: the bundle's picture records
constexpr const char* kDownloadCredits = "downloadCredits";
constexpr const char* kBy = " by ";
constexpr std::size_t kPicturesPerBundle = 5;
// Larger than any credit list the game ships: a bigger file is not the game's.
constexpr std::streamoff kMaxCreditsBytes = 1 << 20;

// Gives an empty string when the record is not an object, the key is absent or the value is not a
// string, so callers test for emptiness and need no type checks of their own.
std::string textOf(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace about_scene

std::vector<CreditEntry> collectCredits(const nlohmann::json& builtIn, const nlohmann::json& downloads) {
    // Both sources pass through the same rule: an entry without a key is dropped, since the key is
    // what the list is sorted by and what starts each line.
    std::vector<CreditEntry> out;
    if (builtIn.is_array())
        for (const auto& r : builtIn) {
            CreditEntry e{about_scene::textOf(r, "key"), about_scene::textOf(r, "title"), std::nullopt};
            if (e.key.empty()) continue;
            const std::string author = about_scene::textOf(r, "author");
            if (!author.empty()) e.author = author;
            out.push_back(std::move(e));
        }
    if (downloads.is_array())
        for (const auto& bundle : downloads) {
            // a bundle record as the server lists it carries its pictures under "images"
            const nlohmann::json* pictures = &bundle;
            if (bundle.is_object() && bundle.contains("images")) pictures = &bundle["images"];
            if (!pictures->is_array()) continue;
            // The cap counts records, not accepted entries: if the second of six records has no
            // title, the result is four entries, because the sixth is not taken in its place.
            const std::size_t n = std::min(pictures->size(), about_scene::kPicturesPerBundle);
            for (std::size_t i = 0; i < n; ++i) {
                const auto& r = (*pictures)[i];
                // A downloaded picture's "title" serves as the sort key, while the title shown is
                // cut from its "description".
                CreditEntry e{about_scene::textOf(r, "title"), {}, std::nullopt};
                if (e.key.empty()) continue;
                const std::string description = about_scene::textOf(r, "description");
                const std::size_t by = description.find(about_scene::kBy);
                if (by == std::string::npos) {
                    e.title = description;
                } else {
                    e.title = description.substr(0, by);
                    // For "Harbour by Ana" the separator is found at 7 and is 4 characters long,
                    // so the title is the first 7 characters and the author starts at 11. A later
                    // " by " stays in the author: "Boat by Lake by Ana" gives "Boat" and "Lake by
                    // Ana".
                    e.author = description.substr(by + std::char_traits<char>::length(about_scene::kBy));
                }
                out.push_back(std::move(e));
            }
        }
    // byte order, so "Icon Photo" falls between "Cars05" and "Landscapes01"; entries of one
    // key keep the order they came in
    std::stable_sort(out.begin(), out.end(), [](const CreditEntry& a, const CreditEntry& b) { return a.key < b.key; });
    return out;
}

std::string creditLine(const CreditEntry& e) {
    std::string line = e.key + ": " + e.title;
    if (e.author) line += about_scene::kBy + *e.author;
    return line;
}

// The listener's callback captures this, so it has to be gone before the object is.
AboutScene::~AboutScene() { removeListener(); }

nlohmann::json AboutScene::readBuiltInCredits() const {
    const std::string path = app_.resourcePath(about_scene::kBuiltInCredits);
    const engine::FileRead read = engine::readRegularFile(path, std::size_t(about_scene::kMaxCreditsBytes));
    if (read.status == engine::FileReadStatus::TooLarge) {
        app_.print("about scene: built-in credits too large:", path);
        return nlohmann::json::array();
    }
    if (!read.ok()) {
        app_.print("about scene: no built-in credits at", path);
        return nlohmann::json::array();
    }
    nlohmann::json j = nlohmann::json::parse(read.bytes, nullptr, false);
    if (j.is_discarded() || !j.is_array()) {
        app_.print("about scene: built-in credits are not a list:", path);
        return nlohmann::json::array();
    }
    return j;
}

void AboutScene::create(engine::Group& view, const engine::SceneParams&) {
    engine::Runtime& rt = app_.runtime;
    const float W = rt.contentWidth(), H = rt.contentHeight();
    const float s = interfaceScale(W, H);
    const float t = 16 * s, g = t + 5 * s;
    engine::SceneManager& scenes = manager();
    if (!scenes.previousName().empty() && scenes.previousName() != name()) scenes.removeScene(scenes.previousName());
    engine::Display* display = rt.display();
    if (!display) return;
    const Globals& gl = app_.globals;
    const float top = float(gl.TOP_Y), bottom = float(gl.BOTTOM_Y), left = float(gl.LEFT_X), right = float(gl.RIGHT_X);

    // One scrolling area over the whole screen. Its content is laid out across in content
    // units, and down from the screen's top edge.
    engine::ScrollViewOptions so;
    so.left = left;
    so.top = top;
    so.width = right - left;
    so.height = bottom - top;
    list_ = engine::ScrollView::create(rt.widgets(), so);
    list_->name = "aboutList";
    // the area stays the whole screen when the window changes shape
    list_->pins = engine::PinAll;
    engine::Group& content = list_->content();
    content.x = -left;
    // made at the size they are shown, so a sharper twin is read only where the screen
    // has the pixels for it
    auto image = [&](const std::string& file, float scale) {
        const std::string path = app_.resourcePath("images/" + file);
        const engine::ImageInfo size = display->imageSize(path);
        auto img = display->newImageRect(path, scale * float(size.width), scale * float(size.height));
        img->name = file;
        content.insert(img);
        return img;
    };
    auto imageHeight = [](const engine::Image& img) { return img.height * img.yScale; };
    auto imageWidth = [](const engine::Image& img) { return img.width * img.xScale; };

    // 1 and 2: the logo, and the by-line standing on its top-left corner
    auto madeBy = image("madeBy.png", 0.4f * s);
    auto logo = image("logoQALT.png", 0.8f * s);
    const float logoTop = 0.03f * H + imageHeight(*madeBy);
    logo->x = W / 2;
    logo->y = logoTop + imageHeight(*logo) / 2;
    const float logoLeft = W / 2 - imageWidth(*logo) / 2;
    madeBy->setReferencePoint(engine::ReferencePoint::BottomLeft);
    madeBy->x = logoLeft;
    madeBy->y = logoTop + 7;

    const float margin = logoLeft - 30;
    engine::TextStyle st;
    st.size = t;
    st.wrapWidth = std::max(t * 8, W - margin - 0.02f * W);
    st.align = engine::TextAlign::Left;
    auto line = [&](const std::string& text, float lineTop) {
        auto txt = display->newText(text, st);
        txt->setReferencePoint(engine::ReferencePoint::TopLeft);
        txt->x = margin;
        txt->y = lineTop;
        content.insert(txt);
        return txt;
    };

    // 3 and 4: the game information
    auto info = image("gameInfo.png", 0.8f * s);
    info->x = W / 2;
    info->y = logoTop + imageHeight(*logo) + 30;
    const nlohmann::json config = app_.settings->load(about_scene::kGameInfo, true);
    app_.settings->free(about_scene::kGameInfo);
    const std::string site = about_scene::textOf(config, "site"), contact = about_scene::textOf(config, "contact");
    if (site.empty() || contact.empty()) app_.print("about scene: game-info.ini lacks the site or the contact address");
    float y = info->y + imageHeight(*info) / 2;
    float lastTop = y;
    for (const std::string& text : {"Name: " + gl.gameName, "Game site: " + site, "Game contact e-mail: " + contact}) {
        auto txt = line(text, y);
        txt->name = "info";
        info_.push_back(txt);
        lastTop = y;
        y += txt->height + g;
    }

    // 5 and 6: the picture credits
    auto heading = image("imageCredits.png", 0.8f * s);
    heading->x = W / 2;
    heading->y = lastTop + 70 * s;
    y = heading->y + imageHeight(*heading) / 2;
    const std::vector<CreditEntry> entries =
        collectCredits(readBuiltInCredits(), app_.settings->get(about_scene::kDownloadCredits));
    lastTop = y;
    for (const CreditEntry& e : entries) {
        auto txt = line(creditLine(e), y);
        txt->name = "credit";
        credits_.push_back(txt);
        lastTop = y;
        y += txt->height + g;
    }
    // 7: two empty lines close the list
    auto end = std::make_shared<engine::Rect>(1, t);
    end->setReferencePoint(engine::ReferencePoint::TopLeft);
    end->x = margin;
    end->y = lastTop + 2 * g;
    // unseen, but counted in the list's height (a hidden object would not be)
    end->alpha = 0;
    content.insert(end);
    view.insert(list_);

    // The back button stays where it is, above the area.
    UiKit kit(*display, rt.transitions(), rt.touches(), W, H, app_.resourcePath("images"));
    back_ = kit.createButtomQALT("back-button-gray", std::string("buttom-back-off.png"),
                                 [this](const ButtonEvent& e) -> std::optional<bool> {
                                     if (!onShow_) return false;
                                     if (e.phase == "release") back();
                                     return true;
                                 });
    back_->name = "backButton";
    back_->xScale *= 0.8f;
    back_->yScale *= 0.8f;
    back_->x = 0.05f * W;
    back_->y = bottom - 0.07f * H;  // on the screen's bottom edge, as the list reaches it
    back_->pins = engine::PinLeft | engine::PinBottom;
    view.insert(back_);
}

void AboutScene::willShow(const engine::SceneParams&) {
    onShow_ = true;
    // Removing first keeps a single listener even if this runs twice without a hide in between.
    removeListener();
    keyListener_ = app_.runtime.listeners().addKeyListener([this](const engine::KeyEvent& k) { return onKey(k); });
}

void AboutScene::willHide() {
    onShow_ = false;
    removeListener();
}

void AboutScene::destroy() {
    onShow_ = false;
    removeListener();
}

// An id of 0 means no listener. Resetting it makes repeated calls harmless, as hiding, destroying
// and the destructor can all follow one another.
void AboutScene::removeListener() {
    if (keyListener_) app_.runtime.listeners().remove(keyListener_);
    keyListener_ = 0;
}

bool AboutScene::onKey(const engine::KeyEvent& key) {
    // While an alert is open its keys are left alone, so "back" does not also leave the scene
    // behind it.
    if (!onShow_ || app_.runtime.alerts().any()) return false;
    // the arrow, page and home/end keys scroll the list, as on any desktop
    if (key.keyName != "back") return key.phase == engine::KeyPhase::Down && list_ && list_->scrollByKey(key.keyName);
    // Both phases of "back" are consumed, but only the release leaves, so the release does not
    // reach the next scene as a stray event.
    if (key.phase == engine::KeyPhase::Up) back();
    return true;
}

void AboutScene::back() { manager().gotoScene(about_scene::kPickPuzzle); }

void AboutScene::describe(nlohmann::json& out) const {
    out["onShow"] = onShow_;
    out["yScroll"] = list_ ? list_->scrollY() : 0;
    out["credits"] = credits_.size();
}

}  // namespace tilsora
