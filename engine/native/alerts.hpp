#pragma once
// Alerts drawn by the engine as a modal layer above every scene: a dimmed screen, a
// rounded panel with a title, a message and buttons. Nothing under an alert gets touches;
// the event thread never waits for it: the answer arrives through the callback.
//
// Button indexes count from 1 (the first button is 1); 0 means the alert was cancelled
// without an answer. The newest alert lies on top and is the one answer() answers.
// An alert shown for an owner (a scene) goes away unanswered once the owner has gone:
// its callback would run on something that is no longer there.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/display-object.hpp"
#include "engine/system/lifetime.hpp"

namespace engine {

struct AlertInfo {
    int id = 0;
    std::string title, message;
    std::vector<std::string> buttons;
    int backButton = 0;  // the button the back key presses (1-based); 0: the back key does nothing
};

using AlertCallback = std::function<void(int buttonIndex)>;

class Alerts {
public:
    Alerts(Group& layer, std::shared_ptr<const TextMetrics> metrics, float contentWidth, float contentHeight);
    ~Alerts();
    // The screen (content units): what blocks and dims the scenes covers all of it.
    void setScreen(const Bounds& screen) { screen_ = screen; }
    Alerts(const Alerts&) = delete;
    Alerts& operator=(const Alerts&) = delete;

    // An alert with no buttons gets an "OK" button, so it can always be closed.
    // While any alert is open the device keys go to the alerts alone: the back key presses
    // the top alert's `backButton` (its cancel button) and does nothing to an alert without one.
    int show(const std::string& title, const std::string& message, std::vector<std::string> buttons,
             AlertCallback callback, Owner owner = {}, int backButton = 0);
    // A device key while alerts are open; true when it answered the top alert.
    bool key(const std::string& keyName);
    // Answers the alert on top with its button `buttonIndex` (1-based); false when there is
    // no alert or no such button.
    bool answer(int buttonIndex);
    bool answer(int alertId, int buttonIndex);
    bool cancel(int alertId);  // the callback hears 0
    std::vector<AlertInfo> pending() const;  // oldest first
    bool any() const;
    // Takes away the alerts whose owner has gone (the runtime calls it every frame).
    int dropOrphans();

private:
    struct Shown {
        AlertInfo info;
        AlertCallback callback;
        GroupPtr group;
        Owner owner;
    };
    GroupPtr build(const AlertInfo& info);
    bool close(int alertId, int buttonIndex);

    Group& layer_;
    std::shared_ptr<const TextMetrics> metrics_;
    float width_, height_;
    Bounds screen_{0, 0, 0, 0};  // none given: the content area
    std::vector<Shown> alerts_;
    int nextId_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // guards button callbacks
};

}  // namespace engine
