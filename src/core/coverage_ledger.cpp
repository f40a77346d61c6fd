/*
 * Converts coverage enums to and from their names, builds the sort and identity keys of entries,
 * and assembles a CoverageLedger from raw input. `build` first rejects negative totals, then
 * normalises each entry so blank fields get defaults, drops any entry whose identity key plus
 * explanation was already seen, sorts the survivors by sort key, and counts the non-EXAMINED
 * categories while moving entries into the ledger. Name lookups scan small static tables, so each
 * `to_string` and its parser share one list of names.
 */
#include "core/coverage_ledger.h"

#include "support/text.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Built once on first call and shared by `to_string` and `parse_coverage_category`; a new
// enumerator needs a row here and a larger array size, or `to_string` returns an empty string for
// it.
const std::array<std::pair<CoverageCategory, QString>, 6>& category_names() {
    static const std::array<std::pair<CoverageCategory, QString>, 6> names = {{
        {CoverageCategory::EXAMINED, u"EXAMINED"_s},
        {CoverageCategory::EXCLUDED, u"EXCLUDED"_s},
        {CoverageCategory::SKIPPED, u"SKIPPED"_s},
        {CoverageCategory::COULD_NOT_READ, u"COULD_NOT_READ"_s},
        {CoverageCategory::UNAVAILABLE, u"UNAVAILABLE"_s},
        {CoverageCategory::ERROR, u"ERROR"_s},
    }};
    return names;
}

const std::array<std::pair<CoverageItemType, QString>, 4>& item_type_names() {
    static const std::array<std::pair<CoverageItemType, QString>, 4> names = {{
        {CoverageItemType::ITEM, u"ITEM"_s},
        {CoverageItemType::FILE, u"FILE"_s},
        {CoverageItemType::DIRECTORY, u"DIRECTORY"_s},
        {CoverageItemType::ROOT, u"ROOT"_s},
    }};
    return names;
}

// Whitespace-only text counts as empty, so "  " yields the fallback; kept text loses its
// surrounding spaces.
QString trimmed_or(const QString& text, const QString& fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Gives every text field a trimmed, non-empty value, so keys built later never hold blank
// components; a root entry with path "" becomes ".". Category and item type are left as given.
CoverageEntry normalized(CoverageEntry entry) {
    entry.relative_path = trimmed_or(entry.relative_path, u"."_s);
    entry.reason_code = trimmed_or(entry.reason_code, u"UNSPECIFIED"_s);
    entry.explanation = trimmed_or(entry.explanation, u"No additional explanation provided."_s);
    entry.workflow_context = trimmed_or(entry.workflow_context, u"unknown_workflow"_s);
    entry.source_context = trimmed_or(entry.source_context, u"unknown_source"_s);
    return entry;
}

} // namespace

QString to_string(CoverageCategory category) {
    for (const auto& [value, name] : category_names()) {
        if (value == category) {
            return name;
        }
    }
    // Reached only for a value missing from the table, such as an integer cast outside the
    // enumerators.
    return {};
}

std::optional<CoverageCategory> parse_coverage_category(const QString& text) {
    for (const auto& [value, name] : category_names()) {
        // Exact comparison, so "excluded" or " EXCLUDED" does not parse.
        if (name == text) {
            return value;
        }
    }
    return std::nullopt;
}

QString to_string(CoverageItemType item_type) {
    for (const auto& [value, name] : item_type_names()) {
        if (value == item_type) {
            return name;
        }
    }
    return {};
}

std::optional<CoverageItemType> parse_coverage_item_type(const QString& text) {
    for (const auto& [value, name] : item_type_names()) {
        if (name == text) {
            return value;
        }
    }
    return std::nullopt;
}

// The folded path comes first, so paths differing only in case sit next to each other; the exact
// path then breaks that tie by code point, putting "A.txt" before "a.txt". The explanation is
// compared last and unfolded.
QStringList coverage_entry_sort_key(const CoverageEntry& entry) {
    return {fold_case(entry.relative_path),        entry.relative_path,
            fold_case(to_string(entry.category)),  fold_case(entry.reason_code),
            fold_case(entry.workflow_context),     fold_case(entry.source_context),
            fold_case(to_string(entry.item_type)), entry.explanation};
}

