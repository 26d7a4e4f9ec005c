/*
 * Reads numbers from command-line text with std::from_chars, which ignores the locale and accepts
 * neither leading blanks nor a plus sign, so "1.5" reads the same everywhere and "+3" is refused.
 */
#include "NumberArguments.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kolibra::cli {

std::optional<double> parseNumber(const char* text) {
    double value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    // Text left over, as in "5kHz", shows as last != end. The isfinite test is needed because
    // from_chars accepts "inf" and "nan".
    if (error != std::errc() || last != end || last == text || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> parseWhole(const char* text, int low, int high) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    // Digits too large for an int set the error, so they cannot slip through the range test.
    if (error != std::errc() || last != end || last == text || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace kolibra::cli
