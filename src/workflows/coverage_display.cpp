/*
 * Turns a coverage ledger into the texts and rows shown for one result of the Check, Verify,
 * saved-record Compare and Live Compare workflows. Each public builder picks four summary labels
 * and a workflow note. When the ledger is absent it returns fixed unknown texts through
 * no_ledger_display; otherwise it fills a CheckCoverageDisplay from the ledger's totals and
 * entries. The summary line comes from summary_line, the exception line from exceptions_line, and
 * the warning from coverage_incomplete or its stricter live form. Detail rows come from
 * coverage_detail_row, which maps each entry's category and reason code to plain text in ledger
 * order. Nothing is kept between calls, and the static label arrays are only read after they are
 * first built.
 */
#include "workflows/coverage_display.h"

#include "workflows/content_type_coverage.h"
#include "workflows/scan_coverage.h"

#include <QStringList>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Compared against reason codes only after they are trimmed and upper-cased, by
// is_missing_expected and coverage_reason_text.
const QString kMissingInScannedFolder = u"MISSING_IN_SCANNED_FOLDER"_s;
// Matched as the end of an entry's source_context to tell which compared folder the entry belongs
// to; the Folder B suffix below works the same way.
const QString kFolderASuffix = u":folder_a"_s;
const QString kFolderBSuffix = u":folder_b"_s;
// Used when there is no ledger at all: it keeps the field order of exceptions_line, but no counts
// are known.
const QString kNoLedgerExceptions = u"Coverage exceptions: Excluded: Not available | Skipped: Unknown | "
                                    u"Could not read: Unknown | Unavailable: Unknown | Errors: Unknown"_s;

// The four labels of a summary line, in the order files discovered, folders discovered, files
// examined, folders examined.
using SummaryLabels = std::array<QString, 4>;

// Pairs each label with the value at the same index. For example, Check's labels with {12, 3, 12,
// absent} give "Coverage summary: Files discovered: 12 | Folders discovered: 3 | Files
// inventoried: 12 | Folders inventoried: Unknown".
QString summary_line(const SummaryLabels& labels, const std::array<std::optional<qint64>, 4>& values) {
    QStringList parts;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        parts << labels[i] + u": "_s + coverage_count_text(values[i]);
    }
    return u"Coverage summary: "_s + parts.join(u" | "_s);
}

// The four totals must be passed in SummaryLabels order, with discovered before examined and files
// before folders, or labels and numbers would be mismatched.
QString ledger_summary(const SummaryLabels& labels, const CoverageLedger& ledger) {
    const CoverageTotals& totals = ledger.totals();
    return summary_line(labels, {totals.discovered_files_total, totals.discovered_directories_total,
                                 totals.examined_files_total, totals.examined_directories_total});
}

QString unknown_summary(const SummaryLabels& labels) {
    // An empty braced list leaves all four optionals empty, so every value shows as Unknown.
    return summary_line(labels, {});
}

// Every count except Excluded is always shown as a number. Excluded shows a number only when
// excluded_always_counted is set or the ledger holds an EXCLUDED entry; otherwise it reads Not
// available.
QString exceptions_line(const CoverageLedger& ledger, bool excluded_always_counted) {
    const CoverageTotals& totals = ledger.totals();
    const QString excluded = (excluded_always_counted || ledger.has_category(CoverageCategory::EXCLUDED))
                                 ? QString::number(totals.excluded_count)
                                 : u"Not available"_s;
    return u"Coverage exceptions: Excluded: %1 | Skipped: %2 | Could not read: %3 | Unavailable: %4 | "
           u"Errors: %5"_s.arg(excluded)
               .arg(totals.skipped_count)
               .arg(totals.could_not_read_count)
               .arg(totals.unavailable_count)
               .arg(totals.error_count);
}

// Check and Verify: unknown discovered totals or any exception other than an exclusion.
bool coverage_incomplete(const CoverageTotals& totals) {
    // An absent discovered total counts as incomplete even when every exception count is zero.
    // Exclusions alone never make coverage incomplete here.
    return !totals.discovered_files_total || !totals.discovered_directories_total ||
           totals.skipped_count > 0 || totals.could_not_read_count > 0 || totals.unavailable_count > 0 ||
           totals.error_count > 0;
}

