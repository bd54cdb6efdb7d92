#include "engine/native/mailer.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {

std::optional<std::vector<std::string>> mailArgv(const MailMessage& message) {
    std::vector<std::string> argv{"xdg-email", "--utf8"};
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
        if (address.empty() || address.front() == '-') return std::nullopt;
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

bool DesktopMailer::compose(const MailMessage& message) {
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
    children_.push_back(std::move(child));
    return true;
}

bool DesktopMailer::pump() {
    const auto before = children_.size();
    std::erase_if(children_, [](const std::unique_ptr<ChildProcess>& c) { return c->poll(); });
    return children_.size() != before;
}

} // namespace engine
