#include "Subcommands.h"

#include <array>
#include <cstdio>
#include <cstring>

using namespace kolibra::cli;

namespace {

// Add a subcommand here, with its runner in a source file of its own.
constexpr std::array subcommands = {
    Subcommand{"info", "FILE", runInfo},
    Subcommand{"range", "FILE START COUNT", runRange},
    Subcommand{"spectrum", "FILE [--fft N] [--window KIND] [--channel C] [--start S --end S]", runSpectrum},
    Subcommand{"spectrogram",
               "FILE -o OUT.png [--width W --height H --fft N --overlap O --window KIND --palette KEY "
               "--threshold DB --contrast C --start S --end S --channel C]",
               runSpectrogram},
    Subcommand{"table",
               "IN.csv [--separator SEP] [--quote double|single] [--no-header] [--sort COLUMN:asc|desc]... "
               "[--filter COLUMN=VALUE]... [-o OUT.csv]",
               runTable},
    Subcommand{"bridge", bridgeUsage, runBridge},
};

int usage() {
    std::fputs("usage:\n", stderr);
    for (const Subcommand& command : subcommands) {
        std::fprintf(stderr, "  kolibra-cli %s %s\n", command.name, command.usage);
    }
    return usageStatus;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    for (const Subcommand& command : subcommands) {
        if (std::strcmp(argv[1], command.name) == 0) {
            return command.run(Arguments(argv + 2, static_cast<std::size_t>(argc - 2)));
        }
    }
    std::fprintf(stderr, "kolibra-cli: unknown command '%s'\n", argv[1]);
    return usage();
}
