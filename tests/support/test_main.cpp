#include <QApplication>
#include <gtest/gtest.h>

// Every suite runs inside a QApplication so that queued continuations, timers and painting work the
// same way as in the program; CTest sets QT_QPA_PLATFORM=offscreen.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
