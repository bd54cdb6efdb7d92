#pragma once
// The diagnostic print every module gets once, at load: its arguments joined by tabs,
// one line per call, to standard error. Nothing of it ever reaches the player.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace tilsora {

class Print {
public:
    using Sink = std::function<void(const std::string& line)>;

    Print();  // writes to standard error
    explicit Print(Sink sink);

    template <typename... Args>
    void operator()(const Args&... args) const {
        std::string line;
        [[maybe_unused]] bool first = true;
        (append(line, first, args), ...);
        line.push_back('\n');
        emit(line);
    }

    // One argument as the print shows it: text as is, numbers without trailing zeros,
    // booleans as true/false, any other JSON value as its compact JSON text.
    static std::string text(const nlohmann::json& value);
    static std::string text(std::string_view value) { return std::string(value); }
    static std::string text(const char* value) { return value ? std::string(value) : "nil"; }
    static std::string text(const std::string& value) { return value; }
    static std::string text(bool value) { return value ? "true" : "false"; }
    static std::string text(std::nullptr_t) { return "nil"; }
    template <typename T>
        requires std::is_arithmetic_v<T>
    static std::string text(T value) {
        return text(nlohmann::json(value));
    }

private:
    template <typename T>
    static void append(std::string& line, bool& first, const T& value) {
        if (!first) line.push_back('\t');
        first = false;
        line += text(value);
    }
    void emit(const std::string& line) const;

    Sink sink_;
};

// The tag identifies the caller in the source only; it is not part of the output.
Print newPrint(int tag = 0);
Print newPrint(int tag, Print::Sink sink);

}  // namespace tilsora
