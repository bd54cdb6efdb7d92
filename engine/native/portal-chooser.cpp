/*
 * Asks the desktop portal over a private session-bus connection to show a file dialog, and turns
 * the answer into a local path. open() goes through available() and connect(), so the connection
 * and the portal check are made on demand. It then sends OpenFile and stores the request path and
 * call serial that poll() matches against incoming messages. The owner has to keep calling poll()
 * while a request is pending, since that is where the answer is recognised.
 */
#include "engine/native/portal-chooser.hpp"

#include <dbus/dbus.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace engine {

// file-local helpers, named apart from those of the other files of the same unity unit
namespace portal_impl {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

// The libdbus functions the chooser uses, loaded with the first chooser.
struct DBusApi {
// decltype takes only the type from the header and needs no symbol at link time, so the program
// links without libdbus. The list below is expanded twice, for the members and for the lookups, so
// a function added there gets both.
#define TILSORA_DBUS_FN(name) decltype(&::name) name = nullptr;
#define TILSORA_DBUS_FNS(X)                                                                                \
    X(dbus_error_init) X(dbus_error_free) X(dbus_error_is_set) X(dbus_connection_open_private)           \
    X(dbus_bus_register) X(dbus_connection_close) X(dbus_connection_unref)                                \
    X(dbus_connection_set_exit_on_disconnect) X(dbus_bus_get_unique_name) X(dbus_bus_add_match)           \
    X(dbus_message_new_method_call) X(dbus_message_unref) X(dbus_message_iter_init_append)               \
    X(dbus_message_iter_append_basic) X(dbus_message_iter_open_container)                                 \
    X(dbus_message_iter_close_container) X(dbus_connection_send) X(dbus_connection_read_write)           \
    X(dbus_connection_pop_message) X(dbus_message_get_type) X(dbus_message_get_reply_serial)             \
    X(dbus_message_is_signal) X(dbus_message_get_path) X(dbus_message_iter_init)                          \
    X(dbus_message_iter_get_arg_type) X(dbus_message_iter_get_basic) X(dbus_message_iter_next)           \
    X(dbus_message_iter_recurse) X(dbus_connection_send_with_reply_and_block)                             \
    X(dbus_message_get_error_name) X(dbus_connection_get_is_connected)
    TILSORA_DBUS_FNS(TILSORA_DBUS_FN)
    std::string error;

    static const DBusApi& get() {
        static const DBusApi api = load();  // loaded once; never changes afterwards
        return api;
    }
    // A failure is recorded in error, and callers must find error empty before using the pointers.
    // The handle stays open because the pointers lead into the library.
    static DBusApi load() {
        DBusApi api;
        void* lib = ::dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            api.error = "libdbus-1.so.3 cannot be loaded";
            return api;
        }
// A failed lookup does not stop the rest, so error ends up naming the last function not found.
#define TILSORA_DBUS_FIND(name)                                               \
    api.name = reinterpret_cast<decltype(api.name)>(::dlsym(lib, #name)); \
    if (!api.name) api.error = "libdbus lacks " #name;
        TILSORA_DBUS_FNS(TILSORA_DBUS_FIND)
#undef TILSORA_DBUS_FIND
        return api;
    }
#undef TILSORA_DBUS_FN
};

// One string inside a variant.
void appendVariantString(const DBusApi& d, DBusMessageIter* dict, const char* key, const std::string& value) {
    // Containers are closed in the reverse order of opening, as libdbus requires: the variant
    // first, then the entry that holds it.
    DBusMessageIter entry, variant;
    d.dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    d.dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    d.dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
    // libdbus takes the address of the value, which for a string is the address of a char pointer,
    // hence the named variable.
    const char* v = value.c_str();
    d.dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &v);
    d.dbus_message_iter_close_container(&entry, &variant);
    d.dbus_message_iter_close_container(dict, &entry);
}

void appendVariantBool(const DBusApi& d, DBusMessageIter* dict, const char* key, bool value) {
    DBusMessageIter entry, variant;
    d.dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    d.dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    d.dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
    // BOOLEAN is read through a 32-bit dbus_bool_t; given the address of a one-byte bool, libdbus
    // would read past it.
    dbus_bool_t b = value;
    d.dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &b);
    d.dbus_message_iter_close_container(&entry, &variant);
    d.dbus_message_iter_close_container(dict, &entry);
}

