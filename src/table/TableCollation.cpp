#include "table/TableCollation.h"

#include <algorithm>
#include <stdexcept>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <vector>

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

void TableCollation::sortValueList(QStringList& values) const {
    struct Entry {
        std::string key;
        qsizetype index;
    };
    std::vector<Entry> entries(std::size_t(values.size()));
    std::vector<uint8_t> buffer(64);
    for (qsizetype i = 0; i < values.size(); ++i) {
        Entry& entry = entries[std::size_t(i)];
        entry.index = i;
        const QString& text = values[i];
        if (text.isEmpty()) {
            continue;
        }
        const auto length = static_cast<int32_t>(text.size());
        int32_t needed = m_full->getSortKey(units(text), length, buffer.data(), int32_t(buffer.size()));
        if (needed > int32_t(buffer.size())) {
            buffer.resize(std::size_t(needed));
            needed = m_full->getSortKey(units(text), length, buffer.data(), needed);
        }
        entry.key.push_back('\x01');
        entry.key.append(reinterpret_cast<const char*>(buffer.data()), std::size_t(std::max(needed - 1, 0)));
    }
    std::sort(entries.begin(), entries.end(), [&values](const Entry& a, const Entry& b) {
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : values[a.index] < values[b.index];
    });
    QStringList sorted;
    sorted.reserve(values.size());
    for (const Entry& entry : entries) {
        sorted.append(values[entry.index]);
    }
    values = std::move(sorted);
}

} // namespace kolibra
