// Mask and outline images of every piece code, rasterised from the shared outlines.
#include <cairo.h>

#include "game/piece-shape.hpp"
#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/jobs.hpp"

namespace assetgen {
namespace {

void outlinePath(cairo_t* cr, const std::vector<tilsora::ShapePoint>& poly) {
    cairo_new_path(cr);
    for (const auto& p : poly) cairo_line_to(cr, p.x + tilsora::kShapeHalf, p.y + tilsora::kShapeHalf);
    cairo_close_path(cr);
}

bool drawShapes(const std::string& resources, const std::string& code) {
    const auto sides = tilsora::parsePieceCode(code);
    if (!sides) return false;
    const auto poly = tilsora::pieceOutline(*sides);

    // Mask: white where the piece is, black elsewhere, anti-aliased at the rim.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 180, 180);
    cairo_t* cr = cairo_create(mask);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    outlinePath(cr, poly);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    const bool okMask = writePng(mask, resources + "/images/masks/Mask - " + code + ".png");
    cairo_surface_destroy(mask);

    // Outline: a soft light bevel just inside the cut and a clean dark contour on it.
    cairo_surface_t* border = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 180, 180);
    cr = cairo_create(border);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    outlinePath(cr, poly);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_set_line_width(cr, 5.0);
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0.09, 0.06, 0.04, 0.95);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    cairo_destroy(cr);
    const bool okBorder = writePng(border, resources + "/images/borders/Border - " + code + ".png");
    cairo_surface_destroy(border);
    return okMask && okBorder;
}

}  // namespace

void addShapeJobs(const std::string& resources, JobList& jobs) {
    const auto codes = tilsora::allPieceCodes();
    // Batches of 48 codes keep the job count small without starving the pool.
    for (size_t i = 0; i < codes.size(); i += 48) {
        std::vector<std::string> batch(codes.begin() + long(i), codes.begin() + long(std::min(codes.size(), i + 48)));
        jobs.push_back({"shapes " + batch.front(), [resources, batch] {
                            bool ok = true;
                            for (const auto& c : batch) ok = drawShapes(resources, c) && ok;
                            return ok;
                        }, 2});
    }
}

}  // namespace assetgen
