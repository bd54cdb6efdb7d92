#pragma once
// Short sounds through SDL_mixer. Without an audio device the game carries on silent;
// every play of a loaded sound is counted either way, so tests can see that it was asked.
#include <map>
#include <string>

#include "engine/system/diagnostic.hpp"

struct Mix_Chunk;

namespace engine {

struct AudioOptions {
    bool openDevice = true;  // false: stay silent on purpose (headless tools)
    int frequency = 44100;
    int channels = 2;
    int chunkSize = 1024;
    DiagnosticSink diagnostic;
};

class Audio {
public:
    explicit Audio(AudioOptions options = {});
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    bool hasDevice() const { return deviceOpen_; }

    // Loads a WAV file once per path. False (with one diagnostic) when it is missing or
    // unreadable; later plays of it are then ignored.
    bool load(const std::string& path);
    // Plays a sound, loading it on first use. Counted whenever the sound loaded, heard or
    // not; returns true only when it actually started on a device.
    bool play(const std::string& path);

    int playCount() const { return plays_; }
    int playCount(const std::string& path) const;

private:
    struct Sound {
        bool ok = false;
        Mix_Chunk* chunk = nullptr;  // null when silent
        int plays = 0;
    };
    Sound& sound(const std::string& path);

    AudioOptions options_;
    bool sdlAudio_ = false;
    bool deviceOpen_ = false;
    std::map<std::string, Sound> sounds_;
    int plays_ = 0;
};

} // namespace engine
