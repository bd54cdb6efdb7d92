#pragma once
// The kept game's clock between saves of the whole game. A second of the clock changes
// nothing else of the game, and replacing the game's group file every second costs a new
// file, its data flushed to the disk on the rename, and the old file's release. The clock
// goes instead into a small file of its own beside the group, one line of JSON of a fixed
// length written over in place. It counts only while it carries the stamp of the group
// saved last and its check holds: a clock of another game, of an older save, or one torn by
// a power cut is not believed, and the group's own clock (at most the time since its last
// save behind) stands.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>

namespace tilsora {

inline constexpr const char* kKeptClockFile = "keptGame.clock";

struct KeptClockReading {
    double elapsedMs = 0, lapMs = 0;
};

class KeptClock {
public:
    explicit KeptClock(std::filesystem::path file) : file_(std::move(file)) {}
    ~KeptClock();
    KeptClock(const KeptClock&) = delete;
    KeptClock& operator=(const KeptClock&) = delete;

    // A stamp for the group about to be saved: never 0, and not the last one given.
    std::uint64_t nextStamp();
    std::uint64_t stamp() const { return stamp_; }
    // Writes the clock for the group saved with the current stamp. False when it cannot
    // (no stamp yet, the file cannot be opened as a plain file, it was removed by a discard
    // since, a failed write): the caller then saves the whole game.
    bool write(double elapsedMs, double lapMs);
    // Closes the file and removes it (the kept game is gone).
    void forget();

    // The clock kept for the group saved with `stamp`; nothing when the file is missing,
    // not a plain file, of another save, or damaged.
    static std::optional<KeptClockReading> read(const std::filesystem::path& file, std::uint64_t stamp);

private:
    std::filesystem::path file_;
    int fd_ = -1;
    bool unusable_ = false;
    std::uint64_t stamp_ = 0;
    std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace tilsora
