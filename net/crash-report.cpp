/*
 * Leaves a small JSON report on disk when the process dies, which readReport loads back. install
 * fills the fixed buffers of crashState and then sets handlers for the fatal signals and for
 * std::terminate. The terminate handler only stores its text and aborts, so both paths end in
 * crashOnFatalSignal, which writes the report, puts the earlier handler back and raises the signal
 * again. One CrashReporter owns the handlers at a time; uninstall and noteScene do nothing for the
 * others.
 */
#include "net/crash-report.hpp"
#include "engine/system/regular-file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include <cxxabi.h>

namespace tilsora {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

const char* crashSignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

// What a handler may touch: fixed buffers only, filled before any crash. The process
// has one set of signal handlers, hence one of these.
struct ReportState {
    CrashReporter* owner = nullptr;
    char path[4096] = {};
    char build[64] = {};
    char scene[64] = {};
    char what[256] = {};  // set by the terminate handler before it aborts
    struct sigaction previous[sizeof kFatalSignals / sizeof kFatalSignals[0]] = {};
    std::terminate_handler previousTerminate = nullptr;
    std::atomic<bool> writing{false};
};
ReportState crashState;

// Drops every character outside a small set, quotes and backslashes included, so the report needs
// no JSON escaping: "can't open /x" becomes "cant open x". Longer input is cut to size - 1
// characters, and null gives an empty string.
void crashCopyPlain(char* out, std::size_t size, const char* in) {
    std::size_t n = 0;
    for (; in && *in && n + 1 < size; ++in) {
        const char c = *in;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == ' ' || c == ':')
            out[n++] = c;
    }
    out[n] = '\0';
}

void crashPut(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        // Gives up on any error; a report cut short this way does not parse, and readReport
        // returns nothing for it.
        if (n <= 0) return;
        text += n;
        left -= std::size_t(n);
    }
}

// Async-signal-safe: open, write and close only.
void crashWriteReport(const char* kind, const char* detail) {
    if (crashState.writing.exchange(true)) return;  // one report per crash
    const int fd = ::open(crashState.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    crashPut(fd, "{\"kind\":\"");
    crashPut(fd, kind);
    crashPut(fd, "\",\"detail\":\"");
    crashPut(fd, detail);
    crashPut(fd, "\",\"scene\":\"");
    crashPut(fd, crashState.scene);
    crashPut(fd, "\",\"build\":\"");
    crashPut(fd, crashState.build);
    crashPut(fd, "\"}\n");
    ::close(fd);
}

void crashOnFatalSignal(int sig) {
    if (crashState.what[0]) crashWriteReport("terminate", crashState.what);
    else crashWriteReport("signal", crashSignalName(sig));
    // Ends as it would have without us: the handler that was there before (a sanitizer's
    // report, or the default action) gets the signal again.
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == sig) ::sigaction(sig, &crashState.previous[i], nullptr);
    ::raise(sig);
}

void crashOnTerminate() {
    const char* what = "uncaught exception";
    // Declared outside the try block because what may point into it until the copy below.
    std::string text;
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            const char* type = abi::__cxa_current_exception_type() ? abi::__cxa_current_exception_type()->name() : "";
            int status = 0;
            char* readable = abi::__cxa_demangle(type, nullptr, nullptr, &status);
            text = std::string(status == 0 && readable ? readable : type) + ": " + ex.what();
            std::free(readable);
            what = text.c_str();
        } catch (...) {
        }
    } else {
        what = "terminate called";
    }
    // Must be filled before the abort: a non-empty what is how the signal handler tells a
    // terminate from a plain SIGABRT.
    crashCopyPlain(crashState.what, sizeof crashState.what, what);
    std::abort();  // the signal handler writes the report
}

}  // namespace

CrashReporter::~CrashReporter() { uninstall(); }

bool CrashReporter::installed() const { return crashState.owner == this; }

bool CrashReporter::install(const std::string& reportPath, const std::string& buildName) {
    if (crashState.owner) return crashState.owner == this;
    // A path that does not fit with its end byte is refused, since a shortened one would name
    // another file.
    if (reportPath.size() + 1 > sizeof crashState.path) return false;
    std::memcpy(crashState.path, reportPath.c_str(), reportPath.size() + 1);
    crashCopyPlain(crashState.build, sizeof crashState.build, buildName.c_str());
    crashState.scene[0] = crashState.what[0] = '\0';
    crashState.writing = false;
    crashState.owner = this;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction sa {};
        sa.sa_handler = crashOnFatalSignal;
        sigemptyset(&sa.sa_mask);
        // SA_RESETHAND returns the signal to its default action on entry, so a repeat of the same
        // fault inside the handler ends the process instead of looping. SA_NODEFER leaves the
        // signal unblocked, so the raise at the handler's end takes effect there.
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(kFatalSignals[i], &sa, &crashState.previous[i]);
    }
    crashState.previousTerminate = std::set_terminate(crashOnTerminate);
    return true;
}

void CrashReporter::uninstall() {
    // The destructor calls this too, so a reporter that never got the handlers must not take down
    // another's.
    if (crashState.owner != this) return;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) ::sigaction(kFatalSignals[i], &crashState.previous[i], nullptr);
    std::set_terminate(crashState.previousTerminate);
    crashState.owner = nullptr;
}

void CrashReporter::noteScene(const std::string& scene) {
    if (crashState.owner != this) return;
    char plain[sizeof crashState.scene];
    // Filtered into a local buffer first, so the shared one changes in a single copy and a crash
    // has little time to catch a half-changed name.
    crashCopyPlain(plain, sizeof plain, scene.c_str());
    std::memcpy(crashState.scene, plain, sizeof plain);
}

std::optional<nlohmann::json> CrashReporter::readReport(const std::string& reportPath) {
    const engine::FileRead read = engine::readRegularFile(reportPath, 4096);
    if (!read.ok()) return std::nullopt;
    nlohmann::json report = nlohmann::json::parse(read.bytes, nullptr, false);
    // With exceptions off, text that does not parse gives a discarded value, which is not an
    // object, so a torn report is treated like a missing one.
    if (!report.is_object()) return std::nullopt;
    return report;
}

}  // namespace tilsora
