// The generated resources tree: every file the game reads by path, at its size.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/piece-shape.hpp"

namespace {

const std::string kRes = TILSORA_RESOURCES_DIR;
const std::string kContent = std::string(TILSORA_BINARY_DIR) + "/content/tilsora";

struct Size {
    int w = 0, h = 0;
};
// A file that is absent or cannot be decoded gives 0 x 0, which equals none of the sizes expected
// below, so callers need no separate check that it exists.
Size imageSize(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return {};
    // The size is copied out before the surface is freed, since its fields cannot be read
    // afterwards.
    Size out{s->w, s->h};
    SDL_FreeSurface(s);
    return out;
}

// Both checks are EXPECT, so one bad picture is reported with its path and the loops go on to the
// rest.
void expectImage(const std::string& path, int w, int h) {
    const Size s = imageSize(path);
    EXPECT_EQ(s.w, w) << path;
    EXPECT_EQ(s.h, h) << path;
}

std::string twin(const std::string& name) {
    const auto dot = name.rfind('.');
    return name.substr(0, dot) + "@2x" + name.substr(dot);
}

const char* const kCategories[] = {"Animals", "Butterflies", "Cars", "Landscapes", "Music", "Nature", "Spiders", "Universe", "Urban"};

// With exceptions turned off, an unreadable or malformed file gives a discarded value, which is
// neither array nor object. Callers therefore assert is_array() before using the result.
nlohmann::json readJson(const std::string& path) {
    std::ifstream f(path);
    return nlohmann::json::parse(f, nullptr, false);
}

}  // namespace

TEST(AssetgenTree, PicturesTilesAndSampleHaveTheirSizes) {
    const std::string dir = kRes + "/images/puzzleImages/";
    for (const char* cat : kCategories)
        for (int i = 1; i <= 5; ++i) {
            // The fixed "0" gives two digits only while i stays below 10, as in "Animals01.jpg" to
            // "Animals05.jpg".
            const std::string name = std::string(cat) + "0" + std::to_string(i) + ".jpg";
            expectImage(dir + name, 1024, 576);
            expectImage(dir + twin(name), 2048, 1152);
        }
    for (const char* tile : {"Create My Own Puzzle01.png", "Create My Own Puzzle02.png", "Random Puzzle01.png", "Random Puzzle02.png",
                             "Random Puzzle03.png", "Random Puzzle04.png", "Random Puzzle05.png"}) {
        expectImage(dir + tile, 480, 270);
        expectImage(dir + twin(tile), 960, 540);
    }
    expectImage(dir + "My Custom Puzzles01.jpg", 1024, 576);
}

TEST(AssetgenTree, InterfaceArtExistsWithTwins) {
    const std::pair<const char*, Size> fixed[] = {
        {"back-button-gray-off.png", {64, 64}}, {"back-button-gray-on.png", {64, 64}},
        {"back-button-special-off.png", {64, 64}}, {"back-button-special-on.png", {64, 64}},
        {"starFull.png", {56, 56}}, {"starEmpty.png", {56, 56}}, {"buttom-info-off.png", {56, 56}},
        {"init_logo_3.png", {640, 220}}, {"init.png", {1280, 720}}, {"BorderImage.png", {512, 288}},
        {"byQALT.png", {400, 80}}, {"logoQALT.png", {400, 160}}, {"madeBy.png", {200, 50}},
        {"gameInfo.png", {360, 70}}, {"imageCredits.png", {360, 70}},
        {"Store-Spot.png", {128, 128}}, {"Store-Grid.png", {128, 128}}, {"Store-Oasis.png", {128, 128}},
        {"wood-background2.jpg", {1280, 800}},
        {"buttom-diff-smiley.png", {48, 48}}, {"buttom-diff-geek.png", {48, 48}}, {"buttom-diff-medium-hard.png", {48, 48}},
        {"buttom-diff-ninja.png", {48, 48}}, {"buttom-diff-skull.png", {48, 48}},
    };
    for (const auto& [name, size] : fixed) {
        expectImage(kRes + "/images/" + name, size.w, size.h);
        expectImage(kRes + "/images/" + twin(name), size.w * 2, size.h * 2);
    }
    for (const char* icon : {"back", "play", "replay", "exit", "ok", "config", "img", "lifesaver", "cheatSpot", "cheatGrid", "cheatMirage",
                             "volume_on", "volume_muted", "border1", "border4", "edgesFirst", "edgesMixed", "delete",
                             "counterclockwise", "fwd", "save"}) {
        const std::string name = std::string("buttom-") + icon + "-off.png";
        expectImage(kRes + "/images/" + name, 40, 40);
        expectImage(kRes + "/images/" + twin(name), 80, 80);
    }
}

TEST(AssetgenTree, EveryPieceCodeHasItsMaskAndOutline) {
    // The codes come from the game's own list, so a code added there needs both its images here.
    for (const std::string& code : tilsora::allPieceCodes()) {
        expectImage(kRes + "/images/masks/Mask - " + code + ".png", 180, 180);
        expectImage(kRes + "/images/borders/Border - " + code + ".png", 180, 180);
    }
    // The loop above cannot notice surplus files or a shortened code list, so the masks are also
    // counted; each regular file adds 1, anything else 0.
    size_t masks = 0;
    for (const auto& e : std::filesystem::directory_iterator(kRes + "/images/masks")) masks += e.is_regular_file();
    EXPECT_EQ(masks, 576u);
}

