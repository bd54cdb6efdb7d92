/*
 * Runs HTTP requests, file downloads and connection tests over libcurl, which is opened at run
 * time and reached through a table of function pointers. makeTransfer checks the arguments and
 * sets up one Transfer; send and downloadFile run it at once and block, while request, download
 * and connect add it to a shared multi handle and keep it in transfers_. Those background
 * transfers advance only when pump is called: it drives curl, has finish turn each completed
 * transfer into a closure, then runs the closures. A start that fails is queued in pending_ and
 * also reported from pump, so a callback does not run inside the call that started it. Teardown
 * has a fixed order: easy handles, multi handle, then curl itself.
 */
#include "engine/http/http-client.hpp"

#include <curl/curl.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <future>
#include <system_error>

namespace engine {

namespace {

// The multi handle is passed around as void*; this gives it back its curl type at each call.
CURLM* multiOf(void* handle) { return static_cast<CURLM*>(handle); }

// Accepts the characters HTTP allows in a method or header name. Spaces, colons and line breaks
// are refused because they would end the name early in the request; empty text is refused too.
bool isToken(const std::string& text) {
    if (text.empty()) return false;
    // unsigned char matters: std::isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (unsigned char c : text)
        if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '#' || c == '$' ||
              c == '%' || c == '&' || c == '\'' || c == '*' || c == '+' || c == '^' || c == '`' ||
              c == '|' || c == '~'))
            return false;
    return true;
}

// A check of length and characters only, done before a host is spliced into a URL: '/', '?', '#'
// and '@' would shift where the host ends. Colons and brackets pass so that IPv6 addresses can be
// given; 253 is the longest DNS name in text form.
bool isSafeHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')) return false;
    return true;
}

std::string schemeOf(const std::string& url) {
    const auto colon = url.find("://");
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// The error_code overload reports a missing file or a failed removal without throwing, which
// matters because the destructor calls this as well.
void removeQuietly(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

} // namespace

// libcurl's entry points. The library is loaded when the client first needs it rather than
// with the program: it brings some thirty TLS, Kerberos and LDAP libraries whose loading and
// set-up would otherwise sit in front of the first frame. It stays loaded for the rest of
// the process (the TLS libraries do not all survive being unloaded).
struct HttpClient::Curl {
    std::string error;  // why the library cannot be used; empty when it can
    // Each pointer takes its type from the declaration in curl.h, so calls through the table are
    // type-checked although the symbols are looked up by name at run time.
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_global_cleanup) globalCleanup = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_multi_setopt) multiSetopt = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_multi_timeout) multiTimeout = nullptr;

    // Loads the library and starts it (curl_global_init, reference counted by curl).
    static std::shared_ptr<const Curl> load() {
        // The result is never null. A failure is recorded in error, and callers have to look there
        // before they use any pointer of the table.
        auto api = std::make_shared<Curl>();
        // RTLD_NOW resolves the library's symbols here, so a broken installation shows up as an
        // error text rather than in the middle of a transfer. RTLD_LOCAL keeps curl's symbols out
        // of later lookups by other libraries.
        void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            // dlerror clears its message when read, so it is called once and the result kept.
            const char* why = ::dlerror();
            api->error = why ? why : "libcurl.so.4 cannot be loaded";
            return api;
        }
        // Collects every absent name, so one message lists them all, as in "libcurl lacks
        // curl_multi_perform, curl_multi_timeout".
        std::string missing;
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            if (!fn) missing += std::string(missing.empty() ? "" : ", ") + name;
        };
        find(api->globalInit, "curl_global_init");
        find(api->globalCleanup, "curl_global_cleanup");
        find(api->easyInit, "curl_easy_init");
        find(api->easyCleanup, "curl_easy_cleanup");
        find(api->easySetopt, "curl_easy_setopt");
        find(api->easyGetinfo, "curl_easy_getinfo");
        find(api->easyPerform, "curl_easy_perform");
        find(api->easyStrerror, "curl_easy_strerror");
        find(api->slistAppend, "curl_slist_append");
        find(api->slistFreeAll, "curl_slist_free_all");
        find(api->multiInit, "curl_multi_init");
        find(api->multiCleanup, "curl_multi_cleanup");
        find(api->multiSetopt, "curl_multi_setopt");
        find(api->multiAddHandle, "curl_multi_add_handle");
        find(api->multiRemoveHandle, "curl_multi_remove_handle");
        find(api->multiPerform, "curl_multi_perform");
        find(api->multiInfoRead, "curl_multi_info_read");
        find(api->multiTimeout, "curl_multi_timeout");
        // globalInit is called only once the whole table is filled. An empty error therefore also
        // means that curl was started, and the destructor relies on that to pair it with
        // globalCleanup.
        if (!missing.empty()) api->error = "libcurl lacks " + missing;
        else if (api->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) api->error = "libcurl does not start";
        return api;
    }
};

