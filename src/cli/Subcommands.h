#pragma once

#include <span>

namespace kolibra::cli {

/** The arguments after the subcommand's name. */
using Arguments = std::span<char* const>;

/** One subcommand: its name, a usage line for its arguments, and the function that runs it (exit status). */
struct Subcommand {
    const char* name;
    const char* usage;
    int (*run)(Arguments arguments);
};

/** Exit status for a call with the wrong arguments. */
constexpr int usageStatus = 2;

int runInfo(Arguments arguments);
int runRange(Arguments arguments);
int runSpectrum(Arguments arguments);
int runSpectrogram(Arguments arguments);
int runTable(Arguments arguments);
int runFilter(Arguments arguments);
int runExport(Arguments arguments);
int runCalls(Arguments arguments);
int runRepair(Arguments arguments);
int runMerge(Arguments arguments);
int runLabel(Arguments arguments);

inline constexpr const char* bridgeUsage = "[--dialog PATH | --cancel-dialog]... COMMAND [JSON-ARGUMENTS]";
int runBridge(Arguments arguments);

} // namespace kolibra::cli
