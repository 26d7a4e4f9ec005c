#pragma once

#include "host/Result.h"

namespace kolibra {

/**
 * Reads a release date written as an ISO 8601 date and time with a UTC offset and writes it back in
 * RFC 3339 form ("Z" for a zero offset). Parsing is lenient (expanded years, offsets with seconds) so
 * that dates RFC 3339 cannot hold get their own error rather than a generic one. `unreadable` is set
 * when the text is no date at all.
 */
Result<QString> formatRfc3339(const QString& text, bool* unreadable);

} // namespace kolibra
