#pragma once

#include "support/error.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace norvale {

// What happened to one path during a workflow run. The texts equal the enumerator names.
enum class CoverageCategory {
    EXAMINED, // never produced by an adapter and never counted
    EXCLUDED,
    SKIPPED,
    COULD_NOT_READ,
    UNAVAILABLE,
    ERROR,
};

QString to_string(CoverageCategory category);
// Exact, case-sensitive match of the value names; absent for anything else.
std::optional<CoverageCategory> parse_coverage_category(const QString& text);

// Kind of the item an entry describes; ITEM when it was not established.
enum class CoverageItemType { ITEM, FILE, DIRECTORY, ROOT };

QString to_string(CoverageItemType item_type);
std::optional<CoverageItemType> parse_coverage_item_type(const QString& text);

// One path that a workflow did not fully examine. Immutable value.
struct CoverageEntry {
    CoverageCategory category = CoverageCategory::ERROR;
    QString relative_path; // forward-slash, root-relative, "." for the root
    QString reason_code;   // stable upper-case code
    QString explanation;
    QString workflow_context;
    QString source_context; // in a live comparison it carries the side (":folder_a" / ":folder_b")
    CoverageItemType item_type = CoverageItemType::ITEM;

    bool operator==(const CoverageEntry& other) const = default;
};

// Sort key: folded path, exact path, folded category, reason code, workflow context, source context,
// item type, exact explanation. Compare two keys with compare_coverage_keys.
QStringList coverage_entry_sort_key(const CoverageEntry& entry);
// Identity key: folded category, exact path, folded reason code, workflow context, source context,
// item type. Entries of one ledger never share identity key and explanation.
QStringList coverage_entry_identity_key(const CoverageEntry& entry);
// Component by component, each by code point; a shorter key that is a prefix sorts first.
int compare_coverage_keys(const QStringList& a, const QStringList& b);

// Counts of one ledger; an absent total was not established by the workflow.
struct CoverageTotals {
    std::optional<qint64> discovered_items_total = std::nullopt;
    std::optional<qint64> discovered_files_total = std::nullopt;
    std::optional<qint64> discovered_directories_total = std::nullopt;
    std::optional<qint64> examined_items_total = std::nullopt;
    std::optional<qint64> examined_files_total = std::nullopt;
    std::optional<qint64> examined_directories_total = std::nullopt;
    qint64 excluded_count = 0;
    qint64 skipped_count = 0;
    qint64 could_not_read_count = 0;
    qint64 unavailable_count = 0;
    qint64 error_count = 0;

    bool operator==(const CoverageTotals& other) const = default;
};

// A total handed to CoverageLedger::build that is negative.
class CoverageLedgerValueError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("CoverageLedgerValueError"); }
};

// The named arguments of CoverageLedger::build.
struct CoverageLedgerInput {
    QString workflow_context = {};
    QString source_context = {};
    std::optional<qint64> discovered_items_total = std::nullopt;
    std::optional<qint64> discovered_files_total = std::nullopt;
    std::optional<qint64> discovered_directories_total = std::nullopt;
    std::optional<qint64> examined_items_total = std::nullopt;
    std::optional<qint64> examined_files_total = std::nullopt;
    std::optional<qint64> examined_directories_total = std::nullopt;
    std::vector<CoverageEntry> entries = {};
};

// The immutable coverage account of one workflow run. Made only by `build`, so every ledger has
// trimmed non-empty contexts, normalised entries without merge-key duplicates in ascending sort-key
// order, and category counts that agree with its entries.
class CoverageLedger {
public:
    // Throws CoverageLedgerValueError naming the first negative total; builds nothing then.
    static CoverageLedger build(CoverageLedgerInput input);

    const QString& workflow_context() const { return m_workflow_context; }
    const QString& source_context() const { return m_source_context; }
    const CoverageTotals& totals() const { return m_totals; }
    const std::vector<CoverageEntry>& entries() const { return m_entries; }

    bool has_category(CoverageCategory category) const;

    bool operator==(const CoverageLedger& other) const = default;

private:
    CoverageLedger() = default;

    QString m_workflow_context;
    QString m_source_context;
    CoverageTotals m_totals;
    std::vector<CoverageEntry> m_entries;
};

} // namespace norvale
