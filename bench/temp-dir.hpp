#pragma once
// A fresh folder under the system's temporary directory for one benchmark run, removed
// with everything in it when the run ends.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tilsora::bench_support {

struct TempDir {
    std::filesystem::path dir;
    explicit TempDir(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) dir = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace tilsora::bench_support
