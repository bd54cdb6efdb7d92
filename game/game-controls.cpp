/*
 * Builds the three buttons of a running game and carries out what their taps ask for. A toggle
 * stores its new state in the settings and then passes it on to the tray or to the loose pieces
 * where that is needed. A cheat is first requested from the host; its effect and its counting
 * happen in the answer, and only when it was granted. Beside this runs a loop: a countdown ends in
 * a wiggle of the cheat button, and the wiggle's last step starts the countdown again. The
 * constructor does not start that loop, so somebody has to call startShakeCountdown or
 * turnMenuOff.
 */
#include "game/game-controls.hpp"

#include "app/library-settings.hpp"
#include "game/class-board.hpp"
#include "game/class-piece.hpp"
#include "game/class-sidemenu.hpp"

namespace tilsora {

namespace {

constexpr const char* kGrayBack = "back-button-gray";
constexpr const char* kSpecialBack = "back-button-special";
constexpr float kControlScale = 0.8f;

// A setting never written counts as on: only a stored false turns it off.
bool settingOn(Settings& settings, const char* key) { return settings.get("settings", key) != false; }

// The edges-first sorting is the one toggle that starts off: its first icon is "mixed"
// and only a stored true turns it on.
bool edgesFirstToggle(const std::string& title) { return title == kEdgesFirstSetting; }

}  // namespace

GameControls::GameControls(ControlsHost& host, const UiKit& kit) : host_(host) {
    const float s = kit.scale();
    group_ = kit.display().newGroup();
    group_->name = "groupButtoms";
    // The callbacks below capture `this` and may be called after the controls are gone. They hold
    // this weak pointer and test it before touching a member; a new callback must do the same.
    std::weak_ptr<int> alive = alive_;

    pause_ = kit.createButtomQALT(kGrayBack, std::string("buttom-img-off.png"),
                                  [this, alive](const ButtonEvent& e) -> std::optional<bool> {
                                      if (alive.expired() || !host_.buttonsOn()) return false;
                                      if (e.phase == "release") {
                                          // Closing the lists also restarts the countdown, so it
                                          // is already running when pausegame is called.
                                          turnMenuOff();
                                          host_.pausegame();
                                      }
                                      return true;
                                  });
    pause_->name = "pause";

    auto configItem = [this, alive](const char* title, const char* icon1, const char* icon2) {
        ListItem item;
        item.title = title;
        item.icon1 = icon1;
        item.icon2 = std::string(icon2);
        item.handler = [this, alive](const ButtonEvent& e) -> std::optional<bool> {
            if (alive.expired()) return false;
            if (e.phase == "release")
                if (auto* t = dynamic_cast<ToggleButton*>(e.target)) onToggle(*t);
            return true;
        };
        item.onLoading = [this, alive](const std::shared_ptr<engine::Group>& sub) {
            if (!alive.expired()) onConfigOpened(sub);
        };
        return item;
    };
    // The titles double as keys under "settings", so renaming one loses the player's stored
    // choice. For sound and borderLight the first icon means on; for the edges-first sorting it
    // means off.
    config_ = kit.createListButtom(kGrayBack, std::string("buttom-config-off.png"), kSpecialBack,
                                   {configItem("sound", "buttom-volume_on-off.png", "buttom-volume_muted-off.png"),
                                    configItem("borderLight", "buttom-border1-off.png", "buttom-border4-off.png"),
                                    configItem(kEdgesFirstSetting, "buttom-edgesMixed-off.png", "buttom-edgesFirst-off.png")});
    config_->name = "configList";

    std::vector<ListItem> cheatItems;
    for (const auto& [code, icon] : std::vector<std::pair<const char*, const char*>>{
             {"spot", "buttom-cheatSpot-off.png"}, {"grid", "buttom-cheatGrid-off.png"},
             {"mirage", "buttom-cheatMirage-off.png"}}) {
        ListItem item;
        item.title = code;
        item.icon1 = icon;
        item.handler = [this, alive, c = std::string(code)](const ButtonEvent& e) -> std::optional<bool> {
            if (alive.expired()) return false;
            if (e.phase == "release") useCheat(c);
            return true;
        };
        cheatItems.push_back(std::move(item));
    }
    // Opening the cheat list closes the other one and holds the wiggle off.
    cheatItems.front().onLoading = [this, alive](const std::shared_ptr<engine::Group>&) {
        if (alive.expired()) return;
        config_->turnListOff();
        stopShakeCountdown();
    };
    cheats_ = kit.createListButtom(kGrayBack, std::string("buttom-lifesaver-off.png"), kSpecialBack,
                                   std::move(cheatItems));
    cheats_->name = "cheatList";

    const float xs[] = {50, 120, 190};
    engine::DisplayObject* controls[] = {pause_.get(), config_.get(), cheats_.get()};
    for (int i = 0; i < 3; ++i) {
        // Multiplied rather than assigned, so a scale the kit has already given the button is
        // kept.
        controls[i]->xScale *= kControlScale;
        controls[i]->yScale *= kControlScale;
        controls[i]->x = xs[i] * s;
        controls[i]->y = 40 * s;
    }
    group_->insert(pause_);
    group_->insert(config_);
    group_->insert(cheats_);
    // Taken once the button is in place: the wiggle is measured from this x and returns to it.
    // Code that moves the cheat button later must update it too, or the next wiggle puts the
    // button back here.
    restX_ = cheats_->x;
}

// Reaches the timers and transitions through host_, so the host must outlive the controls.
GameControls::~GameControls() { stopShakeCountdown(); }

// Brings a toggle in line with its stored setting. It is taken to start in state 1, so only the
// other case needs a call: a stored false for sound moves it to 2, while a sound setting never
// written leaves it at 1.
void GameControls::onConfigOpened(const std::shared_ptr<engine::Group>& sub) {
    auto* toggle = dynamic_cast<ToggleButton*>(sub.get());
    if (toggle && edgesFirstToggle(toggle->theTitle)) {
        if (edgesFirstOn(host_.settings())) toggle->toggle(2);
    } else if (toggle && !settingOn(host_.settings(), toggle->theTitle.c_str())) {
        toggle->toggle(2);
    }
    cheats_->turnListOff();
}

// toggle() without an argument flips the button and returns the new state, 1 or 2. Which of them
// means on depends on the setting, hence the separate branch for the sorting. The choice is stored
// even when there is no tray yet to sort.
void GameControls::onToggle(ToggleButton& toggle) {
    if (edgesFirstToggle(toggle.theTitle)) {
        const bool on = toggle.toggle() == 2;
        host_.settings().set("settings", kEdgesFirstSetting, on);
        if (SideMenu* tray = host_.sideMenu()) tray->setEdgesFirst(on);
        host_.controlsChanged();
        cheats_->turnListOff();
        return;
    }
    const bool on = toggle.toggle() == 1;
    host_.settings().set("settings", toggle.theTitle, on);
    if (toggle.theTitle == "borderLight")
        for (const PiecePtr& p : host_.PieceGroup())
            if (!p->_correctPos) p->setBorderLight(on);
    // sound needs nothing more: the score asks for it at every placement
    cheats_->turnListOff();
}

void GameControls::turnMenuOff() {
    config_->turnListOff();
    cheats_->turnListOff();
    startShakeCountdown();
}

void GameControls::toggleConfigList() {
    if (config_->currentStatus) {
        config_->turnListOff();
    } else {
        config_->turnListOn();
        cheats_->turnListOff();
    }
}

void GameControls::useCheat(const std::string& code) {
    // Logged ahead of the checks, so a repeated grid, a spot with nothing left to place and a
    // refused request all appear as tries. "Cheat used" is logged by cheatUsed alone.
    host_.logEvent("Try cheat", {{"title", code}});
    // the grid, once shown, stays for the rest of the game: a second use asks nothing;
    // nor does a spot with no loose piece left to place (nothing is granted or counted)
    const bool spotless = code == "spot" && !nextLoosePiece();
    if ((code != "grid" || numCheatsGridUsed == 0) && !spotless) {
        std::weak_ptr<int> alive = alive_;
        host_.tryPurchaseVirtualItem_code(code, [this, alive, code](bool granted) {
            if (alive.expired() || !granted) return;
            if (code == "spot") spot();
            else if (code == "grid") grid();
            else if (code == "mirage") mirage();
        });
    }
    // Done whatever the answer is, and without waiting for it if it comes later.
    cheats_->turnListOff();
    startShakeCountdown();
}

// `counter` is the member belonging to this cheat. Both counts go up before the log and the host's
// notice, so these see the new values: a first spot after one grid logs 1 and 2.
void GameControls::cheatUsed(const std::string& code, int& counter) {
    ++counter;
    ++numCheatsTotalUsed;
    host_.logEvent("Cheat used",
                   {{"title", code}, {"numThisCheatUsed", counter}, {"numTotalCheatsUsed", numCheatsTotalUsed}});
    host_.controlsChanged();
}

bool edgesFirstOn(Settings& settings) { return settings.get("settings", kEdgesFirstSetting) == true; }

PiecePtr GameControls::nextLoosePiece(std::size_t start) const {
    SideMenu* tray = host_.sideMenu();
    // The empty list has to be ruled out before the loop takes a remainder by n. With n = 4 and
    // start = 3 the loop looks at 3, 0, 1, 2.
    if (!tray || !host_.board() || tray->randPieces.empty()) return nullptr;
    const auto& list = tray->randPieces;
    const std::size_t n = list.size();
    for (std::size_t k = 0; k < n; ++k) {
        const PiecePtr& p = list[(start + k) % n];
        if (!p->_correctPos) return p;
    }
    return nullptr;
}

void GameControls::spot() {
    SideMenu* tray = host_.sideMenu();
    // This check also guarantees that the tray exists and its list is not empty, which the lines
    // below rely on.
    if (!nextLoosePiece()) return;  // every piece is placed: nothing to do, nothing counted
    const std::size_t n = tray->randPieces.size();
    // The draw runs from 1 to n and is shifted to an index from 0 to n - 1. The search then goes
    // on to the next loose piece: with four pieces of which only 1 and 2 are loose, starts 3, 0
    // and 1 give piece 1 and start 2 gives piece 2.
    const std::size_t start = std::size_t(host_.random().random(1, std::int64_t(n)) - 1);
    const PiecePtr p = nextLoosePiece(start);
    // a piece held by the finger lets go first, wherever it lies
    if (p->getActiveSide() == tray) p->ChangeSides();
    p->moveToRightPosition();
    cheatUsed("spot", numCheatsSpotUsed);
}

void GameControls::grid() {
    if (Board* board = host_.board())
        if (auto g = board->displayGrid()) g->alpha = kGridAlpha;
    // The count is what makes useCheat skip the request from now on. The mirage has no such check
    // and is requested at every use.
    cheatUsed("grid", numCheatsGridUsed);
}

void GameControls::mirage() {
    if (Board* board = host_.board())
        if (auto pic = board->displayFullImage()) pic->alpha = kMirageAlpha;
    cheatUsed("mirage", numCheatsMirageUsed);
}

void GameControls::startShakeCountdown() {
    // Stopping first keeps at most one countdown pending, however often this is called.
    stopShakeCountdown();
    std::weak_ptr<int> alive = alive_;
    countdown_ = host_.controlTimers().performWithDelay(kShakeCountdownMs, [this, alive] {
        if (alive.expired()) return;
        // The timer has fired, so its handle is dropped before the wiggle. If the buttons are off
        // at this moment there is no wiggle, and the loop rests until the next call to
        // startShakeCountdown.
        countdown_ = {};
        if (host_.buttonsOn()) shake();
    });
}

void GameControls::stopShakeCountdown() {
    if (countdown_) host_.controlTimers().cancel(countdown_);
    countdown_ = {};
    // a wiggle under way stops too, or its last move would start the countdown again
    if (wiggling_) {
        host_.runtime().transitions().cancel(wiggle_);
        wiggling_ = false;
        // A move cut short can leave the button off its place, so it is put back by hand.
        cheats_->x = restX_;
    }
}

bool GameControls::shakeCountdownPending() const {
    return countdown_ && host_.controlTimers().timers().isPending(countdown_);
}

void GameControls::shake() {
    ++shakes_;
    host_.runtime().transitions().cancel(wiggle_);
    cheats_->x = restX_;
    wiggling_ = true;
    shakeStep(0);
}

// Four moves of 50 ms: right, back, right, back; then the countdown begins again.
void GameControls::shakeStep(int n) {
    if (n == 4) {
        // Cleared before the restart, because startShakeCountdown goes through stopShakeCountdown,
        // which would otherwise treat the finished wiggle as still under way.
        wiggling_ = false;
        startShakeCountdown();
        return;
    }
    engine::TransitionParams p;
    // Both targets are counted from restX_ and not from the current x, so repeated wiggles cannot
    // drift. On a content width of 1000, steps 0 and 2 go 15 units to the right, and steps 1 and 3
    // return to rest.
    p.x = n % 2 == 0 ? restX_ + 0.015f * host_.runtime().contentWidth() : restX_;
    p.time = kShakeStepMs;
    std::weak_ptr<int> alive = alive_;
    p.onComplete = [this, alive, n] {
        if (!alive.expired()) shakeStep(n + 1);
    };
    // The handle is replaced at every step, so a cancel reaches the move now running, whose
    // completion would have started the next.
    wiggle_ = host_.runtime().transitions().to(cheats_, std::move(p));
}

void GameControls::describe(nlohmann::json& out) const {
    out["numCheatsSpotUsed"] = numCheatsSpotUsed;
    out["numCheatsGridUsed"] = numCheatsGridUsed;
    out["numCheatsMirageUsed"] = numCheatsMirageUsed;
    out["numCheatsTotalUsed"] = numCheatsTotalUsed;
    out["configOpen"] = config_->currentStatus;
    out["cheatsOpen"] = cheats_->currentStatus;
    out["shakeCountdown"] = shakeCountdownPending();
    out["shakes"] = shakes_;
}

}  // namespace tilsora