// "filters": a(sa(us)), one filter of MIME types (kind 1).
void appendFilters(const DBusApi& d, DBusMessageIter* dict, const ChooserFilter& filter) {
    // A filter "Images" with image/png and image/jpeg becomes [("Images", [(1, "image/png"), (1,
    // "image/jpeg")])].
    DBusMessageIter entry, variant, filters, one, types, type;
    const char* key = "filters";
    d.dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    d.dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    d.dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "a(sa(us))", &variant);
    // Arrays and variants need the signature of their contents when opened, so even an empty list
    // of types is well formed. Structs and dict entries take null, as theirs follows from what is
    // appended.
    d.dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "(sa(us))", &filters);
    d.dbus_message_iter_open_container(&filters, DBUS_TYPE_STRUCT, nullptr, &one);
    const char* name = filter.name.c_str();
    d.dbus_message_iter_append_basic(&one, DBUS_TYPE_STRING, &name);
    d.dbus_message_iter_open_container(&one, DBUS_TYPE_ARRAY, "(us)", &types);
    for (const std::string& mime : filter.mimeTypes) {
        d.dbus_message_iter_open_container(&types, DBUS_TYPE_STRUCT, nullptr, &type);
        dbus_uint32_t kind = 1;
        const char* m = mime.c_str();
        d.dbus_message_iter_append_basic(&type, DBUS_TYPE_UINT32, &kind);
        d.dbus_message_iter_append_basic(&type, DBUS_TYPE_STRING, &m);
        d.dbus_message_iter_close_container(&types, &type);
    }
    d.dbus_message_iter_close_container(&one, &types);
    d.dbus_message_iter_close_container(&filters, &one);
    d.dbus_message_iter_close_container(&variant, &filters);
    d.dbus_message_iter_close_container(&entry, &variant);
    d.dbus_message_iter_close_container(dict, &entry);
}

// The first of results["uris"] (a{sv} with "uris" an array of strings), or "".
std::string firstUri(const DBusApi& d, DBusMessageIter* results) {
    if (d.dbus_message_iter_get_arg_type(results) != DBUS_TYPE_ARRAY) return {};
    DBusMessageIter dict;
    d.dbus_message_iter_recurse(results, &dict);
    // At the end of the dict the argument type becomes DBUS_TYPE_INVALID, which stops the loop.
    // Entries with another key or shape are skipped without ending the search.
    for (; d.dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; d.dbus_message_iter_next(&dict)) {
        DBusMessageIter entry, variant, uris;
        d.dbus_message_iter_recurse(&dict, &entry);
        if (d.dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
        const char* key = nullptr;
        d.dbus_message_iter_get_basic(&entry, &key);
        // The key is compared before the iterator moves on to the value, and next returns false
        // when no value follows.
        if (!key || std::strcmp(key, "uris") != 0 || !d.dbus_message_iter_next(&entry)) continue;
        if (d.dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) continue;
        d.dbus_message_iter_recurse(&entry, &variant);
        if (d.dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) continue;
        d.dbus_message_iter_recurse(&variant, &uris);
        // An empty array shows DBUS_TYPE_INVALID here, so it is passed over and the result is
        // empty.
        if (d.dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) continue;
        const char* uri = nullptr;
        d.dbus_message_iter_get_basic(&uris, &uri);
        // The characters belong to the message; the std::string copies them, so the result
        // outlives the caller's unref.
        return uri ? uri : "";
    }
    return {};
}

// Gives 0 to 15 for a hex digit in either case and -1 for other characters, which is how
// pathFromFileUri recognises a malformed escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace portal_impl

using namespace portal_impl;

std::string pathFromFileUri(const std::string& uri) {
    std::string rest;
    if (uri.rfind("file:///", 0) == 0) rest = uri.substr(7);
    else if (uri.rfind("file://localhost/", 0) == 0) rest = uri.substr(16);
    else return {};
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            // Two digits must follow the percent sign. In "/a%20" i is 2 and i + 2 = 4 is below
            // the size 5; in "/a%2" it equals the size 4, so the URI is refused.
            if (i + 2 >= rest.size()) return {};
            const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
            if (hi < 0 || lo < 0) return {};
            // %4F gives 4 * 16 + 15 = 79, the letter O. Escaped UTF-8 is rebuilt byte by byte in
            // the same way.
            path += char(hi * 16 + lo);
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // %00 decodes to a zero byte, at which C path functions would cut the name short and reach
    // another file.
    if (path.find('\0') != std::string::npos) return {};
    return path;
}

// One connection and what was learned over it. checked and portal live here so that a new
// connection asks about the portal again. api must be set whenever connection is, as the
// destructor calls through it.
struct PortalFileChooser::Bus {
    const DBusApi* api = nullptr;
    DBusConnection* connection = nullptr;
    std::string uniqueName;
    bool checked = false, portal = false;
    ~Bus() {
        if (connection) {
            // A private connection has to be closed by its owner before the last reference is
            // dropped.
            api->dbus_connection_close(connection);
            api->dbus_connection_unref(connection);
        }
    }
};

PortalFileChooser::PortalFileChooser(std::string busAddress, DiagnosticSink diagnostic)
    : busAddress_(std::move(busAddress)), diagnostic_(std::move(diagnostic)) {}

// Defined here, where Bus is a complete type, because unique_ptr needs that to delete it.
PortalFileChooser::~PortalFileChooser() = default;

// Reuses a live connection and otherwise builds a new one. bus_ is filled only after registration
// has succeeded, so a false return leaves it null.
bool PortalFileChooser::connect() {
    if (bus_ && bus_->connection && bus_->api->dbus_connection_get_is_connected(bus_->connection)) return true;
    bus_.reset();
    std::string address = busAddress_;
    if (address.empty()) {
        const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!env || !*env) return false;  // no session bus: never started here
        address = env;
    }
    // Asked for only once an address is known, so without a session bus the library is not loaded
    // from here.
    const DBusApi& d = DBusApi::get();
    if (!d.error.empty()) {
        diagnose(diagnostic_, "portal: " + d.error);
        return false;
    }
    DBusError error;
    d.dbus_error_init(&error);
    DBusConnection* c = d.dbus_connection_open_private(address.c_str(), &error);
    // Registering gives the connection its unique name, which open() needs for the request path.
    // If it fails, no Bus owns the connection yet, so it is closed by hand.
    if (c && !d.dbus_bus_register(c, &error)) {
        d.dbus_connection_close(c);
        d.dbus_connection_unref(c);
        c = nullptr;
    }
    // Both failures meet here with error filled in; its message has to be used before
    // dbus_error_free releases it.
    if (!c) {
        diagnose(diagnostic_, std::string("portal: no session bus: ") + (error.message ? error.message : "?"));
        d.dbus_error_free(&error);
        return false;
    }
    // With this flag on, libdbus would end the whole process when the bus goes away; poll()
    // reports Failed instead.
    d.dbus_connection_set_exit_on_disconnect(c, false);
    bus_ = std::make_unique<Bus>();
    bus_->api = &d;
    bus_->connection = c;
    const char* unique = d.dbus_bus_get_unique_name(c);
    bus_->uniqueName = unique ? unique : "";
    return true;
}

