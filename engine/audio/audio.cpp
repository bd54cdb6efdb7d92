#include "engine/audio/audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine {

Audio::Audio(AudioOptions options) : options_(std::move(options)) {
    if (!options_.openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        diagnose(options_.diagnostic, std::string("audio: no audio subsystem, playing silent: ") + SDL_GetError());
        return;
    }
    sdlAudio_ = true;
    if (Mix_OpenAudio(options_.frequency, MIX_DEFAULT_FORMAT, options_.channels, options_.chunkSize) != 0) {
        diagnose(options_.diagnostic, std::string("audio: no audio device, playing silent: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio_ = false;
        return;
    }
    deviceOpen_ = true;
}

Audio::~Audio() {
    if (deviceOpen_) Mix_HaltChannel(-1);  // no chunk may be playing while it is freed
    for (auto& [path, s] : sounds_)
        if (s.chunk) Mix_FreeChunk(s.chunk);
    sounds_.clear();
    if (deviceOpen_) Mix_CloseAudio();
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Audio::Sound& Audio::sound(const std::string& path) {
    const auto found = sounds_.find(path);
    if (found != sounds_.end()) return found->second;
    Sound& s = sounds_[path];
    if (deviceOpen_) {
        s.chunk = Mix_LoadWAV(path.c_str());
        s.ok = s.chunk != nullptr;
        if (!s.ok) diagnose(options_.diagnostic, "audio: cannot load " + path + ": " + Mix_GetError());
    } else {
        // Silent: still read the file, so a missing or broken sound shows up in tests.
        SDL_AudioSpec spec;
        Uint8* data = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
            SDL_FreeWAV(data);
            s.ok = true;
        } else {
            diagnose(options_.diagnostic, "audio: cannot load " + path + ": " + SDL_GetError());
        }
    }
    return s;
}

bool Audio::load(const std::string& path) { return sound(path).ok; }

bool Audio::play(const std::string& path) {
    Sound& s = sound(path);
    if (!s.ok) return false;
    ++s.plays;
    ++plays_;
    if (!s.chunk) return false;
    return Mix_PlayChannel(-1, s.chunk, 0) >= 0;
}

int Audio::playCount(const std::string& path) const {
    const auto it = sounds_.find(path);
    return it == sounds_.end() ? 0 : it->second.plays;
}

} // namespace engine
