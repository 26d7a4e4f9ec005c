#pragma once

#include <optional>

namespace kolibra::cli {

/** A finite decimal number taking the whole text, or none. */
std::optional<double> parseNumber(const char* text);

/** A whole number in [low, high] taking the whole text, or none. */
std::optional<int> parseWhole(const char* text, int low, int high);

} // namespace kolibra::cli
