#include "host/FsPath.h"

#include <cerrno>
#include <dirent.h>
#include <memory>

namespace kolibra::fspath {
namespace {

// The system moves past an entry it could not give on the next call; a folder that keeps failing
// is given up on rather than asked forever.
constexpr int consecutiveFailureLimit = 16;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

std::vector<std::filesystem::directory_entry> listDirectory(const QString& directory,
                                                            std::error_code& error) {
    namespace fs = std::filesystem;
    error.clear();
    std::vector<fs::directory_entry> entries;
    const fs::path folder = toNative(directory);
    // std::filesystem::directory_iterator ends the whole listing at the first entry that fails.
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        error = std::error_code(errno, std::generic_category());
        return entries;
    }
    int failures = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno == 0 || ++failures >= consecutiveFailureLimit) {
                return entries;
            }
            continue;
        }
        failures = 0;
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        // An entry whose kind cannot be read now fails again when a caller asks, and is skipped there.
        std::error_code unreadable;
        entries.emplace_back(folder / entry->d_name, unreadable);
    }
}

} // namespace kolibra::fspath
