#pragma once
// The display tree: objects own their children; draw order is child order.
//
// Properties are plain fields (x, y, rotation, ...): the tree only ever changes inside
// a callback of the frame loop (input, timer, transition, listener, network, scene
// change), so the loop knows a frame needs drawing whenever any of those ran.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/display/geometry.hpp"
#include "engine/input/touch-event.hpp"

namespace engine {

class Group;

// A polygon the picture shows through, in the mask's own units with its centre at 0,0.
// Triangulated once; shared by every object drawn through it. Not changed once an object is
// drawn through it: the renderer keeps what it built from a mask (another outline is
// another mask).
struct Mask {
    std::vector<Vec2> outline;   // simple polygon, either winding (a band: the band's points)
    std::vector<int> triangles;  // indices into outline, 3 per triangle, spread (spreadTriangles)
    float width = 0, height = 0; // the square the outline was drawn in (e.g. 180 x 180)
    // A band is a strip along a contour rather than a polygon's inside: an image drawn
    // through it shows only near the contour (an outline image whose ink lies there), and
    // its points are drawn where they fall, unsnapped.
    bool band = false;

    static std::shared_ptr<const Mask> fromPolygon(std::vector<Vec2> outline, float width, float height);
    // The strip from `outside` units outside the closed contour to `inside` units inside
    // it; narrow turns where the inner edge would fold over are pinched to a point.
    static std::shared_ptr<const Mask> bandAround(const std::vector<Vec2>& contour, float outside, float inside,
                                                  float width, float height);
};

// Ear clipping of a simple polygon: n - 2 triangles as index triples, in an order where no
// two triangles in a row share an edge (see spreadTriangles).
std::vector<int> triangulate(const std::vector<Vec2>& polygon);

// Reorders the triangles (index triples) of indices[0, count) so that no two in a row share
// exactly two corners, as far as one greedy pass can; returns how many such pairs are left
// (a lone pair of triangles, say, or the tail of a short strip). SDL's software renderer takes two triangles in a row that
// share two corners for the halves of an upright rectangle when three of the four corners
// look like one, and then fills the whole rectangle in their place: a triangle of a mask
// would go missing and a block beside it would be drawn twice.
int spreadTriangles(int* indices, std::size_t count);

enum class ReferencePoint {
    Center, TopLeft, TopCenter, TopRight, CenterLeft, CenterRight, BottomLeft, BottomCenter, BottomRight
};

enum class Kind { Group, Image, Rect, RoundedRect, Circle, Line, Text };
const char* kindName(Kind kind);

// Screen edges an object keeps to when the window changes shape (flags, combined with |).
// One edge of an axis: the object keeps its distance to that edge. Both edges of an axis: a
// sized object stretches so that its sides keep their distances to them, a group keeps to
// the middle between them.
enum Pin : std::uint8_t {
    PinLeft = 1, PinRight = 2, PinTop = 4, PinBottom = 8,
    PinAcross = PinLeft | PinRight, PinDown = PinTop | PinBottom, PinAll = PinAcross | PinDown
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    explicit DisplayObject(Kind kind) : kind_(kind) {}
    virtual ~DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    Kind kind() const { return kind_; }

    // Placement relative to the parent. Rotation in degrees, clockwise on screen.
    float x = 0, y = 0;
    float rotation = 0;
    float xScale = 1, yScale = 1;
    float alpha = 1;
    bool isVisible = true;
    bool isHitTestable = false;  // receive touches even while invisible
    std::string name;
    std::uint8_t pins = 0;  // Pin flags: the screen edges it follows (see followScreenEdges)

    // Where (x, y) sits on the object's own rectangle, 0..1 on each axis; centre by default.
    // Groups have no size of their own: their origin is always (x, y).
    float anchorX = 0.5f, anchorY = 0.5f;
    void setReferencePoint(ReferencePoint point);