// The answer is kept for the life of the connection, a no included. The first call can hold up the
// caller, as each question waits up to 1000 ms for its reply.
bool PortalFileChooser::available() {
    if (!connect()) return false;
    if (bus_->checked) return bus_->portal;
    const DBusApi& d = *bus_->api;
    // Puts one question to the bus daemon itself. The caller must unref the reply; null stands for
    // a timeout or an error reply, and both count as a no.
    auto ask = [&](const char* method, const char* argument) -> DBusMessage* {
        DBusMessage* call = d.dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                           "org.freedesktop.DBus", method);
        if (!call) return nullptr;
        if (argument) {
            DBusMessageIter args;
            d.dbus_message_iter_init_append(call, &args);
            d.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &argument);
        }
        DBusError error;
        d.dbus_error_init(&error);
        DBusMessage* reply = d.dbus_connection_send_with_reply_and_block(bus_->connection, call, 1000, &error);
        d.dbus_message_unref(call);
        d.dbus_error_free(&error);
        return reply;
    };
    bool found = false;
    if (DBusMessage* reply = ask("NameHasOwner", kPortalName)) {
        DBusMessageIter it;
        if (d.dbus_message_iter_init(reply, &it) && d.dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_BOOLEAN) {
            dbus_bool_t owned = false;
            d.dbus_message_iter_get_basic(&it, &owned);
            found = owned;
        }
        d.dbus_message_unref(reply);
    }
    // A portal that is not running may still be usable: the bus starts an activatable name when a
    // call to it arrives.
    if (!found)
        if (DBusMessage* reply = ask("ListActivatableNames", nullptr)) {
            DBusMessageIter it, names;
            if (d.dbus_message_iter_init(reply, &it) && d.dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
                d.dbus_message_iter_recurse(&it, &names);
                for (; d.dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING; d.dbus_message_iter_next(&names)) {
                    const char* name = nullptr;
                    d.dbus_message_iter_get_basic(&names, &name);
                    if (name && std::strcmp(name, kPortalName) == 0) found = true;
                }
            }
            d.dbus_message_unref(reply);
        }
    bus_->checked = true;
    bus_->portal = found;
    return found;
}

