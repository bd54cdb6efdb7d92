#include "engine/audio/audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

namespace engine {

namespace {
constexpr int kVoices = 8;  // sounds heard at once; a play beyond them is not heard
}  // namespace

// The device's callback adds each sound playing, from where it got to, into silence, at
// full volume: a sound is heard as its file holds it, and sounds that overlap add up
// (clipped at the format's range).
struct Audio::Device {
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec spec{};
    struct Voice {
        const std::vector<unsigned char>* samples = nullptr;  // null: free
        std::size_t at = 0;
    };
    Voice voices[kVoices];  // shared with the callback: changed only under the device's lock

    static void SDLCALL mix(void* self, Uint8* stream, int length) {
        auto* d = static_cast<Device*>(self);
        SDL_memset(stream, d->spec.silence, std::size_t(length));
        for (Voice& v : d->voices) {
            if (!v.samples) continue;
            const std::size_t n = std::min(v.samples->size() - v.at, std::size_t(length));
            SDL_MixAudioFormat(stream, v.samples->data() + v.at, d->spec.format, Uint32(n), SDL_MIX_MAXVOLUME);
            v.at += n;
            if (v.at >= v.samples->size()) v.samples = nullptr;
        }
    }
};

Audio::Audio(AudioOptions options) : options_(std::move(options)) {}

Audio::~Audio() {
    settle();  // a device never asked for is not opened just to be closed
    if (device_) SDL_CloseAudioDevice(device_->id);  // no sound is played from here on
    sounds_.clear();
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        openingLines_.push_back(std::string("audio: no audio subsystem, playing silent: ") + SDL_GetError());
        return;
    }
    sdlAudio_ = true;
    auto device = std::make_unique<Device>();
    SDL_AudioSpec want{};
    want.freq = options_.frequency;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(options_.channels);
    want.samples = Uint16(options_.chunkSize);
    want.callback = &Device::mix;
    want.userdata = device.get();
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &device->spec,
                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device->id == 0) {
        openingLines_.push_back(std::string("audio: no audio device, playing silent: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio_ = false;
        return;
    }
    SDL_PauseAudioDevice(device->id, 0);  // silence until a sound plays
    device_ = std::move(device);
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
    // Silent, the file is still read, so a missing or broken sound shows up in tests.
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
        diagnose(options_.diagnostic, "audio: cannot load " + path + ": " + SDL_GetError());
        return s;
    }
    if (!deviceOpen_) {
        SDL_FreeWAV(data);
        s.ok = true;
        return s;
    }
    // in the device's format once, so playing it is only adding it in
    const SDL_AudioSpec& to = device_->spec;
    SDL_AudioCVT cvt;
    const int needed = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, to.format, to.channels, to.freq);
    if (needed < 0) {
        diagnose(options_.diagnostic, "audio: cannot load " + path + ": " + SDL_GetError());
    } else if (needed == 0) {
        s.samples.assign(data, data + length);
        s.ok = true;
    } else {
        s.samples.resize(std::size_t(length) * std::size_t(cvt.len_mult));
        std::memcpy(s.samples.data(), data, length);
        cvt.buf = s.samples.data();
        cvt.len = int(length);
        if (SDL_ConvertAudio(&cvt) == 0) {
            s.samples.resize(std::size_t(cvt.len_cvt));
            s.ok = true;
        } else {
            s.samples.clear();
            diagnose(options_.diagnostic, "audio: cannot load " + path + ": " + SDL_GetError());
        }
    }
    SDL_FreeWAV(data);
    return s;
}

bool Audio::load(const std::string& path) { return sound(path).ok; }

bool Audio::play(const std::string& path) {
    Sound& s = sound(path);
    if (!s.ok) return false;
    ++s.plays;
    ++plays_;
    if (!device_ || s.samples.empty()) return false;
    bool started = false;
    SDL_LockAudioDevice(device_->id);
    for (Device::Voice& v : device_->voices)
        if (!v.samples) {
            v.samples = &s.samples;
            v.at = 0;
            started = true;
            break;
        }
    SDL_UnlockAudioDevice(device_->id);
    return started;
}

int Audio::playCount(const std::string& path) const {
    const auto it = sounds_.find(path);
    return it == sounds_.end() ? 0 : it->second.plays;
}

} // namespace engine
