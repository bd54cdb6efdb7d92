#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <chrono>
#include <iterator>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <SDL.h>

#include "engine/audio/audio.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct SoundFiles {
    fs::path dir;
    SoundFiles() {
        std::string pattern = (fs::temp_directory_path() / "audio-test-XXXXXX").string();
        // mkdtemp() replaces the X's in place, so it needs the writable buffer of the string.
        dir = ::mkdtemp(pattern.data());
        writeWav(file("beep.wav"), 2205);
        // It opens with the right four letters but has no valid chunks after them, so the failure
        // comes from decoding and not from a missing file.
        std::ofstream(file("broken.wav")) << "RIFF, but not really";
    }
    ~SoundFiles() {
        // The overload with an error code does not throw on a failed removal, which would be fatal
        // in a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    // 16-bit PCM: the smallest honest WAV file (mono at 22050 Hz unless told otherwise).
    static void writeWav(const std::string& path, std::uint32_t samples, std::uint16_t channels = 1,
                         std::uint32_t rate = 22050) {
        std::ofstream out(path, std::ios::binary);
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const std::uint32_t bytes = samples * 2 * channels;
        out << "RIFF";
        u32(36 + bytes);
        out << "WAVEfmt ";
        u32(16), u16(1), u16(channels), u32(rate), u32(rate * 2 * channels), u16(std::uint16_t(2 * channels)), u16(16);
        out << "data";
        u32(bytes);
        for (std::uint32_t i = 0; i < samples * channels; ++i) u16(static_cast<std::uint16_t>((i % 50) * 600));
    }
};

} // namespace

TEST(Audio, PlaysAreCountedWithAndWithoutADevice) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    SoundFiles files;
    for (const bool openDevice : {true, false})
    for (const bool inBackground : {false, true}) {
        SCOPED_TRACE(testing::Message() << openDevice << inBackground);
        AudioOptions options;
        options.openDevice = openDevice;
        // A default id belongs to no thread, so it still marks "no line came" at the end.
        std::thread::id diagnosedOn;
        options.diagnostic = [&diagnosedOn](const std::string&) { diagnosedOn = std::this_thread::get_id(); };
        Audio audio(options);
        if (inBackground) {
            audio.begin();  // opens on a worker; what needs the device waits for it
            audio.begin();
        }
        // The dummy driver is a device: sounds go through the mixer and are heard by no one.
        EXPECT_EQ(audio.hasDevice(), openDevice);
        EXPECT_TRUE(audio.load(files.file("beep.wav")));
        EXPECT_EQ(audio.playCount(), 0);  // loading is not playing
        const bool heard = audio.play(files.file("beep.wav"));
        audio.play(files.file("beep.wav"));
        // play() returns whether the sound is heard, which is a separate matter from the count
        // below.
        EXPECT_EQ(heard, audio.hasDevice());
        EXPECT_EQ(audio.playCount(), 2);
        EXPECT_EQ(audio.playCount(files.file("beep.wav")), 2);
        EXPECT_FALSE(audio.poll());  // settled: nothing more to hand over
        // Lines of the opening, if any, reach the sink on the caller's thread.
        EXPECT_TRUE(diagnosedOn == std::thread::id() || diagnosedOn == std::this_thread::get_id());
    }
}

// Options that open the device or not and keep every "cannot load" line said.
static AudioOptions keepingLoadFailures(bool openDevice, std::vector<std::string>& lines) {
    AudioOptions options;
    options.openDevice = openDevice;
    options.diagnostic = [&lines](const std::string& line) {
        if (line.find("cannot load") != std::string::npos) lines.push_back(line);
    };
    return options;
}

TEST(Audio, MissingOrBrokenSoundIsDiagnosedOnceAndNeverCounted) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    SoundFiles files;
    for (const bool openDevice : {true, false}) {
        SCOPED_TRACE(openDevice);
        std::vector<std::string> lines;
        Audio audio(keepingLoadFailures(openDevice, lines));
        for (const char* name : {"nothing.wav", "broken.wav"}) {
            EXPECT_FALSE(audio.load(files.file(name)));
            EXPECT_FALSE(audio.play(files.file(name)));
            EXPECT_FALSE(audio.play(files.file(name)));
        }
        EXPECT_EQ(audio.playCount(), 0);
        EXPECT_EQ(lines.size(), 2u);
    }
}

