#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <string>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace kolibra {

/**
 * The table's ordering of texts: the French CLDR collation with numeric ordering (2 before 10), empty
 * text before any other. Sorting compares base letters only (case and accents ignored); the value lists
 * of the filters tell every difference apart. A text that is a whole decimal number ("0.85", "0,9",
 * "-2") is ordered by its value, before every other non-empty text: digit runs alone would put "0.9"
 * before "0.85" in the confidence columns these tables hold.
 */
class TableCollation {
public:
    TableCollation();
    ~TableCollation();
    TableCollation(const TableCollation&) = delete;
    TableCollation& operator=(const TableCollation&) = delete;

    /**
     * Appends the sorting key of `text` to `out`: comparing keys bytewise orders texts as sorting does.
     * Empty text has an empty key, which comes before every other.
     */
    void appendSortKey(QStringView text, std::string& out) const;

    /**
     * Sorts distinct texts for a filter's value list: full sensitivity, empty text first, texts the
     * collation holds equal by their code units. Each text's key is computed once.
     */
    void sortValueList(QStringList& values) const;

private:
    std::unique_ptr<icu::Collator> m_base;
    std::unique_ptr<icu::Collator> m_full;
};

} // namespace kolibra
