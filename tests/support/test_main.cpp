#include <QApplication>
#include <gtest/gtest.h>

// Every suite runs inside a QApplication so that queued continuations, timers and painting work the
// same way as in the program. Headless by default: CTest's test discovery runs the binary without the
// test environment, and there is no display on the build machines.
// Qt, fontconfig and the FFT library keep process-lifetime allocations that LeakSanitizer would report
// at exit; address and undefined-behaviour checks stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
