/*
 * Checks how a dark desktop is recognised, from the portal's value or, without a session bus, from
 * the application palette.
 */
#include "shell/ui/ColorSchemeWatcher.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolibra;

TEST(ColorSchemeWatcher, ReadsThePortalValueThroughItsWrappers) {
    // Only the unsigned value 1 means dark. Text gives no answer at all, which callers can tell
    // apart from a plain false.
    const QVariant dark = QVariant::fromValue(1u);
    EXPECT_EQ(ColorSchemeWatcher::darkFromPortalValue(dark), true);
    EXPECT_EQ(ColorSchemeWatcher::darkFromPortalValue(QVariant::fromValue(0u)), false); // no preference
    EXPECT_EQ(ColorSchemeWatcher::darkFromPortalValue(QVariant::fromValue(2u)), false);
    EXPECT_EQ(ColorSchemeWatcher::darkFromPortalValue(QVariant::fromValue(QDBusVariant(dark))), true);
    // Two wrappers deep, so removing a single layer would not be enough.
    EXPECT_EQ(ColorSchemeWatcher::darkFromPortalValue(
                  QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(dark))))),
              true);
    EXPECT_EQ(ColorSchemeWatcher::darkFromPortalValue(QVariant(QStringLiteral("dark"))), std::nullopt);
}

TEST(ColorSchemeWatcher, WithoutAPortalFollowsTheApplicationPalette) {
    if (QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "a session bus is present: the portal decides";
    }
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // later tests.
    const QPalette original = QGuiApplication::palette();
    // A light palette is set before the watcher exists, so the dark one below is a real change.
    QGuiApplication::setPalette(QPalette(Qt::white));
    ColorSchemeWatcher watcher;
    EXPECT_FALSE(watcher.prefersDark());
    QSignalSpy changes(&watcher, &ColorSchemeWatcher::prefersDarkChanged);
    QGuiApplication::setPalette(QPalette(QColor(30, 30, 36)));
    EXPECT_TRUE(watcher.prefersDark());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    QGuiApplication::setPalette(original);
}