    // Touch listener; returning true consumes the touch.
    std::function<bool(TouchEvent&)> onTouch;
    // Wheel listener, found as touches are (topmost under the pointer first, then up the
    // tree); returning true consumes the turn.
    std::function<bool(const WheelEvent&)> onWheel;

    // Masks honoured by images and rectangles: the mask's centre sits at the object's
    // centre moved by (maskX, maskY), scaled by maskScaleX/Y, in the object's own units.
    std::shared_ptr<const Mask> mask;
    float maskX = 0, maskY = 0, maskScaleX = 1, maskScaleY = 1;

    Group* parent() const { return parent_; }
    void removeSelf();  // detach from the parent (the object lives on while someone holds it)
    void toFront();
    void toBack();

    // parent coordinates <- own coordinates
    Affine localTransform() const;
    // content coordinates <- own coordinates (through every ancestor)
    Affine contentTransform() const;
    Vec2 localToContent(float lx, float ly) const { return contentTransform().apply({lx, ly}); }
    Vec2 contentToLocal(float cx, float cy) const { return contentTransform().inverse().apply({cx, cy}); }

    // The object's own rectangle (or mask outline) in own coordinates; empty for groups.
    virtual Bounds localBounds() const { return {}; }
    // Axis-aligned bounds on screen (content units) of the object and its subtree.
    Bounds contentBounds() const;
    // Whether a content point falls on this object itself (not its children).
    virtual bool hitTest(Vec2 contentPoint) const;
    // True when this object and all its ancestors are visible and the chain reaches a root
    // with no parent (the stage, or a detached subtree).
    bool isEffectivelyVisible() const;

    // Objects that carry game data add it to the script driver's dump.
    virtual void describe(nlohmann::json& out) const;
    // Pinned to both edges of an axis, the object is to grow by `by` (own units) along it,
    // its low side having moved with the low edge. False (the default for groups, which
    // have no size): it keeps to the middle instead. A group with an area of its own, such
    // as a scrolling area, grows that area and says true.
    virtual bool stretchBetweenEdges(bool /*across*/, float /*by*/) { return false; }

protected:
    friend class Group;
    Kind kind_;
    Group* parent_ = nullptr;

private:
    // The turn's cosine and sine, worked out again only when the rotation has changed: the
    // transform is asked for on every hit test and every frame, the angle rarely moves.
    mutable float turnOf_ = 0, turnCos_ = 1, turnSin_ = 0;
};

using ObjectPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
public:
    Group() : DisplayObject(Kind::Group) {}
    ~Group() override;
    // Drawn from a picture of its subtree that the renderer keeps (a CachedGroup).
    bool keepsPicture() const { return keepsPicture_; }

    // Appends on top (index = size) or inserts at a 0-based index (clamped).
    // An object that already has a parent is moved.
    void insert(const ObjectPtr& child);
    void insert(std::size_t index, const ObjectPtr& child);
    void remove(const DisplayObject* child);
    void removeAll();
    std::size_t numChildren() const { return children_.size(); }
    const ObjectPtr& child(std::size_t i) const { return children_.at(i); }
    const std::vector<ObjectPtr>& children() const { return children_; }
    int indexOf(const DisplayObject* child) const;  // -1 when not a child

    // Depth-first search by name through the subtree (this object included).
    ObjectPtr findByName(const std::string& name) const;

    // A rectangle in the group's own coordinates that its children are cut to, on screen
    // and for touches; empty (the default): nothing is cut. Kept upright: under a turned
    // group the cut is the rectangle's bounding box on screen. Inside a cached group, whose
    // subtree is drawn whole into its kept picture, only touches are cut.
    Bounds clip;
    bool clips() const { return !clip.empty(); }
    // Whether the cut also refuses touches outside it. The runtime's screen layers cut only
    // what shows: it refuses touches in a window's margins itself, and a point past the
    // window's edges (which only a script can touch) reaches the scene as it always did.
    bool clipsTouches = true;
    // Whether a content point lies inside the cut of this group and of every group above it.
    bool insideClips(Vec2 contentPoint) const;

protected:
    explicit Group(bool keepsPicture) : DisplayObject(Kind::Group), keepsPicture_(keepsPicture) {}

private:
    std::vector<ObjectPtr> children_;
    bool keepsPicture_ = false;
};

