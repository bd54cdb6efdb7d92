#include "game/piece-shape.hpp"

#include <array>
#include <cmath>

namespace tilsora {
namespace {

struct P {
    double t, n;
};
struct Cubic {
    P a, b, c, d;
};

// Kind 1: the classic centred tab with a narrow neck and a round knob.
constexpr std::array<Cubic, 6> kKind1 = {{
    {{0, 0}, {14, 0}, {28, -2.2}, {37, -0.8}},        // shoulder, a faint dip before the neck
    {{37, -0.8}, {42.5, 0.2}, {43.5, 4.5}, {41.5, 9}},  // the neck narrows
    {{41.5, 9}, {38.5, 15.5}, {35.5, 29}, {50, 29.5}},  // left half of the knob
    {{50, 29.5}, {64.5, 29}, {61.5, 15.5}, {58.5, 9}},  // right half of the knob
    {{58.5, 9}, {56.5, 4.5}, {57.5, 0.2}, {63, -0.8}},  // neck back to the shoulder
    {{63, -0.8}, {72, -2.2}, {86, 0}, {100, 0}},
}};

// Kind 2: a broader, slightly leaning mushroom knob on a longer neck, set a little off
// centre, with a wavy shoulder, so the two kinds read differently at a glance.
constexpr std::array<Cubic, 6> kKind2 = {{
    {{0, 0}, {12, 3.2}, {26, 3.6}, {38.5, 1.2}},
    {{38.5, 1.2}, {44, 0}, {44.5, 7}, {42.8, 13}},
    {{42.8, 13}, {41, 18.5}, {30.5, 22}, {36, 29}},
    {{36, 29}, {41, 34.5}, {58, 34}, {62.5, 27}},
    {{62.5, 27}, {66.5, 20.5}, {57, 18.5}, {55.2, 12.5}},
    {{55.2, 12.5}, {53.8, 6.5}, {55.5, -1.2}, {62, -1.8}},
}};
// The last stretch of kind 2 runs back to the corner on a gentle wave.
constexpr Cubic kKind2Tail = {{62, -1.8}, {74, -2.4}, {88, -2.2}, {100, 0}};

// Flatness tolerance per kind, fixed so that every side of a kind is flattened alike and
// a profile ends up with 25 to 27 points (at most 112 for a piece).
constexpr double kTolerance1 = 0.5;
constexpr double kTolerance2 = 0.7;

double quantise(double v) { return std::round(v * 256.0) / 256.0; }

double distanceToChord(const P& p, const P& a, const P& d) {
    const double dx = d.t - a.t, dy = d.n - a.n;
    const double len = std::hypot(dx, dy);
    if (len < 1e-12) return std::hypot(p.t - a.t, p.n - a.n);
    return std::fabs((p.t - a.t) * dy - (p.n - a.n) * dx) / len;
}

P mid(const P& a, const P& b) { return {(a.t + b.t) * 0.5, (a.n + b.n) * 0.5}; }

// De Casteljau subdivision until the control points lie within the tolerance of the chord.
void flatten(const Cubic& c, double tol, int depth, std::vector<P>& out) {
    const bool flat = distanceToChord(c.b, c.a, c.d) <= tol && distanceToChord(c.c, c.a, c.d) <= tol;
    if (flat || depth >= 10) {
        out.push_back(c.d);
        return;
    }
    const P ab = mid(c.a, c.b), bc = mid(c.b, c.c), cd = mid(c.c, c.d);
    const P abc = mid(ab, bc), bcd = mid(bc, cd);
    const P m = mid(abc, bcd);
    flatten({c.a, ab, abc, m}, tol, depth + 1, out);
    flatten({m, bcd, cd, c.d}, tol, depth + 1, out);
}

std::vector<ProfilePoint> buildProfile(int kind) {
    std::vector<P> pts;
    if (kind == 1) {
        for (const Cubic& c : kKind1) flatten(c, kTolerance1, 0, pts);
    } else {
        for (const Cubic& c : kKind2) flatten(c, kTolerance2, 0, pts);
        flatten(kKind2Tail, kTolerance2, 0, pts);
    }
    pts.pop_back();  // the far corner belongs to the next side
    std::vector<ProfilePoint> out;
    out.reserve(pts.size());
    for (const P& p : pts) out.push_back({static_cast<float>(quantise(p.t)), static_cast<float>(quantise(p.n))});
    return out;
}

const std::vector<ProfilePoint>& profileOfKind(int kind) {
    // Built once and never changed: a constant table, not mutable state.
    static const std::vector<ProfilePoint> k1 = buildProfile(1);
    static const std::vector<ProfilePoint> k2 = buildProfile(2);
    return kind == 1 ? k1 : k2;
}

}  // namespace

std::string sideCode(int value) {
    switch (value) {
        case -2: return "F2";
        case -1: return "F1";
        case 0: return "B0";
        case 1: return "M1";
        case 2: return "M2";
        default: return "";
    }
}

std::optional<int> parseSideCode(const std::string& code) {
    for (int v = -2; v <= 2; ++v)
        if (code == sideCode(v)) return v;
    return std::nullopt;
}

std::string pieceCode(const PieceSides& s) {
    return sideCode(s.top) + "-" + sideCode(s.bottom) + "-" + sideCode(s.left) + "-" + sideCode(s.right);
}

std::optional<PieceSides> parsePieceCode(const std::string& code) {
    if (code.size() != 11 || code[2] != '-' || code[5] != '-' || code[8] != '-') return std::nullopt;
    const auto top = parseSideCode(code.substr(0, 2));
    const auto bottom = parseSideCode(code.substr(3, 2));
    const auto left = parseSideCode(code.substr(6, 2));
    const auto right = parseSideCode(code.substr(9, 2));
    if (!top || !bottom || !left || !right) return std::nullopt;
    return PieceSides{*top, *bottom, *left, *right};
}

std::vector<std::string> allPieceCodes() {
    static constexpr int kProfiles[] = {-2, -1, 1, 2};
    std::vector<std::string> codes;
    // Which sides lie on the picture's edge: none, one, or two that meet at a corner.
    struct Edges {
        bool top, bottom, left, right;
    };
    std::vector<Edges> layouts;
    for (int mask = 0; mask < 16; ++mask) {
        const Edges e{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
        if ((e.top && e.bottom) || (e.left && e.right)) continue;
        layouts.push_back(e);
    }
    for (const Edges& e : layouts) {
        auto choices = [](bool edge) { return edge ? std::vector<int>{0} : std::vector<int>(std::begin(kProfiles), std::end(kProfiles)); };
        for (int t : choices(e.top))
            for (int b : choices(e.bottom))
                for (int l : choices(e.left))
                    for (int r : choices(e.right)) codes.push_back(pieceCode({t, b, l, r}));
    }
    return codes;
}

std::vector<ProfilePoint> sideProfile(int value) {
    if (value == 0 || value < -2 || value > 2) return {};
    std::vector<ProfilePoint> pts = profileOfKind(std::abs(value));
    if (value < 0)
        for (ProfilePoint& p : pts) p.n = -p.n;
    return pts;
}

std::vector<ShapePoint> pieceOutline(const PieceSides& s) {
    const float h = kCellHalf;
    std::vector<ShapePoint> out;
    out.reserve(128);
    // Top: canonical left to right, outward is -y.
    out.push_back({-h, -h});
    for (const ProfilePoint& p : sideProfile(s.top)) out.push_back({-h + p.t, -h - p.n});
    // Right: canonical top to bottom, outward is +x.
    out.push_back({h, -h});
    for (const ProfilePoint& p : sideProfile(s.right)) out.push_back({h + p.n, -h + p.t});
    // Bottom: canonical left to right, outward is +y, walked backwards.
    out.push_back({h, h});
    {
        const auto prof = sideProfile(s.bottom);
        for (auto it = prof.rbegin(); it != prof.rend(); ++it) out.push_back({-h + it->t, h + it->n});
    }
    // Left: canonical top to bottom, outward is -x, walked backwards.
    out.push_back({-h, h});
    {
        const auto prof = sideProfile(s.left);
        for (auto it = prof.rbegin(); it != prof.rend(); ++it) out.push_back({-h - it->n, -h + it->t});
    }
    return out;
}

}  // namespace tilsora
