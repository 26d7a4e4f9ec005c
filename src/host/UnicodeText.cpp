#include "host/UnicodeText.h"

#include <algorithm>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace kolibra::unicode {
namespace {

bool isWhiteSpace(QChar c) {
    // Every White_Space character lies in the BMP, so code units suffice.
    return u_isUWhiteSpace(c.unicode()) != 0;
}

} // namespace

QString toLowerFull(const QString& text) {
    // ASCII lowers to ASCII, one letter for one: the common file name needs no trip through ICU.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        return text.toLower();
    }
    icu::UnicodeString value(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
    value.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar*>(value.getBuffer()), value.length());
}

QString trimWhiteSpace(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && isWhiteSpace(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool isBlank(const QString& text) {
    return trimWhiteSpace(text).isEmpty();
}

} // namespace kolibra::unicode
