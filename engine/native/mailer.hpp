#pragma once
// The mail composer: opens the desktop's mail program with a message ready to send. The
// player fills in the recipient and sends it there; the game learns nothing more.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/native/process.hpp"
#include "engine/system/diagnostic.hpp"

namespace engine {

struct MailMessage {
    std::vector<std::string> to;  // may be empty
    std::string subject;
    std::string body;             // plain text
    std::string attachment;       // path of a file, or empty
    std::string attachmentType;   // e.g. "jpg"; informative only on the desktop
};

class Mailer {
public:
    virtual ~Mailer() = default;
    virtual bool isAvailable() const = 0;
    // True when the composer is being opened. The mail tool may still find no mail program
    // to open: then `failedLater` runs from a later pump().
    virtual bool compose(const MailMessage& message, std::function<void()> failedLater) = 0;
    bool compose(const MailMessage& message) { return compose(message, {}); }
    // Reaps finished helpers; true when anything completed.
    virtual bool pump() { return false; }
};

// The argv for xdg-email, or nothing when the message cannot be passed safely (a
// recipient that would read as an option, a control character in an address).
std::optional<std::vector<std::string>> mailArgv(const MailMessage& message);

class DesktopMailer : public Mailer {
public:
    explicit DesktopMailer(std::string searchPath = defaultSearchPath(), DiagnosticSink diagnostic = {});
    bool isAvailable() const override;
    using Mailer::compose;
    bool compose(const MailMessage& message, std::function<void()> failedLater) override;
    bool pump() override;

private:
    struct Child {
        std::unique_ptr<ChildProcess> process;
        std::function<void()> failed;
    };
    std::string searchPath_;
    DiagnosticSink diagnostic_;
    std::vector<Child> children_;
};

} // namespace engine
