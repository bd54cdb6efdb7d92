// The album's portal chooser against a stand-in portal on a private session bus: a real
// dbus-daemon, and a portal object in this process that answers OpenFile as a desktop's
// portal does, with a Request path and a later Response signal.
#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/native/photo-library.hpp"
#include "engine/native/portal-chooser.hpp"
#include "engine/native/process.hpp"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// A session bus of its own, in a scratch directory, for the life of the test.
struct PrivateBus {
    fs::path dir;
    // Null if the daemon could not be started.
    std::unique_ptr<ChildProcess> daemon;
    // Stays empty if the daemon did not start or printed nothing; tests assert on it before
    // connecting.
    std::string address;

    PrivateBus() {
        std::string pattern = (fs::temp_directory_path() / "portal-test-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        std::ofstream(dir / "bus.conf") << "<busconfig><type>session</type><listen>unix:dir=" << dir.string()
                                        << "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        // With --nofork the daemon stays our direct child, so terminate reaches it. It prints its
        // address to descriptor 1, the output captured here.
        daemon = ChildProcess::spawn({"dbus-daemon", "--nofork", "--print-address=1",
                                      "--config-file=" + (dir / "bus.conf").string()},
                                     defaultSearchPath(), true);
        if (!daemon) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The address is complete only once its newline has arrived; the wait ends after five
        // seconds at the latest.
        while (std::chrono::steady_clock::now() < deadline && daemon->output().find('\n') == std::string::npos) {
            daemon->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Drops the newline. Without one, find gives npos and the whole output is taken, which is
        // empty if nothing was printed.
        address = daemon->output().substr(0, daemon->output().find('\n'));
    }
    ~PrivateBus() {
        if (daemon) daemon->terminate();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Answers OpenFile with the given response and file, and remembers what it was asked.
struct StandInPortal {
    DBusConnection* bus = nullptr;
    // Not started if the connection fails, hence the joinable check in the destructor.
    std::thread thread;
    // Set by the test's thread and read by the serving thread, so it is atomic.
    std::atomic<bool> stop{false};
    // Guards mimeTypes and title, which the serving thread writes and the test reads. response and
    // uri are set before the thread starts and do not change, so they need no lock.
    std::mutex mutex;
    std::vector<std::string> mimeTypes;
    std::string title;
    unsigned response = 0;
    std::string uri;

    StandInPortal(const std::string& address, unsigned answer, std::string file) : response(answer), uri(std::move(file)) {
        // libdbus lets a caller close only a private connection, and the destructor closes this
        // one.
        bus = dbus_connection_open_private(address.c_str(), nullptr);
        if (!bus || !dbus_bus_register(bus, nullptr)) return;
        // The request waits for the bus to reply, so the name has been dealt with before the
        // constructor returns and an album looks for a portal.
        dbus_bus_request_name(bus, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
        thread = std::thread([this] { serve(); });
    }
    ~StandInPortal() {
        // The thread uses the connection until serve returns, so it must be joined before the
        // connection is closed and released.
        stop = true;
        if (thread.joinable()) thread.join();
        if (bus) {
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
        }
    }
    void serve() {
        while (!stop) {
            // Waits at most 20 ms for traffic, so a stop is soon noticed.
            dbus_connection_read_write(bus, 20);
            // A popped message belongs to the caller and has to be released. Messages other than
            // OpenFile are dropped without an answer.
            while (DBusMessage* m = dbus_connection_pop_message(bus)) {
                if (dbus_message_is_method_call(m, "org.freedesktop.portal.FileChooser", "OpenFile")) answer(m);
                dbus_message_unref(m);
            }
        }
    }
    // Reads the arguments in order, parent window, title and options, then replies with the
    // request path and sends the Response signal from that same path.
    void answer(DBusMessage* call) {
        DBusMessageIter args, dict;
        dbus_message_iter_init(call, &args);
        dbus_message_iter_next(&args);  // parent window
        const char* heading = nullptr;
        // The pointer refers to memory inside the message, so the text is copied into title before
        // serve releases the call.
        dbus_message_iter_get_basic(&args, &heading);
        dbus_message_iter_next(&args);
        std::string token;
        std::vector<std::string> types;
        dbus_message_iter_recurse(&args, &dict);
        // Each entry holds a key and a variant, which must be entered to reach the value. At the
        // end the type is no longer a dict entry, so an empty dictionary also ends the loop.
        for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
            DBusMessageIter entry, value;
            dbus_message_iter_recurse(&dict, &entry);
            const char* key = nullptr;
            dbus_message_iter_get_basic(&entry, &key);
            dbus_message_iter_next(&entry);
            dbus_message_iter_recurse(&entry, &value);
            if (std::string(key) == "handle_token") {
                const char* t = nullptr;
                dbus_message_iter_get_basic(&value, &t);
                token = t;
            } else if (std::string(key) == "filters") {  // a(sa(us))
                // Looks at the first filter only: enters the array, then its struct, and steps
                // past the filter's name to the list of pairs.
                DBusMessageIter filters, one, list, type;
                dbus_message_iter_recurse(&value, &filters);
                dbus_message_iter_recurse(&filters, &one);
                dbus_message_iter_next(&one);
                dbus_message_iter_recurse(&one, &list);
                for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&list)) {
                    dbus_message_iter_recurse(&list, &type);
                    // Steps over the number in each pair to reach the string.
                    dbus_message_iter_next(&type);
                    const char* mime = nullptr;
                    dbus_message_iter_get_basic(&type, &mime);
                    types.push_back(mime);
                }
            }
        }
        {
            std::lock_guard lock(mutex);
            mimeTypes = types;
            title = heading ? heading : "";
        }
        // The bus's unique name becomes a path element: ":1.42" turns into "1_42". With its own
        // token added, a caller can work out the path in advance and listen before it calls.
        std::string sender = dbus_message_get_sender(call);
        sender.erase(0, 1);
        for (char& c : sender)
            if (c == '.') c = '_';
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        DBusMessage* reply = dbus_message_new_method_return(call);
        const char* p = path.c_str();
        dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
        // Sending takes its own reference to the message, so ours is released right after.
        dbus_connection_send(bus, reply, nullptr);
        dbus_message_unref(reply);

        // Sent straight after the reply, so the caller must be ready for the signal as soon as the
        // reply arrives.
        DBusMessage* signal = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
        DBusMessageIter out, results, entry, variant, uris;
        dbus_message_iter_init_append(signal, &out);
        dbus_uint32_t code = response;
        dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &code);
        // The body is the response code and a dictionary whose "uris" entry is a variant holding
        // an array of strings. The file is sent with a cancel too, so the album has to go by the
        // code.
        dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
        dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        const char* key = "uris";
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
        const char* u = uri.c_str();
        dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &u);
        // Containers are closed innermost first, in the reverse of the order they were opened.
        dbus_message_iter_close_container(&variant, &uris);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&results, &entry);
        dbus_message_iter_close_container(&out, &results);
        dbus_connection_send(bus, signal, nullptr);
        // Blocks until the queue is written out, so the signal does not wait for the next turn of
        // serve.
        dbus_connection_flush(bus);
        dbus_message_unref(signal);
    }
};

