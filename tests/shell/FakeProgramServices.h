#pragma once

#include "shell/ProgramServices.h"

#include <QPromise>
#include <memory>
#include <vector>

namespace kolibra::test {

/** A call the test answers when it chooses to, in the order it chooses. */
template <typename T> struct PendingAnswer {
    std::shared_ptr<QPromise<Result<T>>> promise = std::make_shared<QPromise<Result<T>>>();

    void answer(Result<T> result) {
        promise->start();
        promise->addResult(std::move(result));
        promise->finish();
    }
};

/** Update checks and URL hand-overs that wait for the test's answer. */
class FakeProgramServices : public ProgramServices {
public:
    QFuture<Result<std::optional<UpdateRecord>>> checkAppUpdate() override {
        updateChecks.emplace_back();
        return updateChecks.back().promise->future();
    }

    QFuture<Result<std::monostate>> openExternalUrl(const QString& url) override {
        openedUrls.push_back(url);
        urlOpenings.emplace_back();
        return urlOpenings.back().promise->future();
    }

    std::vector<PendingAnswer<std::optional<UpdateRecord>>> updateChecks;
    std::vector<PendingAnswer<std::monostate>> urlOpenings;
    std::vector<QString> openedUrls;
};

/** A newer release as the host answers it. */
inline UpdateRecord updateRecord(const QString& version,
                                 const QString& url = QStringLiteral("https://example.org/k.deb")) {
    return UpdateRecord{std::nullopt, QStringLiteral("1.3.0"), std::nullopt, url, version};
}

} // namespace kolibra::test