TEST(AssetgenTree, ChimeIsAShortCleanSixteenBitWave) {
    std::ifstream f(kRes + "/audio/newPoints.wav", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    // This has to stop the test: the header reads below index up to byte 43 without a bounds
    // check. A file that did not open leaves the vector empty and ends here.
    ASSERT_GT(bytes.size(), 44u);
    // WAVE numbers are little-endian. Going through uint8_t keeps a negative char from spreading
    // its sign into the high byte: 0x40 0x1F reads as 0x1F40, or 8000.
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    ASSERT_EQ(std::string(bytes.data(), 4), "RIFF");
    ASSERT_EQ(std::string(bytes.data() + 8, 4), "WAVE");
    EXPECT_EQ(u16(20), 1);   // PCM
    EXPECT_EQ(u16(34), 16);  // bits per sample
    const uint32_t rate = u32(24), channels = u16(22), dataBytes = u32(40);
    // The fixed offsets hold only for a plain 44-byte header followed directly by the samples; an
    // extra chunk would make this sum differ.
    ASSERT_EQ(bytes.size(), 44u + dataBytes);
    // Two bytes per sample and channel: 44100 data bytes in mono at 44100 Hz last 0.5 s.
    const double seconds = double(dataBytes) / (2 * channels * rate);
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 0.8);
    int peak = 0, last = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        // The cast to int16_t brings the sign back (0xFFFF is -1), and holding it in an int lets
        // abs take -32768 without overflow.
        const int v = int16_t(u16(i));
        peak = std::max(peak, std::abs(v));
        last = v;
    }
    EXPECT_GT(peak, 8000);     // audible
    EXPECT_LT(peak, 32767);    // never clipped
    EXPECT_LT(std::abs(last), 200);  // fades out instead of ending with a click
}

TEST(AssetgenTree, CreditsAndBundleListsAreConsistent) {
    const auto credits = readJson(kRes + "/credits.json");
    ASSERT_TRUE(credits.is_array());
    EXPECT_EQ(credits.size(), 46u);
    for (const auto& c : credits) {
        // An absent key falls back to "", so it fails just like an empty text.
        EXPECT_TRUE(c.value("title", "").size() > 0);
        EXPECT_TRUE(c.value("author", "").size() > 0);
    }
    // The packaged copy is the start of the server's list, which offers at least four
    // bundles (one with a blank in its name); every file they name is served.
    const auto served = readJson(kContent + "/imagelist.txt");
    const auto packaged = readJson(kRes + "/downloadables.ini");
    ASSERT_TRUE(served.is_array());
    ASSERT_TRUE(packaged.is_array());
    EXPECT_GE(served.size(), 4u);
    // Strictly fewer, and fatal: it keeps served[i] in range below and leaves at least one served
    // bundle that is not packaged, so both branches at the end of the loop run.
    ASSERT_LT(packaged.size(), served.size());
    for (std::size_t i = 0; i < packaged.size(); ++i) EXPECT_EQ(packaged[i], served[i]);
    EXPECT_TRUE(std::any_of(served.begin(), served.end(), [](const auto& b) {
        return std::string(b.at("category")).find(' ') != std::string::npos;
    }));
    for (std::size_t index = 0; index < served.size(); ++index) {
        const auto& bundle = served[index];
        const std::string cat = bundle.at("category");
        std::string server = cat;
        // Served files have underscores for blanks, so "Sea Life" is looked up as "Sea_Life.png",
        // while the packaged lock image keeps the category's own spelling.
        std::replace(server.begin(), server.end(), ' ', '_');
        ASSERT_EQ(bundle.at("images").size(), 5u) << cat;
        for (const auto& img : bundle.at("images")) {
            std::string title = img.at("title");
            // Compared before the blanks are replaced; afterwards a title starting "Sea_Life"
            // would no longer match "Sea Life".
            EXPECT_EQ(title.substr(0, cat.size()), cat);
            EXPECT_NE(std::string(img.at("description")).find(" by "), std::string::npos);
            std::replace(title.begin(), title.end(), ' ', '_');
            expectImage(kContent + "/" + title + ".jpg", 1024, 576);
            expectImage(kContent + "/" + title + "@2x.jpg", 2048, 1152);
        }
        // No particular size is asked of these two; a width above 0 shows that the picture loaded.
        EXPECT_GT(imageSize(kContent + "/" + server + "_lock.png").w, 0) << cat;
        EXPECT_GT(imageSize(kContent + "/" + server + ".png").w, 0) << cat;
        // Only the packaged bundles bring their lock images along.
        if (index < packaged.size()) expectImage(kRes + "/images/downloadables/" + cat + "_lock.png", 480, 270);
        else EXPECT_FALSE(std::filesystem::exists(kRes + "/images/downloadables/" + cat + "_lock.png")) << cat;
    }
}
