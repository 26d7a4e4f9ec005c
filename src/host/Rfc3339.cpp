/*
 * Checks a date text against one pattern, then rewrites its parts in a stricter form without
 * converting the time to UTC. Failures come in two groups: text that is no valid date, time or
 * offset sets `unreadable`, while a valid date that the target form cannot express only returns an
 * error. The checks for the first group run before those for the second.
 */
#include "host/Rfc3339.h"

#include <QRegularExpression>

namespace kolibra {
namespace {

Failure formattingError(const QString& reason) {
    return Failure{QStringLiteral("The release date cannot be written in RFC 3339 form: ") + reason};
}

// Proleptic Gregorian calendar with a year 0, as ISO 8601 counts.
bool isCalendarDate(qint64 year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be checked before it is used as an index into kDays.
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    // 2000 is a leap year and 1900 is not; year 0 counts as one, being divisible by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

} // namespace

Result<QString> formatRfc3339(const QString& text, bool* unreadable) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(\.\d{1,9})?(?:([Zz])|([+-])(\d{2}):(\d{2})(?::(\d{2}))?)$)"));
    *unreadable = false;
    const QRegularExpressionMatch match = pattern.match(text);
    bool yearOk = false;
    // The pattern puts no upper limit on the year's digits, so a number too large for qint64
    // clears yearOk and the text counts as unreadable.
    const qint64 year = match.hasMatch() ? match.captured(1).toLongLong(&yearOk) : 0;
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).toInt();
    const bool calendarDate = yearOk && isCalendarDate(year, month, day);
    // A second of 60 is refused, so leap seconds are unreadable here.
    if (!match.hasMatch() || !calendarDate || hour > 23 || minute > 59 || second > 59) {
        *unreadable = true;
        return Failure{QStringLiteral("the date \"%1\" is not a date and time").arg(text)};
    }
    // Group 8 is the letter Z; without it the pattern guarantees a sign, hours and minutes, and
    // missing offset seconds read as 0.
    const bool utc = match.hasCaptured(8);
    const int offsetHours = utc ? 0 : match.captured(10).toInt();
    const int offsetMinutes = utc ? 0 : match.captured(11).toInt();
    const int offsetSeconds = utc ? 0 : match.captured(12).toInt();
    if (offsetMinutes > 59 || offsetSeconds > 59) {
        *unreadable = true;
        return Failure{QStringLiteral("the date \"%1\" has an invalid UTC offset").arg(text)};
    }
    // A signed year passes if its value fits: "+2024" is written as 2024, while "-0001" fails
    // here.
    if (year < 0 || year > 9999) {
        return formattingError(QStringLiteral("the year %1 lies outside 0 to 9999.").arg(year));
    }
    if (offsetHours >= 24) {
        return formattingError(
            QStringLiteral("the UTC offset of %1 hours is 24 hours or more.").arg(offsetHours));
    }
    if (offsetSeconds != 0) {
        return formattingError(QStringLiteral("the UTC offset has seconds."));
    }
    // The fraction is copied as written, or is empty: "2024-05-06 07:08:09.5-00:00" becomes
    // "2024-05-06T07:08:09.5Z".
    QString written = QStringLiteral("%1-%2-%3T%4:%5:%6%7")
                          .arg(year, 4, 10, QChar(u'0'))
                          .arg(month, 2, 10, QChar(u'0'))
                          .arg(day, 2, 10, QChar(u'0'))
                          .arg(hour, 2, 10, QChar(u'0'))
                          .arg(minute, 2, 10, QChar(u'0'))
                          .arg(second, 2, 10, QChar(u'0'))
                          .arg(match.captured(7));
    // The sign of a zero offset is dropped, so "+00:00" and "-00:00" both end in Z.
    if (offsetHours == 0 && offsetMinutes == 0) {
        written += u'Z';
    } else {
        written += QStringLiteral("%1%2:%3")
                       .arg(match.captured(9))
                       .arg(offsetHours, 2, 10, QChar(u'0'))
                       .arg(offsetMinutes, 2, 10, QChar(u'0'));
    }
    return written;
}

} // namespace kolibra
