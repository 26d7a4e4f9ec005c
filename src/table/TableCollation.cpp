#include "table/TableCollation.h"

#include <algorithm>
#include <stdexcept>
#include <unicode/coll.h>
#include <unicode/locid.h>

namespace kolibra {
namespace {

std::unique_ptr<icu::Collator> frenchCollator(icu::Collator::ECollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getFrench(), status));
    if (U_FAILURE(status) || !collator) {
        throw std::runtime_error("The table collation is not available.");
    }
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    collator->setStrength(strength);
    if (U_FAILURE(status)) {
        throw std::runtime_error("The table collation is not available.");
    }
    return collator;
}

const UChar* units(QStringView text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

} // namespace

TableCollation::TableCollation()
    : m_base(frenchCollator(icu::Collator::PRIMARY)), m_full(frenchCollator(icu::Collator::TERTIARY)) {}

TableCollation::~TableCollation() = default;

void TableCollation::appendSortKey(QStringView text, std::string& out) const {
    if (text.isEmpty()) {
        return;
    }
    // A leading 1 puts every non-empty text after the empty one, even text the collation ignores entirely.
    out.push_back('\x01');
    const std::size_t start = out.size();
    const auto length = static_cast<int32_t>(text.size());
    out.resize(start + 2 * text.size() + 16);
    auto* buffer = reinterpret_cast<uint8_t*>(out.data() + start);
    auto capacity = static_cast<int32_t>(out.size() - start);
    int32_t needed = m_base->getSortKey(units(text), length, buffer, capacity);
    if (needed > capacity) {
        out.resize(start + static_cast<std::size_t>(needed));
        buffer = reinterpret_cast<uint8_t*>(out.data() + start);
        needed = m_base->getSortKey(units(text), length, buffer, needed);
    }
    // The key's terminating zero is dropped: keys are compared by their length too.
    out.resize(start + static_cast<std::size_t>(std::max(needed - 1, 0)));
}

bool TableCollation::lessForValueList(const QString& a, const QString& b) const {
    if (a.isEmpty() || b.isEmpty()) {
        return a.isEmpty() && !b.isEmpty();
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = m_full->compare(units(a), static_cast<int32_t>(a.size()), units(b),
                                                   static_cast<int32_t>(b.size()), status);
    if (order != UCOL_EQUAL) {
        return order == UCOL_LESS;
    }
    return a < b;
}

void TableCollation::sortValueList(QStringList& values) const {
    std::sort(values.begin(), values.end(),
              [this](const QString& a, const QString& b) { return lessForValueList(a, b); });
}

} // namespace kolibra