// Line breaks in a value would split it: "a\r\nB: c" would go out as two header lines. A NUL would
// cut it short, since the line reaches curl as a C string.
bool isSafeHeader(const std::string& name, const std::string& value) {
    if (!isToken(name)) return false;
    for (unsigned char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// Everything one request needs while curl works on it. curl keeps raw pointers to the object
// itself, its body and its errorBuffer, so it lives on the heap and must not be copied or moved;
// only the smart pointer to it changes hands.
struct HttpClient::Transfer {
    const Curl* curl = nullptr;  // set once the transfer makes curl objects
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string body;  // curl reads POST data from here while the transfer runs
    std::string url;
    bool toFile = false;
    std::string localFile;
    std::string writePath;  // the file being written: localFile, or a temporary twin
    // Whoever closes this sets it back to null, otherwise the destructor would close it a second
    // time.
    std::FILE* file = nullptr;
    std::string received;
    // Counted for files and in-memory answers alike, so one cap check serves both.
    std::uint64_t receivedBytes = 0;
    std::uint64_t cap = 0;
    // This flag and writeFailed record why onWrite refused data; curl reports both cases as the
    // same write error.
    bool overCap = false;
    bool writeFailed = false;
    std::string setupError;  // set when the transfer could not start
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ResponseCallback onResponse;
    DownloadCallback onDownload;

    // The easy handle goes first because it still refers to headerList, which curl does not copy.
    // A handle that was added to the multi handle must have been removed from it before this runs.
    // When setup stopped early, curl is null, but then so are easy and headerList.
    ~Transfer() {
        if (file) std::fclose(file);
        if (easy) curl->easyCleanup(easy);
        if (headerList) curl->slistFreeAll(headerList);
    }

    // curl calls this for each piece of the answer; returning anything but the full byte count
    // aborts the transfer. A piece that would pass the cap is dropped whole: with a cap of 100 and
    // 90 bytes received, 10 more are taken, while 20 more set overCap and store nothing.
    static size_t onWrite(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        if (t->receivedBytes + bytes > t->cap) {
            t->overCap = true;
            return 0;  // makes curl stop with a write error
        }
        t->receivedBytes += bytes;
        if (t->file) {
            if (std::fwrite(data, 1, bytes, t->file) != bytes) {
                t->writeFailed = true;
                return 0;
            }
        } else {
            t->received.append(data, bytes);
        }
        return bytes;
    }

    // Text for a transfer that ended without a usable answer.
    std::string failureText(CURLcode code) const {
        // The two flags are asked first because curl's own text would only speak of a write error.
        // If curl itself stops on an announced length above the cap, neither flag is set and its
        // text is used.
        if (overCap) return "answer larger than the size cap of " + std::to_string(cap) + " bytes";
        if (writeFailed) return "cannot write " + writePath;
        std::string text = curl->easyStrerror(code);
        if (errorBuffer[0]) text += std::string(": ") + errorBuffer;
        return text;
    }
};

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options)) {}

// Drops unfinished transfers without running their callbacks. Each easy handle leaves the multi
// handle before clear() frees it, and curl's global cleanup comes last because everything before
// it still calls into the library.
HttpClient::~HttpClient() {
    if (!curl_.valid()) return;  // curl was never needed
    // Waits here if the library is still being loaded in the background.
    const Curl& api = *curl_.get();
    for (auto& [id, transfer] : transfers_) {
        api.multiRemoveHandle(multiOf(multi_), transfer->easy);
        if (transfer->file) {
            std::fclose(transfer->file);
            transfer->file = nullptr;
        }
        // Removes the temporary file of an unfinished download. For plain requests both paths are
        // empty, hence equal, and nothing is removed.
        if (transfer->writePath != transfer->localFile) removeQuietly(transfer->writePath);
    }
    transfers_.clear();
    pending_.clear();  // queued failures own easy handles too: free them before curl goes
    if (multi_) api.multiCleanup(multiOf(multi_));
    if (api.error.empty()) api.globalCleanup();
}