// Returns false if done() does not hold within ten seconds.
template <class Done>
bool pumpUntil(PhotoLibrary& album, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        album.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

TEST(PortalChooser, FileUrisBecomeLocalPaths) {
    // Escapes decode to raw bytes, so %E2%82%AC becomes one three-byte UTF-8 character. The host
    // must be empty or localhost. A cut-off escape or an encoded NUL, which would end a C path
    // early, gives an empty result.
    const std::pair<const char*, const char*> cases[] = {
        {"file:///home/p/My%20Photo.jpg", "/home/p/My Photo.jpg"},
        {"file://localhost/tmp/a.png", "/tmp/a.png"},
        {"file:///tmp/%E2%82%AC.jpg", "/tmp/\xe2\x82\xac.jpg"},
        {"file://server/share/a.jpg", ""},
        {"https://example.com/a.jpg", ""},
        {"file:///tmp/bad%2", ""},
        {"file:///tmp/nul%00.jpg", ""},
    };
    for (const auto& [uri, path] : cases) EXPECT_EQ(pathFromFileUri(uri), path) << uri;
}

TEST(PortalChooser, TheAlbumAsksThePortalAndDeliversItsChoice) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";
    // The space in the name appears as %20 in the portal's address, so delivery works only if the
    // album decodes it.
    const fs::path photo = bus.dir / "Holiday Photo.jpg";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 80, 60, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 10, 200, 10));
    ASSERT_EQ(IMG_SaveJPG(s, photo.c_str(), 90), 0);
    SDL_FreeSurface(s);

    struct Case {
        unsigned response;
        PhotoStatus status;
    };
    // Each round has its own portal and album on the same bus; the portal goes at the end of the
    // round and leaves the name free for the next.
    for (const Case c : {Case{0, PhotoStatus::Delivered}, Case{1, PhotoStatus::Cancelled}}) {
        SCOPED_TRACE(c.response);
        StandInPortal portal(bus.address, c.response, "file://" + (bus.dir / "Holiday%20Photo.jpg").string());
        DesktopPhotoConfig config;
        config.searchPath = (bus.dir / "no-tools").string();  // neither zenity nor kdialog
        config.busAddress = bus.address;
        config.chooserTitle = "Pick one";
        DesktopPhotoLibrary album(config);
        ASSERT_TRUE(album.hasAlbum());
        const fs::path destination = bus.dir / "camerashot1.jpg";
        // Without this the cancelled round would find the picture delivered in the round before.
        fs::remove(destination);
        std::optional<PhotoResult> got;
        album.pickPhoto({destination.string(), 0, 0}, [&](const PhotoResult& r) { got = r; });
        ASSERT_TRUE(pumpUntil(album, [&] { return got.has_value(); }));
        EXPECT_EQ(got->status, c.status) << got->detail;
        EXPECT_EQ(fs::exists(destination), c.status == PhotoStatus::Delivered);
        // Declared after the portal, so it unlocks before the portal and its mutex are destroyed.
        std::lock_guard lock(portal.mutex);
        EXPECT_EQ(portal.title, "Pick one");
        for (const char* type : {"image/jpeg", "image/png", "image/webp", "image/bmp", "image/tiff"})
            EXPECT_NE(std::find(portal.mimeTypes.begin(), portal.mimeTypes.end(), type), portal.mimeTypes.end()) << type;
    }
}

TEST(PortalChooser, NoPortalAndNoToolMeansNoAlbum) {
    // The bus runs but nobody owns the portal's name on it, and the search path leads to no tools.
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty());
    DesktopPhotoConfig config;
    config.searchPath = (bus.dir / "no-tools").string();
    config.busAddress = bus.address;
    DesktopPhotoLibrary album(config);
    EXPECT_FALSE(album.hasAlbum());
    std::optional<PhotoResult> got;
    // Asking anyway must still bring an answer through pump, with the status Unavailable, so a
    // caller is not left waiting.
    album.pickPhoto({(bus.dir / "x.jpg").string()}, [&](const PhotoResult& r) { got = r; });
    ASSERT_TRUE(pumpUntil(album, [&] { return got.has_value(); }));
    EXPECT_EQ(got->status, PhotoStatus::Unavailable);
}