// Unlike the sort key, the path is kept exact and not folded, so "A.txt" and "a.txt" are different
// identities; `build` appends the explanation to form its merge key.
QStringList coverage_entry_identity_key(const CoverageEntry& entry) {
    return {fold_case(to_string(entry.category)), entry.relative_path,
            fold_case(entry.reason_code),         fold_case(entry.workflow_context),
            fold_case(entry.source_context),      fold_case(to_string(entry.item_type))};
}

// Returns the first non-zero result of `compare_code_points`; with equal common components the
// shorter key sorts first, e.g. {"a","b"} against {"a","b","c"} gives -1.
int compare_coverage_keys(const QStringList& a, const QStringList& b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int order = compare_code_points(a[i], b[i]); order != 0) {
            return order;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

CoverageLedger CoverageLedger::build(CoverageLedgerInput input) {
    // Pointers into `input` let one loop name each total in the message; all totals are checked
    // before any entry is touched, so a throw builds nothing.
    const std::pair<const char*, const std::optional<qint64>*> totals[] = {
        {"discovered_items_total", &input.discovered_items_total},
        {"discovered_files_total", &input.discovered_files_total},
        {"discovered_directories_total", &input.discovered_directories_total},
        {"examined_items_total", &input.examined_items_total},
        {"examined_files_total", &input.examined_files_total},
        {"examined_directories_total", &input.examined_directories_total},
    };
    for (const auto& [name, total] : totals) {
        // An absent total or zero passes; only a present negative value throws, and the first one
        // in this order is the one reported.
        if (*total && **total < 0) {
            throw CoverageLedgerValueError(QString::fromLatin1(name) +
                                           u" must be absent or a non-negative integer."_s);
        }
    }

    // The first entry with a given merge key survives; later ones add nothing.
    std::vector<std::pair<QStringList, CoverageEntry>> keyed;
    keyed.reserve(input.entries.size());
    QSet<QStringList> seen;
    // `input` is owned by `build`, so its entries can be moved out rather than copied.
    for (CoverageEntry& raw : input.entries) {
        CoverageEntry entry = normalized(std::move(raw));
        QStringList merge_key = coverage_entry_identity_key(entry);
        // Adding the explanation means two entries with the same identity but different
        // explanations both survive.
        merge_key << entry.explanation;
        // Checked after normalisation and on folded fields, so reason codes "skip" and " SKIP " on
        // otherwise equal entries merge into the first one.
        if (seen.contains(merge_key)) {
            continue;
        }
        seen.insert(std::move(merge_key));
        QStringList sort_key = coverage_entry_sort_key(entry);
        keyed.emplace_back(std::move(sort_key), std::move(entry));
    }
    // The three-way comparison is turned into the strict less-than that `std::stable_sort` needs.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return compare_coverage_keys(a.first, b.first) < 0;
    });

    CoverageLedger ledger;
    // The ledger's own contexts get the same defaults as its entries.
    ledger.m_workflow_context = trimmed_or(input.workflow_context, u"unknown_workflow"_s);
    ledger.m_source_context = trimmed_or(input.source_context, u"unknown_source"_s);
    CoverageTotals& counts = ledger.m_totals;
    counts.discovered_items_total = input.discovered_items_total;
    counts.discovered_files_total = input.discovered_files_total;
    counts.discovered_directories_total = input.discovered_directories_total;
    counts.examined_items_total = input.examined_items_total;
    counts.examined_files_total = input.examined_files_total;
    counts.examined_directories_total = input.examined_directories_total;
    ledger.m_entries.reserve(keyed.size());
    // Counts start at zero, and each surviving entry raises at most one of them, so duplicates
    // dropped above are never counted.
    for (auto& [key, entry] : keyed) {
        switch (entry.category) {
        case CoverageCategory::EXCLUDED:
            ++counts.excluded_count;
            break;
        case CoverageCategory::SKIPPED:
            ++counts.skipped_count;
            break;
        case CoverageCategory::COULD_NOT_READ:
            ++counts.could_not_read_count;
            break;
        case CoverageCategory::UNAVAILABLE:
            ++counts.unavailable_count;
            break;
        case CoverageCategory::ERROR:
            ++counts.error_count;
            break;
        // EXAMINED entries are kept in the ledger but have no counter.
        case CoverageCategory::EXAMINED:
            break;
        }
        ledger.m_entries.push_back(std::move(entry));
    }
    return ledger;
}

// Linear scan over the sorted entries; for EXAMINED it is true only when such an entry was passed
// in.
bool CoverageLedger::has_category(CoverageCategory category) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [category](const CoverageEntry& entry) { return entry.category == category; });
}

} // namespace norvale