// Starts loading the library on another thread and returns; later calls do nothing. Calling it
// early is optional, since curl() calls it too. The future is shared because get() is called many
// times, which a plain std::future does not allow.
void HttpClient::prepare() {
    if (curl_.valid()) return;
    try {
        curl_ = std::async(std::launch::async, &Curl::load).share();
    } catch (const std::system_error&) {
        curl_ = std::async(std::launch::deferred, &Curl::load).share();  // no thread: loaded when used
    }
}

// Blocks until loading has ended. The reference stays good as long as curl_ does, but the table
// may hold only an error text.
const HttpClient::Curl& HttpClient::curl() {
    prepare();
    return *curl_.get();
}

// Creates the multi handle on first use. The result is null when the library cannot be used or
// curl fails to create one; adding a transfer to a null handle gives an error code, which callers
// turn into setupError.
void* HttpClient::multi() {
    const Curl& api = curl();
    if (!multi_ && api.error.empty()) {
        multi_ = api.multiInit();
        // Like a browser: a few connections per host, reused by the transfers queued behind
        // them, so a burst of downloads does not occupy every worker of a small server.
        if (multi_) api.multiSetopt(multiOf(multi_), CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    }
    return multi_;
}

// Never returns null. On failure setupError is set and easy, or even curl, may still be null, so
// callers test setupError before touching either. Scheme, method and headers are checked before
// curl() is called, so a bad argument neither loads the library nor waits for it.
std::unique_ptr<HttpClient::Transfer> HttpClient::makeTransfer(const std::string& method, const std::string& url,
                                                               const HttpHeaders& headers,
                                                               const std::string& body, bool toFile) {
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->body = body;
    t->toFile = toFile;
    t->cap = toFile ? options_.maxDownloadBytes : options_.maxBodyBytes;

    const std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https") {
        t->setupError = "unsupported address: " + url;
        return t;
    }
    if (!isToken(method)) {
        t->setupError = "bad method: " + method;
        return t;
    }
    for (const auto& [name, value] : headers) {
        if (!isSafeHeader(name, value)) {
            t->setupError = "bad header: " + name;
            return t;
        }
    }
    const Curl& api = curl();
    if (!api.error.empty()) {
        t->setupError = "no HTTP library: " + api.error;
        return t;
    }
    t->curl = &api;
    for (const auto& [name, value] : headers) {
        // "Name;" is curl's way to send a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        t->headerList = api.slistAppend(t->headerList, line.c_str());
    }
    // No "Expect: 100-continue" round trip before larger bodies.
    t->headerList = api.slistAppend(t->headerList, "Expect:");

    t->easy = api.easyInit();
    if (!t->easy) {
        t->setupError = "cannot create a transfer";
        return t;
    }
    CURL* e = t->easy;
    api.easySetopt(e, CURLOPT_URL, t->url.c_str());
    // Keeps curl from using signals for timeouts, which would disturb a program with several
    // threads.
    api.easySetopt(e, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed only within the scheme of the address asked for.
    api.easySetopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    api.easySetopt(e, CURLOPT_MAXREDIRS, 5L);
    // An http address that redirects to https therefore fails as well, not just the reverse.
    api.easySetopt(e, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    // Certificates are checked for https, whatever the library's build defaults.
    api.easySetopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easySetopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    api.easySetopt(e, CURLOPT_TIMEOUT_MS, toFile ? options_.downloadTimeoutMs : options_.requestTimeoutMs);
    // Lets curl give up as soon as the server announces too large a length; onWrite catches
    // answers whose length is not known beforehand. For curl 0 means no limit, but with a cap of 0
    // onWrite still refuses the first byte.
    api.easySetopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
    // curl measures stalls in whole seconds, so the time is rounded up: 1500 ms gives (1500 + 999)
    // / 1000 = 2 s, and 1 ms gives 1 s rather than 0, which would turn the check off. The speed is
    // kept at 1 or more because no transfer is slower than 0 bytes per second.
    if (options_.stallTimeoutMs > 0) {
        api.easySetopt(e, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, options_.stallBytesPerSecond));
        api.easySetopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, (options_.stallTimeoutMs + 999) / 1000));
    }
    api.easySetopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    api.easySetopt(e, CURLOPT_HTTPHEADER, t->headerList);
    api.easySetopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
    api.easySetopt(e, CURLOPT_WRITEDATA, t.get());
    // pump reads this pointer back to find the Transfer that belongs to a finished easy handle.
    api.easySetopt(e, CURLOPT_PRIVATE, t.get());
    if (!options_.userAgent.empty()) api.easySetopt(e, CURLOPT_USERAGENT, options_.userAgent.c_str());

    if (method == "GET") {
        api.easySetopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // Not just a custom method word: with NOBODY curl also knows that no body follows the
        // headers and does not wait for one.
        api.easySetopt(e, CURLOPT_NOBODY, 1L);
    } else {
        // An empty POST also sets the fields, since that is what makes curl send a POST here. For
        // other methods with a body, such as PUT, the fields switch curl to POST and CUSTOMREQUEST
        // then replaces the word. A body given with GET or HEAD is not sent.
        if (method == "POST" || !t->body.empty()) {
            // curl does not copy these bytes, hence the copy held in the Transfer. The explicit
            // size lets the body contain NULs.
            api.easySetopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
            api.easySetopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
        }
        if (method != "POST") api.easySetopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    return t;
}

