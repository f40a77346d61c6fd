#pragma once

#include "core/coverage_ledger.h"
#include "core/scan_model.h"
#include "integrity/manifest_model.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvale {

inline const QString CHECK_WORKFLOW_CONTEXT = QStringLiteral("check");
inline const QString SCANNER_SOURCE_CONTEXT = QStringLiteral("scanner");

// A scan issue with its reason and subcode as plain text, the form in which every producer's issue
// is classified (the scanner's own issues convert losslessly).
struct ScanIssueText {
    QString issue_code;
    QString message;
    std::optional<QString> relative_path;
    std::optional<QString> reason;
    std::optional<QString> subcode;
};

ScanIssueText scan_issue_text(const ScanIssue& issue);

// Trimmed, upper-cased, every run of characters other than letters and digits turned into one "_",
// with "_" stripped from both ends; "UNKNOWN" when nothing is left.
QString normalize_coverage_token(const QString& text);

// The coverage entry of one scan issue: structured classification by its reason when it has one,
// otherwise by fragments of its message.
CoverageEntry coverage_entry_from_scan_issue(const ScanIssueText& issue, const QString& workflow_context,
                                             const QString& source_context);
CoverageEntry coverage_entry_from_scan_issue(const ScanIssue& issue, const QString& workflow_context,
                                             const QString& source_context);

inline const QString NON_REGULAR_ENTRY_CODE = QStringLiteral("NON_REGULAR_ENTRY_NOT_CONTENT_HASHED");
inline const QString RECORD_GAP_CODE_PREFIX = QStringLiteral("NOT_IN_SAVED_RECORD_");

// The entry of a link, pipe, socket or device seen but not read: excluded from content work.
CoverageEntry coverage_entry_for_non_regular_path(const QString& relative_path,
                                                  const QString& workflow_context,
                                                  const QString& source_context);

// The entry of a part of the folder a saved record does not stand for (it could not be read when the
// record was made): whatever is there now cannot be confirmed by the record.
CoverageEntry coverage_entry_from_record_gap(const RecordGap& gap, const QString& workflow_context,
                                             const QString& source_context);

// Complete only when there is no scan issue at all.
bool scan_coverage_complete(const std::vector<ScanIssue>& issues);

// The ledger of one scan: an entry per scan issue and per excluded path, then the entries of the
// rules that read content (files they left unexamined); examined totals from the inventory's
// records, discovered totals the same but only when the scan had no issue.
CoverageLedger ledger_from_scan_inventory(const ScanInventory& inventory, const QString& workflow_context,
                                          const QString& source_context = SCANNER_SOURCE_CONTEXT,
                                          const QStringList& excluded_items = {},
                                          std::vector<CoverageEntry> rule_entries = {});

} // namespace norvale
