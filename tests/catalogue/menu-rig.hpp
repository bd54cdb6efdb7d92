#pragma once
// The game started on a fresh documents directory in the game's 570 x 320 content area,
// with helpers to open the category menu, find its piles and stand in for the scenes it
// hands over to.
#include <cstdio>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/game-pickPuzzle.hpp"
#include "tests/game/game-scene-rig.hpp"

namespace tilsora::testing_support {

// A scene that only keeps the records it was shown with.
struct RecordingScene : engine::Scene {
    std::shared_ptr<std::vector<engine::SceneParams>> got;
    explicit RecordingScene(std::shared_ptr<std::vector<engine::SceneParams>> g) : got(std::move(g)) {}
    void willShow(const engine::SceneParams& p) override { got->push_back(p); }
};

struct MenuRig : GameRig {
    explicit MenuRig(const std::string& model = "Desktop", const std::string& language = "en")
        : GameRig(570, 320, 0, 0, language, model) {}

    engine::SceneManager& scenes() { return app->runtime.scenes(); }

    std::shared_ptr<std::vector<engine::SceneParams>> standIn(const std::string& name) {
        auto got = std::make_shared<std::vector<engine::SceneParams>>();
        scenes().registerScene(name, [got] { return std::make_unique<RecordingScene>(got); });
        return got;
    }

    PickPuzzleScene* menu() const { return dynamic_cast<PickPuzzleScene*>(app->runtime.scenes().find(kPickPuzzleScene)); }

    PickPuzzleScene* openMenu(engine::SceneParams params = {}) {
        engine::SceneOptions o;
        o.params = std::move(params);
        scenes().gotoScene(kPickPuzzleScene, o);
        harness->advance(600);  // the piles fade in
        return menu();
    }

    const Category* category(const std::string& name) const {
        for (const Category& c : menu()->categories())
            if (c.name == name) return &c;
        return nullptr;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Category& c : menu()->categories()) out.push_back(c.name);
        return out;
    }

    // Taps the middle of a category's pile, on whatever screen is showing.
    void tapPile(const std::string& name) {
        auto pile = app->runtime.stage()->findByName(name);
        ASSERT_NE(pile, nullptr) << name;
        tapCentre(*pile);
        harness->advance(20);
    }
};

// A small JPEG per title in the documents' pictures folder.
inline void storePictures(const std::filesystem::path& docs, const std::vector<std::string>& titles) {
    for (const auto& t : titles) writePicture(docs, t, 64, 36);
}

// Two digits, as picture numbers are written; built without the concatenation that sets off
// a false bounds warning in optimised builds.
inline std::string two(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n);
    return digits;
}

}  // namespace tilsora::testing_support
