/*
 * Splits, joins and compares paths purely as text, without asking the file system whether anything
 * exists. The private component() decides whether a path has a usable name at its end, and
 * lastComponent, parent, extension and stem all rely on it, so they agree that a root, "." and
 * ".." have none. On Windows a backslash separates as well as a slash.
 */
#include "host/PathRules.h"

#include <algorithm>

namespace kolibra::path {
namespace {

bool isSeparator(QChar c) {
#ifdef Q_OS_WIN
    return c == u'/' || c == u'\\';
#else
    return c == u'/';
#endif
}

// Length of the path once trailing separators are dropped (a lone root separator is kept).
qsizetype trimmedLength(const QString& path) {
    // "a/b//" gives 3, and "//" gives 1 because the loop stops before the first character.
    qsizetype end = path.size();
    while (end > 1 && isSeparator(path[end - 1])) {
        --end;
    }
    return end;
}

qsizetype lastSeparatorBefore(const QString& path, qsizetype end) {
    for (qsizetype i = end - 1; i >= 0; --i) {
        if (isSeparator(path[i])) {
            return i;
        }
    }
    // With -1 for no separator, `separator + 1` is 0 and a bare name starts at the beginning.
    return -1;
}

std::optional<QString> component(const QString& path) {
    const qsizetype end = trimmedLength(path);
    const qsizetype separator = lastSeparatorBefore(path, end);
    // For "/a/rec.wav/" the end is 10 and the separator 2, so 7 characters from index 3 give
    // "rec.wav".
    const QString name = path.mid(separator + 1, end - separator - 1);
    if (name.isEmpty() || name == u"." || name == u"..") {
        return std::nullopt;
    }
    return name;
}

QChar asciiLower(QChar c) {
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

} // namespace

QString lastComponent(const QString& path) {
    return component(path).value_or(path);
}

std::optional<QString> parent(const QString& path) {
    if (!component(path)) {
        return std::nullopt;
    }
    const qsizetype end = trimmedLength(path);
    qsizetype separator = lastSeparatorBefore(path, end);
    if (separator < 0) {
        return QString();
    }
    if (separator == 0) {
        return path.left(1);
    }
    // Drops the rest of a run of separators: "a//rec.wav" gives "a", not "a/". If the run reaches
    // index 0, the root itself is kept.
    while (separator > 0 && isSeparator(path[separator - 1])) {
        --separator;
    }
    return separator == 0 ? path.left(1) : path.left(separator);
}

std::optional<QString> extension(const QString& path) {
    const std::optional<QString> name = component(path);
    if (!name) {
        return std::nullopt;
    }
    const qsizetype dot = name->lastIndexOf(u'.');
    // lastIndexOf gives -1 for no dot and 0 for a name such as ".hidden"; neither has an
    // extension.
    if (dot <= 0) {
        return std::nullopt;
    }
    return name->mid(dot + 1);
}

QString stem(const QString& path) {
    const QString name = lastComponent(path);
    // Without this check "a/.." would be cut at its last dot and become "a/.".
    if (!component(path)) {
        return name;
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? name : name.left(dot);
}

QString join(const QString& directory, const QString& name) {
    // An empty directory, which parent() gives for a bare name, must not add a slash, or the
    // result would become absolute.
    if (isAbsolute(name) || directory.isEmpty()) {
        return name;
    }
    if (isSeparator(directory.back())) {
        return directory + name;
    }
    return directory + u'/' + name;
}

bool isAbsolute(const QString& path) {
#ifdef Q_OS_WIN
    // A drive without a separator, as in "C:rec.wav", is relative to that drive's current folder
    // and so not absolute.
    return path.size() >= 3 && path[1] == u':' && isSeparator(path[2]) ||
           path.startsWith(QLatin1String("\\\\"));
#else
    return path.startsWith(u'/');
#endif
}

bool equalsIgnoringAsciiCase(const QString& a, const QString& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

QString writtenFileName(const QString& text) {
    // With neither separator present both searches give -1, and the whole text is returned; a text
    // ending in a separator gives "".
    const qsizetype separator = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
    return text.mid(separator + 1);
}

QString asciiLowered(const QString& text) {
    QString lowered = text;
    for (QChar& c : lowered) {
        c = asciiLower(c);
    }
    return lowered;
}

QString textNamingPath(const QString& path, const QString& text) {
    // The check is a plain substring search, so the path counts as named wherever it occurs in the
    // text.
    if (path.isEmpty() || text.contains(path)) {
        return text;
    }
    return path + QStringLiteral(": ") + text;
}

} // namespace kolibra::path
