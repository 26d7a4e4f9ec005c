#include <QByteArray>
#include <QtGlobal>

namespace {

// The kolibra-cli processes these tests start are built with the sanitizers too, and the FFT plans
// they cache live until exit, which LeakSanitizer would report as a failure of the child. The test
// binary's own setting does not reach its children, so pass it on through the environment they
// inherit; address and undefined-behaviour checks stay on.
const bool childLeakReportsOff = [] {
    const QByteArray options = qgetenv("ASAN_OPTIONS");
    return qputenv("ASAN_OPTIONS", options.isEmpty() ? "detect_leaks=0" : options + ":detect_leaks=0");
}();

} // namespace
