/*
 * Switches the whole application between the platform's font and OpenDyslexic, whose two faces are
 * registered from embedded resources the first time they are needed. The application font and the
 * style-sheet rule name the same families in the same order and have to be kept in step.
 */
#include "shell/ui/InterfaceFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <optional>

// Stays outside the namespace because Q_INIT_RESOURCE does not work inside one.
static void initFontResources() {
    Q_INIT_RESOURCE(Fonts);
}

namespace kolibra {

Q_LOGGING_CATEGORY(lcFont, "kolibra.shell.font")

namespace {

bool registerDyslexicFaces() {
    initFontResources();
    bool loaded = true;
    for (const char* face :
         {":/kolibra/fonts/OpenDyslexic-Regular.otf", ":/kolibra/fonts/OpenDyslexic-Bold.otf"}) {
        // A negative id means failure. The loop goes on, so one face can still load without the
        // other, but the answer is then false.
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(face)) < 0) {
            qCWarning(lcFont, "Unable to load the embedded font %s", face);
            loaded = false;
        }
    }
    return loaded;
}

} // namespace

bool dyslexicFontAvailable() {
    // The static runs the registration once; later calls repeat its answer, failure included.
    static const bool available = registerDyslexicFaces();
    return available;
}

QString interfaceFontStyleRule(bool dyslexic) {
    return dyslexic
               ? QStringLiteral(
                     "* { font-family: \"OpenDyslexic\", \"Comic Sans MS\", \"Trebuchet MS\", sans-serif; }")
               : QString();
}

void applyInterfaceFont(bool dyslexic) {
    // The platform's font, kept from before the first switch so that turning the mode off restores it.
    static const QFont platformFont = QApplication::font();
    if (!dyslexic) {
        // Setting the application font makes widgets restyle themselves, so an unchanged font is
        // not set again.
        if (QApplication::font() != platformFont) {
            QApplication::setFont(platformFont);
        }
        return;
    }
    // Registers the faces before the font names them. The answer is not needed: if loading failed,
    // Qt moves on to the next family.
    dyslexicFontAvailable();
    QFont font = platformFont;
    font.setFamilies(
        {QStringLiteral("OpenDyslexic"), QStringLiteral("Comic Sans MS"), QStringLiteral("Trebuchet MS")});
    font.setStyleHint(QFont::SansSerif);
    if (QApplication::font() != font) {
        QApplication::setFont(font);
    }
}

} // namespace kolibra
