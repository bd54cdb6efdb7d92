// Cost of one settings write: every change replaces the whole group file atomically
// (the JSON text of the whole group into a temporary file, renamed over the old one), so
// the cost grows with the group's size and with what the disk does on a replace.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/library-settings.hpp"

namespace {

namespace fs = std::filesystem;

fs::path makeDir(const fs::path& base) {
    std::string pattern = (base / "settings-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

void setOn200Keys(benchmark::State& state, const fs::path& base) {
    std::error_code ec;
    if (!fs::is_directory(base, ec)) {
        state.SkipWithError("no such directory");
        return;
    }
    const fs::path dir = makeDir(base);
    if (dir.empty()) {
        state.SkipWithError("could not make a documents directory");
        return;
    }
    {
        tilsora::Settings settings(dir, dir);
        tilsora::json group = tilsora::json::object();
        for (int i = 0; i < 200; ++i)
            group["Animals" + std::to_string(i) + "_5"] = {{"stars", 3}, {"maxScore", 4000 + i}, {"minTiming", 95000}};
        settings.setGroup("stars", group);

        int n = 0;
        for (auto _ : state) settings.set("stars", "Animals7_5", {{"stars", 2}, {"maxScore", n++}, {"minTiming", 1}});
        if (settings.writeFailures() > 0) state.SkipWithError("group file could not be written");
    }
    fs::remove_all(dir, ec);
}

// The build tree lies on the disk the game's own files would use.
void SettingsSetOn200Keys_Disk(benchmark::State& state) {
#ifdef TILSORA_BINARY_DIR
    setOn200Keys(state, TILSORA_BINARY_DIR);
#else
    setOn200Keys(state, fs::temp_directory_path());
#endif
}
// A memory file system: what the store itself costs, without the disk's flush.
void SettingsSetOn200Keys_Memory(benchmark::State& state) { setOn200Keys(state, "/dev/shm"); }

BENCHMARK(SettingsSetOn200Keys_Disk)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SettingsSetOn200Keys_Memory)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