HttpResponse HttpClient::get(const std::string& url, const HttpHeaders& headers) {
    return send("GET", url, headers, {});
}

HttpResponse HttpClient::post(const std::string& url, const std::string& body, const HttpHeaders& headers) {
    return send("POST", url, headers, body);
}

// Blocks the calling thread until the answer is complete and does not involve the multi handle or
// pump. ok means that an exchange took place: a 404 gives ok with status 404, and callers judge
// the status themselves.
HttpResponse HttpClient::send(const std::string& method, const std::string& url, const HttpHeaders& headers,
                              const std::string& body) {
    auto t = makeTransfer(method, url, headers, body, false);
    HttpResponse response;
    if (!t->setupError.empty()) {
        response.error = t->setupError;
        diagnose(options_.diagnostic, "http " + method + " " + url + ": " + response.error);
        return response;
    }
    const CURLcode code = t->curl->easyPerform(t->easy);
    if (code == CURLE_OK) {
        response.ok = true;
        t->curl->easyGetinfo(t->easy, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(t->received);
    } else {
        response.error = t->failureText(code);
        diagnose(options_.diagnostic, "http " + method + " " + url + ": " + response.error);
    }
    return response;
}

// Blocks, and writes straight into localFile instead of a temporary twin as download does. The
// file is opened only after setup succeeds, so a bad address leaves an existing file alone; after
// that its old content is gone. The body of a non-2xx answer stays in the file, with stored false.
DownloadResult HttpClient::downloadFile(const std::string& url, const std::string& localFile,
                                        const HttpHeaders& headers) {
    DownloadResult result;
    result.file = localFile;
    auto t = makeTransfer("GET", url, headers, {}, true);
    if (t->setupError.empty()) {
        t->localFile = t->writePath = localFile;
        t->file = std::fopen(localFile.c_str(), "wb");
        if (!t->file) t->setupError = "cannot open " + localFile + " for writing";
    }
    if (!t->setupError.empty()) {
        result.error = t->setupError;
        diagnose(options_.diagnostic, "http download " + url + ": " + result.error);
        return result;
    }
    const CURLcode code = t->curl->easyPerform(t->easy);
    t->curl->easyGetinfo(t->easy, CURLINFO_RESPONSE_CODE, &result.status);
    // fwrite buffers, so a full disk may show only when fclose flushes. A failed close therefore
    // counts as a failed download even if curl reports success.
    const bool closed = std::fclose(t->file) == 0;
    t->file = nullptr;
    if (code == CURLE_OK && closed) {
        result.networkError = false;
        result.stored = result.status >= 200 && result.status < 300;
    } else {
        result.error = closed ? t->failureText(code) : "cannot write " + localFile;
        diagnose(options_.diagnostic, "http download " + url + ": " + result.error);
    }
    return result;
}

// Logs the failure at once but leaves the callback to pump, so callers see the same order of
// events whether or not the start worked.
void HttpClient::queueFailure(std::unique_ptr<Transfer> transfer) {
    diagnose(options_.diagnostic, "http " + transfer->url + ": " + transfer->setupError);
    // std::function needs a copyable callable, which a lambda holding a unique_ptr is not; hence
    // the shared_ptr.
    std::shared_ptr<Transfer> t = std::move(transfer);
    pending_.push_back([t] {
        if (t->toFile) {
            DownloadResult result;
            result.file = t->localFile;
            result.error = t->setupError;
            if (t->onDownload) t->onDownload(result);
        } else {
            HttpResponse response;
            response.error = t->setupError;
            if (t->onResponse) t->onResponse(response);
        }
    });
}

namespace {
// A completion that does nothing once its owner has gone (no owner: always runs).
template <typename Result>
std::function<void(const Result&)> ownerGuarded(std::function<void(const Result&)> fn, Owner owner) {
    // An empty callback stays empty. Wrapped, it would pass the later "is there a callback" tests
    // and throw when called.
    if (!fn) return fn;
    return [fn = std::move(fn), owner = std::move(owner)](const Result& r) {
        if (!ownerGone(owner)) fn(r);
    };
}
}  // namespace

// Returns at once; the callback comes from a later pump. An id is handed out even if the start
// failed, but then it is not in transfers_, so cancel returns false for it and the failure is
// still delivered.
RequestId HttpClient::request(const std::string& method, const std::string& url, const HttpHeaders& headers,
                              const std::string& body, ResponseCallback callback, Owner owner) {
    auto t = makeTransfer(method, url, headers, body, false);
    t->id = nextId_++;
    t->onResponse = ownerGuarded(std::move(callback), std::move(owner));
    // Kept aside because t is moved from before the return.
    const RequestId id = t->id;
    if (t->setupError.empty() && t->curl->multiAddHandle(multiOf(multi()), t->easy) != CURLM_OK)
        t->setupError = "cannot start the transfer";
    if (!t->setupError.empty()) queueFailure(std::move(t));
    else transfers_.emplace(id, std::move(t));
    return id;
}

// Writes to a temporary file beside the target, which finish renames on success, so localFile
// keeps its old content until the new one is complete.
RequestId HttpClient::download(const std::string& url, const std::string& localFile, DownloadCallback callback,
                               const HttpHeaders& headers, Owner owner) {
    auto t = makeTransfer("GET", url, headers, {}, true);
    t->id = nextId_++;
    t->onDownload = ownerGuarded(std::move(callback), std::move(owner));
    t->localFile = localFile;
    const RequestId id = t->id;
    if (t->setupError.empty()) {
        // Beside the target, so the final rename stays within one file system.
        // A unique name, so two clients (or two downloads of one file) never share it.
        std::string pattern = localFile + ".part-XXXXXX";
        // mkstemp replaces the X's in place, so afterwards pattern holds the real name, for
        // instance "a.png.part-k3Xw9Q". It also creates the file, so no one else can take the name
        // in between.
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::fchmod(fd, 0644);  // as a plainly created file would be, not mkstemp's 0600
            t->writePath = pattern;
            // On success the FILE owns the descriptor and fclose closes both; only when fdopen
            // fails must the descriptor be closed by hand.
            t->file = ::fdopen(fd, "wb");
            if (!t->file) {
                ::close(fd);
                removeQuietly(pattern);
            }
        }
        if (!t->file) t->setupError = "cannot open " + localFile + ".part for writing";
    }
    if (t->setupError.empty() && t->curl->multiAddHandle(multiOf(multi()), t->easy) != CURLM_OK)
        t->setupError = "cannot start the transfer";
    if (!t->setupError.empty()) {
        // The file is cleaned up here because Transfer's destructor would close it but not delete
        // it.
        if (t->file) {
            std::fclose(t->file);
            t->file = nullptr;
            removeQuietly(t->writePath);
        }
        queueFailure(std::move(t));
    } else {
        transfers_.emplace(id, std::move(t));
    }
    return id;
}

