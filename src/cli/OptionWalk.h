#pragma once

#include "Subcommands.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace kolibra::cli {

/** Takes one option and its value (null for a flag); answers the problem text when something is wrong. */
using OptionHandler = std::function<std::optional<QString>(std::string_view name, const char* value)>;

/**
 * Walks "FILE --name VALUE …" in any order: the one argument that does not start with "-" is the input
 * file, every other argument is an option that takes the next one as its value, except the `flags`,
 * which take none. Answers the problem text of the first wrong argument.
 */
std::optional<QString> walkOptions(Arguments arguments, QString& input,
                                   std::initializer_list<std::string_view> flags,
                                   const OptionHandler& handle);

/** As walkOptions, for commands that take several inputs: every argument that does not start with "-". */
std::optional<QString> walkOptions(Arguments arguments, QStringList& inputs,
                                   std::initializer_list<std::string_view> flags,
                                   const OptionHandler& handle);

/** The text for a refused value that names it: "invalid value '500' for --fft". */
QString invalidValue(std::string_view option, const char* value);
QString unknownOption(std::string_view option);

} // namespace kolibra::cli
