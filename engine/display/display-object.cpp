/*
 * Keeps the display tree consistent and answers where its objects are on screen. Groups own their
 * children through shared pointers while a child points back with a plain parent pointer, so the
 * insert, remove and destroy paths below keep the two in step. Placement is worked out on demand
 * by multiplying local transforms up the parent chain, and bounds, hit tests and clip tests all
 * build on that product. Text sizes itself from its metrics, and followScreenEdges moves or
 * stretches pinned objects after the screen changes shape.
 */
#include "engine/display/display-object.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Group: return "group";
        case Kind::Image: return "image";
        case Kind::Rect: return "rect";
        case Kind::RoundedRect: return "roundedRect";
        case Kind::Circle: return "circle";
        case Kind::Line: return "line";
        case Kind::Text: return "text";
    }
    return "?";
}

std::shared_ptr<const Mask> Mask::fromPolygon(std::vector<Vec2> outline, float width, float height) {
    auto m = std::make_shared<Mask>();
    // Must run before the move below empties outline; the indices stay valid because the points
    // keep their order.
    m->triangles = triangulate(outline);
    m->outline = std::move(outline);
    m->width = width;
    m->height = height;
    return m;
}

// Changes the anchor only. x and y stay, so a sized object shifts on screen: 100 wide at x = 200,
// it spans 150..250 with Center and 200..300 with TopLeft.
void DisplayObject::setReferencePoint(ReferencePoint point) {
    switch (point) {
        case ReferencePoint::Center: anchorX = 0.5f; anchorY = 0.5f; break;
        case ReferencePoint::TopLeft: anchorX = 0; anchorY = 0; break;
        case ReferencePoint::TopCenter: anchorX = 0.5f; anchorY = 0; break;
        case ReferencePoint::TopRight: anchorX = 1; anchorY = 0; break;
        case ReferencePoint::CenterLeft: anchorX = 0; anchorY = 0.5f; break;
        case ReferencePoint::CenterRight: anchorX = 1; anchorY = 0.5f; break;
        case ReferencePoint::BottomLeft: anchorX = 0; anchorY = 1; break;
        case ReferencePoint::BottomCenter: anchorX = 0.5f; anchorY = 1; break;
        case ReferencePoint::BottomRight: anchorX = 1; anchorY = 1; break;
    }
}

// The parent may hold the last reference, so this object can be gone when remove returns; nothing
// may touch its members after that call.
void DisplayObject::removeSelf() {
    if (parent_) parent_->remove(this);
}

void DisplayObject::toFront() {
    if (!parent_) return;
    auto self = shared_from_this();
    parent_->insert(self);
}

void DisplayObject::toBack() {
    if (!parent_) return;
    auto self = shared_from_this();
    parent_->insert(0, self);
}

// Own points are scaled first, then turned, then moved. With xScale 2, rotation 90 and position
// (10, 0), the point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
Affine DisplayObject::localTransform() const {
    Affine t = Affine::translate(x, y);
    if (rotation != 0) {
        // A zero rotation never gets here, so the kept sine and cosine stay those of the last
        // non-zero angle and are still good if it returns.
        if (rotation != turnOf_) {
            const Affine turn = Affine::rotateDegrees(rotation);
            turnOf_ = rotation;
            turnCos_ = turn.a;
            turnSin_ = turn.b;
        }
        t = t * Affine{turnCos_, turnSin_, -turnSin_, turnCos_, 0, 0};
    }
    if (xScale != 1 || yScale != 1) t = t * Affine::scale(xScale, yScale);
    return t;
}