// Live compare also counts a gap between discovered and examined, or any exclusion, as limited.
bool live_coverage_incomplete_or_limited(const CoverageTotals& totals) {
    // Either side being absent also counts as a gap. For example, 10 files discovered and 9
    // examined make the result limited even though no exception was recorded.
    const auto differs = [](const std::optional<qint64>& discovered, const std::optional<qint64>& examined) {
        return !discovered || !examined || *discovered != *examined;
    };
    return coverage_incomplete(totals) ||
           differs(totals.discovered_files_total, totals.examined_files_total) ||
           differs(totals.discovered_directories_total, totals.examined_directories_total) ||
           totals.excluded_count > 0;
}

// Rows keep ledger order one for one, and the verify builder relies on this when it rewrites
// reason texts by entry index.
std::vector<CheckCoverageDetailRow> detail_rows(const CoverageLedger& ledger, bool side_prefix,
                                                bool scan_complete) {
    std::vector<CheckCoverageDetailRow> rows;
    rows.reserve(ledger.entries().size());
    for (const CoverageEntry& entry : ledger.entries()) {
        rows.push_back(coverage_detail_row(entry, side_prefix, scan_complete));
    }
    return rows;
}

bool is_missing_expected(const CoverageEntry& entry) {
    // Uses the same trim and upper-casing as coverage_reason_text, so " missing_in_scanned_folder
    // " also matches.
    return entry.reason_code.trimmed().toUpper() == kMissingInScannedFolder;
}

// An entry for a part of the folder the saved record itself does not cover.
bool is_record_gap(const CoverageEntry& entry) {
    // Unlike is_missing_expected, this test is case- and space-sensitive: the raw code must begin
    // with RECORD_GAP_CODE_PREFIX as is.
    return entry.reason_code.startsWith(RECORD_GAP_CODE_PREFIX);
}

// Detail rows stay empty and the exceptions line is always kNoLedgerExceptions; only the labels,
// warning, details note and workflow note differ between workflows.
CheckCoverageDisplay no_ledger_display(const SummaryLabels& labels, const QString& warning,
                                       const QString& details_note, const QString& workflow_note) {
    return CheckCoverageDisplay{
        .summary_text = unknown_summary(labels),
        .exceptions_text = kNoLedgerExceptions,
        .warning_text = warning,
        .details_note_text = details_note,
        .detail_rows = {},
        .workflow_note_text = workflow_note,
    };
}

} // namespace

QString coverage_count_text(const std::optional<qint64>& total) {
    return total ? QString::number(*total) : u"Unknown"_s;
}

// The five exception categories have fixed labels. EXAMINED, and any value the switch does not
// return for, fall through to a title-cased form of to_string.
QString coverage_category_label(CoverageCategory category) {
    switch (category) {
    case CoverageCategory::EXCLUDED:
        return u"Excluded"_s;
    case CoverageCategory::SKIPPED:
        return u"Skipped"_s;
    case CoverageCategory::COULD_NOT_READ:
        return u"Could not read"_s;
    case CoverageCategory::UNAVAILABLE:
        return u"Unavailable"_s;
    case CoverageCategory::ERROR:
        return u"Error"_s;
    case CoverageCategory::EXAMINED:
        break;
    }
    // The value's words in title case.
    QStringList words = to_string(category).toLower().split(u'_', Qt::SkipEmptyParts);
    for (QString& word : words) {
        word[0] = word[0].toUpper();
    }
    return words.join(u' ');
}

