#include "shell/NumberFormat.h"

#include <QLoggingCategory>
#include <algorithm>
#include <unicode/dcfmtsym.h>
#include <unicode/numberformatter.h>

namespace kolibra {

Q_LOGGING_CATEGORY(lcNumberFormat, "kolibra.shell.numberformat")

namespace {

icu::number::LocalizedNumberFormatter makeFormatter(Language language, int minFraction, int maxFraction) {
    const icu::Locale locale(language == Language::Fr ? "fr_FR" : "en_US");
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(locale, status);
    // French groups with a narrow no-break space and English with a comma; both show a plain space.
    symbols.setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, icu::UnicodeString(u" "));
    if (U_FAILURE(status)) {
        qCWarning(lcNumberFormat) << "Number symbols unavailable:" << u_errorName(status);
    }
    return icu::number::NumberFormatter::withLocale(locale)
        .precision(icu::number::Precision::minMaxFraction(minFraction, maxFraction))
        .roundingMode(UNUM_ROUND_HALFUP)
        .symbols(symbols);
}

} // namespace

QString formatNumber(double value, Language language, int maxFractionDigits, int minFractionDigits) {
    // ICU accepts at most 999 fraction digits.
    maxFractionDigits = std::clamp(maxFractionDigits, 0, 100);
    minFractionDigits = std::clamp(minFractionDigits, 0, maxFractionDigits);
    // The default form is used everywhere; its formatters are built once (they are immutable and
    // safe to share between threads).
    static const icu::number::LocalizedNumberFormatter french = makeFormatter(Language::Fr, 0, 3);
    static const icu::number::LocalizedNumberFormatter english = makeFormatter(Language::En, 0, 3);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    if (maxFractionDigits == 3 && minFractionDigits == 0) {
        text = (language == Language::Fr ? french : english).formatDouble(value, status).toString(status);
    } else {
        text = makeFormatter(language, minFractionDigits, maxFractionDigits)
                   .formatDouble(value, status)
                   .toString(status);
    }
    if (U_FAILURE(status)) {
        qCWarning(lcNumberFormat) << "Unable to format" << value << u_errorName(status);
        return QString::number(value);
    }
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace kolibra
