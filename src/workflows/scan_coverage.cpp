/*
 * Classifies scan issues and related findings as coverage entries, and builds a coverage ledger
 * from a scan inventory. A ScanIssue is first turned into plain text by scan_issue_text.
 * coverage_entry_from_scan_issue then sends it to classify_structured when it has a non-blank
 * reason, and to classify_by_message otherwise. The Classification returned gives the entry's
 * category, reason code and item type. normalize_coverage_token turns free text into the
 * upper-case tokens used inside reason codes. Record gaps and non-regular paths have their own
 * fixed entry builders, and discovered totals are set only when scan_coverage_complete finds no
 * issue.
 */
#include "workflows/scan_coverage.h"

#include "support/text.h"

#include <QChar>

#include <array>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// The three fields of an entry that depend on how its issue was classified; the other fields come
// from the issue and the caller.
struct Classification {
    CoverageCategory category;
    QString reason_code;
    CoverageItemType item_type;
};

// ROOT for an issue about the selected folder itself, ITEM otherwise. Structured issues name the
// root exactly "."; message-classified ones may also leave the path blank.
CoverageItemType root_or_item(const std::optional<QString>& relative_path, bool blank_is_root) {
    // An absent path counts as ".", so it is ROOT on both routes.
    const QString path = relative_path.value_or(u"."_s);
    if (path == u"."_s) {
        return CoverageItemType::ROOT;
    }
    const QString trimmed = path.trimmed();
    // Only the message route treats a blank or padded dot as the root: "  " or " . " give ROOT
    // there but ITEM for a structured issue.
    return blank_is_root && (trimmed.isEmpty() || trimmed == u"."_s) ? CoverageItemType::ROOT
                                                                     : CoverageItemType::ITEM;
}

// A subcode the two appending rows accept; anything else reads as UNKNOWN.
QString known_subcode(const std::optional<QString>& subcode) {
    // Example: " access denied " normalizes to "ACCESS_DENIED" and is kept only if
    // parse_scan_issue_subcode accepts that token. An absent subcode normalizes to "UNKNOWN".
    const QString token = normalize_coverage_token(subcode.value_or(QString()));
    return parse_scan_issue_subcode(token) ? token : u"UNKNOWN"_s;
}

Classification classify_structured(const ScanIssueText& issue, const QString& reason) {
    const auto parsed = parse_scan_issue_reason(reason);
    if (!parsed) {
        // A reason the parser does not know still gets a stable code. Example: reason "new kind"
        // with subcode "timed out" gives "UNSUPPORTED_SCAN_REASON_NEW_KIND_TIMED_OUT". With no
        // subcode the normalized value is "UNKNOWN" and is left off.
        QString code = u"UNSUPPORTED_SCAN_REASON_"_s + normalize_coverage_token(reason);
        const QString subcode = normalize_coverage_token(issue.subcode.value_or(QString()));
        if (subcode != u"UNKNOWN"_s) {
            code += u'_' + subcode;
        }
        return {CoverageCategory::ERROR, code, root_or_item(issue.relative_path, false)};
    }
    // Root, directory and file reasons each have a fixed item type, whatever the issue's path
    // says; only the error cases look at the path.
    switch (*parsed) {
    case ScanIssueReason::ROOT_UNAVAILABLE:
    case ScanIssueReason::ROOT_NOT_FOUND:
        return {CoverageCategory::UNAVAILABLE, u"SCAN_ROOT_UNAVAILABLE"_s, CoverageItemType::ROOT};
    case ScanIssueReason::ROOT_TYPE_UNCONFIRMED:
        return {CoverageCategory::UNAVAILABLE, u"SCAN_ROOT_TYPE_UNCONFIRMED"_s, CoverageItemType::ROOT};
    case ScanIssueReason::ROOT_NOT_DIRECTORY:
        return {CoverageCategory::UNAVAILABLE, u"SCAN_ROOT_NOT_DIRECTORY"_s, CoverageItemType::ROOT};
    case ScanIssueReason::DIRECTORY_LINK_REPARSE_SKIPPED:
        return {CoverageCategory::SKIPPED, u"SKIPPED_LINK_OR_REPARSE_POINT"_s, CoverageItemType::DIRECTORY};
    case ScanIssueReason::DIRECTORY_ENUMERATION_FAILED:
        // The suffix is whatever known_subcode returns, so an absent or unrecognized subcode gives
        // DIRECTORY_ENUM_UNKNOWN.
        return {CoverageCategory::COULD_NOT_READ, u"DIRECTORY_ENUM_"_s + known_subcode(issue.subcode),
                CoverageItemType::DIRECTORY};
    case ScanIssueReason::FILE_METADATA_READ_FAILED:
        return {CoverageCategory::COULD_NOT_READ, u"FILE_METADATA_"_s + known_subcode(issue.subcode),
                CoverageItemType::FILE};
    case ScanIssueReason::SCANNER_ERROR_GENERIC:
        break;
    }
    return {CoverageCategory::ERROR, u"SCAN_ERROR_GENERIC"_s, root_or_item(issue.relative_path, false)};
}

