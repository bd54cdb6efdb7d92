/*
 * Turns one SDL event at a time into at most one engine event, and maps window positions to
 * content coordinates. Mouse and wheel positions go from window units to pixels by the ppu factor,
 * finger positions from fractions of the window to pixels, and both then pass through
 * pixelToContent(). Between calls the object remembers whether the left button is down, which
 * number each finger got and whether a suspend was reported, so events must be fed in arrival
 * order to the same object.
 */
#include "engine/input/sdl-input.hpp"

namespace engine {

Vec2 pixelToContent(const ViewTransform& view, float px, float py) {
    // A scale of zero or less counts as 1, which avoids a division by zero. With offsetX 100 and
    // scale 2, pixel 300 becomes content 100; a point left of the offset comes out negative.
    const float s = view.scale > 0 ? view.scale : 1;
    return {(px - view.offsetX) / s, (py - view.offsetY) / s};
}

std::vector<InputEvent> SdlInput::translate(const SDL_Event& e, const ViewTransform& view, float ppu) {
    std::vector<InputEvent> out;
    auto mouse = [&](TouchPhase phase, int mx, int my) {
        // Window units become pixels first: with ppu 2, mouse x 150 is pixel 300.
        const Vec2 c = pixelToContent(view, float(mx) * ppu, float(my) * ppu);
        out.push_back(InputEvent::touch(phase, 0, c.x, c.y));
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also send synthetic mouse events; the finger events carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            mouse(TouchPhase::Began, e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            mouse(TouchPhase::Moved, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            // Without a press seen here the release is dropped, so an Ended from the mouse has a
            // Began before it.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            mouse(TouchPhase::Ended, e.button.x, e.button.y);
            break;
        case SDL_MOUSEWHEEL: {
            // Touchpads report fractions of a step; a "natural" scrolling setting flips the sign.
            float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
            if (dx == 0 && dy == 0) break;
            const Vec2 c = pixelToContent(view, float(e.wheel.mouseX) * ppu, float(e.wheel.mouseY) * ppu);
            out.push_back(InputEvent::wheel(c.x, c.y, dx, dy));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const std::int64_t key = std::int64_t(e.tfinger.fingerId);
            TouchPhase phase = TouchPhase::Moved;
            if (e.type == SDL_FINGERDOWN) {
                // Numbers are not reused: a finger lifted and put down again gets the next one.
                fingers_[key] = nextFinger_++;
                phase = TouchPhase::Began;
            } else if (e.type == SDL_FINGERUP) {
                phase = TouchPhase::Ended;
            }
            auto it = fingers_.find(key);
            if (it == fingers_.end()) break;  // motion of a finger that went down elsewhere
            // Finger coordinates are 0..1 of the window.
            const Vec2 c = pixelToContent(view, e.tfinger.x * float(view.pixelWidth), e.tfinger.y * float(view.pixelHeight));
            out.push_back(InputEvent::touch(phase, it->second, c.x, c.y));
            // Erased only after the push, which still reads the number through the iterator.
            if (phase == TouchPhase::Ended) fingers_.erase(it);
            break;
        }
        case SDL_DROPFILE:
            // SDL hands the name over to be freed by whoever takes the event.
            if (e.drop.file) {
                // The name is copied into a std::string before the free. SDL's pointer dangles
                // afterwards, so the same event must not be translated twice.
                out.push_back(InputEvent::fileDrop(e.drop.file));
                SDL_free(e.drop.file);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so a held key gives one Down and one Up.
            if (e.key.repeat) break;
            const SDL_Keycode k = e.key.keysym.sym;
            std::string name;
            if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) name = "back";
            else if (k == SDLK_F1 || k == SDLK_MENU) name = "menu";
            else name = SDL_GetKeyName(k);
            // SDL gives an empty name to keys it has no name for; a listener could not tell them
            // apart.
            if (name.empty()) break;
            InputEvent key = InputEvent::keyEvent(name, e.type == SDL_KEYDOWN ? KeyPhase::Down : KeyPhase::Up);
            // the pointer, when it rests over the window
            if (SDL_Window* w = SDL_GetMouseFocus(); w && w == SDL_GetKeyboardFocus()) {
                int mx = 0, my = 0;
                // The position is relative to the window with mouse focus, hence the test that
                // this window also has the keyboard.
                SDL_GetMouseState(&mx, &my);
                const Vec2 c = pixelToContent(view, float(mx) * ppu, float(my) * ppu);
                key.key.hasPointer = true;
                key.key.pointerX = c.x;
                key.key.pointerY = c.y;
            }
            out.push_back(std::move(key));
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // Minimising can bring both events; the flag lets only the first through, so
                    // suspends and resumes alternate.
                    if (!suspended_) {
                        suspended_ = true;
                        out.push_back(InputEvent::systemEvent(SystemEventType::Suspend));
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    if (suspended_) {
                        suspended_ = false;
                        out.push_back(InputEvent::systemEvent(SystemEventType::Resume));
                    }
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // SDL sends SIZE_CHANGED for resizes by the user and by the program alike, so
                    // its separate RESIZED event is left to the default case. Fractions are cut
                    // off: 801 units at ppu 1.5 give 1201 pixels.
                    out.push_back(InputEvent::windowEvent(WindowEventType::Resized, int(float(e.window.data1) * ppu),
                                                          int(float(e.window.data2) * ppu)));
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    out.push_back(InputEvent::windowEvent(WindowEventType::Exposed));
                    break;
                default: break;
            }
            break;
        case SDL_QUIT:
            out.push_back(InputEvent::systemEvent(SystemEventType::Exit));
            break;
        case SDL_APP_LOWMEMORY:
            out.push_back(InputEvent::lowMemory());
            break;
        default: break;
    }
    return out;
}

}  // namespace engine
