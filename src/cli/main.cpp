/*
 * Dispatches the command line: the first argument selects an entry of a constant table, and that
 * entry's function gets the remaining arguments and supplies the exit status. The same table
 * produces the general usage text and each command's own, so a new entry shows up in both without
 * further code. Requests for help or the version are answered on standard output with status 0; a
 * missing or unknown command prints the usage on standard error.
 */
#include "Subcommands.h"
#include "host/ProgramVersion.h"

#include <array>
#include <cstdio>
#include <cstring>

using namespace kolibra::cli;

namespace {

// Add a subcommand here, with its runner in a source file of its own.
constexpr std::array subcommands = {
    Subcommand{"info", "FILE | FILE.wav|FOLDER... --csv [-o files.csv] [BATCH OPTIONS]", runInfo},
    Subcommand{"range", "FILE START COUNT", runRange},
    Subcommand{"spectrum", "FILE [--fft N] [--window KIND] [--channel C] [--start S --end S]", runSpectrum},
    Subcommand{"spectrogram",
               "FILE -o OUT.png | FILE.wav|FOLDER... -o OUTDIR [--width W --height H --fft N --overlap O "
               "--window KIND --palette KEY --threshold DB --contrast C --start S --end S --channel C] "
               "[BATCH OPTIONS]",
               runSpectrogram},
    Subcommand{"table",
               "IN.csv [--separator SEP] [--quote double|single] [--no-header] [--sort COLUMN:asc|desc]... "
               "[--filter COLUMN=VALUE]... [-o OUT.csv]",
               runTable},
    Subcommand{"filter",
               "IN.wav -o OUT.wav --kind lowpass|highpass --family butterworth|elliptic --order 2|4|6|8 "
               "--cutoff HZ [--start S --end S --channel C]",
               runFilter},
    Subcommand{"export",
               "FILE.wav -o OUT.png|jpg|svg [--width W --height H --graphs spectrogram|oscillogram|both "
               "--channels left|right|both --start S --end S --no-title]",
               runExport},
    Subcommand{"calls",
               "FILE.wav|FOLDER... [-o calls.csv] [--band LO-HI] [--threshold DB] [--min-duration MS] "
               "[--merge-gap MS] [--max-duration MS] [--channel C] [--expansion F] [--json] [BATCH OPTIONS]",
               runCalls},
    Subcommand{"repair", "IN.wav -o OUT.wav", runRepair},
    Subcommand{"merge", "TABLE.csv... [-o ALL.csv]", runMerge},
    Subcommand{"label", "TABLE.csv --column NAME [--directory DIR] [--separator SEP]", runLabel},
    Subcommand{"bridge", bridgeUsage, runBridge},
};

// The stream is the caller's choice: standard output when help was asked for, standard error after
// a wrong call.
void printUsage(std::FILE* out) {
    std::fputs("usage:\n", out);
    for (const Subcommand& command : subcommands) {
        std::fprintf(out, "  kolibra-cli %s %s\n", command.name, command.usage);
    }
    std::fputs("  kolibra-cli --version\n  kolibra-cli COMMAND --help\n"
               "BATCH OPTIONS: --batch --jobs N --resume --shard K/N --errors FILE\n",
               out);
}

int usage() {
    printUsage(stderr);
    return usageStatus;
}

bool asksForHelp(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

} // namespace

int main(int argc, char** argv) {
    // Besides catching a call without a command, this check guarantees that argv[1] exists and
    // that argc - 2 below is not negative.
    if (argc < 2) {
        return usage();
    }
    if (asksForHelp(argv[1])) {
        printUsage(stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("kolibra-cli %s\n", qPrintable(kolibra::programVersion()));
        return 0;
    }
    for (const Subcommand& command : subcommands) {
        if (std::strcmp(argv[1], command.name) == 0) {
            // Asked for help, a command explains itself and does nothing else, whatever else was given.
            for (int i = 2; i < argc; ++i) {
                // Option values are looked at too: in table IN.csv --sort --help the last word
                // asks for help and is not taken as a sort.
                if (asksForHelp(argv[i])) {
                    std::printf("usage: kolibra-cli %s %s\n", command.name, command.usage);
                    return 0;
                }
            }
            // For info a.wav argc is 3, so the runner gets one argument, a.wav. The span only
            // refers to argv and copies nothing.
            return command.run(Arguments(argv + 2, static_cast<std::size_t>(argc - 2)));
        }
    }
    std::fprintf(stderr, "kolibra-cli: unknown command '%s'\n", argv[1]);
    return usage();
}
