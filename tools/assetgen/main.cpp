// Draws every image and sound the game ships, deterministically, into a resources tree
// (and the sample bundles of the local content server into a content tree).
//   assetgen --resources DIR --content DIR [--jobs N] [--only SUBSTRING]
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/jobs.hpp"

int main(int argc, char** argv) {
    std::string resources, content, only;
    // hardware_concurrency may return 0 when the count is unknown, so one worker is the floor;
    // --jobs 0 ends up as one worker too.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--resources") resources = argv[i + 1];
        else if (a == "--content") content = argv[i + 1];
        else if (a == "--jobs") threads = unsigned(std::max(1, std::atoi(argv[i + 1])));
        else if (a == "--only") only = argv[i + 1];
        else {
            std::fprintf(stderr, "assetgen: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (resources.empty() || content.empty()) {
        std::fprintf(stderr, "usage: assetgen --resources DIR --content DIR [--jobs N] [--only TEXT]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();

    assetgen::JobList jobs;
    assetgen::addPictureJobs(resources, jobs);
    assetgen::addContentJobs(resources, content, jobs);
    assetgen::addInterfaceJobs(resources, jobs);
    assetgen::addShapeJobs(resources, jobs);
    assetgen::addSoundJobs(resources, jobs);
    // The match is a case-sensitive substring: among the pictures, "Cars" keeps Cars01 to Cars05.
    if (!only.empty())
        std::erase_if(jobs, [&](const assetgen::Job& j) { return j.name.find(only) == std::string::npos; });
    // Pictures (weight 10) start before credits.json (weight 1), so a long job is less likely to
    // be left running alone at the end. Equal weights keep the order in which they were added.
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a.weight > b.weight; });

    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    std::mutex logMutex;
    // Each fetch_add hands out a different index, so no job runs twice, and the list needs no lock
    // because nothing changes it while the workers run. A worker ends at its first index past the
    // list.
    auto worker = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            if (!jobs[i].run()) {
                ++failed;
                std::lock_guard lock(logMutex);
                std::fprintf(stderr, "assetgen: failed: %s\n", jobs[i].name.c_str());
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    // The contact sheet below must find the finished files, and destroying a thread that was not
    // joined would terminate the program.
    for (auto& t : pool) t.join();

    if (only.empty() && !assetgen::writeContactSheet(resources, resources + "/contact-sheet.png")) {
        std::fprintf(stderr, "assetgen: failed: contact sheet\n");
        ++failed;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %zu jobs on %u threads in %.1f s%s\n", jobs.size(), threads, secs,
                failed ? ", with failures" : "");
    // 2 means bad arguments, 1 a failed job or contact sheet.
    return failed ? 1 : 0;
}
