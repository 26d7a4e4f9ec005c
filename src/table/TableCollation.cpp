#include "table/TableCollation.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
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

// Keys begin with a class byte: empty text has no key, then whole decimal numbers, then other text.
constexpr char numberClass = '\x01';
constexpr char textClass = '\x02';
// Up to this many digits a double holds the number exactly, so equal keys mean equal numbers.
constexpr int maximumDigits = 15;

// The value of a cell that is a whole decimal number: optional sign, digits, and a decimal point or
// comma followed by digits ("0.85", "-3", "0,9", ".5"). Anything else is text.
std::optional<double> decimalValue(QStringView text) {
    std::string ascii;
    ascii.reserve(std::size_t(text.size()));
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-') {
            ascii.push_back('-');
        }
        ++i;
    }
    int digits = 0;
    bool separator = false;
    int fractionDigits = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ascii.push_back(char(c));
            ++digits;
            fractionDigits += separator ? 1 : 0;
        } else if ((c == u'.' || c == u',') && !separator) {
            ascii.push_back('.');
            separator = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || digits > maximumDigits || (separator && fractionDigits == 0)) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size()) {
        return std::nullopt;
    }
    return value == 0 ? 0.0 : value; // -0 and 0 are one value
}

// Eight bytes whose bytewise order is the numeric order of the doubles.
void appendNumberKey(double value, std::string& out) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr std::uint64_t sign = std::uint64_t(1) << 63;
    bits = (bits & sign) ? ~bits : bits | sign;
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(char((bits >> shift) & 0xff));
    }
}

} // namespace

TableCollation::TableCollation()
    : m_base(frenchCollator(icu::Collator::PRIMARY)), m_full(frenchCollator(icu::Collator::TERTIARY)) {}

TableCollation::~TableCollation() = default;

void TableCollation::appendSortKey(QStringView text, std::string& out) const {
    if (text.isEmpty()) {
        return;
    }
    // Mended from plain numeric collation, which compares runs of digits: "0.9" would come before "0.85".
    if (const auto value = decimalValue(text)) {
        out.push_back(numberClass);
        appendNumberKey(*value, out);
        return;
    }
    // The class byte also puts text the collation ignores entirely after the empty text.
    out.push_back(textClass);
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
        if (const auto value = decimalValue(text)) {
            entry.key.push_back(numberClass);
            appendNumberKey(*value, entry.key);
            continue;
        }
        const auto length = static_cast<int32_t>(text.size());
        int32_t needed = m_full->getSortKey(units(text), length, buffer.data(), int32_t(buffer.size()));
        if (needed > int32_t(buffer.size())) {
            buffer.resize(std::size_t(needed));
            needed = m_full->getSortKey(units(text), length, buffer.data(), needed);
        }
        entry.key.push_back(textClass);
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
