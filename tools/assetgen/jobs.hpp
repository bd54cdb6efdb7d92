#pragma once
// The generator's work list: every output file (or small group of files) is one job, and
// jobs run in any order on any thread, so each job draws from its own seed.
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Job {
    std::string name;
    std::function<bool()> run;
    int weight = 1;  // rough cost, heavy jobs are started first
};
using JobList = std::vector<Job>;

void addShapeJobs(const std::string& resources, JobList& jobs);
void addInterfaceJobs(const std::string& resources, JobList& jobs);
void addPictureJobs(const std::string& resources, JobList& jobs);
void addSoundJobs(const std::string& resources, JobList& jobs);
void addContentJobs(const std::string& resources, const std::string& content, JobList& jobs);
// Runs after every other job: a review sheet of what was drawn.
bool writeContactSheet(const std::string& resources, const std::string& path);

}  // namespace assetgen
