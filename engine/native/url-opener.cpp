/*
 * Checks an address against a short list of schemes and hands it to xdg-open as a child process.
 * Started children are kept in children_, and pump() has to be called from time to time to reap
 * those that finished.
 */
#include "engine/native/url-opener.hpp"

#include <cctype>

namespace engine {

bool isOpenableUrl(const std::string& url) {
    if (url.size() > 4096) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto startsWith = [&lower](const char* prefix) { return lower.rfind(prefix, 0) == 0; };
    if (startsWith("https://")) return url.size() > 8;
    if (startsWith("http://")) return url.size() > 7;
    if (startsWith("mailto:")) return url.size() > 7;
    return false;
}

DesktopUrlOpener::DesktopUrlOpener(std::string searchPath, DiagnosticSink diagnostic)
    : searchPath_(std::move(searchPath)), diagnostic_(std::move(diagnostic)) {}

bool DesktopUrlOpener::isAvailable() const { return findOnPath("xdg-open", searchPath_).has_value(); }

bool DesktopUrlOpener::openURL(const std::string& url) {
    if (!isOpenableUrl(url)) {
        diagnose(diagnostic_, "open address: refused " + url.substr(0, 64));
        return false;
    }
    std::string error;
    auto child = ChildProcess::spawn({"xdg-open", url}, searchPath_, false, &error);
    if (!child) {
        diagnose(diagnostic_, "open address: " + error);
        return false;
    }
    // Kept until pump() sees it exit; dropped now, it would have nobody to reap it.
    children_.push_back(std::move(child));
    return true;
}

bool DesktopUrlOpener::pump() {
    const auto before = children_.size();
    std::erase_if(children_, [](const std::unique_ptr<ChildProcess>& c) { return c->poll(); });
    return children_.size() != before;
}

} // namespace engine
