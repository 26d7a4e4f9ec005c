#pragma once

#include <QString>
#include <optional>

/** Path text rules shared by the host commands: components, extensions and stems as the UI sees them. */
namespace kolibra::path {

/** The last component of a path; the whole path when it has none (a root). */
QString lastComponent(const QString& path);

/** The path without its last component; nullopt for an empty path or a root. A bare name has "". */
std::optional<QString> parent(const QString& path);

/** Text after the last "." of the last component; nullopt when there is no "." or only a leading one,
 * and "" for a name ending in "." (which a save must not extend). */
std::optional<QString> extension(const QString& path);

/** The last component without its extension. */
QString stem(const QString& path);

/** `directory` joined with a relative `name`; an absolute `name` replaces the directory. */
QString join(const QString& directory, const QString& name);

bool isAbsolute(const QString& path);

/** `text` after the path it concerns ("rec.wav: Permission denied"), unless it names the path already:
 * the system's error texts never say which file they are about. */
QString textNamingPath(const QString& path, const QString& text);

/**
 * The file name a table text names: what follows its last "/" or "\\" on every system, so that names
 * written on Windows ("C:\\survey\\rec01.wav") are found on any system.
 */
QString writtenFileName(const QString& text);

/** Lower-cases ASCII letters only; the key under which ASCII-case-insensitive texts meet. */
QString asciiLowered(const QString& text);

/** ASCII-only case-insensitive equality: other characters must match exactly. */
bool equalsIgnoringAsciiCase(const QString& a, const QString& b);

} // namespace kolibra::path
