#pragma once
// Short sounds on SDL's audio device, mixed here: every sound the game plays is a WAV file,
// converted once to the device's format and added into the device's buffer while it plays
// (eight at a time at most, as a mixer's channels). Without an audio device the game
// carries on silent; every play of a loaded sound is counted either way, so tests can see
// that it was asked.
//
// Opening the device can take a good part of a second on a desktop without sound hardware.
// begin() starts it on a worker thread, so the caller's thread stays free to draw; the
// first call that needs the device waits for it, and opens it there and then when begin()
// was never called.
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/system/diagnostic.hpp"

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

    // Waits for the device to be opened (or found missing).
    bool hasDevice();

    // Loads a WAV file once per path. False (with one diagnostic) when it is missing or
    // unreadable; later plays of it are then ignored.
    bool load(const std::string& path);
    // Loads a sound once the device's opening has been handed over (poll), without opening
    // it: a scene being built names the sounds it will play, and its first frame does not
    // wait for the device. At once when the opening is over already; a play before then
    // waits for the device, as always.
    void loadWhenOpen(const std::string& path);
    // Plays a sound, loading it on first use. Counted whenever the sound loaded, heard or
    // not; returns true only when it actually started on a device.
    bool play(const std::string& path);

    int playCount() const { return plays_; }
    int playCount(const std::string& path) const;

    // Starts opening the device on a worker (once; nothing when it is open already).
    void begin();
    // Called once a frame: once the device is open, hands its diagnostics to the sink on
    // the caller's thread. Never waits. True when there was something to hand over.
    bool poll();
    // Whether an opening begun is still to be handed over by poll().
    bool opening() const { return opening_.valid(); }
    // Waits until an opening begun has finished (nothing when none was begun). Call it
    // before anything else starts or stops SDL subsystems (shutting down): subsystem
    // set-up is not safe side by side.
    void settle();

private:
    struct Device;  // the open device and the sounds playing on it
    struct Sound {
        bool ok = false;
        std::vector<unsigned char> samples;  // in the device's format; empty when silent
        int plays = 0;
    };
    Sound& sound(const std::string& path);
    void open();  // on the worker, or on the caller's thread from ready()
    void ready();  // the device is open or known missing, opened here if need be
    void flushDiagnostics();
    void loadNamed();  // the sounds loadWhenOpen named, once the device is settled

    AudioOptions options_;
    bool opened_ = false;  // the opening was begun or done
    std::future<void> opening_;
    std::vector<std::string> openingLines_;  // written by the worker until it is settled
    std::unique_ptr<Device> device_;
    bool sdlAudio_ = false;
    bool deviceOpen_ = false;
    std::map<std::string, Sound> sounds_;
    std::vector<std::string> named_;  // by loadWhenOpen, still to load
    int plays_ = 0;
};

} // namespace engine