bool PortalFileChooser::open(const std::string& title, const ChooserFilter& filter) {
    // requestPath_ and callSerial_ describe a single request, so another open() is refused until
    // poll() has reported the outcome of the first.
    if (waiting_ || !available()) return false;
    const DBusApi& d = *bus_->api;
    // The Request object's path follows from our bus name and the token we choose; the
    // signal is listened for before the call, so an answer cannot slip past.
    const std::string token = "tilsora" + std::to_string(++tokens_);
    // With the unique name ":1.42" and token tilsora1 the path becomes
    // /org/freedesktop/portal/desktop/request/1_42/tilsora1. The counter gives a new token each
    // time, so a late Response to an earlier request does not match.
    std::string sender = bus_->uniqueName;
    if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.') c = '_';
    requestPath_ = std::string(kPortalPath) + "/request/" + sender + "/" + token;
    const std::string rule = "type='signal',interface='" + std::string(kRequestInterface) +
                             "',member='Response',path='" + requestPath_ + "'";
    DBusError error;
    d.dbus_error_init(&error);
    // Passing an error makes this call wait for the bus to reply, so the rule is in force before
    // OpenFile goes out.
    d.dbus_bus_add_match(bus_->connection, rule.c_str(), &error);
    if (d.dbus_error_is_set(&error)) {
        diagnose(diagnostic_, std::string("portal: ") + (error.message ? error.message : "no match rule"));
        d.dbus_error_free(&error);
        return false;
    }

    DBusMessage* call = d.dbus_message_new_method_call(kPortalName, kPortalPath, kChooserInterface, "OpenFile");
    if (!call) return false;
    DBusMessageIter args, dict;
    d.dbus_message_iter_init_append(call, &args);
    const char* parent = "";
    const char* heading = title.c_str();
    d.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
    d.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &heading);
    d.dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    // This must be the token used in requestPath_, or the Response would come from a path that
    // poll() ignores.
    appendVariantString(d, &dict, "handle_token", token);
    appendVariantBool(d, &dict, "modal", true);
    appendVariantBool(d, &dict, "multiple", false);
    appendFilters(d, &dict, filter);
    d.dbus_message_iter_close_container(&args, &dict);
    dbus_uint32_t serial = 0;
    // The message may only be queued here; the read_write in poll() also does pending writes.
    // libdbus holds its own reference, so ours can be dropped.
    const bool sent = d.dbus_connection_send(bus_->connection, call, &serial);
    d.dbus_message_unref(call);
    if (!sent) return false;
    // The state changes only after a successful send, so a failed open() leaves the previous
    // chosen_ in place.
    callSerial_ = serial;
    waiting_ = true;
    chosen_.clear();
    return true;
}

PortalFileChooser::State PortalFileChooser::poll() {
    if (!waiting_) return State::Idle;
    // available() can run during a wait, and its attempt to reconnect clears bus_ when the session
    // bus is gone.
    if (!bus_ || !bus_->connection) {
        waiting_ = false;
        return State::Failed;
    }
    const DBusApi& d = *bus_->api;
    // A timeout of 0 transfers what the socket is ready for and returns at once.
    d.dbus_connection_read_write(bus_->connection, 0);
    State state = State::Waiting;
    // Popped messages are ours to unref. The plain reply to OpenFile matches neither branch and is
    // dropped, since the request path is already known.
    while (DBusMessage* m = d.dbus_connection_pop_message(bus_->connection)) {
        const int type = d.dbus_message_get_type(m);
        // After an error reply to our own call no Response will follow, so the wait ends here.
        if (type == DBUS_MESSAGE_TYPE_ERROR && d.dbus_message_get_reply_serial(m) == callSerial_) {
            const char* name = d.dbus_message_get_error_name(m);
            diagnose(diagnostic_, std::string("portal: the chooser failed: ") + (name ? name : "?"));
            state = State::Failed;
        } else if (type == DBUS_MESSAGE_TYPE_SIGNAL && d.dbus_message_is_signal(m, kRequestInterface, "Response")) {
            const char* path = d.dbus_message_get_path(m);
            DBusMessageIter it;
            if (path && requestPath_ == path && d.dbus_message_iter_init(m, &it) &&
                d.dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_UINT32) {
                dbus_uint32_t response = 2;
                d.dbus_message_iter_get_basic(&it, &response);
                d.dbus_message_iter_next(&it);
                // 0: chosen, 1: the player cancelled, 2: the dialog ended some other way
                if (response == 0) {
                    // The iterator now stands on the results dict. A URI that is not a local file
                    // gives an empty path and counts as Failed, so Chosen comes with a non-empty
                    // chosenPath().
                    chosen_ = pathFromFileUri(firstUri(d, &it));
                    state = chosen_.empty() ? State::Failed : State::Chosen;
                } else {
                    state = response == 1 ? State::Cancelled : State::Failed;
                }
            }
        }
        d.dbus_message_unref(m);
        if (state != State::Waiting) break;
    }
    // Tested after the queue is read, so an answer that arrived before the connection dropped
    // still counts.
    if (state == State::Waiting && !d.dbus_connection_get_is_connected(bus_->connection)) state = State::Failed;
    if (state != State::Waiting) waiting_ = false;
    return state;
}

} // namespace engine
