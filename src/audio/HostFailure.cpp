/*
 * Rethrows a stored exception to sort it by type; HostFailure is caught first because it is also a
 * std::exception.
 */
#include "audio/HostFailure.h"

namespace kolibra {

QString failureText(const std::exception_ptr& error, const QString& unknown) {
    try {
        std::rethrow_exception(error);
    } catch (const HostFailure& failure) {
        return failure.text();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return unknown;
    }
}

} // namespace kolibra
