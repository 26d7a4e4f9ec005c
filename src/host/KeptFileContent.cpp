#include "host/KeptFileContent.h"

#include "host/FsPath.h"
#include "host/PathRules.h"
#include "host/RegularFile.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace kolibra {
namespace {

// Kept names are never real paths: the prefix is not an absolute path and no file is created there.
constexpr QLatin1StringView keptPrefix{"kolibra-kept:"};

struct Registry {
    std::mutex mutex;
    std::map<QString, int> handles;
    quint64 counter = 0;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

KeptFileContent::KeptFileContent(QString path, std::unique_ptr<QFile> file)
    : m_path(std::move(path)), m_file(std::move(file)) {}

Result<std::shared_ptr<const KeptFileContent>> KeptFileContent::keep(const QString& path) {
    auto file = std::make_unique<QFile>();
    if (auto error = openRegularFile(*file, path)) {
        return Failure{*error};
    }
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    const QString kept =
        QStringLiteral("%1%2/%3").arg(keptPrefix).arg(++r.counter).arg(path::lastComponent(path));
    r.handles.emplace(kept, file->handle());
    return std::shared_ptr<const KeptFileContent>(new KeptFileContent(kept, std::move(file)));
}

KeptFileContent::~KeptFileContent() {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.handles.erase(m_path);
}

std::optional<QString> keptContentOpenPath(const QString& path) {
    if (!path.startsWith(keptPrefix)) {
        return std::nullopt;
    }
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    const auto found = r.handles.find(path);
    if (found == r.handles.end()) {
        return std::nullopt;
    }
    // Opening the handle's entry gives a reader of its own (its own position) on the replaced data,
    // even though no folder lists that file any more.
    return QStringLiteral("/proc/self/fd/%1").arg(found->second);
}

bool isSameFile(const QString& a, const QString& b) {
    std::error_code error;
    return std::filesystem::equivalent(fspath::toNative(a), fspath::toNative(b), error) && !error;
}

} // namespace kolibra
