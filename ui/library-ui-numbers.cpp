// The kit's pure arithmetic, kept apart from the display-making code.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ui/library-ui.hpp"

namespace tilsora {

float interfaceScale(float contentWidth, float contentHeight) {
    return std::min(contentHeight / 500.0f, contentWidth / 850.0f);
}

// --- numbers ----------------------------------------------------------------------------

std::string addComma(std::string_view text) {
    std::string s(text);
    for (;;) {
        const std::size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
        std::size_t end = start;
        while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
        // each comma shortens the leading run of digits by three
        if (end - start <= 3) break;
        s.insert(end - 3, 1, ',');
    }
    return s;
}

std::string addComma(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14g", value);
    return addComma(std::string_view(buf));
}

}  // namespace tilsora
