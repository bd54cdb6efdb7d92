/*
 * Turns a message into an xdg-email command line, starts it as a child process and watches how it
 * ends. compose() reports problems found before or at the start by returning false; later ones
 * surface in pump(), which removes finished children and runs the failure callbacks of those that
 * ended with a non-zero status.
 */
#include "engine/native/mailer.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {

std::optional<std::vector<std::string>> mailArgv(const MailMessage& message) {
    std::vector<std::string> argv{"xdg-email", "--utf8"};
    // Empty fields add no option at all. A message with just the subject "Hi" becomes xdg-email
    // --utf8 --subject Hi.
    if (!message.subject.empty()) argv.insert(argv.end(), {"--subject", message.subject});
    if (!message.body.empty()) argv.insert(argv.end(), {"--body", message.body});
    if (!message.attachment.empty()) {
        // Absolute, so a name beginning with "-" can never read as an option.
        std::error_code ec;
        const auto path = std::filesystem::absolute(message.attachment, ec);
        if (ec) return std::nullopt;
        argv.insert(argv.end(), {"--attach", path.lexically_normal().string()});
    }
    for (const std::string& address : message.to) {
        // One bad recipient rejects the whole message rather than being left out.
        if (address.empty() || address.front() == '-') return std::nullopt;
        // The cast to unsigned char keeps UTF-8 bytes of 0x80 and above from turning negative and
        // being taken for control characters.
        if (std::any_of(address.begin(), address.end(),
                        [](unsigned char c) { return c < 0x20 || c == 0x7f || c == ' '; }))
            return std::nullopt;
        argv.push_back(address);
    }
    return argv;
}

DesktopMailer::DesktopMailer(std::string searchPath, DiagnosticSink diagnostic)
    : searchPath_(std::move(searchPath)), diagnostic_(std::move(diagnostic)) {}

bool DesktopMailer::isAvailable() const { return findOnPath("xdg-email", searchPath_).has_value(); }

bool DesktopMailer::compose(const MailMessage& message, std::function<void()> failedLater) {
    if (!message.attachment.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(message.attachment, ec)) {
            diagnose(diagnostic_, "mail: no attachment at " + message.attachment);
            return false;
        }
    }
    const auto argv = mailArgv(message);
    if (!argv) {
        diagnose(diagnostic_, "mail: the message cannot be passed to xdg-email");
        return false;
    }
    std::string error;
    auto child = ChildProcess::spawn(*argv, searchPath_, false, &error);
    if (!child) {
        diagnose(diagnostic_, "mail: " + error);
        return false;
    }
    // The callback is kept only once a child has started. After a false return it never runs.
    children_.push_back({std::move(child), std::move(failedLater)});
    return true;
}

bool DesktopMailer::pump() {
    // xdg-email ends with an error when it finds no mail program to hand the message to
    std::vector<std::function<void()>> failed;
    const auto before = children_.size();
    std::erase_if(children_, [&](Child& c) {
        // A child still running stays in the list for the next pump().
        if (!c.process->poll()) return false;
        if (c.process->exitCode() != 0) {
            diagnose(diagnostic_, "mail: xdg-email ended with status " + std::to_string(c.process->exitCode()));
            if (c.failed) failed.push_back(std::move(c.failed));
        }
        return true;
    });
    // Run after erase_if has finished, because a callback may call compose(), which adds to
    // children_.
    for (auto& f : failed) f();
    return children_.size() != before;
}

} // namespace engine
