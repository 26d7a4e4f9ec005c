/*
 * Turns a file's properties into titled sections of label and value rows, ready for display.
 * filePropertiesSections() builds the File and Audio sections itself, using the size and time
 * formatters here, and gets the third from recorderSection(). The translator supplies both the
 * labels and the language that decides number, unit and date forms.
 */
#include "shell/FilePropertiesView.h"

#include "shell/NumberFormat.h"
#include "shell/RecorderSection.h"

#include <QDateTime>

namespace kolibra {
namespace {

bool isFrench(Language language) {
    return localeName(language).startsWith(QLatin1StringView("fr"));
}

} // namespace

// Units are steps of 1024, and the size is compared with each limit before it is rounded. Below
// 1024 the exact count is shown; 1536 bytes become 1536 / 1024 = "1.5 KB", or "1,5 Ko" in French.
QString formatFileSize(std::uint64_t bytes, Language language) {
    const bool french = isFrench(language);
    constexpr double kilo = 1024.0;
    const double value = static_cast<double>(bytes);
    if (value < kilo) {
        return QString::number(bytes) + (french ? QStringLiteral(" octets") : QStringLiteral(" B"));
    }
    if (value < kilo * kilo) {
        // The same minimum and maximum number of digits fixes the width of the fraction, so 2048
        // bytes read "2.0 KB" and not "2 KB".
        return formatNumber(value / kilo, language, 1, 1) +
               (french ? QStringLiteral(" Ko") : QStringLiteral(" KB"));
    }
    if (value < kilo * kilo * kilo) {
        return formatNumber(value / (kilo * kilo), language, 1, 1) +
               (french ? QStringLiteral(" Mo") : QStringLiteral(" MB"));
    }
    return formatNumber(value / (kilo * kilo * kilo), language, 2, 2) +
           (french ? QStringLiteral(" Go") : QStringLiteral(" GB"));
}

QString formatFileTime(std::optional<std::uint64_t> seconds, const Translator& translator) {
    // An absent time is distinct from zero, which is a valid moment: the start of 1970 in UTC.
    if (!seconds) {
        return translator.t(u"common.unavailable");
    }
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(*seconds)).toLocalTime();
    const bool french = isFrench(translator.language());
    // The French form is all digits on a 24-hour clock. The English one names its locale
    // explicitly, so that the AM or PM text doesn't depend on the system's settings.
    return french ? moment.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                  : QLocale(QLocale::English, QLocale::UnitedStates)
                        .toString(moment, QStringLiteral("M/d/yy, h:mm AP"));
}

QList<PropertySection> filePropertiesSections(const FilePropertiesInput& input,
                                              const Translator& translator) {
    const Language language = translator.language();
    const FileProperties& file = input.file;
    const std::optional<WavMetadata>& metadata = input.metadata;

    PropertySection fileSection{translator.t(u"modal.fileProperties.fileSection"), {}};
    fileSection.rows = {
        {translator.t(u"modal.fileProperties.name"), file.name},
        {translator.t(u"modal.fileProperties.itemType"),
         file.itemType == u"wav" ? translator.t(u"modal.fileProperties.wavItemType") : file.itemType},
        {translator.t(u"modal.fileProperties.location"), file.location},
        {translator.t(u"modal.fileProperties.createdAt"), formatFileTime(file.createdAt, translator)},
        {translator.t(u"modal.fileProperties.modifiedAt"), formatFileTime(file.modifiedAt, translator)},
        {translator.t(u"modal.fileProperties.size"), formatFileSize(file.size, language)},
    };

    // Without metadata the rate is computed for 16-bit samples, two bytes each: 48000 Hz in one
    // channel gives 96000 bytes per second, shown below as 96000 * 8 / 1000 = "768 kbit/s". The
    // sample size row falls back to the same 16 bits, so the two must change together.
    const double byteRate =
        metadata ? static_cast<double>(metadata->byteRate) : input.sampleRate * input.channelCount * 2.0;
    QString sampleRate = formatNumber(input.sampleRate, language) + QStringLiteral(" Hz");
    // The row leads with the document's rate and adds the declared one only when they differ. The
    // bitrate still comes from the metadata, so overriding the sample rate leaves it unchanged.
    if (metadata && static_cast<double>(metadata->sampleRate) != input.sampleRate) {
        sampleRate += translator.t(u"modal.fileProperties.sampleRateOverride",
                                   {{QStringLiteral("declared"),
                                     formatNumber(static_cast<double>(metadata->sampleRate), language)}});
    }
    PropertySection audioSection{translator.t(u"modal.fileProperties.audioSection"), {}};
    audioSection.rows = {
        {translator.t(u"modal.fileProperties.bitrate"),
         formatNumber(byteRate * 8.0 / 1000.0, language) + QStringLiteral(" kbit/s")},
        {translator.t(u"modal.fileProperties.channels"),
         QString::number(metadata ? int(metadata->channels) : input.channelCount)},
        {translator.t(u"modal.fileProperties.sampleRate"), sampleRate},
        {translator.t(u"modal.fileProperties.sampleSize"),
         QString::number(metadata ? int(metadata->bitsPerSample) : 16) + QStringLiteral(" bits")},
    };
    // A null pointer means there is no recorder metadata, and the section is then left out
    // entirely.
    if (input.recording) {
        return {fileSection, audioSection, recorderSection(*input.recording, translator)};
    }
    return {fileSection, audioSection};
}

} // namespace kolibra
