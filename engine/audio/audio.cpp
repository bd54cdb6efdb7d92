#include "engine/audio/audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <type_traits>

namespace engine {

// The mixer is loaded when the device is opened rather than with the program: it brings
// some forty codec and sound-server libraries whose loading would otherwise sit in front
// of the first frame. The library stays loaded for the rest of the process (its codecs do
// not all survive being unloaded).
struct Audio::Mixer {
    int (*openAudio)(int, Uint16, int, int) = nullptr;
    void (*closeAudio)() = nullptr;
    Mix_Chunk* (*loadWavRw)(SDL_RWops*, int) = nullptr;
    void (*freeChunk)(Mix_Chunk*) = nullptr;
    int (*playChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
    int (*haltChannel)(int) = nullptr;

    // Empty text when every entry point was found.
    std::string load() {
        void* lib = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
        if (!lib) return SDL_GetError();
        bool found = true;
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(lib, name));
            found = found && fn;
        };
        find(openAudio, "Mix_OpenAudio");
        find(closeAudio, "Mix_CloseAudio");
        find(loadWavRw, "Mix_LoadWAV_RW");
        find(freeChunk, "Mix_FreeChunk");
        find(playChannelTimed, "Mix_PlayChannelTimed");
        find(haltChannel, "Mix_HaltChannel");
        return found ? std::string() : std::string("the mixer library lacks ") + SDL_GetError();
    }
};

Audio::Audio(AudioOptions options) : options_(std::move(options)) {}

Audio::~Audio() {
    settle();  // a device never asked for is not opened just to be closed
    if (deviceOpen_) mixer_->haltChannel(-1);  // no chunk may be playing while it is freed
    for (auto& [path, s] : sounds_)
        if (s.chunk) mixer_->freeChunk(s.chunk);
    sounds_.clear();
    if (deviceOpen_) mixer_->closeAudio();
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        openingLines_.push_back(std::string("audio: no audio subsystem, playing silent: ") + SDL_GetError());
        return;
    }
    sdlAudio_ = true;
    auto mixer = std::make_unique<Mixer>();
    if (const std::string missing = mixer->load(); !missing.empty()) {
        openingLines_.push_back("audio: no mixer, playing silent: " + missing);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio_ = false;
        return;
    }
    if (mixer->openAudio(options_.frequency, MIX_DEFAULT_FORMAT, options_.channels, options_.chunkSize) != 0) {
        openingLines_.push_back(std::string("audio: no audio device, playing silent: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio_ = false;
        return;
    }
    mixer_ = std::move(mixer);
    deviceOpen_ = true;
}

void Audio::flushDiagnostics() {
    for (const std::string& line : openingLines_) diagnose(options_.diagnostic, line);
    openingLines_.clear();
}

void Audio::begin() {
    if (opened_ || !options_.openDevice) return;
    opened_ = true;
    try {
        opening_ = std::async(std::launch::async, [this] {
            open();
            SDL_TLSCleanup();  // SDL's per-thread data (its error text) ends with this worker
        });
    } catch (const std::system_error&) {
        open();  // no thread to spare: open it here
        flushDiagnostics();
    }
}

void Audio::settle() {
    if (opening_.valid()) opening_.get();
    flushDiagnostics();
}

void Audio::ready() {
    if (!opened_ && options_.openDevice) {
        opened_ = true;
        open();
    }
    settle();
    loadNamed();
}

bool Audio::poll() {
    if (!opening_.valid() || opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    settle();
    loadNamed();
    return true;
}

void Audio::loadWhenOpen(const std::string& path) {
    if (sounds_.count(path)) return;
    // opened (or found missing) and handed over, or never to be opened: loading waits for nothing
    if (!options_.openDevice || (opened_ && !opening_.valid())) {
        load(path);
        return;
    }
    if (std::find(named_.begin(), named_.end(), path) == named_.end()) named_.push_back(path);
}

void Audio::loadNamed() {
    const std::vector<std::string> named = std::move(named_);
    named_.clear();
    for (const std::string& path : named) load(path);
}

bool Audio::hasDevice() {
    ready();
    return deviceOpen_;
}

Audio::Sound& Audio::sound(const std::string& path) {
    const auto found = sounds_.find(path);
    if (found != sounds_.end()) return found->second;
    ready();
    if (const auto named = sounds_.find(path); named != sounds_.end()) return named->second;  // loaded as named
    Sound& s = sounds_[path];
    if (deviceOpen_) {
        s.chunk = mixer_->loadWavRw(SDL_RWFromFile(path.c_str(), "rb"), 1);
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
    return mixer_->playChannelTimed(-1, s.chunk, 0, -1) >= 0;
}

int Audio::playCount(const std::string& path) const {
    const auto it = sounds_.find(path);
    return it == sounds_.end() ? 0 : it->second.plays;
}

} // namespace engine