TEST(Audio, SoundsNamedAheadWaitForTheDeviceWithoutOpeningIt) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    SoundFiles files;
    for (const bool openDevice : {true, false}) {
        SCOPED_TRACE(openDevice);
        std::vector<std::string> lines;
        Audio audio(keepingLoadFailures(openDevice, lines));
        audio.loadWhenOpen(files.file("nothing.wav"));
        audio.loadWhenOpen(files.file("nothing.wav"));
        audio.loadWhenOpen(files.file("beep.wav"));
        // a silent game loads at once; otherwise nothing opens, nothing is read yet
        EXPECT_EQ(lines.size(), openDevice ? 0u : 1u);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        if (openDevice) {
            audio.begin();
            while (!audio.poll()) std::this_thread::yield();
        }
        EXPECT_EQ(lines.size(), 1u);  // read once the device is open, once
        EXPECT_TRUE(audio.play(files.file("beep.wav")) == openDevice);
        EXPECT_FALSE(audio.play(files.file("nothing.wav")));
        EXPECT_EQ(audio.playCount(), 1);
        EXPECT_EQ(lines.size(), 1u);
        // named once the opening is over: loaded there and then
        audio.loadWhenOpen(files.file("broken.wav"));
        EXPECT_EQ(lines.size(), 2u);
    }
}

TEST(Audio, DeviceThatCannotOpenLeavesTheGameSilentAndSaysSoOnTheCallersThread) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because setenv() may invalidate the pointer getenv() returned. The old value
    // is put back at the end so that tests run later in this process see it.
    const std::string saved = before ? before : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SoundFiles files;
    {
        std::vector<std::pair<std::string, std::thread::id>> lines;
        AudioOptions options;
        options.diagnostic = [&lines](const std::string& line) { lines.emplace_back(line, std::this_thread::get_id()); };
        Audio audio(options);
        // The opening may fail on the worker, but its line is held back until poll() hands it over
        // here; poll() returning true ends the wait.
        audio.begin();
        while (!audio.poll()) std::this_thread::yield();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].first.find("playing silent"), std::string::npos) << lines[0].first;
        EXPECT_EQ(lines[0].second, std::this_thread::get_id());
        EXPECT_FALSE(audio.hasDevice());
        EXPECT_FALSE(audio.play(files.file("beep.wav")));  // loaded, counted, not heard
        EXPECT_EQ(audio.playCount(), 1);
    }
    if (before) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
}

// What the device is sent, through SDL's driver that writes it to a file: a sound in the
// device's own format comes out sample for sample as its file holds it, after silence.
TEST(Audio, APlayedSoundReachesTheDeviceAsItsFileHoldsIt) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before ? before : "";
    SoundFiles files;
    const std::string out = files.file("device.raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "1", 1);
    const std::uint32_t frames = 4410;  // 0.1 s of stereo at 44100 Hz, the device's format
    SoundFiles::writeWav(files.file("stereo.wav"), frames, 2, 44100);
    std::string wav;
    {
        std::ifstream in(files.file("stereo.wav"), std::ios::binary);
        wav.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string samples = wav.substr(44);
    {
        Audio audio;
        ASSERT_TRUE(audio.hasDevice()) << "SDL's disk audio driver is missing";
        EXPECT_TRUE(audio.play(files.file("stereo.wav")));
        // the sound's bytes, then a little of the silence after it
        for (int i = 0; i < 400 && fs::file_size(out) < 200000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(audio.playCount(), 1);
    }
    std::string sent;
    {
        std::ifstream in(out, std::ios::binary);
        sent.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = sent.find(samples);
    ASSERT_NE(at, std::string::npos) << "the sound's samples were not sent as they are";
    EXPECT_EQ(sent.find_first_not_of('\0'), at + 2);  // silence before it (its first sample is 0)
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::unsetenv("SDL_DISKAUDIODELAY");
    if (before) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
}
