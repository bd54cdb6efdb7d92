#pragma once
// One downloadable bundle on offer: the tile the player tapped flies to the left and gives
// way to the bundle's preview, the offer and a download button beside it. The download
// fetches the five pictures and their twins at once; when the five pictures are stored
// and whole, the picker opens on the new category. While it runs the scene shows how many
// of the five have ended, with a bar; when it cannot be made, a line under the button says
// so in the player's language.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/library-debugger.hpp"
#include "engine/scene/scene.hpp"
#include "engine/widget/progress-bar.hpp"
#include "engine/widget/text-button.hpp"
#include "ui/library-ui.hpp"

namespace tilsora {

struct App;

inline constexpr const char* kDownloadBundleSceneName = "game-download-bundle";

// The scenes the bundle scenes lead to.
namespace bundle_scenes {
inline constexpr const char* kMenu = "game-pickPuzzle";
inline constexpr const char* kPicker = "game-pickPuzzle-slideView";
}  // namespace bundle_scenes

// The bundle of the downloadables list with this category name (its names checked), or
// null. The packaged list serves while the stored one is missing or empty.
nlohmann::json findBundle(App& app, const std::string& category);
// True when the file is a whole picture within the pixel limit (its header is checked
// before anything is decoded; a cut JPEG or PNG is not whole).
bool opensAsImage(const std::string& path);
// The same for a picture that has just been downloaded: one that is not whole is removed,
// with a line through print saying why.
bool keepIfWholePicture(const std::string& path, const Print& print);
// The picker's parameters for a downloaded category: its pictures (file names) in the
// documents directory, on top of the record given.
engine::SceneParams pickerParams(engine::SceneParams params, const std::string& category,
                                 const nlohmann::json& fileNames);

class DownloadBundleScene : public engine::Scene {
public:
    static constexpr double kFlightMs = 400;
    static constexpr double kPreviewDelayMs = 300;
    static constexpr double kFadeMs = 400;
    static constexpr double kStartDelayMs = 100;

    explicit DownloadBundleScene(App& app) : app_(app) {}
    ~DownloadBundleScene() override;

    void create(engine::Group& view, const engine::SceneParams& params) override;
    void willShow(const engine::SceneParams& params) override;
    void willHide() override;
    void destroy() override;
    void describe(nlohmann::json& out) const override;

    const std::string& category() const { return category_; }
    bool downloading() const { return running_ > 0; }
    bool active() const { return active_; }

    // What the back button and the back key do.
    void back();
    // What releasing the download button does (after its short delay).
    void download();

private:
    struct Alive {};
    struct Batch;
    void enter(const engine::SceneParams& params);
    float fitScale(float width, float height) const;
    void previewStep();
    void showPreview(double delayMs);
    static void fetch(App& app, DownloadBundleScene* scene, const std::weak_ptr<Alive>& alive,
                      const std::shared_ptr<Batch>& batch);
    void batchDone(const std::shared_ptr<Batch>& batch);
    void endRun(bool succeeded);
    void showProgress(int done, int all);
    void stopListening();

    App& app_;
    engine::SceneParams received_;
    std::string category_;
    nlohmann::json currentScreen_;
    engine::GroupPtr tile_;
    engine::ObjectPtr picture_, preview_, bar_, title_, titleShadow_, offer_, waiting_, count_, failed_;
    std::shared_ptr<engine::ProgressBar> progressBar_;
    std::shared_ptr<engine::TextButton> downloadButton_;
    ButtonPtr backButton_;
    bool active_ = false;
    int running_ = 0;
    std::uint64_t keyListener_ = 0;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

}  // namespace tilsora
