/*
 * Extracts a path's extension and compares it without regard to ASCII case, looking at the text
 * alone and never at the disk.
 */
#include "host/FileExtension.h"

namespace kolibra {

QString fileExtension(const QString& path) {
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.b.wav" gives "wav"; ".wav" has its dot at 0 and gives nothing.
    return dot > 0 ? name.mid(dot + 1) : QString();
}

bool hasExtension(const QString& path, QStringView extension) {
    const QString actual = fileExtension(path);
    if (actual.size() != extension.size()) {
        return false;
    }
    for (qsizetype i = 0; i < actual.size(); ++i) {
        char16_t c = actual[i].unicode();
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (c != extension[i].unicode()) {
            return false;
        }
    }
    return true;
}

} // namespace kolibra
