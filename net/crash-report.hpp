#pragma once
// Unhandled errors the secondary analytics service can catch: a fatal signal or a call to
// terminate (an exception nobody caught). The handler writes a small report into a file
// of the caches directory and lets the process end as it would have; the next start sends
// the report and removes the file. Signal handlers belong to the whole process, so only
// one reporter can be installed at a time; it puts the earlier handlers back when it goes.
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tilsora {

class CrashReporter {
public:
    CrashReporter() = default;
    ~CrashReporter();  // uninstalls
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // False when another reporter is installed or the path is too long.
    bool install(const std::string& reportPath, const std::string& buildName);
    void uninstall();
    bool installed() const;

    // The scene on show, noted from the event thread for a report; only letters, digits,
    // "-", "_" and "." are kept.
    void noteScene(const std::string& scene);

    // The report an earlier run left at the path; nothing when none or unreadable. The
    // caller removes the file once the report is safe elsewhere.
    static std::optional<nlohmann::json> readReport(const std::string& reportPath);
};

}  // namespace tilsora
