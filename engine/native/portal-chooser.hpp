#pragma once
// The desktop's own file chooser through the XDG desktop portal, spoken to over the
// session D-Bus: OpenFile asks, the portal's Request answers later with a Response signal
// that poll() picks up without ever blocking the event thread. libdbus is loaded when
// the chooser is first asked for; a desktop without a session bus or portal simply has
// none, and the album falls back to the file-chooser tools.
#include <memory>
#include <string>
#include <vector>

#include "engine/system/diagnostic.hpp"

namespace engine {

// One filter of the chooser: its name and the MIME types it shows.
struct ChooserFilter {
    std::string name;
    std::vector<std::string> mimeTypes;
};

class PortalFileChooser {
public:
    // busAddress empty: the session bus of $DBUS_SESSION_BUS_ADDRESS (none when unset).
    explicit PortalFileChooser(std::string busAddress = {}, DiagnosticSink diagnostic = {});
    ~PortalFileChooser();
    PortalFileChooser(const PortalFileChooser&) = delete;
    PortalFileChooser& operator=(const PortalFileChooser&) = delete;

    // Whether a portal runs, or can be started, on the session bus.
    bool available();
    // Opens the chooser for one file; false when it could not even be asked.
    bool open(const std::string& title, const ChooserFilter& filter);

    enum class State { Idle, Waiting, Chosen, Cancelled, Failed };
    // Reads what the bus has sent so far. Chosen, Cancelled and Failed are reported once,
    // then the chooser is Idle again.
    State poll();
    // The local path of the file chosen (after poll() said Chosen).
    const std::string& chosenPath() const { return chosen_; }

private:
    struct Bus;
    bool connect();
    std::string busAddress_;
    DiagnosticSink diagnostic_;
    std::unique_ptr<Bus> bus_;
    bool waiting_ = false;
    std::uint32_t callSerial_ = 0;
    std::string requestPath_;
    std::string chosen_;
    unsigned tokens_ = 0;
};

// "file:///home/p/My%20Photo.jpg" -> "/home/p/My Photo.jpg"; empty for other schemes,
// remote hosts, relative paths or bytes that cannot be in a path.
std::string pathFromFileUri(const std::string& uri);

} // namespace engine