QString coverage_reason_text(const QString& reason_code, bool scan_complete) {
    // Normalising once lets every comparison below ignore surrounding spaces and letter case. The
    // fallback message at the end also shows this normalised form.
    const QString code = reason_code.trimmed().toUpper();
    if (code.isEmpty()) {
        return u"Coverage exception reported without a structured reason code."_s;
    }
    if (code == u"EXCLUDED_BY_WORKFLOW"_s) {
        return u"Item was excluded by workflow scope before full examination."_s;
    }
    if (code == u"NON_REGULAR_ENTRY_NOT_CONTENT_HASHED"_s) {
        return u"Non-regular filesystem entry was outside file-content hashing and comparison scope."_s;
    }
    if (code == CONTENT_TYPE_NOT_LISTED_CODE) {
        return u"The content-type check has no media types for this file's extension, so its content was "
               u"not compared with its name."_s;
    }
    if (code == CONTENT_TYPE_NOT_REGULAR_CODE) {
        return u"Links and special entries are not opened, so the content-type check did not examine this "
               u"entry."_s;
    }
    if (code == CONTENT_TYPE_NOT_READ_CODE) {
        return u"The content-type check could not read this file's first bytes; its content was not "
               u"checked."_s;
    }
    if (code == u"SKIPPED_LINK_OR_REPARSE_POINT"_s) {
        return u"Directory link/reparse point was skipped to keep scanning inside the selected folder."_s;
    }
    if (code == u"SCAN_ROOT_UNAVAILABLE"_s || code == u"SCAN_ROOT_NOT_DIRECTORY"_s) {
        return u"Selected folder was unavailable for scanning."_s;
    }
    if (code == u"SCAN_ROOT_TYPE_UNCONFIRMED"_s) {
        return u"Selected path could not be confirmed as a readable folder."_s;
    }
    // Only this code depends on scan_complete. The wording is either a definite absence from a
    // completed scan or an absence qualified by incomplete coverage.
    if (code == kMissingInScannedFolder) {
        return scan_complete
                   ? u"Saved record expected this file, but it was not found in the completed scan."_s
                   : u"Saved record expected this file, but scan coverage was incomplete; the path "
                     u"was not found among examined files."_s;
    }
    // These families are matched by prefix, so any code that begins with one of them, with or
    // without more text after it, gets that text. The array is tried in order and the first match
    // wins.
    static const std::array<std::pair<QString, QString>, 10> prefixes = {{
        {u"DIRECTORY_ENUM_ACCESS_DENIED"_s,
         u"Folder contents could not be listed because access was denied."_s},
        {u"DIRECTORY_ENUM_INVALID_PATH"_s,
         u"Folder contents could not be listed because the path was invalid."_s},
        {u"DIRECTORY_ENUM_PATH_TOO_LONG"_s,
         u"Folder contents could not be listed because the path was too long."_s},
        {u"DIRECTORY_ENUM_OS_ERROR"_s,
         u"Folder contents could not be listed because of an operating system error."_s},
        {u"DIRECTORY_ENUM_UNKNOWN"_s,
         u"Folder contents could not be listed due to an unknown access error."_s},
        {u"FILE_METADATA_ACCESS_DENIED"_s, u"File metadata could not be read because access was denied."_s},
        {u"FILE_METADATA_INVALID_PATH"_s, u"File metadata could not be read because the path was invalid."_s},
        {u"FILE_METADATA_PATH_TOO_LONG"_s,
         u"File metadata could not be read because the path was too long."_s},
        {u"FILE_METADATA_OS_ERROR"_s,
         u"File metadata could not be read because of an operating system error."_s},
        {u"FILE_METADATA_UNKNOWN"_s,
         u"File metadata could not be read due to an unknown operating system error."_s},
    }};
    // A structured binding over the pairs; the loop returns on the first prefix the normalised
    // code starts with.
    for (const auto& [prefix, text] : prefixes) {
        if (code.startsWith(prefix)) {
            return text;
        }
    }
    // Tested only after the prefix table, and these two must match exactly, not by prefix.
    if (code == u"SCAN_ERROR"_s || code == u"SCAN_ERROR_GENERIC"_s) {
        return u"Scanner reported an unexpected error while collecting coverage evidence."_s;
    }
    if (code.startsWith(u"UNSUPPORTED_SCAN_REASON"_s)) {
        return u"Scanner reported an unsupported structured reason code."_s;
    }
    // Any other code is shown as it stands after normalisation, so an unrecognised code still
    // yields a sentence.
    return u"Coverage exception reported with reason code %1."_s.arg(code);
}

CheckCoverageDetailRow coverage_detail_row(const CoverageEntry& entry, bool side_prefix, bool scan_complete) {
    QString path = entry.relative_path;
    // Only with side_prefix set; an entry whose source_context ends with neither suffix keeps its
    // bare path.
    if (side_prefix) {
        if (entry.source_context.endsWith(kFolderASuffix)) {
            path = u"Folder A: "_s + path;
        } else if (entry.source_context.endsWith(kFolderBSuffix)) {
            path = u"Folder B: "_s + path;
        }
    }
    // The category and reason go through the mapping functions above, and the evidence is the
    // entry's explanation trimmed.
    return CheckCoverageDetailRow{
        .category_label = coverage_category_label(entry.category),
        .relative_path = path,
        .reason_text = coverage_reason_text(entry.reason_code, scan_complete),
        .evidence_text = entry.explanation.trimmed(),
    };
}

