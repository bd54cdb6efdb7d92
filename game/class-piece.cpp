#include "game/class-piece.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "game/class-board.hpp"
#include "game/class-sidemenu.hpp"

namespace tilsora {

namespace {

constexpr float kShapeSize = 180.0f;     // pixels of the shape images
constexpr float kExtraFactor = 1.8f;     // the shape square is 1.8 cells wide
constexpr float kHitHalf = 0.4f;         // of the extra size: 0.72 of a cell each way
constexpr float kSnapTolerance = 0.2f;   // of the cell width, on both axes
constexpr double kTapMs = 200, kTapMsApple = 100;
constexpr float kTapSlack = 2;           // units the finger may slide sideways in a tap
constexpr double kTurnMs = 100;
constexpr double kFlashRiseMs = 100, kFlashFallMs = 300;
constexpr engine::Color kFlashGrey{200, 200, 200, 255};


double cross3(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

}  // namespace

std::shared_ptr<engine::Image> makePieceImage(engine::Runtime& rt, const std::string& path, float w, float h,
                                              engine::Vec2 decodeFor) {
    // the pieces, the board and the pause scene ask for one decode and share its texture
    if (engine::Display* d = rt.display()) {
        if (decodeFor.x > 0 && decodeFor.y > 0) return d->newImageRect(path, w, h, decodeFor.x, decodeFor.y);
        return d->newImageRect(path, w, h, engine::ImageDecode::Whole);
    }
    // without a renderer (logic-only runtime) the image is a plain record
    auto img = std::make_shared<engine::Image>();
    img->requestedPath = img->path = path;
    img->width = w;
    img->height = h;
    return img;
}

std::vector<int> triangulatePiece(const std::vector<engine::Vec2>& poly) {
    using engine::Vec2;
    std::vector<int> out;
    const int n = int(poly.size());
    if (n < 3) return out;
    double area2 = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2 a = poly[std::size_t(i)], b = poly[std::size_t((i + 1) % n)];
        area2 += double(a.x) * b.y - double(b.x) * a.y;
    }
    const double sign = area2 < 0 ? -1 : 1;  // work as if counter-clockwise
    const std::size_t N = std::size_t(n);
    std::vector<int> prev(N), next(N);
    for (int i = 0; i < n; ++i) {
        prev[std::size_t(i)] = (i + n - 1) % n;
        next[std::size_t(i)] = (i + 1) % n;
    }
    std::vector<char> alive(N, 1);
    std::vector<double> cost(N);
    std::vector<char> convex(N);
    auto P = [&](int i) { return poly[std::size_t(i)]; };
    // an ear is valid when its corner turns the polygon's way and no other vertex lies in it;
    // in a simple polygon only a corner that does not turn the polygon's way can lie in an
    // ear, so the others are skipped (most of a piece's outline is convex)
    auto turnAt = [&](int v) {
        const double turn = sign * cross3(P(prev[std::size_t(v)]), P(v), P(next[std::size_t(v)]));
        return char(turn > 0 ? 2 : (turn == 0 ? 1 : 0));
    };
    // (cutting an ear only ever makes its neighbours' corners sharper, so a corner once
    // convex stays so and the list of the others only shrinks)
    std::vector<int> reflex;
    for (int i = 0; i < n; ++i) {
        convex[std::size_t(i)] = turnAt(i);
        if (convex[std::size_t(i)] != 2) reflex.push_back(i);
    }
    auto evaluate = [&](int v) {
        const int a = prev[std::size_t(v)], c = next[std::size_t(v)];
        convex[std::size_t(v)] = turnAt(v);
        cost[std::size_t(v)] = -1;
        if (!convex[std::size_t(v)]) return;
        const Vec2 pa = P(a), pb = P(v), pc = P(c);
        for (const int k : reflex) {
            if (!alive[std::size_t(k)] || convex[std::size_t(k)] == 2 || k == a || k == v || k == c) continue;
            const Vec2 p = P(k);
            if ((p.x == pa.x && p.y == pa.y) || (p.x == pb.x && p.y == pb.y) || (p.x == pc.x && p.y == pc.y)) continue;
            if (sign * cross3(pa, pb, p) >= 0 && sign * cross3(pb, pc, p) >= 0 && sign * cross3(pc, pa, p) >= 0) return;
        }
        const float w = std::max({pa.x, pb.x, pc.x}) - std::min({pa.x, pb.x, pc.x});
        const float h = std::max({pa.y, pb.y, pc.y}) - std::min({pa.y, pb.y, pc.y});
        cost[std::size_t(v)] = double(w) * h;
    };
    for (int i = 0; i < n; ++i) evaluate(i);
    int left = n, start = 0;
    out.reserve(std::size_t(3 * (n - 2)));
    while (left > 3) {
        // the cheapest proper ear; a collinear corner only when nothing else is left
        int best = -1;
        for (int pass = 2; pass >= 1 && best < 0; --pass) {
            int v = start;
            for (int k = 0; k < left; ++k, v = next[std::size_t(v)])
                if (convex[std::size_t(v)] == pass && cost[std::size_t(v)] >= 0 &&
                    (best < 0 || cost[std::size_t(v)] < cost[std::size_t(best)]))
                    best = v;
        }
        if (best < 0) break;  // not a simple polygon: keep what was cut
        const int a = prev[std::size_t(best)], c = next[std::size_t(best)];
        out.insert(out.end(), {a, best, c});
        next[std::size_t(a)] = c;
        prev[std::size_t(c)] = a;
        alive[std::size_t(best)] = 0;
        --left;
        start = a;
        evaluate(a);
        evaluate(c);
        if (reflex.size() > 8)
            std::erase_if(reflex, [&](int k) { return !alive[std::size_t(k)] || convex[std::size_t(k)] == 2; });
    }
    if (left == 3) {
        const int a = start, b = next[std::size_t(a)], c = next[std::size_t(b)];
        out.insert(out.end(), {a, b, c});
    }
    engine::spreadTriangles(out.data(), out.size());  // no two in a row share an edge
    return out;
}

std::string pieceMaskPath(const std::string& code) { return "images/masks/Mask - " + code + ".png"; }
std::string pieceOutlinePath(const std::string& code) { return "images/borders/Border - " + code + ".png"; }

std::shared_ptr<const engine::Mask> PieceMasks::get(const PieceSides& sides) {
    const std::string code = pieceCode(sides);
    auto& slot = masks_[code];
    if (!slot) {
        auto m = std::make_shared<engine::Mask>();
        for (const ShapePoint& p : pieceOutline(sides)) m->outline.push_back({p.x, p.y});
        m->triangles = triangulatePiece(m->outline);
        m->width = kShapeSize;
        m->height = kShapeSize;
        slot = std::move(m);
    }
    return slot;
}

std::shared_ptr<const engine::Mask> PieceMasks::outlineBand(const PieceSides& sides) {
    // The outline image's ink (a dark contour on the cut and a light bevel inside it) has
    // texel centres up to 1.7 units outside the cut and 3.1 inside; each texel reaches
    // another 0.71 units to its corners, and the band's points may move as far again onto
    // texel corners when it is drawn as triangles.
    constexpr float kInkOutside = 3.2f, kInkInside = 4.6f;
    auto& slot = bands_[pieceCode(sides)];
    if (!slot) slot = engine::Mask::bandAround(get(sides)->outline, kInkOutside, kInkInside, kShapeSize, kShapeSize);
    return slot;
}

std::shared_ptr<const engine::Mask> PieceMasks::shifted(const engine::Mask& mask, float dx, float dy) {
    auto m = std::make_shared<engine::Mask>(mask);
    for (auto& p : m->outline) p = {p.x + dx, p.y + dy};
    return m;
}

std::shared_ptr<Piece> Piece::create(int i, int j, PuzzleGame& game, const PieceSides& sides, bool /*vertical*/,
                                     float rotation) {
    auto p = std::make_shared<Piece>(Key{}, game);
    p->_i = i;
    p->_j = j;
    p->name = "piece-" + std::to_string(i) + "-" + std::to_string(j);
    const float cw = game.pieceSizeX(), ch = game.pieceSizeY();
    const int cols = game.puzzleXpieces(), rows = game.puzzleYpieces();
    p->pieceRightSizeX = cw;
    p->pieceRightSizeY = ch;
    p->pieceExtraSizeX = kExtraFactor * cw;
    p->pieceExtraSizeY = kExtraFactor * ch;
    p->_borders = sides;
    p->pieceCode = tilsora::pieceCode(sides);
    p->mask_ = game.pieceMasks().get(sides);
    engine::Runtime& rt = game.runtime();

    // The one picture file, at the displayed picture's size, placed so the cell's centre
    // lies on the piece's origin; the mask is centred on that origin.
    const std::string picturePath = game.picturePath();
    p->picture_ = makePieceImage(rt, picturePath, cw * float(cols), ch * float(rows), game.pictureDecodeSize());
    p->picture_->x = (float(cols - 1) / 2 - float(i - 1)) * cw;
    p->picture_->y = (float(rows - 1) / 2 - float(j - 1)) * ch;
    p->picture_->mask = p->mask_;
    p->picture_->maskX = -p->picture_->x;
    p->picture_->maskY = -p->picture_->y;
    p->picture_->maskScaleX = p->pieceExtraSizeX / kShapeSize;
    p->picture_->maskScaleY = p->pieceExtraSizeY / kShapeSize;
    p->picture_->name = "picture";
    p->insert(p->picture_);

    p->outline_ = makePieceImage(rt, game.resourcePath(pieceOutlinePath(p->pieceCode)), p->pieceExtraSizeX,
                            p->pieceExtraSizeY);
    p->outline_->mask = game.pieceMasks().outlineBand(sides);
    p->outline_->maskScaleX = p->pieceExtraSizeX / kShapeSize;
    p->outline_->maskScaleY = p->pieceExtraSizeY / kShapeSize;
    p->outline_->alpha = game.borderLight() ? kOutlineLight : kOutlineStrong;
    p->outline_->name = "outline";
    p->insert(p->outline_);

    if (Board* board = game.board()) {
        p->_xCorrect = board->getZeroX() + float(i - 1) * cw;
        p->_yCorrect = board->getZeroY() + float(j - 1) * ch;
    }
    p->rotation = std::fmod(rotation, 360.0f);
    p->fastRotation = int(std::lround(p->rotation)) % 360;
    p->tapEnabled_ = rotation != 0;  // a turning level gives 180, 270 or 360, never 0

    Piece* raw = p.get();
    p->onTouch = [raw](engine::TouchEvent& e) { return raw->touch(e); };
    return p;
}

Piece::Piece(Key, PuzzleGame& game) : game_(game) {}

Piece::~Piece() = default;

bool Piece::touch(engine::TouchEvent& e) {
    using engine::TouchPhase;
    if (e.phase == TouchPhase::Began) {
        if (!game_.buttonsOn() || _correctPos) return false;
        // the centre in content coordinates: the position plus the group's offset
        const engine::Vec2 c = parent() ? parent()->localToContent(x, y) : engine::Vec2{x, y};
        // as large as the piece is shown (the tray shows pieces wider than itself smaller)
        const float hitX = kHitHalf * pieceExtraSizeX * std::fabs(xScale), hitY = kHitHalf * pieceExtraSizeY * std::fabs(yScale);
        if (!(std::fabs(e.x - c.x) < hitX && std::fabs(e.y - c.y) < hitY)) return false;
        game_.runtime().touches().setFocus(this, e.id);
        dragging_ = true;
        touchId_ = e.id;
        touchPrev_ = touchNow_ = {e.x, e.y};
        lastMovement_ = {};
        game_.turnMenuOff();
        auto me = self();
        if (activeSide_) activeSide_->userStartedMovingPiece(me);
        if (tapEnabled_) {
            tapStartTime_ = e.time;
            tapStartX_ = e.x;
        }
        return true;
    }
    if (!dragging_ || e.id != touchId_) return false;
    if (e.phase == TouchPhase::Moved) {
        if (!game_.buttonsOn()) return false;
        touchPrev_ = touchNow_;
        touchNow_ = {e.x, e.y};
        auto me = self();
        if (activeSide_) activeSide_->userIsMovingPiece(me);
        return true;
    }
    // ended or cancelled: a drag the piece accepted always finishes, even when the game
    // stopped taking input meanwhile, so the piece never stays stranded mid-drag
    auto me = self();
    release();
    const double limit = game_.isApple() ? kTapMsApple : kTapMs;
    if (tapEnabled_ && game_.buttonsOn() && e.time - tapStartTime_ <= limit && std::fabs(e.x - tapStartX_) <= kTapSlack)
        turnQuarter();
    keepInView();
    if (activeSide_) activeSide_->userFinishedMovingPiece(me);
    game_.pieceLetGo(*this);
    return true;
}

// A mouse can carry a piece past the window's edge, and a piece left lying there could
// never be picked up again: it is let go with its centre at the edge of the screen instead.
void Piece::keepInView() {
    const engine::DisplayObject* holder = parent();
    if (!holder) return;
    const engine::Runtime& rt = game_.runtime();
    const engine::Vec2 c = holder->localToContent(x, y);
    const engine::Vec2 in{std::clamp(c.x, 0.0f, rt.contentWidth()), std::clamp(c.y, 0.0f, rt.contentHeight())};
    if (in.x == c.x && in.y == c.y) return;
    const engine::Vec2 local = holder->contentToLocal(in.x, in.y);
    x = local.x;
    y = local.y;
}

void Piece::release() {
    if (!dragging_) return;
    dragging_ = false;
    game_.runtime().touches().setFocus(nullptr, touchId_);
}

void Piece::turnQuarter() {
    // counted from the logical angle, so quick taps add up while the animations overlap
    if (fastRotation == 0) rotation = 0;
    engine::Transitions& tr = game_.runtime().transitions();
    tr.cancel(turn_);
    engine::TransitionParams turn;
    turn.rotation = float(fastRotation + 90);
    turn.time = kTurnMs;
    turn_ = tr.to(self(), std::move(turn));
    fastRotation = (fastRotation + 90) % 360;
}

void Piece::updatePieceMovingPosition() {
    lastMovement_ = {touchNow_.x - touchPrev_.x, touchNow_.y - touchPrev_.y};
    x += lastMovement_.x;
    y += lastMovement_.y;
    touchPrev_ = touchNow_;  // a second call in the same event moves nothing more
}

void Piece::ChangeSides() {
    Board* board = game_.board();
    SideMenu* tray = game_.sideMenu();
    if (!board || !tray) return;
    auto me = self();
    if (activeSide_ == board) {
        board->removePiece(me);
        tray->addPiece(me, false);
    } else {
        tray->removePiece(me);
        board->addPiece(me);
    }
}

bool Piece::isRightPosition() {
    if (_correctPos || fastRotation != 0) return false;
    const float dx = x - pieceRightSizeX / 2 - _xCorrect;
    const float dy = y - pieceRightSizeY / 2 - _yCorrect;
    const float tol = kSnapTolerance * pieceRightSizeX;  // the width serves both axes
    if (!(-tol < dx && dx < tol && -tol < dy && dy < tol)) return false;
    moveToRightPosition();
    return true;
}

void Piece::moveToRightPosition() {
    if (_correctPos) return;
    engine::Runtime& rt = game_.runtime();
    engine::Transitions& tr = rt.transitions();
    const float tx = targetX(), ty = targetY();
    const double t = std::hypot(double(tx - x), double(ty - y)) / 3;
    auto me = self();
    tr.cancel(turn_);
    tr.cancel(glide_);
    rotation = 0;
    fastRotation = 0;
    engine::TransitionParams glide;
    glide.x = tx;
    glide.y = ty;
    glide.time = t;
    glide_ = tr.to(me, std::move(glide));
    _correctPos = true;
    release();
    onTouch = nullptr;

    flash_ = std::make_shared<engine::Rect>(pieceExtraSizeX, pieceExtraSizeY);
    flash_->fill = kFlashGrey;
    flash_->mask = mask_;
    flash_->maskScaleX = pieceExtraSizeX / kShapeSize;
    flash_->maskScaleY = pieceExtraSizeY / kShapeSize;
    flash_->alpha = 0;
    flash_->name = "flash";
    insert(flash_);
    engine::TransitionParams rise, fall;
    rise.alpha = 0.8f;
    rise.time = kFlashRiseMs;
    rise.delay = t;
    fall.alpha = 0.0f;
    fall.time = kFlashFallMs;
    fall.delay = t + kFlashRiseMs;
    tr.to(flash_, std::move(rise));
    tr.to(flash_, std::move(fall));

    std::weak_ptr<Piece> weak = me;
    rt.timers().performWithDelay(t + kFlashRiseMs, [weak] {
        auto p = weak.lock();
        if (!p) return;
        p->outline_->alpha = 0;
        if (Board* board = p->game_.board()) board->gotRightPosition(p, p->x, p->y);
    });
    rt.timers().performWithDelay(t + kFlashRiseMs + kFlashFallMs, [weak] {
        auto p = weak.lock();
        if (!p || !p->flash_) return;
        p->flash_->removeSelf();
        p->flash_.reset();
    });
}

void Piece::placeAtOnce() {
    engine::Transitions& tr = game_.runtime().transitions();
    tr.cancel(turn_);
    tr.cancel(glide_);
    release();
    x = targetX();
    y = targetY();
    rotation = 0;
    fastRotation = 0;
    _correctPos = true;
    onTouch = nullptr;
    if (outline_) outline_->alpha = 0;
}

void Piece::setBorderLight(bool light) {
    if (_correctPos) return;  // placed pieces show no outline
    outline_->alpha = light ? kOutlineLight : kOutlineStrong;
}

void Piece::describe(nlohmann::json& out) const {
    out["_i"] = _i;
    out["_j"] = _j;
    out["pieceCode"] = pieceCode;
    out["_xCorrect"] = _xCorrect;
    out["_yCorrect"] = _yCorrect;
    out["pieceRightSizeX"] = pieceRightSizeX;
    out["pieceRightSizeY"] = pieceRightSizeY;
    out["_correctPos"] = _correctPos;
    out["fastRotation"] = fastRotation;
    out["side"] = activeSide_ ? nlohmann::json(activeSide_->sideName()) : nlohmann::json();
}

}  // namespace tilsora