Classification classify_by_message(const ScanIssueText& issue) {
    // Searched in array order, and the first match wins. Fragments are compared with the message
    // after fold_case, so they are written in lower case.
    static const std::array<std::pair<QString, Classification>, 5> fragments = {{
        {u"scan root does not exist"_s,
         {CoverageCategory::UNAVAILABLE, u"SCAN_ROOT_UNAVAILABLE"_s, CoverageItemType::ROOT}},
        {u"scan root is not a directory"_s,
         {CoverageCategory::UNAVAILABLE, u"SCAN_ROOT_NOT_DIRECTORY"_s, CoverageItemType::ROOT}},
        {u"skipping directory link/reparse point"_s,
         {CoverageCategory::SKIPPED, u"SKIPPED_LINK_OR_REPARSE_POINT"_s, CoverageItemType::DIRECTORY}},
        {u"unable to access directory"_s,
         {CoverageCategory::COULD_NOT_READ, u"DIRECTORY_ACCESS_ERROR"_s, CoverageItemType::DIRECTORY}},
        {u"unable to read file metadata"_s,
         {CoverageCategory::COULD_NOT_READ, u"FILE_METADATA_READ_ERROR"_s, CoverageItemType::FILE}},
    }};
    const QString folded = fold_case(issue.message);
    for (const auto& [fragment, classification] : fragments) {
        if (folded.contains(fragment)) {
            return classification;
        }
    }
    // When no fragment matches, the issue's own trimmed code becomes the reason code, and
    // SCAN_ERROR_GENERIC is used when that code is blank.
    const QString code = issue.issue_code.trimmed();
    return {CoverageCategory::ERROR, code.isEmpty() ? u"SCAN_ERROR_GENERIC"_s : code,
            root_or_item(issue.relative_path, true)};
}

} // namespace

// Copies the issue field by field and turns its enum reason and subcode into text with to_string.
// An absent reason stays absent, which sends the issue down the message route.
ScanIssueText scan_issue_text(const ScanIssue& issue) {
    ScanIssueText text;
    text.issue_code = issue.issue_code;
    text.message = issue.message;
    text.relative_path = issue.relative_path;
    if (issue.reason) {
        text.reason = to_string(*issue.reason);
    }
    if (issue.subcode) {
        text.subcode = to_string(*issue.subcode);
    }
    return text;
}

QString normalize_coverage_token(const QString& text) {
    const QString upper = text.trimmed().toUpper();
    QString token;
    token.reserve(upper.size());
    bool pending_separator = false;
    // Works on code points, so a character outside the basic plane is tested and copied whole.
    // Example: "  file-metadata!! " becomes "FILE_METADATA": the "-" sets pending_separator and
    // the next letter adds one "_", while the trailing "!!" sets it but nothing follows.
    for (const char32_t code_point : upper.toUcs4()) {
        if (QChar::isLetterOrNumber(code_point)) {
            // The isEmpty test drops separators that come before the first letter or digit, so
            // leading punctuation leaves no "_".
            if (pending_separator && !token.isEmpty()) {
                token += u'_';
            }
            pending_separator = false;
            token += QString::fromUcs4(&code_point, 1);
        } else {
            pending_separator = true;
        }
    }
    // Text with no letter or digit, empty text included, becomes UNKNOWN, which the callers above
    // treat as no usable subcode.
    return token.isEmpty() ? u"UNKNOWN"_s : token;
}

CoverageEntry coverage_entry_from_scan_issue(const ScanIssueText& issue, const QString& workflow_context,
                                             const QString& source_context) {
    // A reason that is blank after trimming counts as no reason.
    const QString reason = issue.reason.value_or(QString()).trimmed();
    const Classification classification =
        reason.isEmpty() ? classify_by_message(issue) : classify_structured(issue, reason);
    // The entry keeps the issue's path untrimmed, with "." when it is absent, and uses the
    // original message as its explanation.
    return CoverageEntry{
        .category = classification.category,
        .relative_path = issue.relative_path.value_or(u"."_s),
        .reason_code = classification.reason_code,
        .explanation = issue.message,
        .workflow_context = workflow_context,
        .source_context = source_context,
        .item_type = classification.item_type,
    };
}