using GroupPtr = std::shared_ptr<Group>;

// Objects with a width and height of their own.
class SizedObject : public DisplayObject {
public:
    using DisplayObject::DisplayObject;
    float width = 0, height = 0;
    Bounds localBounds() const override;
    // Top-left corner in own coordinates.
    Vec2 origin() const { return {-anchorX * width, -anchorY * height}; }
};

class Rect : public SizedObject {
public:
    Rect(float w, float h) : SizedObject(Kind::Rect) { width = w; height = h; }
    Color fill{255, 255, 255, 255};
    Color stroke{0, 0, 0, 0};
    float strokeWidth = 0;
protected:
    explicit Rect(Kind kind) : SizedObject(kind) {}
};

class RoundedRect : public Rect {
public:
    RoundedRect(float w, float h, float r) : Rect(Kind::RoundedRect) { width = w; height = h; radius = r; }
    float radius = 0;
};

class Circle : public Rect {
public:
    explicit Circle(float r) : Rect(Kind::Circle) { setRadius(r); }
    void setRadius(float r) { radius = r; width = height = 2 * r; }
    float radius = 0;
};

// A polyline through points given in own coordinates (anchor ignored).
class Line : public DisplayObject {
public:
    Line() : DisplayObject(Kind::Line) {}
    std::vector<Vec2> points;
    Color color{255, 255, 255, 255};
    float strokeWidth = 1;
    Bounds localBounds() const override;
};

class Image : public SizedObject {
public:
    Image() : SizedObject(Kind::Image) {}
    std::string path;           // the file actually shown (the "@2x" twin when chosen)
    std::string requestedPath;  // the path the caller asked for
    int naturalWidth = 0, naturalHeight = 0;  // pixel size of the requested file at 1x
    bool loaded = false;        // false: the file was missing; drawn as a placeholder
    // The shown file is decoded at this many eighths of its size: fewer for a JPEG made to be
    // shown smaller than it is stored, which then costs no full-size decode.
    int decodeEighths = 8;
    Bounds localBounds() const override;  // the mask's outline when masked
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string font;      // empty: the system font
    bool bold = false;
    float size = 16;       // content units
    Color color{255, 255, 255, 255};
    float wrapWidth = 0;   // 0: one line
    TextAlign align = TextAlign::Left;
};

// Measures text in content units; supplied by the renderer's font service.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual Vec2 measure(const std::string& text, const TextStyle& style) const = 0;
};

class Text : public SizedObject {
public:
    Text(std::string text, TextStyle style, std::shared_ptr<const TextMetrics> metrics);
    const std::string& text() const { return text_; }
    const TextStyle& style() const { return style_; }
    void setText(std::string text);
    void setStyle(TextStyle style);
    void setColor(Color color) { style_.color = color; }

private:
    void remeasure();
    std::string text_;
    TextStyle style_;
    std::shared_ptr<const TextMetrics> metrics_;
};

// Visits the subtree depth-first in draw order (parents before children).
void forEachInTree(const ObjectPtr& root, const std::function<void(const ObjectPtr&)>& fn);

// The screen (content units) went from `before` to `after`: every pinned object of the
// subtree follows the edges it is pinned to. The children of a pinned object move with it
// and are not moved again. Parents are taken to be upright (scaled, not turned).
// `moved`, when given, hears of every pinned object that moved and by how much (its own
// parent's units), so that what is animating it can follow too.
void followScreenEdges(const ObjectPtr& root, const Bounds& before, const Bounds& after,
                       const std::function<void(const DisplayObject&, float dx, float dy)>& moved = {});

}  // namespace engine
