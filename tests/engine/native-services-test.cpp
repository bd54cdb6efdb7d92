/*
 * Exercises the desktop's mail, browser, photo, camera and child-process services, along with
 * their recording doubles and the check for complete JPEG files. The service tests build a scratch
 * desktop, put fake shell tools in its bin directory and point the real services there. Requests
 * return at once and photo results arrive through callbacks run by pump, so tests wait by pumping
 * until a condition holds. Each test creates its scratch desktop before the services, which
 * therefore are destroyed before the directory is removed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/native/native-doubles.hpp"
#include "engine/native/native-services.hpp"
#include "engine/native/process.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Only the opening bytes are those of a JPEG; no decoder could get a picture out of it. That is
// enough for the album test, where saving copies a file without needing to decode it.
const std::string kJpeg = std::string("\xff\xd8\xff\xe0", 4) + "jpeg body";

// A real JPEG picture of the given size.
void writeJpeg(const std::string& path, int w, int h) {
    // The ASSERT macros leave only this helper, which is why it returns void. A caller such as the
    // Desktop constructor carries on after a failure.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 80, 40));
    ASSERT_EQ(IMG_SaveJPG(s, path.c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// An unreadable or missing file gives {0, 0}, so a comparison with the expected size fails instead
// of the test crashing.
std::pair<int, int> pictureSize(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return {0, 0};
    const std::pair<int, int> size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "png body";

// A scratch directory with a bin/ of fake desktop tools: each records its argv
// (NUL-separated) in bin/<tool>.args, which shows exactly what exec received.
struct Desktop {
    // Made unique by mkdtemp, so concurrent runs do not share tools or results. Neither home/ nor
    // dev/ exists until a test creates it.
    fs::path dir;
    Desktop() {
        std::string pattern = (fs::temp_directory_path() / "native-test-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        fs::create_directories(dir / "bin");
        writeJpeg(path("photo.jpg"), 64, 48);
        write("notes.txt", "not a photo");
    }
    ~Desktop() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& rel) const { return (dir / rel).string(); }
    std::string bin() const { return path("bin"); }
    void write(const std::string& rel, const std::string& data) const {
        std::ofstream(dir / rel, std::ios::binary) << data;
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(dir / rel, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A tool that records its arguments, then runs the extra shell lines given.
    void tool(const std::string& name, const std::string& extra = "") const {
        // The list is written to a .tmp file and then renamed, so once the .args file exists it is
        // complete and a test may wait for its appearance. The extra lines run after that, so a
        // tool that exits with an error has still recorded its arguments.
        const std::string script = "#!/bin/sh\nout=\"$(dirname \"$0\")/$(basename \"$0\").args\"\n"
                                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\"\n"
                                   "mv \"$out.tmp\" \"$out\"\n" + extra + "\n";
        write("bin/" + name, script);
        ::chmod(path("bin/" + name).c_str(), 0755);
    }
    // Each NUL ends one argument, which keeps empty arguments and those holding newlines intact. A
    // missing file reads as empty and gives no arguments, just like a tool called without any.
    std::vector<std::string> argsOf(const std::string& name) const {
        const std::string raw = read("bin/" + name + ".args");
        std::vector<std::string> args;
        std::string current;
        for (char c : raw) {
            if (c != '\0') {
                current += c;
                continue;
            }
            args.push_back(current);
            current.clear();
        }
        return args;
    }
};

// The condition is tested before each pump, so one that already holds costs no pump at all. After
// five seconds the result is false, which lets the caller's ASSERT fail instead of hanging the
// run.
template <class Done>
bool pumpUntil(NativeServices& services, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        services.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

NativeServices desktopServices(const Desktop& desktop) {
    DesktopNativeConfig config;
    // Restricting the search to the scratch bin keeps tools installed on the machine out of reach,
    // so a service is available only if the test has provided its tool.
    config.searchPath = desktop.bin();
    config.homeDirectory = desktop.path("home");
    config.deviceDirectory = desktop.path("dev");
    config.busAddress = "none";  // the machine's own desktop portal stays out of it
    return makeDesktopNativeServices(config);
}

} // namespace

TEST(NativeArgv, MailAndChooserArgumentsStayWhole) {
    MailMessage message;
    // Shell syntax, quotes and a newline must come through as ordinary text, each value in one
    // argv element of its own.
    message.subject = "Puzzle; rm -rf ~ $(id)";
    message.body = "Line one\n\"quoted\" `cmd`";
    message.attachment = "/tmp/x/savedPuzzle.jpg";
    EXPECT_EQ(*mailArgv(message), (std::vector<std::string>{"xdg-email", "--utf8", "--subject", message.subject,
                                                            "--body", message.body, "--attach",
                                                            "/tmp/x/savedPuzzle.jpg"}));
    // Empty fields add no options at all, not options with empty values.
    EXPECT_EQ(*mailArgv(MailMessage{}), (std::vector<std::string>{"xdg-email", "--utf8"}));
    MailMessage relative;
    relative.attachment = "-rf.jpg";  // made absolute, so it never reads as an option
    EXPECT_EQ(mailArgv(relative)->back().front(), '/');
    // One bad recipient makes the whole call yield nothing. The first would read as an option; the
    // rest are empty or contain white space.
    for (const char* bad : {"--cc=evil@example.com", "", "a b@example.com", "a\n@example.com"}) {
        MailMessage m;
        m.to = {bad};
        EXPECT_FALSE(mailArgv(m)) << bad;
    }

    EXPECT_EQ(fileChooserArgv("zenity", "Pick", "/home/p/Pictures")[0], "zenity");
    // Index 0 is the program itself; for kdialog the mode comes only after two further arguments.
    EXPECT_EQ(fileChooserArgv("kdialog", "Pick", "/home/p/Pictures")[3], "--getopenfilename");
}

TEST(NativeArgv, OnlyWebAndMailAddressesOpen) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/app", true}, {"HTTP://example.com", true},  {"mailto:someone@example.com", true},
        {"https://", false},               {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"-https://x", false},             {"https://a b", false},        {"https://a\nb", false},
        {"", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(isOpenableUrl(url), ok) << url;
}

TEST(NativeDesktop, MailAndAddressesGoToTheToolsAsArgvWithoutAShell) {
    Desktop desktop;
    NativeServices services = desktopServices(desktop);
    // The same services object is asked before and after the tools appear, so an earlier "not
    // available" must not be remembered.
    EXPECT_FALSE(services.mailer->isAvailable());
    EXPECT_FALSE(services.urls->isAvailable());
    desktop.tool("xdg-email");
    desktop.tool("xdg-open");
    EXPECT_TRUE(services.mailer->isAvailable());
    EXPECT_TRUE(services.urls->isAvailable());

    MailMessage message;
    // If a shell ever expanded these texts, touch would create the two files whose absence is
    // checked below.
    message.subject = "Puzzle $(touch " + desktop.path("pwned") + ")";
    message.body = "Look `touch " + desktop.path("pwned2") + "`; echo done";
    message.attachment = desktop.path("photo.jpg");
    ASSERT_TRUE(services.mailer->compose(message));
    ASSERT_TRUE(services.urls->openURL("https://example.com/?a=1&b=$(id)"));
    EXPECT_FALSE(services.urls->openURL("file:///etc/passwd"));

    // Both calls may return before the tools have run, so wait for their records before reading
    // them.
    ASSERT_TRUE(pumpUntil(services, [&] {
        return fs::exists(desktop.path("bin/xdg-email.args")) && fs::exists(desktop.path("bin/xdg-open.args"));
    }));
    // The script records "$@", which leaves out the program name, hence the comparison from the
    // second element on.
    const std::vector<std::string> argv = *mailArgv(message);
    EXPECT_EQ(desktop.argsOf("xdg-email"), std::vector<std::string>(argv.begin() + 1, argv.end()));
    EXPECT_EQ(desktop.argsOf("xdg-open"), std::vector<std::string>{"https://example.com/?a=1&b=$(id)"});
    EXPECT_FALSE(fs::exists(desktop.path("pwned")));
    EXPECT_FALSE(fs::exists(desktop.path("pwned2")));

    MailMessage noFile;
    noFile.attachment = desktop.path("missing.jpg");
    EXPECT_FALSE(services.mailer->compose(noFile));
}

TEST(NativeDesktop, PhotoChooserDeliversOnlyRealPhotosThroughPump) {
    Desktop desktop;
    NativeServices services = desktopServices(desktop);
    EXPECT_FALSE(services.photos->hasAlbum());

    // The script becomes the fake chooser's last lines: a printed path is the choice, a failing
    // exit status means the player cancelled.
    struct Case { const char* script; PhotoStatus status; };
    const Case cases[] = {
        {"printf '%s\\n' '" "PHOTO" "'", PhotoStatus::Delivered},  // chosen photo
        {"exit 1", PhotoStatus::Cancelled},
        {"printf '%s\\n' '" "TEXT" "'", PhotoStatus::NotAPicture},
    };
    for (const Case& c : cases) {
        std::string script = c.script;
        // The scratch path is known only at run time, so the placeholder words are replaced here;
        // the cancelling script contains neither.
        if (auto at = script.find("PHOTO"); at != std::string::npos) script.replace(at, 5, desktop.path("photo.jpg"));
        if (auto at = script.find("TEXT"); at != std::string::npos) script.replace(at, 4, desktop.path("notes.txt"));
        SCOPED_TRACE(script);
        desktop.tool("zenity", script);
        ASSERT_TRUE(services.photos->hasAlbum());
        const std::string destination = desktop.path("camerashot.jpg");
        // Clears the photo left by an earlier round, so that its existence below speaks for this
        // round alone.
        fs::remove(destination);
        int calls = 0;
        // Starts at a status no case expects, so a callback that never set it could not pass.
        PhotoStatus status = PhotoStatus::Failed;
        services.photos->pickPhoto({destination}, [&](const PhotoResult& r) { ++calls, status = r.status; });
        EXPECT_EQ(calls, 0);  // the chooser runs while the frame loop goes on
        ASSERT_TRUE(pumpUntil(services, [&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(fs::exists(destination), c.status == PhotoStatus::Delivered);
        if (c.status == PhotoStatus::Delivered) {
            EXPECT_EQ(pictureSize(destination), (std::pair{64, 48}));
        }
    }
    // Holds the last round's arguments, since each run of the tool replaces the record.
    const std::vector<std::string> argv = desktop.argsOf("zenity");
    EXPECT_EQ(argv[0], "--file-selection");
    // every picture type the decoder reads is offered
    EXPECT_NE(argv.back().find("*.webp"), std::string::npos);
    EXPECT_NE(argv.back().find("*.tiff"), std::string::npos);

    // A second pick while the chooser is open fails without disturbing the first.
    desktop.tool("zenity", "sleep 0.2; printf '%s\\n' '" + desktop.path("photo.jpg") + "'");
    std::vector<bool> results;
    services.photos->pickPhoto({desktop.path("a.jpg")}, [&](const PhotoResult& r) { results.push_back(r.delivered()); });
    services.photos->pickPhoto({desktop.path("b.jpg")}, [&](const PhotoResult& r) { results.push_back(r.delivered()); });
    ASSERT_TRUE(pumpUntil(services, [&] { return results.size() == 2; }));
    // The refusal of the second pick arrives first, while the chooser of the first is still
    // sleeping.
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_TRUE(fs::exists(desktop.path("a.jpg")));
    EXPECT_FALSE(fs::exists(desktop.path("b.jpg")));
}

TEST(NativeDesktop, SavingToTheAlbumNeverOverwrites) {
    Desktop desktop;
    desktop.write("savedPuzzle.jpg", kJpeg);
    // The pictures folder comes from user-dirs.dirs; naming the home folder itself means
    // "not set", which falls back to ~/Pictures.
    fs::create_directories(desktop.path("home/.config"));
    desktop.write("home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
    {
        NativeServices services = desktopServices(desktop);
        const AlbumSaveResult first = services.photos->saveToAlbum(desktop.path("savedPuzzle.jpg"));
        ASSERT_TRUE(first.ok) << first.error;
        // Nothing has created home/Pictures before this point, so saving has to make the folder
        // itself.
        EXPECT_EQ(first.path, desktop.path("home/Pictures/savedPuzzle.jpg"));
    }
    desktop.write("home/.config/user-dirs.dirs", "# written by the desktop\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // Built after the settings file is rewritten, so the new folder applies whether the file is
    // read at construction or on use.
    NativeServices services = desktopServices(desktop);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const AlbumSaveResult saved = services.photos->saveToAlbum(desktop.path("savedPuzzle.jpg"));
        ASSERT_TRUE(saved.ok) << saved.error;
        names.push_back(fs::path(saved.path).filename().string());
        EXPECT_EQ(fs::path(saved.path).parent_path(), desktop.path("home/Bilder"));
    }
    // A taken name gets a number before its extension, counting up from 1 until one is free.
    EXPECT_EQ(names, (std::vector<std::string>{"savedPuzzle.jpg", "savedPuzzle-1.jpg", "savedPuzzle-2.jpg"}));
    EXPECT_FALSE(services.photos->saveToAlbum(desktop.path("nothing.jpg")).ok);
}

TEST(NativeDesktop, CameraPresenceAndACaptureFromNoCaptureDeviceFails) {
    Desktop desktop;
    NativeServices services = desktopServices(desktop);
    // Three stages: no device directory, a directory with an unrelated entry, then a video0 entry.
    // Presence goes by the name, as even a plain file counts.
    EXPECT_FALSE(services.camera->hasCamera());
    fs::create_directories(desktop.path("dev"));
    desktop.write("dev/null0", "");
    EXPECT_FALSE(services.camera->hasCamera());
    desktop.write("dev/video0", "");
    EXPECT_TRUE(services.camera->hasCamera());

    // a plain file in the device's place is no capture device
    int calls = 0;
    services.camera->capture({desktop.path("shot.jpg")}, [&](const PhotoResult& r) {
        ++calls;
        EXPECT_EQ(r.status, PhotoStatus::Failed) << r.detail;
    });
    // Even a capture that is bound to fail reports through pump, not from inside the call.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(pumpUntil(services, [&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    // False once no capture is outstanding.
    EXPECT_FALSE(services.camera->pump());
    EXPECT_FALSE(fs::exists(desktop.path("shot.jpg")));
}

TEST(NativeDoubles, RecordRequestsAndDeliverTheGivenPhoto) {
    Desktop desktop;
    FakePhotoLibrary album;
    FakeCamera camera;
    album.photoFile = desktop.path("photo.jpg");
    album.albumDirectory = desktop.path("album");
    // An empty file name makes the double report a cancel, where a real path makes it deliver that
    // picture.
    camera.photoFile = "";  // the player backs out

    std::vector<bool> got;
    album.pickPhoto({desktop.path("from-album.jpg")}, [&](const PhotoResult& r) { got.push_back(r.delivered()); });
    camera.capture({desktop.path("from-camera.jpg")}, [&](const PhotoResult& r) { got.push_back(r.delivered()); });
    EXPECT_TRUE(got.empty());
    // The album is pumped first in each round, yet its result comes second: the cancel arrives in
    // round one, the photo in round two.
    for (int i = 0; i < 2; ++i) album.pump(), camera.pump();
    EXPECT_EQ(got, (std::vector<bool>{false, true}));  // the cancel needs no conversion
    EXPECT_EQ(pictureSize(desktop.path("from-album.jpg")), (std::pair{64, 48}));
    EXPECT_FALSE(fs::exists(desktop.path("from-camera.jpg")));
    // A request is recorded even when it ends in a cancel.
    ASSERT_EQ(camera.requests.size(), 1u);
    EXPECT_EQ(camera.requests[0].destination, desktop.path("from-camera.jpg"));

    EXPECT_TRUE(album.saveToAlbum(desktop.path("photo.jpg")).ok);
    EXPECT_EQ(album.saved.size(), 1u);
    EXPECT_TRUE(fs::exists(desktop.path("album/photo.jpg")));

    FakeMailer mailer;
    FakeUrlOpener urls;
    MailMessage message;
    message.subject = "Puzzle";
    message.attachment = desktop.path("photo.jpg");
    EXPECT_TRUE(mailer.compose(message));
    EXPECT_EQ(mailer.composed.at(0).attachment, message.attachment);
    EXPECT_TRUE(urls.openURL("https://example.com"));
    // The double refuses the same kind of address as the real opener and leaves it out of its
    // record.
    EXPECT_FALSE(urls.openURL("file:///etc/passwd"));
    EXPECT_EQ(urls.opened, std::vector<std::string>{"https://example.com"});
    mailer.available = false;
    EXPECT_FALSE(mailer.compose(message));
}

TEST(NativeProcess, FindsToolsOnlyOnTheGivenPath) {
    Desktop desktop;
    desktop.tool("helper");
    desktop.write("bin/not-executable", "#!/bin/sh\n");
    // The search gets past a directory that does not exist and an empty entry between the colons
    // before it finds the tool.
    EXPECT_EQ(findOnPath("helper", "/nonexistent::" + desktop.bin()), desktop.path("bin/helper"));
    // The file was written without execute permission, so having the right name is not enough.
    EXPECT_FALSE(findOnPath("not-executable", desktop.bin()));
    EXPECT_FALSE(findOnPath("helper", ""));
    std::string error;
    // With an empty search path nothing can be started: no child comes back and the reason lands
    // in error.
    EXPECT_FALSE(ChildProcess::spawn({"helper"}, "", false, &error));
    EXPECT_FALSE(error.empty());

    desktop.tool("talker", "echo hello; exit 3");
    auto child = ChildProcess::spawn({"talker", "x"}, desktop.bin(), true);
    ASSERT_TRUE(child);
    // The exit code and the output are read only after the wait has reported that the child ended.
    ASSERT_TRUE(child->wait(5000));
    EXPECT_EQ(child->exitCode(), 3);
    EXPECT_EQ(child->output(), "hello\n");
}

TEST(PhotoImport, AJpegIsCompleteOnlyWhenItsScanReachesItsEnd) {
    Desktop desktop;
    writeJpeg(desktop.path("whole.jpg"), 200, 150);
    const std::string whole = desktop.read("whole.jpg");
    // an EXIF block carrying a thumbnail with scan and end markers of its own
    const std::string thumbnail = std::string("Exif\0\0", 6) + std::string("\xff\xd8\xff\xda\x00\x02\xff\xd9", 8);
    // The segment length is big-endian and counts its own two bytes: 6 + 8 bytes of content plus 2
    // is 16, stored as 00 10.
    const std::string app1 = std::string("\xff\xe1", 2) + char((thumbnail.size() + 2) >> 8) +
                             char((thumbnail.size() + 2) & 0xff) + thumbnail;
    // Spliced in right after the two-byte start marker. Cut short, this file still holds the
    // thumbnail's end marker near its front, so finding just any end marker would wrongly call it
    // complete.
    const std::string withThumbnail = whole.substr(0, 2) + app1 + whole.substr(2);
    const std::pair<std::string, bool> cases[] = {
        {whole, true},
        {whole.substr(0, whole.size() * 2 / 3), false},
        {withThumbnail, true},
        {withThumbnail.substr(0, withThumbnail.size() * 2 / 3), false},
        // a camera's trailer after the end (a motion photo's video) is not the picture's
        {whole + std::string("\xff\xda\x12\x34 video", 10), true},
        {whole.substr(0, 2), false},
    };
    // Gives each case a file of its own, so a failure message names the case that caused it.
    int n = 0;
    for (const auto& [bytes, complete] : cases) {
        const std::string name = "case" + std::to_string(n++) + ".jpg";
        desktop.write(name, bytes);
        EXPECT_EQ(jpegIsComplete(desktop.path(name)), complete) << name;
    }
}
