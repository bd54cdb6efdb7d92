#pragma once
// A collector on 127.0.0.1 and what it stored, for the analytics delivery tests.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/temp-dir.hpp"
#include "tools/content-server/collector.hpp"

namespace tilsora::testing_support {

inline const std::string kTestAppKey = "ABCDEFGHIJ0123456789";
inline const std::string kTestGameKey = "0123456789abcdef0123456789abcdef";
inline const std::string kTestSecret = "00112233445566778899aabbccddeeff0a1b2c3d";

// Polls until the condition holds (the services work on threads of their own, in real time).
inline bool eventually(const std::function<bool()>& condition, int limitMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline std::vector<nlohmann::json> jsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Every event the collector stored for one service, in order of arrival.
inline std::vector<nlohmann::json> collectedEvents(const std::filesystem::path& file, const std::string& service) {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& line : jsonLines(file))
        if (line["service"] == service)
            for (const nlohmann::json& e : line["batch"]["events"]) out.push_back(e);
    return out;
}

inline std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tilsora::testing_support
