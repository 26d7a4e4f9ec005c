/*
 * Splits a command's arguments into input files and options, handing each option to the caller's
 * handler as the walk reaches it. The single-input form runs the list form first and then counts
 * what was collected, so both follow the same rules. Problems travel back as text and an empty
 * optional means success. The first problem ends the walk, and options before it have already been
 * handled by then.
 */
#include "OptionWalk.h"

#include <QFile>
#include <algorithm>

namespace kolibra::cli {

namespace {

QString text(std::string_view option) {
    return QString::fromUtf8(option.data(), qsizetype(option.size()));
}

} // namespace

std::optional<QString> walkOptions(Arguments arguments, QString& input,
                                   std::initializer_list<std::string_view> flags,
                                   const OptionHandler& handle) {
    QStringList inputs;
    auto problem = walkOptions(arguments, inputs, flags, handle);
    // A problem found during the walk wins over the count. With two inputs this returns before
    // `input` is assigned.
    if (!problem && inputs.size() > 1) {
        return QStringLiteral("more than one input file");
    }
    if (!inputs.isEmpty()) {
        input = inputs.front();
    }
    return problem;
}

std::optional<QString> walkOptions(Arguments arguments, QStringList& inputs,
                                   std::initializer_list<std::string_view> flags,
                                   const OptionHandler& handle) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view name = arguments[i];
        if (!name.starts_with('-')) {
            inputs.append(QFile::decodeName(arguments[i]));
            continue;
        }
        const bool flag = std::find(flags.begin(), flags.end(), name) != flags.end();
        // With "-o" as the last argument, i + 1 equals the size, so this returns before `++i`
        // below could step past the end.
        if (!flag && i + 1 >= arguments.size()) {
            return QStringLiteral("%1 needs a value").arg(text(name));
        }
        // The `++i` consumes the value here, so the "-120" in "--threshold -120" is not mistaken
        // for an option.
        if (auto problem = handle(name, flag ? nullptr : arguments[++i])) {
            return problem;
        }
    }
    return std::nullopt;
}

QString invalidValue(std::string_view option, const char* value) {
    return QStringLiteral("invalid value '%1' for %2").arg(QString::fromLocal8Bit(value), text(option));
}

QString unknownOption(std::string_view option) {
    return QStringLiteral("unknown option %1").arg(text(option));
}

} // namespace kolibra::cli
