/*
 * Fetches a JSON manifest over the network and tells whether it offers a newer version for this
 * platform. checkForUpdate() vets the endpoint, downloads under size and time limits while a local
 * event loop waits, then passes the bytes to evaluateUpdateManifest(), which does no network work
 * itself. The answer is an UpdateRecord, an empty optional when there is nothing newer, or a
 * Failure with a text.
 */
#include "host/UpdateChecker.h"

#include "host/ProgramVersion.h"
#include "host/Rfc3339.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSysInfo>
#include <QTimer>
#include <QVersionNumber>

namespace kolibra {
namespace {

const char* const kDefaultEndpoint = "https://www.verdanta.fr/products/kolibra/update.json";

Failure unreadable(const QString& reason) {
    return Failure{QStringLiteral("The update manifest could not be read: ") + reason + u'.'};
}

// Accepts a version only when the whole text is numeric: "1.4.0" passes, but in "1.4.0-beta" the
// suffix starts at 5, short of the size 10, and the answer is none.
std::optional<QVersionNumber> parseVersion(const std::string& text) {
    const QString version = QString::fromStdString(text);
    qsizetype suffix = 0;
    QVersionNumber number = QVersionNumber::fromString(version, &suffix);
    if (number.isNull() || suffix != version.size()) {
        return std::nullopt;
    }
    return number;
}

// Compares the host as text, without a name lookup, so other 127.x addresses do not count. QUrl
// gives an IPv6 host without its brackets.
bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    return host == u"127.0.0.1" || host == u"localhost" || host == u"::1";
}

// A missing key and a null both give none; a value of another type throws, which
// evaluateUpdateManifest() turns into its "could not be read" failure.
std::optional<QString> optionalText(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
    }
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

UpdateConfig UpdateConfig::defaults() {
    UpdateConfig config;
    config.endpoint = QUrl(QString::fromLatin1(kDefaultEndpoint));
    config.currentVersion = programVersion();
    // This text is the key looked up under "platforms", for example linux-x86_64.
    config.platform = QSysInfo::kernelType() + u'-' + QSysInfo::currentCpuArchitecture();
    return config;
}

UpdateConfig UpdateConfig::fromEnvironment() {
    UpdateConfig config = defaults();
    const QString endpoint = qEnvironmentVariable("KOLIBRA_UPDATE_ENDPOINT");
    if (!endpoint.isEmpty()) {
        config.endpoint = QUrl(endpoint);
    }
    return config;
}

Result<std::optional<UpdateRecord>> evaluateUpdateManifest(const QByteArray& manifest,
                                                           const UpdateConfig& config) {
    const nlohmann::json json = nlohmann::json::parse(manifest.begin(), manifest.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return unreadable(QStringLiteral("it is not a JSON object"));
    }
    const auto versionIt = json.find("version");
    const std::optional<QVersionNumber> offered = versionIt != json.end() && versionIt->is_string()
                                                      ? parseVersion(versionIt->get<std::string>())
                                                      : std::nullopt;
    if (!offered) {
        return unreadable(QStringLiteral("\"version\" is not a version number"));
    }
    const std::optional<QVersionNumber> current = parseVersion(config.currentVersion.toStdString());
    // Segments compare as numbers, so 1.10.0 is newer than 1.9.0. A current version that does not
    // parse skips the test, and the offer then counts as newer. When there is nothing to offer,
    // the remaining fields are not checked.
    if (current && QVersionNumber::compare(*offered, *current) <= 0) {
        return std::optional<UpdateRecord>();
    }

    UpdateRecord record;
    record.currentVersion = config.currentVersion;
    record.version = QString::fromStdString(versionIt->get<std::string>());
    try {
        record.body = optionalText(json, "notes");
        const std::optional<QString> date = optionalText(json, "date");
        if (date) {
            bool unreadableDate = false;
            Result<QString> written = formatRfc3339(*date, &unreadableDate);
            if (unreadableDate) {
                return unreadable(written.error());
            }
            if (!written.ok()) {
                return Failure{written.error()};
            }
            record.date = written.value();
        }
        const auto platforms = json.find("platforms");
        if (platforms == json.end() || !platforms->is_object()) {
            return unreadable(QStringLiteral("\"platforms\" is not an object"));
        }
        const auto entry = platforms->find(config.platform.toStdString());
        if (entry == platforms->end()) {
            return Failure{
                QStringLiteral("The update manifest has no entry for the platform %1.").arg(config.platform)};
        }
        if (!entry->is_object()) {
            return unreadable(QStringLiteral("the entry of %1 is not an object").arg(config.platform));
        }
        const std::optional<QString> url = optionalText(*entry, "url");
        // The address goes to the browser when the user asks for the download: only a secure one may.
        const QUrl download(url.value_or(QString()), QUrl::StrictMode);
        if (!url || !download.isValid() || download.scheme() != u"https" || download.host().isEmpty() ||
            !url->startsWith(QLatin1StringView("https://"))) {
            return unreadable(
                QStringLiteral("the download address of %1 is not an https address").arg(config.platform));
        }
        record.downloadUrl = *url;
    } catch (const std::invalid_argument& error) {
        return unreadable(QString::fromStdString(error.what()));
    }
    return std::optional<UpdateRecord>(std::move(record));
}

Result<std::optional<UpdateRecord>> checkForUpdate(const UpdateConfig& config) {
    const QUrl& endpoint = config.endpoint;
    if (endpoint.isEmpty()) {
        return Failure{QStringLiteral("No update endpoint is configured.")};
    }
    if (!endpoint.isValid() ||
        !(endpoint.scheme() == u"https" || (endpoint.scheme() == u"http" && isLoopback(endpoint)))) {
        return Failure{QStringLiteral("The update endpoint must be an https address.")};
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(endpoint);
    // This limits a stretch without data; the deadline timer below limits the whole exchange,
    // which a slow trickle could otherwise prolong.
    request.setTransferTimeout(config.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Declared after the manager, so it is destroyed first: the manager is the reply's parent and
    // would otherwise delete it too.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // The answer is taken as it comes, so that one larger than a manifest is given up on at once
    // instead of being held whole in memory.
    QByteArray manifest;
    bool tooLarge = false;
    bool late = false;
    const auto take = [&] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        // Reads up to one byte past the limit in total, enough to tell a full manifest from an
        // oversized one: with a limit of 100 and 60 bytes held, it asks for 41. A declared length
        // above the limit ends the transfer without waiting for the body.
        manifest.append(reply->read(config.manifestLimitBytes + 1 - manifest.size()));
        if (manifest.size() > config.manifestLimitBytes ||
            (declared.isValid() && declared.toLongLong() > config.manifestLimitBytes)) {
            tooLarge = true;
            reply->abort();
        }
    };
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        late = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply already finished may not signal again, so the loop is skipped for it. exec() also
    // runs this thread's other events while it waits.
    if (!reply->isFinished()) {
        deadline.start(config.deadlineMs);
        loop.exec();
    }
    if (!late && reply->error() == QNetworkReply::NoError) {
        take(); // what came with the last signal
    }
    // Both flags are tested before the reply's error, because abort() leaves
    // OperationCanceledError behind, which would read as a transfer timeout.
    if (tooLarge) {
        return unreadable(QStringLiteral("it is larger than %1 bytes").arg(config.manifestLimitBytes));
    }
    if (late) {
        return Failure{
            QStringLiteral("The update service did not answer within %1 ms.").arg(config.deadlineMs)};
    }
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        return Failure{
            QStringLiteral("The update service did not answer within %1 ms.").arg(config.timeoutMs)};
    }
    if (reply->error() != QNetworkReply::NoError) {
        return Failure{reply->errorString()};
    }
    return evaluateUpdateManifest(manifest, config);
}

} // namespace kolibra