CheckCoverageDisplay build_check_coverage_display(const std::optional<CoverageLedger>& ledger) {
    static const SummaryLabels labels = {u"Files discovered"_s, u"Folders discovered"_s,
                                         u"Files inventoried"_s, u"Folders inventoried"_s};
    const QString workflow_note = u"Coverage evidence source: scanner observations from this Check run."_s;
    // An absent ledger yields the fixed unknown display with Check's labels and a prompt to run
    // Check again.
    if (!ledger) {
        return no_ledger_display(labels, u"Coverage evidence is unavailable for this result."_s,
                                 u"Run Check again to capture coverage evidence."_s, workflow_note);
    }
    CheckCoverageDisplay display;
    display.summary_text = ledger_summary(labels, *ledger);
    // False here, so Excluded reads Not available unless the ledger holds an EXCLUDED entry.
    display.exceptions_text = exceptions_line(*ledger, false);
    if (coverage_incomplete(ledger->totals())) {
        display.warning_text = u"Coverage is incomplete. Check results do not prove skipped, unreadable, or "
                               u"unavailable items were fully checked."_s;
    }
    if (!ledger->has_category(CoverageCategory::EXCLUDED)) {
        display.details_note_text = u"No recorded exclusion evidence is available in this check workflow."_s;
    }
    // Check rows never use the completed-scan wording for missing paths, since scan_complete is
    // passed as false.
    display.detail_rows = detail_rows(*ledger, false, false);
    display.workflow_note_text = workflow_note;
    return display;
}

CheckCoverageDisplay build_verify_coverage_display(const std::optional<CoverageLedger>& ledger) {
    // Delegates with SavedRecord as the source, so the one-argument form keeps the saved-record
    // wording.
    return build_verify_coverage_display(ledger, VerificationSource::SavedRecord);
}

