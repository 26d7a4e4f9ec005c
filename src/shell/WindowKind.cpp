/*
 * Keeps the fixed creation settings of the four windows in one table and finds them by kind or by
 * label. Titles are made apart from the table, since they depend on the language and the version.
 */
#include "shell/WindowKind.h"

#include "host/ProgramVersion.h"
#include "shell/Translator.h"

#include <array>

namespace kolibra {

namespace {
// The rows must stay in the order of the WindowKind values, because windowTraits uses the value as
// an index. The table is built on the first call and lives until the program ends, so references
// to its rows stay valid.
const std::array<WindowTraits, 4>& allWindowTraits() {
    static const std::array<WindowTraits, 4> table{{
        {WindowKind::Main, QStringLiteral("main"), {1440, 900}, {980, 640}, std::nullopt, true},
        {WindowKind::PowerSpectrum,
         QStringLiteral("power-spectrum"),
         {860, 560},
         {680, 420},
         QStringLiteral("main"),
         true},
        {WindowKind::AnalysisTable,
         QStringLiteral("analysis-table"),
         {1120, 720},
         {760, 520},
         std::nullopt,
         false},
        {WindowKind::Documentation,
         QStringLiteral("documentation"),
         {1200, 800},
         {1200, 650},
         QStringLiteral("main"),
         false},
    }};
    return table;
}
} // namespace

const WindowTraits& windowTraits(WindowKind kind) {
    return allWindowTraits()[static_cast<std::size_t>(kind)];
}

// Compares whole labels, case included: "main" is found, "Main" is not and gives nullopt.
std::optional<WindowKind> windowKindForLabel(QStringView label) {
    for (const WindowTraits& traits : allWindowTraits()) {
        if (traits.label == label) {
            return traits.kind;
        }
    }
    return std::nullopt;
}

QString windowTitle(WindowKind kind, Language language, const QString& version) {
    switch (kind) {
    case WindowKind::Main:
        // An empty version, the default argument, falls back to the program's own; "1.2" gives
        // "Kolibra (1.2)".
        return QStringLiteral("Kolibra (%1)").arg(version.isEmpty() ? programVersion() : version);
    case WindowKind::PowerSpectrum:
        return translate(language, u"window.powerSpectrum.title");
    case WindowKind::AnalysisTable:
        // Chosen once at creation, and not from the dictionaries: any language but English is French.
        return language == Language::En ? QStringLiteral("Kolibra - Analysis table")
                                        : QStringLiteral("Kolibra - Tableau d'analyse");
    case WindowKind::Documentation:
        return QStringLiteral("Kolibra - Documentation");
    }
    // Reached only by a value outside the enumeration, as each named kind returns above.
    return {};
}

} // namespace kolibra