Affine DisplayObject::contentTransform() const {
    Affine t = localTransform();
    for (const Group* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
    return t;
}

// toContent already includes obj's own local transform. A hidden object drops its whole subtree
// from the bounds.
static void addSubtreeBounds(const DisplayObject& obj, const Affine& toContent, Bounds& out) {
    if (!obj.isVisible) return;
    out.addBounds(toContent.mapBounds(obj.localBounds()));
    if (obj.kind() == Kind::Group) {
        for (const auto& c : static_cast<const Group&>(obj).children())
            addSubtreeBounds(*c, toContent * c->localTransform(), out);
    }
}

// The starting object is measured even when it is hidden itself; only hidden descendants are left
// out. Group clips are not applied.
Bounds DisplayObject::contentBounds() const {
    Bounds b;
    const Affine t = contentTransform();
    b.addBounds(t.mapBounds(localBounds()));
    if (kind_ == Kind::Group) {
        for (const auto& c : static_cast<const Group*>(this)->children())
            addSubtreeBounds(*c, t * c->localTransform(), b);
    }
    return b;
}

// The point is taken back into own coordinates, so a turned rectangle is tested by its true shape
// rather than its box on screen. Visibility is not looked at here, and empty bounds, as a plain
// group has, are never hit.
bool DisplayObject::hitTest(Vec2 contentPoint) const {
    const Bounds local = localBounds();
    if (local.empty()) return false;
    const Vec2 p = contentTransform().inverse().apply(contentPoint);
    return local.contains(p);
}

bool DisplayObject::isEffectivelyVisible() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->isVisible) return false;
    return true;
}

void DisplayObject::describe(nlohmann::json&) const {}

// Children held elsewhere outlive the group, and their parent pointer would otherwise dangle.
Group::~Group() {
    for (auto& c : children_) c->parent_ = nullptr;
}

void Group::insert(const ObjectPtr& child) { insert(children_.size(), child); }

void Group::insert(std::size_t index, const ObjectPtr& child) {
    if (!child || child.get() == this) return;
    ObjectPtr keep = child;  // the old parent may hold the last reference
    if (child->parent_) {
        Group* old = child->parent_;
        const int at = old->indexOf(child.get());
        // Taking the child out shifts later siblings down by one. In A B C, insert(2, A) lowers
        // index to 1, giving B A C: A still lands before C, which stood at 2.
        if (old == this && at >= 0 && std::size_t(at) < index) --index;
        old->remove(child.get());
    }
    // Clamped after the removal, since the list may just have become shorter.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + std::ptrdiff_t(index), keep);
    keep->parent_ = this;
}

// The parent pointer is cleared before the erase because the erase may destroy the child. An
// object that is not a child here is ignored.
void Group::remove(const DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const ObjectPtr& c) { return c.get() == child; });
    if (it == children_.end()) return;
    (*it)->parent_ = nullptr;
    children_.erase(it);
}

void Group::removeAll() {
    for (auto& c : children_) c->parent_ = nullptr;
    children_.clear();
}

int Group::indexOf(const DisplayObject* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return int(i);
    return -1;
}

// A child is compared before its own subtree is searched, so the first match in draw order wins.
// This group's own name is not compared.
ObjectPtr Group::findByName(const std::string& wanted) const {
    for (const auto& c : children_) {
        if (c->name == wanted) return c;
        if (c->kind() == Kind::Group)
            if (auto hit = static_cast<const Group&>(*c).findByName(wanted)) return hit;
    }
    return nullptr;
}

bool Group::insideClips(Vec2 p) const {
    for (const Group* g = this; g; g = g->parent())
        if (g->clips() && g->clipsTouches && !g->contentTransform().mapBounds(g->clip).contains(p)) return false;
    return true;
}

Bounds SizedObject::localBounds() const {
    Bounds b;
    const Vec2 o = origin();
    b.add(o);
    b.add({o.x + width, o.y + height});
    return b;
}

Bounds Line::localBounds() const {
    Bounds b;
    for (auto p : points) b.add(p);
    return b;
}

Bounds Image::localBounds() const {
    if (!mask) return SizedObject::localBounds();
    // Masked: the outline, placed about the image's centre; clipped to the image.
    const Vec2 o = origin();
    // The mask follows the image's centre whatever the anchor. For a centred image 100 wide, an
    // outline from -90 to 90 at scale 0.5 with maskX 20 spans -25..65, cut to -25..50.
    const float cx = o.x + width / 2 + maskX, cy = o.y + height / 2 + maskY;
    Bounds m;
    for (auto p : mask->outline) m.add({cx + p.x * maskScaleX, cy + p.y * maskScaleY});
    const Bounds img = SizedObject::localBounds();
    Bounds out;
    // With no overlap the bounds stay empty, so hitTest refuses every point.
    if (!m.intersects(img)) return out;
    out.add({std::max(m.xMin, img.xMin), std::max(m.yMin, img.yMin)});
    out.add({std::min(m.xMax, img.xMax), std::min(m.yMax, img.yMax)});
    return out;
}

