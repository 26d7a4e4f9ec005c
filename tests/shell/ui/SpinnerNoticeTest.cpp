/*
 * Checks that the spinner runs only while its notice is shown, and that the notice's text stands
 * out from its box, once per theme. Each pass builds a themed window, watches the angle move,
 * hides the notice, then shows it again and measures colours with the two helpers.
 */
#include "shell/ui/SpinnerNotice.h"

#include "shell/ui/Theme.h"

#include <QLabel>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

double luminance(QColor c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour goes on top, so argument order does not matter. The ratio runs from 1 for
// equal colours to 21 for black on white: (1 + 0.05) / (0 + 0.05).
double contrast(QColor a, QColor b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(SpinnerNotice, TurnsOnlyWhileShownAndStaysReadableInEitherTheme) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        // A window of the theme, whose style sheet colours every label for its own background.
        QWidget window;
        window.setPalette(themePalette(dark));
        window.setStyleSheet(themeStyleSheet(dark));
        auto* notice = new SpinnerNotice(&window);
        notice->setText(QStringLiteral("Computing curve..."));
        notice->setDark(dark);
        window.resize(400, 200);
        window.show();
        notice->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(notice->isSpinning());
        const int angle = notice->angle();
        // qWaitFor keeps the event loop running, so the angle can advance; it returns at the first
        // change.
        EXPECT_TRUE(QTest::qWaitFor([&] { return notice->angle() != angle; }, 2000));
        notice->hide();
        EXPECT_FALSE(notice->isSpinning());

        notice->show();
        const QImage picture = notice->grab().toImage();
        // Samples near the right edge at mid-height, to read the box's fill rather than a letter.
        const QColor box = picture.pixelColor(picture.width() - 4, picture.height() / 2);
        const QColor text = notice->findChild<QLabel*>()->palette().color(QPalette::WindowText);
        EXPECT_GT(contrast(box, text), 4.5) << box.name().toStdString() << " " << text.name().toStdString();
    }
}

} // namespace
} // namespace kolibra
