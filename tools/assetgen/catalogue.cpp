/*
 * Names the categories and pictures, and queues the work that builds the content server's files.
 * The bundle table drives both the JSON lists and the jobs, with five pictures per bundle numbered
 * 01 to 05, so the two must stay in step. addContentJobs itself draws nothing: it appends closures
 * that write the lists, pictures, lock tiles and previews when they are run. Names keep their
 * blanks for scene lookup, titles and packaged files, and lose them in server file names.
 */
#include "tools/assetgen/catalogue.hpp"

#include <algorithm>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/jobs.hpp"
#include "tools/assetgen/scene-kit.hpp"
#include "tools/assetgen/scenes.hpp"

namespace assetgen {

const std::vector<std::string>& builtInCategories() {
    static const std::vector<std::string> cats = {"Animals", "Butterflies", "Cars", "Landscapes", "Music",
                                                  "Nature", "Spiders", "Universe", "Urban"};
    return cats;
}

// An unknown category or a variant outside its list falls back to the category name, so a missing
// title never stops a list from being written.
std::string pictureTitle(const std::string& category, int variant) {
    static const std::map<std::string, std::vector<std::string>> titles = {
        {"Animals", {"Owls in the Moonlight", "Giraffes at Sunset", "Elephants at the Water Hole", "Penguins under the Southern Lights", "Reef Fish"}},
        {"Butterflies", {"Summer Meadow", "Lavender Evening", "Daisies in the Shade", "Tropical Hibiscus", "Pastel Garden"}},
        {"Cars", {"Coast Road", "Downtown Traffic", "Night Highway", "Desert Drive", "Race Day"}},
        {"Landscapes", {"Alpine Sunrise", "Golden Dunes", "Snowy Peaks", "Summer Farmland", "Lighthouse Cliffs"}},
        {"Music", {"Guitar on Stage", "Piano at Sunset", "Drum Kit", "Violin Serenade", "Vinyl Night"}},
        {"Nature", {"Forest Sunbeams", "Hidden Waterfall", "Toadstool Floor", "Autumn River", "Tulip Fields"}},
        {"Spiders", {"Dewy Dawn Web", "Moonlit Web", "Garden Weaver", "Jumping Spider", "Misty Forest Webs"}},
        {"Universe", {"Blue Giant", "Spiral Galaxy", "Ringed World", "Earthrise", "Comet Nebula"}},
        {"Urban", {"City Lights", "Downtown Day", "Bridge at Sunset", "Snowy Old Town", "Neon Rain"}},
        {"Christmas", {"Silent Night", "Village Lights", "Frosty Evening", "Starry Eve", "Snowfall"}},
        {"Sea Life", {"Coral Garden", "Turtle Bay", "Jelly Drift", "Deep Blue", "Reef Parade"}},
        {"Hot Air Balloons", {"Morning Lift-Off", "Over the Fields", "Golden Hour", "Fair Weather Fleet", "Evening Drift"}},
        {"Fireworks", {"Harbour Lights", "Midnight Bloom", "Festival Night", "Skyline Sparks", "Grand Finale"}},
    };
    const auto it = titles.find(category);
    if (it == titles.end() || variant < 0 || variant >= int(it->second.size())) return category;
    return it->second[size_t(variant)];
}

// The packaged flag decides two things: whether the bundle is in downloadables.ini, and whether
// its lock tile is also written to the resources.
const std::vector<Bundle>& sampleBundles() {
    // "Sea Life" and "Hot Air Balloons" carry blanks on purpose: the server names turn them
    // into "_". The last two are only on the server: the game learns of them from its list.
    static const std::vector<Bundle> bundles = {
        {"Sea Life", true}, {"Christmas", true}, {"Hot Air Balloons", false}, {"Fireworks", false}};
    return bundles;
}

namespace {

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
// Takes a copy, so the caller's name keeps its blanks: "Hot Air Balloons" gives
// "Hot_Air_Balloons".
std::string serverName(std::string s) {
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

nlohmann::json bundleList(bool packagedOnly) {
    // Starting from an explicit array makes an empty result print as [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const Bundle& b : sampleBundles()) {
        if (packagedOnly && !b.packaged) continue;
        nlohmann::json images = nlohmann::json::array();
        for (int i = 0; i < 5; ++i)
            images.push_back({{"title", b.category + two(i + 1)}, {"description", pictureTitle(b.category, i) + " by " + kAuthor}});
        // The title inside each image entry keeps its blanks, as in "Sea Life01", although the
        // server file is named from "Sea_Life01".
        list.push_back({{"category", b.category}, {"images", images}});
    }
    return list;
}

bool writeText(const std::string& path, const std::string& text) {
    if (!ensureParentDir(path)) return false;
    // Binary mode keeps line ends as "\n" on every platform. If the file can't be opened, the
    // stream is in a failed state and the function returns false.
    std::ofstream f(path, std::ios::binary);
    f << text;
    return bool(f);
}

// A bundle's lock tile: its first picture, dimmed, under a padlock.
bool writeLock(const std::string& category, const std::string& path) {
    bool ok = true;
    for (int k = 1; k <= 2; ++k) {
        // The scene is drawn at 512 x 288 for the plain tile and 1024 x 576 for the double one, a
        // little above the tile's own pixels, so it is shrunk and not enlarged.
        Canvas scene(1024, 576, 0.5 * k);
        if (!drawScene(category, 0, scene)) return false;
        // Both passes use the same 480 x 270 coordinates; the canvas scale k alone makes the
        // second 960 x 540 pixels.
        Canvas c(480, 270, k);
        cairo_t* cr = c.cr;
        roundedRect(cr, 0, 0, 480, 270, 24);
        // The clip holds until cairo_reset_clip below, so picture, dimming and padlock are all cut
        // to the rounded corners.
        cairo_clip(cr);
        cairo_save(cr);
        // A source surface is measured in pixels, hence pw and ph: the factor is 480 / 512 on the
        // first pass and 480 / 1024 on the second. The save and restore keep it off the later
        // drawing.
        cairo_scale(cr, 480.0 / scene.pw, 270.0 / scene.ph);
        cairo_set_source_surface(cr, scene.surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        // Black at 0.45 leaves 55 percent of the picture's brightness.
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_paint(cr);
        // padlock
        cairo_arc(cr, 240, 105, 34, M_PI, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
        cairo_set_line_width(cr, 12);
        cairo_stroke(cr);
        // The body comes after the shackle to cover its lower ends, which stop at y 105, just
        // below the body's top edge at 100.
        roundedRect(cr, 190, 100, 100, 80, 14);
        cairo_set_source_rgb(cr, 1, 0.78, 0.2);
        cairo_fill(cr);
        disc(cr, 240, 132, 10, rgb(90, 60, 10));
        cairo_rectangle(cr, 236, 135, 8, 22);
        cairo_fill(cr);
        textPath(cr, category, 240, 232, 34, true);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        cairo_reset_clip(cr);
        roundedRect(cr, 3, 3, 474, 264, 22);
        cairo_set_source_rgba(cr, 1, 0.85, 0.3, 0.95);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        std::string p = path;
        if (k == 2) p.insert(p.rfind('.'), "@2x");
        // writePng stands first so that an earlier failure doesn't skip this file, yet is still
        // reported.
        ok = writePng(c.surface, p) && ok;
    }
    return ok;
}

// A bundle's preview: its five pictures fanned out.
bool writePreview(const std::string& category, const std::string& path) {
    Canvas c(640, 400, 1);
    cairo_t* cr = c.cr;
    // Painted from last to first, so that picture 0 ends up on top.
    for (int i = 4; i >= 0; --i) {
        Canvas scene(1024, 576, 0.3);
        drawScene(category, i, scene);
        cairo_save(cr);
        // The middle picture sits upright at (320, 200); picture 0 is centred at (200, 220) and
        // turned by -0.24 radians.
        cairo_translate(cr, 320 + (i - 2) * 60, 200 + std::abs(i - 2) * 10);
        cairo_rotate(cr, (i - 2) * 0.12);
        // The shadow is the card's rectangle moved 5 units right and down, so it has to be painted
        // before the card.
        cairo_rectangle(cr, -165, -97, 330, 194);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_fill(cr);
        cairo_rectangle(cr, -170, -102, 330, 194);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        // The 318 x 182 picture on the 330 x 194 card leaves a white margin of 6 on each side.
        // These transforms add to the ones above, and the restore clears them for the next card.
        cairo_translate(cr, -164, -96);
        cairo_scale(cr, 318.0 / scene.pw, 182.0 / scene.ph);
        cairo_set_source_surface(cr, scene.surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    return writePng(c.surface, path);
}

}  // namespace

// One fixed entry for the icon photo, then five for each built-in category, 46 in all. Keys look
// like "Animals01"; the sample bundles are not listed here.
bool writeCredits(const std::string& path) {
    nlohmann::json list = nlohmann::json::array();
    list.push_back({{"key", "Icon Photo"}, {"title", "Tilsora Puzzle Pieces"}, {"author", kAuthor}});
    for (const std::string& cat : builtInCategories())
        for (int i = 0; i < 5; ++i) list.push_back({{"key", cat + two(i + 1)}, {"title", pictureTitle(cat, i)}, {"author", kAuthor}});
    return writeText(path, list.dump(2) + "\n");
}

// The closures capture by value because the strings and loop variables here may be gone by the
// time a job runs.
void addContentJobs(const std::string& res, const std::string& content, JobList& jobs) {
    // The content server's base address ends in "/tilsora": the files live below that folder.
    const std::string base = content + "/tilsora";
    jobs.push_back({"imagelist.txt", [=] {
                        // The packaged copy of the list is the "downloadables" group's file.
                        return writeText(base + "/imagelist.txt", bundleList(false).dump(2) + "\n") &&
                               writeText(res + "/downloadables.ini", bundleList(true).dump(2) + "\n");
                    }, 1});
    // Seven jobs per bundle: five pictures, a lock tile and a preview. With the list job that
    // makes 29 for the four bundles.
    for (const Bundle& b : sampleBundles()) {
        const std::string cat = b.category, server = serverName(cat);
        for (int i = 0; i < 5; ++i)
            jobs.push_back({"bundle " + cat + two(i + 1), [=] { return writePicturePair(cat, i, base, server + two(i + 1)); }, 10});
        const bool packaged = b.packaged;
        // The two copies are named differently: the server's is "Sea_Life_lock.png", the packaged
        // one "Sea Life_lock.png". An unpackaged bundle succeeds on the server copy alone.
        jobs.push_back({"lock " + cat, [=] {
                            return writeLock(cat, base + "/" + server + "_lock.png") &&
                                   (!packaged || writeLock(cat, res + "/images/downloadables/" + cat + "_lock.png"));
                        }, 3});
        jobs.push_back({"preview " + cat, [=] { return writePreview(cat, base + "/" + server + ".png"); }, 3});
    }
}

}  // namespace assetgen