Text::Text(std::string text, TextStyle style, std::shared_ptr<const TextMetrics> metrics)
    : SizedObject(Kind::Text), text_(std::move(text)), style_(std::move(style)), metrics_(std::move(metrics)) {
    remeasure();
}

void Text::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    remeasure();
}

void Text::setStyle(TextStyle style) {
    style_ = std::move(style);
    remeasure();
}

// Overwrites width and height, so a size set by hand lasts only until the next measuring. Without
// metrics the size is left as it was.
void Text::remeasure() {
    if (!metrics_) return;
    const Vec2 size = metrics_->measure(text_, style_);
    width = size.x;
    height = size.y;
}

void forEachInTree(const ObjectPtr& root, const std::function<void(const ObjectPtr&)>& fn) {
    if (!root) return;
    fn(root);
    if (root->kind() == Kind::Group) {
        // copy: the callback may change the tree
        const auto kids = static_cast<const Group&>(*root).children();
        // The copy also holds references: a child the callback removes stays alive and is still
        // visited. Children that fn adds to root itself are visited too, as the copy is taken
        // after that call.
        for (const auto& c : kids) forEachInTree(c, fn);
    }
}

namespace {

// One axis of a pinned object: its position (and size, when it stretches) follows the edges.
void followAxis(DisplayObject& o, bool low, bool high, float dLow, float dHigh, float parentScale, bool across) {
    if (!low && !high) return;
    // Edge movements come in content units and positions are in the parent's: under a parent
    // scaled by 2, an edge moving 40 moves the object 20.
    const float k = parentScale != 0 ? 1 / parentScale : 1;
    float& pos = across ? o.x : o.y;
    if (low != high) {
        pos += (low ? dLow : dHigh) * k;
        return;
    }
    auto* sized = dynamic_cast<SizedObject*>(&o);
    const float scale = across ? o.xScale : o.yScale;
    // Text takes its size from measuring, so it is treated like an object without a size: unless
    // stretchBetweenEdges accepts the growth, it moves by the average of both edges.
    if (!sized || o.kind() == Kind::Text) {
        if (o.stretchBetweenEdges(across, (dHigh - dLow) * k / (scale != 0 ? scale : 1)))
            pos += dLow * k;
        else
            pos += (dLow + dHigh) / 2 * k;
        return;
    }
    float& size = across ? sized->width : sized->height;
    const float anchor = across ? o.anchorX : o.anchorY;
    // Growth is also divided by the object's own scale, as size is in own units, and stops at
    // zero. With scales of 1, anchor 0.5, dLow -20 and dHigh 60, size grows by 80 and pos by 20,
    // so the sides move by exactly -20 and 60.
    size = std::max(0.f, size + (dHigh - dLow) * k / (scale != 0 ? scale : 1));
    pos += (dLow + anchor * (dHigh - dLow)) * k;
}

}  // namespace

void followScreenEdges(const ObjectPtr& root, const Bounds& before, const Bounds& after,
                       const std::function<void(const DisplayObject&, float, float)>& moved) {
    if (!root) return;
    if (root->pins) {
        const float x0 = root->x, y0 = root->y;
        const Affine t = root->parent() ? root->parent()->contentTransform() : Affine{};
        // The lengths of the transformed axes give the parent's total scale on screen, without
        // sign.
        const float sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
        followAxis(*root, root->pins & PinLeft, root->pins & PinRight, after.xMin - before.xMin,
                   after.xMax - before.xMax, sx, true);
        followAxis(*root, root->pins & PinTop, root->pins & PinBottom, after.yMin - before.yMin,
                   after.yMax - before.yMax, sy, false);
        // A stretch that leaves x and y unchanged, such as anchor 0 with a still low edge, is not
        // reported.
        if (moved && (root->x != x0 || root->y != y0)) moved(*root, root->x - x0, root->y - y0);
        return;
    }
    // Walks the live child lists, unlike forEachInTree, so moved must not insert or remove objects
    // in them.
    if (root->kind() == Kind::Group)
        for (const auto& c : static_cast<const Group&>(*root).children()) followScreenEdges(c, before, after, moved);
}

}  // namespace engine
