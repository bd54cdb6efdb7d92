#pragma once
// Where engine services send their diagnostic lines. The game routes these into its own
// levelled print; left empty, a service stays quiet.
#include <functional>
#include <string>

namespace engine {

using DiagnosticSink = std::function<void(const std::string& line)>;

inline void diagnose(const DiagnosticSink& sink, const std::string& line) {
    if (sink) sink(line);
}

} // namespace engine
