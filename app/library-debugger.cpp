#include "app/library-debugger.hpp"

#include <cstdio>
#include <iostream>

namespace tilsora {

namespace {
void toStandardError(const std::string& line) {
    // One write per line so that lines of different callers never interleave mid-line.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
}  // namespace

Print::Print() : sink_(toStandardError) {}

Print::Print(Sink sink) : sink_(sink ? std::move(sink) : Sink(toStandardError)) {}

std::string Print::text(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "nil";
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Whole numbers print as integers, as the console shows them.
        if (d == static_cast<double>(static_cast<long long>(d)) && d > -1e15 && d < 1e15)
            return std::to_string(static_cast<long long>(d));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.14g", d);
        return buf;
    }
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Print::emit(const std::string& line) const { sink_(line); }

Print newPrint(int /*tag*/) { return Print(); }

Print newPrint(int /*tag*/, Print::Sink sink) { return Print(std::move(sink)); }

}  // namespace tilsora
