#pragma once
// Opens an address in the desktop's browser or mail program. Only web and mail addresses
// are opened: a "file:" or script address from a settings value never reaches the shell.
#include <memory>
#include <string>
#include <vector>

#include "engine/native/process.hpp"
#include "engine/system/diagnostic.hpp"

namespace engine {

// http, https or mailto, no blanks or control characters, bounded length.
bool isOpenableUrl(const std::string& url);

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool isAvailable() const = 0;
    // True when the address was handed to the system.
    virtual bool openURL(const std::string& url) = 0;
    virtual bool pump() { return false; }
};

class DesktopUrlOpener : public UrlOpener {
public:
    explicit DesktopUrlOpener(std::string searchPath = defaultSearchPath(), DiagnosticSink diagnostic = {});
    bool isAvailable() const override;
    bool openURL(const std::string& url) override;
    bool pump() override;

private:
    std::string searchPath_;
    DiagnosticSink diagnostic_;
    std::vector<std::unique_ptr<ChildProcess>> children_;
};

} // namespace engine
