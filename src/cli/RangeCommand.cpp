/*
 * Sends one range of a file's samples to standard output as binary, keeping messages on standard
 * error so that they cannot mix with the bytes. The response is read completely before the first
 * byte goes out, so a failed read leaves standard output empty.
 */
#include "Subcommands.h"
#include "host/PathRules.h"
#include "host/SampleRangeReader.h"

#include <QFile>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

namespace kolibra::cli {
namespace {

std::optional<std::uint64_t> parseCount(const char* text) {
    std::uint64_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    // The whole text must be a number: "12x" stops at the x, "-1" is refused because the type is
    // unsigned, and a number beyond 64 bits sets `error`.
    if (error != std::errc() || last != end || last == text) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Writes the "KVR1" sample-range response to standard output; the error text and status 1 otherwise.
int runRange(Arguments arguments) {
    // The size is tested first so that the elements are read only when they exist.
    const auto start = arguments.size() == 3 ? parseCount(arguments[1]) : std::nullopt;
    const auto count = arguments.size() == 3 ? parseCount(arguments[2]) : std::nullopt;
    if (!start || !count) {
        std::fputs("usage: kolibra-cli range FILE START COUNT (whole numbers of at least 0)\n", stderr);
        return usageStatus;
    }
    SampleRangeReader reader;
    const QString path = QFile::decodeName(arguments[0]);
    const auto response = reader.read(path, *start, *count);
    if (!response) {
        std::fprintf(stderr, "%s\n", path::textNamingPath(path, response.error()).toLocal8Bit().constData());
        return 1;
    }
    const auto size = static_cast<std::size_t>(response->size());
    // fwrite may only fill the buffer, so a full disk can first show up at the flush.
    if (std::fwrite(response->constData(), 1, size, stdout) != size || std::fflush(stdout) != 0) {
        std::perror("kolibra-cli: writing the response");
        return 1;
    }
    return 0;
}

} // namespace kolibra::cli
