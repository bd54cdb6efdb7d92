// The points chime: a short bell-like tone, synthesised.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/assetgen/canvas.hpp"
#include "tools/assetgen/jobs.hpp"

namespace assetgen {
namespace {

bool writeChime(const std::string& path) {
    const int rate = 44100;
    const double seconds = 0.42;
    const size_t n = size_t(rate * seconds);
    std::vector<int16_t> pcm(n);
    // Two notes a fifth apart (E6 then B6) with a soft octave partial, each with an
    // exponential decay and a 3 ms attack so the start does not click.
    struct Partial { double freq, amp, decay, start; };
    const Partial partials[] = {
        {1318.5, 0.42, 9.0, 0.0}, {2637.0, 0.10, 14.0, 0.0},
        {1975.5, 0.38, 8.0, 0.07}, {3951.1, 0.08, 13.0, 0.07},
    };
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        double v = 0;
        for (const auto& p : partials) {
            const double u = t - p.start;
            if (u < 0) continue;
            const double attack = std::min(1.0, u / 0.003);
            v += p.amp * attack * std::exp(-p.decay * u) * std::sin(2 * M_PI * p.freq * u);
        }
        const double fadeOut = std::min(1.0, (seconds - t) / 0.02);  // ends in silence
        pcm[i] = int16_t(std::lround(std::clamp(v * fadeOut, -1.0, 1.0) * 30000));
    }
    return writeWav16(path, pcm.data(), pcm.size(), rate);
}

}  // namespace

void addSoundJobs(const std::string& resources, JobList& jobs) {
    jobs.push_back({"audio/newPoints.wav", [resources] { return writeChime(resources + "/audio/newPoints.wav"); }, 1});
}

}  // namespace assetgen