// The callback of a cancelled transfer is never run. False means the id is not under way: unknown,
// already settled, or a failed start waiting for pump. From inside a callback, a transfer that
// finished in the same pump can no longer be cancelled.
bool HttpClient::cancel(RequestId id) {
    const auto it = transfers_.find(id);
    if (it == transfers_.end()) return false;
    Transfer& t = *it->second;
    // Must come before the erase below, which frees the easy handle.
    t.curl->multiRemoveHandle(multiOf(multi_), t.easy);
    if (t.file) {
        std::fclose(t.file);
        t.file = nullptr;
        removeQuietly(t.writePath);
    }
    transfers_.erase(it);
    return true;
}

// Settles a completed transfer but does not call back. The returned closure owns the result and
// the callback, so pump can destroy the Transfer before running it.
std::function<void()> HttpClient::finish(Transfer& t, int curlCode) {
    const CURLcode code = static_cast<CURLcode>(curlCode);
    long status = 0;
    t.curl->easyGetinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (!t.toFile) {
        HttpResponse response;
        if (code == CURLE_OK) {
            response.ok = true;
            response.status = status;
            response.body = std::move(t.received);
        } else {
            response.error = t.failureText(code);
            diagnose(options_.diagnostic, "http " + t.url + ": " + response.error);
        }
        return [callback = std::move(t.onResponse), response = std::move(response)] {
            if (callback) callback(response);
        };
    }

    DownloadResult result;
    result.file = t.localFile;
    result.status = status;
    // Closed before the rename, so a flush error is known before the new file replaces the old
    // one.
    const bool closed = std::fclose(t.file) == 0;
    t.file = nullptr;
    if (code == CURLE_OK && closed) {
        result.networkError = false;
        // An answer such as 404 is no network error: stored stays false, error is left empty and
        // status tells the caller what happened.
        if (status >= 200 && status < 300) {
            std::error_code ec;
            // Replaces an existing target in one step, so readers find either the old file or the
            // complete new one.
            std::filesystem::rename(t.writePath, t.localFile, ec);
            if (ec) {
                result.networkError = true;
                result.error = "cannot store " + t.localFile + ": " + ec.message();
            } else {
                result.stored = true;
            }
        }
    } else {
        result.error = closed ? t.failureText(code) : "cannot write " + t.writePath;
    }
    if (!result.stored) removeQuietly(t.writePath);
    if (!result.error.empty()) diagnose(options_.diagnostic, "http download " + t.url + ": " + result.error);
    return [callback = std::move(t.onDownload), result = std::move(result)] {
        if (callback) callback(result);
    };
}