CheckCoverageDisplay build_verify_coverage_display(const std::optional<CoverageLedger>& ledger,
                                                   VerificationSource source) {
    static const SummaryLabels labels = {u"Files discovered"_s, u"Folders discovered"_s,
                                         u"Files successfully hashed"_s, u"Folders inventoried"_s};
    // Set for a checksum list; it switches the warning texts and the missing-path rows from
    // saved-record to checksum-list wording.
    const bool list = source == VerificationSource::ChecksumList;
    const QString workflow_note =
        u"Coverage evidence source: verification output from this run (%1 + scanned destination "
        u"folder)."_s.arg(verification_source_name(source));
    if (!ledger) {
        return no_ledger_display(labels, u"Coverage evidence is unavailable for this verification result."_s,
                                 u"Run Verify again to capture coverage evidence."_s, workflow_note);
    }
    const auto& entries = ledger->entries();
    // True for any entry other than a missing expected path, including exclusions and record gaps.
    // The next line tests the converse.
    const bool any_scan_exception = std::any_of(
        entries.begin(), entries.end(), [](const CoverageEntry& e) { return !is_missing_expected(e); });
    const bool any_missing_expected = std::any_of(entries.begin(), entries.end(), is_missing_expected);
    const CoverageTotals& totals = ledger->totals();
    // Complete only when both discovered totals are known and every entry is a missing path. For
    // example, a ledger whose sole entry is one missing path, with both totals present, counts as
    // complete.
    const bool scan_complete =
        totals.discovered_files_total && totals.discovered_directories_total && !any_scan_exception;

    CheckCoverageDisplay display;
    display.summary_text = ledger_summary(labels, *ledger);
    display.exceptions_text = exceptions_line(*ledger, false);
    // A record gap is any entry whose raw code starts with the record-gap prefix.
    const bool any_record_gap = std::any_of(entries.begin(), entries.end(), is_record_gap);
    // Ignores missing paths, record gaps and exclusions, so only other scan failures keep the
    // record-gap warning from applying.
    const bool any_scan_problem = std::any_of(entries.begin(), entries.end(), [](const CoverageEntry& e) {
        return !is_missing_expected(e) && !is_record_gap(e) && e.category != CoverageCategory::EXCLUDED;
    });
    // The branches run in priority order. A record gap with no scan problem wins regardless of
    // totals. Otherwise a warning appears only when the totals are incomplete, worded by whether a
    // scan exception or only missing paths account for it.
    if (any_record_gap && !any_scan_problem) {
        display.warning_text =
            u"Coverage is incomplete. The saved record does not cover the whole folder: what it could not "
            u"read "
            u"when it was made cannot be confirmed, so this result cannot be an exact match."_s;
    } else if (coverage_incomplete(totals)) {
        if (any_scan_exception) {
            display.warning_text =
                u"Coverage is incomplete. Verify results do not establish full folder coverage because at "
                u"least one file, folder, or selected resource could not be examined. Expected %1 "
                u"paths reported as missing should be interpreted with that scan limitation."_s.arg(
                    list ? u"checksum-list"_s : u"saved-record"_s);
        } else if (any_missing_expected && scan_complete) {
            display.warning_text =
                u"Expected %1 paths were not found in the completed scan. This is a verification "
                u"difference, not evidence that another file or folder could not be examined."_s.arg(
                    list ? u"checksum-list"_s : u"saved-record"_s);
        } else {
            display.warning_text = u"Coverage is incomplete. Verify results do not establish full folder "
                                   u"coverage for at least one recorded coverage exception."_s;
        }
    }
    // When exclusions are present and no warning has been set so far, the exclusion count becomes
    // the warning; an earlier warning is kept instead.
    if (!ledger->has_category(CoverageCategory::EXCLUDED)) {
        display.details_note_text =
            u"No authoritative exclusion evidence is available in this verify workflow."_s;
    } else if (!display.warning_text) {
        display.warning_text =
            u"%1 entries of the folder are not regular files (links, pipes, sockets or devices) and were not "
            u"examined; a %2 does not cover them."_s.arg(totals.excluded_count)
                .arg(verification_source_name(source));
    }
    // Built in entry order, so detail_rows[i] below belongs to entries[i].
    display.detail_rows = detail_rows(*ledger, false, scan_complete);
    if (list) {
        // The reason texts speak of saved records; a missing path here was named by the list.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Only missing-path rows are reworded, and the same scan_complete test picks between
            // the completed and incomplete texts.
            if (is_missing_expected(entries[i])) {
                display.detail_rows[i].reason_text =
                    scan_complete
                        ? u"The checksum list names this file, but it was not found in the completed "
                          u"scan."_s
                        : u"The checksum list names this file, but scan coverage was incomplete; the "
                          u"path was not found among examined files."_s;
            }
        }
    }
    display.workflow_note_text = workflow_note;
    return display;
}

CheckCoverageDisplay
build_saved_record_compare_coverage_display(const std::optional<CoverageLedger>& ledger) {
    static const SummaryLabels labels = {u"Files discovered now"_s, u"Folders discovered now"_s,
                                         u"Files inventoried now"_s, u"Folders inventoried now"_s};
    const QString workflow_note =
        u"Coverage evidence source: saved-record comparison only (no live folder scan in this workflow)."_s;
    if (!ledger) {
        return no_ledger_display(
            labels, u"Coverage evidence is unavailable for this saved-record comparison result."_s,
            u"Run Compare Versions again to capture coverage evidence metadata."_s, workflow_note);
    }
    CheckCoverageDisplay display;
    display.summary_text = ledger_summary(labels, *ledger);
    display.exceptions_text = exceptions_line(*ledger, false);
    // The warning is always set. An empty ledger gets only the caveat about current presence, and
    // any entry adds the incomplete-coverage sentence before it.
    display.warning_text =
        ledger->entries().empty()
            ? u"Saved records cannot verify current folder presence or readability."_s
            : u"Coverage is incomplete. At least one saved record does not cover its whole "
              u"folder: what it could not read when it was made cannot be compared. Saved "
              u"records cannot verify current folder presence or readability."_s;
    // No live scan takes place here, so missing-path rows never use the completed-scan wording.
    display.detail_rows = detail_rows(*ledger, false, false);
    // The note is set only when the ledger has no entries, matching the short warning above.
    if (display.detail_rows.empty()) {
        display.details_note_text = u"No scan-time coverage exception entries are available because this "
                                    u"workflow compares saved records only."_s;
    }
    display.workflow_note_text = workflow_note;
    return display;
}