CoverageEntry coverage_entry_from_scan_issue(const ScanIssue& issue, const QString& workflow_context,
                                             const QString& source_context) {
    return coverage_entry_from_scan_issue(scan_issue_text(issue), workflow_context, source_context);
}

CoverageEntry coverage_entry_for_non_regular_path(const QString& relative_path,
                                                  const QString& workflow_context,
                                                  const QString& source_context) {
    // A blank path is recorded as the root "."; the category is always EXCLUDED, with the fixed
    // NON_REGULAR_ENTRY_CODE.
    const QString path = relative_path.trimmed();
    return CoverageEntry{
        CoverageCategory::EXCLUDED,
        path.isEmpty() ? u"."_s : path,
        NON_REGULAR_ENTRY_CODE,
        u"Non-regular filesystem entry was outside file-content hashing and comparison scope."_s,
        workflow_context,
        source_context,
        CoverageItemType::ITEM,
    };
}

CoverageEntry coverage_entry_from_record_gap(const RecordGap& gap, const QString& workflow_context,
                                             const QString& source_context) {
    // The item type is read from the gap's reason text: the ROOT_ and DIRECTORY_ prefixes, the one
    // file-metadata reason, and ITEM for anything else. Example: DIRECTORY_ENUMERATION_FAILED
    // gives a DIRECTORY entry with code NOT_IN_SAVED_RECORD_DIRECTORY_ENUMERATION_FAILED.
    CoverageItemType type = CoverageItemType::ITEM;
    if (gap.reason.startsWith(u"ROOT_"_s)) {
        type = CoverageItemType::ROOT;
    } else if (gap.reason.startsWith(u"DIRECTORY_"_s)) {
        type = CoverageItemType::DIRECTORY;
    } else if (gap.reason == u"FILE_METADATA_READ_FAILED"_s) {
        type = CoverageItemType::FILE;
    }
    return CoverageEntry{
        CoverageCategory::COULD_NOT_READ,
        gap.relative_path,
        RECORD_GAP_CODE_PREFIX + gap.reason,
        u"The saved record does not cover this path: when it was made, %1."_s.arg(
            record_gap_reason_text(gap.reason)),
        workflow_context,
        source_context,
        type,
    };
}

bool scan_coverage_complete(const std::vector<ScanIssue>& issues) {
    // Any issue at all, even a skipped link, makes the scan incomplete, and that withholds
    // discovered totals in every ledger built from it.
    return issues.empty();
}

CoverageLedger ledger_from_scan_inventory(const ScanInventory& inventory, const QString& workflow_context,
                                          const QString& source_context, const QStringList& excluded_items,
                                          std::vector<CoverageEntry> rule_entries) {
    // Rule entries come first, then one entry per scan issue, then one per excluded item; the
    // reserve covers all three.
    std::vector<CoverageEntry> entries = std::move(rule_entries);
    entries.reserve(entries.size() + inventory.issues.size() +
                    static_cast<std::size_t>(excluded_items.size()));
    for (const ScanIssue& issue : inventory.issues) {
        entries.push_back(coverage_entry_from_scan_issue(issue, workflow_context, source_context));
    }
    for (const QString& item : excluded_items) {
        const QString path = item.trimmed();
        entries.push_back(CoverageEntry{
            .category = CoverageCategory::EXCLUDED,
            .relative_path = path.isEmpty() ? u"."_s : path,
            .reason_code = u"EXCLUDED_BY_WORKFLOW"_s,
            .explanation = u"Item was excluded by workflow/profile scope before full examination."_s,
            .workflow_context = workflow_context,
            .source_context = source_context,
            .item_type = CoverageItemType::ITEM,
        });
    }

    // Examined counts include every file record, non-regular ones too, and every directory.
    // Example: 10 file records and 3 directories give 13 examined items.
    const auto files = static_cast<qint64>(inventory.files.size());
    const auto folders = static_cast<qint64>(inventory.directories.size());
    CoverageLedgerInput input{
        .workflow_context = workflow_context,
        .source_context = source_context,
        .examined_items_total = files + folders,
        .examined_files_total = files,
        .examined_directories_total = folders,
        .entries = std::move(entries),
    };
    // Discovered totals equal the examined ones, but only for a scan with no issue; otherwise they
    // stay unset in the input.
    if (scan_coverage_complete(inventory.issues)) {
        input.discovered_items_total = files + folders;
        input.discovered_files_total = files;
        input.discovered_directories_total = folders;
    }
    return CoverageLedger::build(std::move(input));
}

} // namespace norvale
