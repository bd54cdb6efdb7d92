#include "game/class-sidemenu.hpp"

#include <algorithm>
#include <cmath>

#include "game/class-piece.hpp"

namespace tilsora {

namespace {

constexpr engine::Color kScrollFill{0, 0, 0, 2};  // practically invisible, yet it takes touches
constexpr int kSwapsPerPiece = 20;
constexpr float kTrayInset = 2;  // units kept between a tray piece and the tray's sides

}  // namespace

bool isEdgePiece(const PiecePtr& p) {
    const PieceSides& s = p->_borders;
    return s.top == 0 || s.bottom == 0 || s.left == 0 || s.right == 0;
}

std::shared_ptr<SideMenu> SideMenu::create(float height, float /*width*/, float leftEdge, float cellHeight,
                                           PuzzleGame& game) {
    auto t = std::make_shared<SideMenu>(Key{}, game);
    t->name = "tray";
    t->left_ = leftEdge;
    t->height_ = height;
    t->width_ = game.runtime().contentWidth() - leftEdge;
    t->margin_ = cellHeight;
    t->step_ = std::floor(2 * cellHeight);
    t->scrollArea_ = std::make_shared<engine::Rect>(t->width_, height);
    t->scrollArea_->fill = kScrollFill;
    t->scrollArea_->x = leftEdge + t->width_ / 2;
    t->scrollArea_->y = height / 2;
    t->scrollArea_->name = "scrollArea";
    SideMenu* raw = t.get();
    t->scrollArea_->onTouch = [raw](engine::TouchEvent& e) { return raw->scrollTouch(e); };
    // a turn away from the user shows what lies above, as on every desktop
    t->scrollArea_->onWheel = [raw](const engine::WheelEvent& e) { return raw->scrollSteps(e.dy); };
    t->insert(t->scrollArea_);
    t->column_ = std::make_shared<engine::Group>();
    t->column_->name = "column";
    t->insert(t->column_);
    return t;
}

SideMenu::SideMenu(Key, PuzzleGame& game) : game_(game) {}

std::vector<PiecePtr> SideMenu::pieces() const {
    std::vector<PiecePtr> out;
    out.reserve(column_->numChildren());
    for (const auto& c : column_->children())
        if (auto p = std::dynamic_pointer_cast<Piece>(c)) out.push_back(std::move(p));
    return out;
}

void SideMenu::AddAllPieces(std::vector<PiecePtr>& list) {
    engine::Random& random = game_.random();
    random.seed(std::uint32_t(std::int64_t(game_.runtime().clock().epochSeconds())));
    const std::int64_t n = std::int64_t(list.size());
    for (std::int64_t k = 0; k < kSwapsPerPiece * n; ++k) {
        const std::int64_t a = random.random(1, n), b = random.random(1, n);
        std::swap(list[std::size_t(a - 1)], list[std::size_t(b - 1)]);
    }
    measureReach(list);
    // the column may sort the edges up; the shuffled list itself stays as it is
    std::vector<PiecePtr> fill = list;
    if (edgesFirst_) std::stable_partition(fill.begin(), fill.end(), isEdgePiece);
    for (std::int64_t i = 1; i <= n; ++i) {
        fill[std::size_t(i - 1)]->y = float(2 * i);
        addPiece(fill[std::size_t(i - 1)], true);
    }
    if (n > 0) {
        const PiecePtr& last = fill.back();
        last->y = height_ - margin_ - offset();
        respace(last);
    }
    randPieces = list;
}

// How far the widest piece reaches from its centre, whichever way it is turned: the
// column's line keeps every piece inside the tray's right edge.
void SideMenu::measureReach(const std::vector<PiecePtr>& list) {
    reach_ = 0;
    for (const PiecePtr& p : list) {
        const engine::Bounds b = p->contentBounds();
        if (b.empty()) continue;
        const engine::Vec2 c = p->localToContent(0, 0);
        reach_ = std::max({reach_, b.xMax - c.x, c.x - b.xMin, b.yMax - c.y, c.y - b.yMin});
    }
    // A piece wider than the tray is shown smaller while it lies there, so that no piece of
    // the column reaches over the board's frame or the clock's row left of the tray.
    scale_ = reach_ > 0 ? std::clamp((width_ / 2 - kTrayInset) / reach_, 0.1f, 1.0f) : 1.0f;
}

void SideMenu::restorePieces(const std::vector<PiecePtr>& all, const std::vector<PiecePtr>& column, float firstY,
                             float offset) {
    measureReach(all);
    stopScroll();
    column_->y = offset;
    const float x = lineX();
    for (std::size_t k = 0; k < column.size(); ++k) {
        const PiecePtr& p = column[k];
        p->setActiveSide(this);
        p->x = x;
        p->y = firstY + float(k) * step_;
        p->xScale = p->yScale = scale_;
        column_->insert(p);
    }
    randPieces = all;
    restTop_ = firstY;
    scrollTarget_ = offset;
    if (!column.empty()) respace(column.front());
}

void SideMenu::setEdgesFirst(bool on) {
    edgesFirst_ = on;
    std::vector<PiecePtr> order = pieces();
    if (order.empty()) return;
    if (on) {
        std::stable_partition(order.begin(), order.end(), isEdgePiece);
    } else {
        std::map<const Piece*, std::size_t> rank;
        for (std::size_t k = 0; k < randPieces.size(); ++k) rank[randPieces[k].get()] = k;
        std::stable_sort(order.begin(), order.end(), [&rank](const PiecePtr& a, const PiecePtr& b) {
            return rank[a.get()] < rank[b.get()];
        });
    }
    // the same places, now taken in the new order
    const float top = restTop_;
    for (const PiecePtr& p : order) column_->insert(p);  // to the end, in order
    respaceFrom(top);
}

void SideMenu::addPiece(const PiecePtr& piece, bool skipRespacing) {
    piece->setActiveSide(this);
    if (column_->numChildren() == 0) {
        stopScroll();
        column_->y = 0;
        column_->insert(piece);
    } else {
        // the first slot whose piece lies, on screen, at or below the new piece
        std::size_t slot = column_->numChildren();
        for (std::size_t k = 0; k < column_->numChildren(); ++k)
            if (column_->child(k)->y + offset() >= piece->y) {
                slot = k;
                break;
            }
        piece->y -= offset();
        column_->insert(slot, piece);
    }
    if (!skipRespacing) respace(piece);
}

void SideMenu::removePiece(const PiecePtr& piece) {
    if (auto g = glides_.find(piece.get()); g != glides_.end()) {
        game_.runtime().transitions().cancel(g->second);
        glides_.erase(g);
    }
    if (piece->parent() == column_.get()) {
        piece->y += offset();
        column_->remove(piece.get());
    }
    piece->setActiveSide(nullptr);
    setPieceScale(piece, 1);  // full size again on the board
    if (dragged_ == piece) dragged_.reset();
    if (column_->numChildren() > 0) respace(std::static_pointer_cast<Piece>(column_->child(0)));
}

void SideMenu::respace(const PiecePtr& anchor) {
    const std::size_t n = column_->numChildren();
    if (n == 0) return;
    int k = column_->indexOf(anchor.get());
    if (k < 0) k = int(n) - 1;
    respaceFrom(anchor->y - float(k) * step_);
}

void SideMenu::respaceFrom(float y0) {
    const std::size_t n = column_->numChildren();
    if (n == 0) return;
    restTop_ = y0;
    const float x = lineX();
    // where each piece comes to rest: the bounce is judged by those places, not by where
    // pieces still gliding happen to be, so the column ends exactly at the margin
    auto restY = [&](std::size_t i) {
        const engine::DisplayObject* o = column_->child(i).get();
        return o == dragged_.get() ? o->y : y0 + float(i) * step_;
    };
    if (!dragged_) {
        // the bottom rule wins: a short column gathers at the bottom of the tray
        const float b = restY(n - 1) + offset() - (height_ - margin_);
        if (b < 0) {
            scrollTo(offset() - b);
        } else {
            const float t = restY(0) + offset() - margin_;
            if (t > 0) scrollTo(offset() - t);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        auto p = std::static_pointer_cast<Piece>(column_->child(i));
        if (p == dragged_) continue;
        glide(p, x, restY(i));
    }
}

float SideMenu::restingOffset() const {
    return game_.runtime().transitions().isRunning(scroll_) ? scrollTarget_ : column_->y;
}

void SideMenu::bounce() {
    // judged by where the pieces come to rest: some may still be gliding there
    respaceFrom(restTop_);
}

bool SideMenu::scrollSteps(float steps) {
    // as a drag of the column would, and not while a finger holds it or a piece
    if (!game_.buttonsOn() || scrolling_ || dragged_ || column_->numChildren() == 0 || steps == 0) return false;
    // from where a scroll under way was heading, so quick turns add up
    const float from = restingOffset();
    stopScroll();
    column_->y = from + steps * step_;
    bounce();
    return true;
}

bool SideMenu::scrollByKey(const std::string& key) {
    // a page is the tray's height less one piece, at least one piece
    const float page = std::max(1.0f, std::floor((height_ - margin_) / step_) - 1);
    if (key == "Up") return scrollSteps(1);
    if (key == "Down") return scrollSteps(-1);
    if (key == "PageUp") return scrollSteps(page);
    if (key == "PageDown") return scrollSteps(-page);
    return false;
}

float SideMenu::lineX() const {
    // The tray's centre line, moved left just as far as the widest piece needs so as not to
    // be cut by the tray's right edge, but always right of its left edge (a piece let go on
    // the line stays in the tray).
    const float centre = left_ + width_ / 2;
    const float fits = left_ + width_ - reach_ * scale_;
    return std::max(std::min(centre, fits), left_ + 1);
}

void SideMenu::glide(const PiecePtr& piece, float x, float y) {
    engine::Transitions& tr = game_.runtime().transitions();
    auto& slot = glides_[piece.get()];
    tr.cancel(slot);
    engine::TransitionParams params;
    params.x = x;
    params.y = y;
    params.xScale = scale_;
    params.yScale = scale_;
    params.time = kGlideMs;
    slot = tr.to(piece, std::move(params));
}

void SideMenu::setPieceScale(const PiecePtr& piece, float scale) {
    if (piece->xScale == scale && piece->yScale == scale) return;
    if (auto g = glides_.find(piece.get()); g != glides_.end()) {
        game_.runtime().transitions().cancel(g->second);
        glides_.erase(g);
    }
    piece->xScale = piece->yScale = scale;
}

void SideMenu::scrollTo(float target) {
    engine::Transitions& tr = game_.runtime().transitions();
    tr.cancel(scroll_);
    scrollTarget_ = target;
    engine::TransitionParams params;
    params.y = target;
    params.time = kGlideMs;
    scroll_ = tr.to(column_, std::move(params));
}

void SideMenu::stopScroll() { game_.runtime().transitions().cancel(scroll_); }

void SideMenu::userStartedMovingPiece(const PiecePtr& piece) {
    dragged_ = piece;
    respaceRequested_ = true;
    if (auto g = glides_.find(piece.get()); g != glides_.end()) game_.runtime().transitions().cancel(g->second);
}

void SideMenu::userIsMovingPiece(const PiecePtr& piece) {
    piece->updatePieceMovingPosition();
    if (piece->x > left_) {
        setPieceScale(piece, scale_);
        if (respaceRequested_) {
            respace(piece);
            respaceRequested_ = false;
        }
        // a vertical drag over the tray scrolls the whole column with the piece
        const float dy = piece->lastMovement().y;
        piece->y -= dy;
        stopScroll();
        column_->y += dy;
    } else {
        setPieceScale(piece, 1);  // over the board a piece shows its real size
        respaceRequested_ = true;  // once it comes back over the tray
    }
}

void SideMenu::userFinishedMovingPiece(const PiecePtr& piece) {
    dragged_.reset();
    respaceRequested_ = false;
    if (piece->x <= left_) piece->ChangeSides();
    else respace(piece);
}

bool SideMenu::scrollTouch(engine::TouchEvent& e) {
    using engine::TouchPhase;
    if (e.phase == TouchPhase::Began) {
        if (!game_.buttonsOn()) return false;
        game_.runtime().touches().setFocus(scrollArea_.get(), e.id);
        scrolling_ = true;
        scrollTouchId_ = e.id;
        scrollLastY_ = e.y;
        stopScroll();
        return true;
    }
    if (!scrolling_ || e.id != scrollTouchId_) return false;
    if (e.phase == TouchPhase::Moved) {
        if (!game_.buttonsOn()) return false;
        column_->y += e.y - scrollLastY_;
        scrollLastY_ = e.y;
        return true;
    }
    scrolling_ = false;
    game_.runtime().touches().setFocus(nullptr, e.id);
    bounce();
    return true;
}

}  // namespace tilsora