CheckCoverageDisplay build_live_compare_coverage_display(const std::optional<CoverageLedger>& ledger) {
    const QString workflow_note =
        u"Coverage evidence source: live comparison scan and hash output for Folder A and Folder B."_s;
    // An absent ledger gets plain file labels; a present ledger uses the regular-file labels
    // below.
    if (!ledger) {
        static const SummaryLabels unknown_labels = {
            u"Files discovered across Folder A and Folder B"_s,
            u"Folders discovered across Folder A and Folder B"_s,
            u"Files successfully hashed across Folder A and Folder B"_s,
            u"Folders inventoried across Folder A and Folder B"_s,
        };
        return no_ledger_display(
            unknown_labels, u"Coverage evidence is unavailable for this live folder comparison result."_s,
            u"Run Live Folder Compare again to capture coverage evidence."_s, workflow_note);
    }
    static const SummaryLabels labels = {
        u"Regular files discovered for comparison across Folder A and Folder B"_s,
        u"Folders discovered across Folder A and Folder B"_s,
        u"Regular files successfully hashed across Folder A and Folder B"_s,
        u"Folders inventoried across Folder A and Folder B"_s,
    };

    // Counts entries per side by their source_context suffix, and entries with neither suffix
    // count on neither side. Exclusions add to a side's entry count but not to its incomplete
    // count.
    qint64 side_a = 0;
    qint64 side_b = 0;
    qint64 incomplete_a = 0;
    qint64 incomplete_b = 0;
    for (const CoverageEntry& entry : ledger->entries()) {
        const bool excluded = entry.category == CoverageCategory::EXCLUDED;
        if (entry.source_context.endsWith(kFolderASuffix)) {
            ++side_a;
            incomplete_a += excluded ? 0 : 1;
        } else if (entry.source_context.endsWith(kFolderBSuffix)) {
            ++side_b;
            incomplete_b += excluded ? 0 : 1;
        }
    }
    const CoverageTotals& totals = ledger->totals();

    QStringList note;
    // The per-side counts appear only when at least one entry names a side.
    if (side_a + side_b > 0) {
        note << u"Recorded coverage entries by side - Folder A: %1; Folder B: %2."_s.arg(side_a).arg(side_b);
    }
    note << (ledger->has_category(CoverageCategory::EXCLUDED)
                 ? u"Non-regular filesystem entries are listed as excluded from file-content hashing and "
                   u"comparison."_s
                 : u"Live Compare hashes and compares regular files only."_s);
    // Added when either directory total is absent, whatever the file totals show.
    if (!totals.discovered_directories_total || !totals.examined_directories_total) {
        note << u"Directory totals are not established by this result; full folder coverage cannot be "
                u"confirmed."_s;
    }

    CheckCoverageDisplay display;
    display.summary_text = ledger_summary(labels, *ledger);
    // True keeps the excluded count numeric even when no EXCLUDED entry exists, so the line reads,
    // for example, Excluded: 0 rather than Not available.
    display.exceptions_text = exceptions_line(*ledger, true);
    if (live_coverage_incomplete_or_limited(totals)) {
        QString warning =
            u"Coverage is incomplete or limited. Live comparison hashes and compares regular files only and "
            u"does not establish full folder coverage for Folder A and Folder B. Added/removed "
            u"classifications describe captured regular-file inventories and do not confirm physical "
            u"absence where scan evidence is incomplete."_s;
        // Example: two excluded entries on Folder A and one skipped entry on Folder B give
        // incomplete_a 0 and incomplete_b 1, so only Folder B is named, while the note still reads
        // Folder A: 2; Folder B: 1.
        if (incomplete_a > 0 && incomplete_b > 0) {
            warning += u" Incomplete evidence was recorded for Folder A and Folder B."_s;
        } else if (incomplete_a > 0) {
            warning += u" Incomplete evidence was recorded for Folder A."_s;
        } else if (incomplete_b > 0) {
            warning += u" Incomplete evidence was recorded for Folder B."_s;
        }
        display.warning_text = warning;
    }
    display.details_note_text = note.join(u' ');
    // side_prefix is set only here, so only live comparison rows name their folder.
    display.detail_rows = detail_rows(*ledger, true, false);
    display.workflow_note_text = workflow_note;
    return display;
}

} // namespace norvale
