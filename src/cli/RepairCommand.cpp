/*
 * Runs the repair subcommand: collects one input and one output path, checks them, lets
 * writeRepairedCopy do the work and prints the frame count and the fixes. The checks go from the
 * shape of the command line to the files themselves. Mistakes in the command line show the usage
 * text and give usageStatus, while an unsuitable input or a failed repair gives 1.
 */
#include "OptionWalk.h"
#include "OutputFile.h"
#include "Subcommands.h"
#include "host/FileExtension.h"
#include "host/PathRules.h"
#include "host/WavRepair.h"

#include <QFile>
#include <cstdio>

namespace kolibra::cli {
namespace {

const char* const kUsage = "usage: kolibra-cli repair IN.wav -o OUT.wav\n";

int fail(const QString& message) {
    std::fprintf(stderr, "kolibra-cli repair: %s\n", message.toLocal8Bit().constData());
    return 1;
}

int usageError(const QString& problem) {
    std::fprintf(stderr, "kolibra-cli repair: %s\n%s", problem.toLocal8Bit().constData(), kUsage);
    return usageStatus;
}

} // namespace

// Writes a copy of an unfinished recording whose header describes the whole frames present, and says what
// was wrong. The input is only read; nothing is written when the file cannot be repaired or needs nothing.
int runRepair(Arguments arguments) {
    QString input;
    QString output;
    const auto take = [&](std::string_view name, const char* value) -> std::optional<QString> {
        if (name != "-o" && name != "--output") {
            return unknownOption(name);
        }
        // A repeated -o replaces the earlier path, so the last one counts.
        output = QFile::decodeName(value);
        return std::nullopt;
    };
    // The flag list is empty, so `take` gets a value with each option and needs no null check.
    if (auto problem = walkOptions(arguments, input, {}, take)) {
        return usageError(*problem);
    }
    // walkOptions accepts a line without an input, which shows up here as an empty path.
    if (input.isEmpty() || output.isEmpty()) {
        return usageError(QStringLiteral("IN.wav and -o OUT.wav are required"));
    }
    if (!hasExtension(output, u"wav")) {
        return usageError(QStringLiteral("the output must end in .wav"));
    }
    if (!hasExtension(input, u"wav")) {
        return fail(QStringLiteral("The file must use the .wav extension."));
    }
    // Has to come before writeRepairedCopy, since writing to the input's own path would replace
    // the recording being repaired.
    if (const auto refused = outputReplacesInput(input, output)) {
        return fail(*refused);
    }
    const Result<RepairedCopy> copy = writeRepairedCopy(input, output);
    if (!copy) {
        return fail(path::textNamingPath(input, copy.error()));
    }
    // The cast makes the argument match %llu whatever integer type sampleCount has.
    std::printf("%s: %llu whole frames of %s\n", output.toLocal8Bit().constData(),
                static_cast<unsigned long long>(copy->sampleCount), input.toLocal8Bit().constData());
    for (const QString& fix : copy->fixes) {
        std::printf("  %s\n", fix.toLocal8Bit().constData());
    }
    return 0;
}

} // namespace kolibra::cli