// Advances all background transfers without waiting for the network, then delivers what has
// finished. Returns true if at least one completion was delivered, failed starts included.
bool HttpClient::pump() {
    if (pumping_) return false;  // a callback that pumps again waits for the next frame
    pumping_ = true;
    std::vector<std::function<void()>> done;
    // Taken out first, so a start that fails inside a callback below lands in the emptied pending_
    // and waits for the next pump.
    done.swap(pending_);
    if (!transfers_.empty()) {
        const Curl& api = curl();
        int running = 0;
        api.multiPerform(multiOf(multi_), &running);
        int left = 0;
        while (CURLMsg* message = api.multiInfoRead(multiOf(multi_), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // Handle and result are copied now because the message is no longer valid once the
            // handle is removed from the multi handle.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            Transfer* raw = nullptr;
            api.easyGetinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
            api.multiRemoveHandle(multiOf(multi_), easy);
            if (!raw) continue;
            const auto it = transfers_.find(raw->id);
            if (it == transfers_.end()) continue;
            // finish moves what it needs out of the Transfer, so the entry can be erased right
            // after.
            done.push_back(finish(*it->second, code));
            transfers_.erase(it);
        }
    }
    // Every finished transfer is settled before any callback runs, so a callback may
    // start or cancel transfers freely.
    for (auto& deliver : done) deliver();
    pumping_ = false;
    return !done.empty();
}

// Failed starts count as well, so a loop that pumps while busy() holds also delivers their
// callbacks.
bool HttpClient::busy() const { return !transfers_.empty() || !pending_.empty(); }

std::size_t HttpClient::inFlight() const { return transfers_.size() + pending_.size(); }

// How long the caller may sleep before the next pump: 0 when a failure is ready for delivery, -1
// when there is nothing to wait for, otherwise at most 16 ms. Timeouts from curl of 5, 200 and -1
// give 5, 16 and 16.
long HttpClient::nextWaitMs() const {
    if (!pending_.empty()) return 0;
    if (transfers_.empty()) return -1;
    long ms = -1;
    // Any transfer will do, as they share one table; curl() is not const and cannot be called
    // here.
    transfers_.begin()->second->curl->multiTimeout(multiOf(multi_), &ms);
    // curl answers -1 while it waits only on sockets; poll them at a frame's pace.
    return ms < 0 || ms > 16 ? 16 : ms;
}

// Tests whether a connection can be made, reporting through pump like request does. It builds an
// ordinary GET and then tells curl to stop once connected, so r.ok means connected and nothing is
// requested.
RequestId HttpClient::connect(const std::string& host, int port, long timeoutMs, std::function<void(bool)> callback) {
    const bool ipv6 = host.find(':') != std::string::npos && host.front() != '[';
    const std::string url = "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
    auto t = makeTransfer("GET", url, {}, {}, false);
    t->id = nextId_++;
    t->onResponse = [callback = std::move(callback)](const HttpResponse& r) {
        if (callback) callback(r.ok);
    };
    if (t->setupError.empty() && (!isSafeHost(host) || port <= 0 || port > 65535))
        t->setupError = "bad address " + host + ":" + std::to_string(port);
    const RequestId id = t->id;
    if (t->setupError.empty()) {
        const Curl& api = *t->curl;
        // At least 1, because curl reads 0 as its default connect timeout and as no overall limit.
        // These settings replace the ones makeTransfer made, so they must follow it.
        const long ms = std::max(1L, timeoutMs);
        api.easySetopt(t->easy, CURLOPT_CONNECT_ONLY, 1L);
        api.easySetopt(t->easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
        api.easySetopt(t->easy, CURLOPT_TIMEOUT_MS, ms);  // bounds the name lookup too
        if (api.multiAddHandle(multiOf(multi()), t->easy) != CURLM_OK) t->setupError = "cannot start the transfer";
    }
    if (!t->setupError.empty()) queueFailure(std::move(t));
    else transfers_.emplace(id, std::move(t));
    return id;
}

// The blocking form of connect, with its own easy handle and no Transfer. The address is checked
// before curl() so that a bad one does not load the library.
bool HttpClient::tcpConnect(const std::string& host, int port, double timeoutSeconds) {
    if (!isSafeHost(host) || port <= 0 || port > 65535) {
        diagnose(options_.diagnostic, "tcp connect: bad address " + host + ":" + std::to_string(port));
        return false;
    }
    const bool ipv6 = host.find(':') != std::string::npos && host.front() != '[';
    const std::string url = "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
    const Curl& api = curl();
    if (!api.error.empty()) {
        diagnose(options_.diagnostic, "tcp connect " + host + ":" + std::to_string(port) + ": no HTTP library: " +
                                          api.error);
        return false;
    }
    CURL* e = api.easyInit();
    if (!e) return false;
    // Seconds become milliseconds, rounded to the nearest: 1.5 gives 1500, while 0.0004 gives 0.
    // With 0, as for a zero or negative argument, no timeout is set and curl's defaults apply.
    const long ms = timeoutSeconds > 0 ? static_cast<long>(timeoutSeconds * 1000.0 + 0.5) : 0;
    api.easySetopt(e, CURLOPT_URL, url.c_str());
    api.easySetopt(e, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(e, CURLOPT_CONNECT_ONLY, 1L);
    if (ms > 0) {
        api.easySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms);
        api.easySetopt(e, CURLOPT_TIMEOUT_MS, ms);  // bounds the name lookup too
    }
    const CURLcode code = api.easyPerform(e);
    api.easyCleanup(e);  // closes the connection
    if (code != CURLE_OK)
        diagnose(options_.diagnostic, "tcp connect " + host + ":" + std::to_string(port) + ": " +
                                          api.easyStrerror(code));
    return code == CURLE_OK;
}

} // namespace engine
