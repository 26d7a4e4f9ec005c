/*
 * Converts between a window's arguments and its address, in both directions. windowUrl writes the
 * page first, then the optional language and theme; parseWindowUrl reads the same names back and
 * leaves out what it does not accept. The manual is the exception: its page and language lie in
 * the path, not in the query. The two functions share no constants for the parameter names, so a
 * name changed in one must be changed in the other.
 */
#include "shell/WindowArguments.h"

#include "shell/SettingsConstants.h"

#include <QUrl>
#include <QUrlQuery>

namespace kolibra {

namespace {
// The first parameter gets "?", later ones "&": an empty address becomes "?lang=fr", then
// "?lang=fr&theme=dark". The value goes in as it is, without percent-encoding, so it must already
// be valid in a query.
void appendParameter(QString& url, QStringView name, const QString& value) {
    url += url.contains(u'?') ? u'&' : u'?';
    url += name;
    url += u'=';
    url += value;
}

std::optional<int> parseFftSize(const QString& text) {
    bool ok = false;
    const int size = text.toInt(&ok);
    // Writing the number back and comparing refuses other spellings of an accepted size, such as
    // "+512" or "0512". A missing parameter arrives as empty text, fails to convert and gives no
    // size.
    return ok && isOneOf(fftSizes, size) && QString::number(size) == text ? std::optional(size)
                                                                          : std::nullopt;
}
} // namespace

QString windowUrl(const WindowArguments& arguments) {
    QString url;
    switch (arguments.page) {
    case WindowKind::Main:
        break;
    case WindowKind::PowerSpectrum:
        url = QStringLiteral("?powerSpectrum=1");
        if (arguments.fftSize) {
            url += QStringLiteral("&fftSize=") + QString::number(*arguments.fftSize);
        }
        break;
    case WindowKind::AnalysisTable:
        url = QStringLiteral("?analysisTable=1");
        break;
    case WindowKind::Documentation:
        url = arguments.language == Language::En ? QStringLiteral("docs/en/index.html")
                                                 : QStringLiteral("docs/fr/index.html");
        if (arguments.theme) {
            appendParameter(url, u"theme", *arguments.theme);
        }
        return url;
    }
    if (arguments.language) {
        appendParameter(url, u"lang", languageCode(*arguments.language));
    }
    if (arguments.theme) {
        appendParameter(url, u"theme", *arguments.theme);
    }
    return url;
}

WindowArguments parseWindowUrl(const QString& url) {
    const QUrl parsed(url);
    const QUrlQuery query(parsed);
    WindowArguments arguments;
    const QString path = parsed.path();
    if (path.startsWith(u"docs/") || path.contains(u"/docs/")) {
        arguments.page = WindowKind::Documentation;
        // Any manual path outside "docs/en/" counts as French, the same fallback windowUrl uses.
        arguments.language = path.contains(u"docs/en/") ? Language::En : Language::Fr;
    } else if (query.hasQueryItem(QStringLiteral("analysisTable"))) {
        arguments.page = WindowKind::AnalysisTable;
    } else if (query.hasQueryItem(QStringLiteral("powerSpectrum"))) {
        arguments.page = WindowKind::PowerSpectrum;
        arguments.fftSize = parseFftSize(query.queryItemValue(QStringLiteral("fftSize")));
    }
    if (arguments.page != WindowKind::Documentation) {
        arguments.language = parseLanguage(query.queryItemValue(QStringLiteral("lang")));
    }
    const QString theme = query.queryItemValue(QStringLiteral("theme"));
    if (isOneOf(themes, QStringView(theme))) {
        arguments.theme = theme;
    }
    return arguments;
}

} // namespace kolibra
