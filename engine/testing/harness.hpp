#pragma once
// A fresh headless runtime for tests: a manual clock, an offscreen renderer of a chosen
// size (or none), and a temporary directory set removed afterwards.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/testing/input-player.hpp"

namespace engine {

struct HarnessOptions {
    float contentWidth = 480, contentHeight = 320;
    int pixelWidth = 0, pixelHeight = 0;  // 0: one pixel per content unit
    bool offscreen = true;                 // false: no renderer (nothing is drawn)
    double epochSeconds = kDefaultEpochSeconds;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Runtime& runtime() { return *runtime_; }
    ManualClock& clock() { return *clock_; }
    InputPlayer& input() { return *input_; }

    void step() { input_->frame(); }
    void advance(double ms) { input_->advance(ms); }
    void press(float x, float y, int id = 0) { input_->press(x, y, id); }
    void move(float x, float y, int id = 0) { input_->move(x, y, id); }
    void release(float x, float y, int id = 0) { input_->release(x, y, id); }
    void tap(float x, float y) { input_->tap(x, y); }
    void drag(float x1, float y1, float x2, float y2, int steps = 10) { input_->drag(x1, y1, x2, y2, steps); }
    void key(const std::string& name) { input_->key(name); }
    void wheel(float x, float y, float dy) { input_->wheel(x, y, dy); }
    void suspend() { input_->suspend(); }
    void resume() { input_->resume(); }
    void lowMemory() { input_->lowMemory(); }
    void resize(int pixelWidth, int pixelHeight) { input_->resize(pixelWidth, pixelHeight); }
    void drop(const std::string& path) { input_->drop(path); }

    std::vector<AlertInfo> pendingAlerts() const { return runtime_->alerts().pending(); }
    bool answer(int buttonIndex);  // 1-based, then one frame
    bool screenshot(const std::string& pngPath) { return runtime_->screenshot(pngPath); }
    ObjectPtr find(const std::string& name) const { return runtime_->stage()->findByName(name); }

    // The temporary directory set: documents, temporary and caches under one root.
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path documentsDir() const { return root_ / "documents"; }
    std::filesystem::path temporaryDir() const { return root_ / "temporary"; }
    std::filesystem::path cachesDir() const { return root_ / "caches"; }

private:
    std::shared_ptr<ManualClock> clock_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<InputPlayer> input_;
    std::filesystem::path root_;
};

}  // namespace engine
