/*
 * Checks the paths of verify requests, turns a verification result into sorted table rows, and
 * gives a short display name for a path. Each validator returns a user-facing message for the
 * first bad path, or nullopt when both paths exist with the right type. build_verification_rows
 * adds rows kind by kind, then stable-sorts them by case-folded kind label, path and detail.
 */
#include "workflows/verify_service.h"

#include "support/text_sort.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

std::optional<QString> validate_record_and_folder(const QString& record_path, const QString& folder_path) {
    // The record file is checked before the folder, so when both are wrong only the record's
    // message is returned.
    if (!QFileInfo(record_path).isFile()) {
        return u"Selected package record file is invalid or missing."_s;
    }
    if (!QFileInfo(folder_path).isDir()) {
        return u"Selected folder is invalid or missing."_s;
    }
    return std::nullopt;
}

QString modified_row_detail(const ModifiedFile& file) {
    if (file.reason == ModifiedKind::SIZE_MISMATCH) {
        // Example: an expected size of 100 and an actual size of 120 give "File size changed (100
        // -> 120)."; an absent expected size prints as 0.
        return u"File size changed (%1 -> %2)."_s.arg(file.expected_size_bytes.value_or(0))
            .arg(file.actual_size_bytes);
    }
    QString detail = u"File contents changed."_s;
    // The fingerprint sentence is added only when an actual digest is present.
    if (file.actual_digest) {
        detail += u" Digital fingerprint changed."_s;
    }
    return detail;
}

} // namespace

std::optional<QString> validate_verify_request(const QString& manifest_path, const QString& package_path) {
    return validate_record_and_folder(manifest_path, package_path);
}

std::optional<QString> validate_checksum_verify_request(const QString& list_path,
                                                        const QString& package_path) {
    if (!QFileInfo(list_path).isFile()) {
        return u"Selected checksum list is invalid or missing."_s;
    }
    if (!QFileInfo(package_path).isDir()) {
        return u"Selected folder is invalid or missing."_s;
    }
    return std::nullopt;
}

std::optional<QString> validate_post_copy_verify_request(const QString& saved_record_path,
                                                         const QString& destination_folder_path) {
    return validate_record_and_folder(saved_record_path, destination_folder_path);
}

VerificationRows build_verification_rows(const ManifestVerificationResult& verification) {
    std::vector<VerificationRow> rows;
    const QString source = verification_source_name(verification.source);
    QString source_title = source;
    source_title[0] = source_title[0].toUpper();
    // All missing rows share one detail, chosen by whether the scan had any issue.
    const QString missing_detail =
        verification.scan_issues.empty()
            ? u"%1 expected this file, but it was not found in the completed scan."_s.arg(source_title)
            : u"%1 expected this file, but scan coverage was incomplete; the path was not found "
              u"among examined files."_s.arg(source_title);
    for (const QString& path : verification.missing_files) {
        rows.push_back({u"Missing"_s, path, missing_detail});
    }
    for (const QString& path : verification.unexpected_files) {
        rows.push_back({u"Unexpected"_s, path, u"File was not present in the %1."_s.arg(source)});
    }
    for (const ModifiedFile& file : verification.modified_files) {
        rows.push_back({u"Modified"_s, file.relative_path, modified_row_detail(file)});
    }
    for (const ScanIssue& issue : verification.scan_issues) {
        // An issue without a path shows "-" in the path column.
        rows.push_back({u"Scan Issue"_s, issue.relative_path.value_or(u"-"_s), issue.message});
    }
    for (const RecordGap& gap : verification.record_gaps) {
        rows.push_back({u"Not in Saved Record"_s, gap.relative_path,
                        u"The saved record does not cover this path: when it was made, %1."_s.arg(
                            record_gap_reason_text(gap.reason))});
    }
    // Exact Match appears only when no difference, issue or gap row was added. Non-regular rows
    // are added after this test, so they never suppress it.
    if (rows.empty() && verification.status == VerificationStatus::EXACT_MATCH) {
        rows.push_back({u"Exact Match"_s, u"-"_s, u"All files in this folder match the %1."_s.arg(source)});
    }
    for (const QString& path : verification.non_regular_paths) {
        rows.push_back({u"Not Examined"_s, path,
                        u"Not a regular file (a link, pipe, socket or device); its content was not read."_s});
    }

    // The sort sets the final order, so insertion order above matters only for rows tied in all
    // three columns, which keep it because the sort is stable.
    stable_sort_by_folded_columns(rows, [](const VerificationRow& row) {
        return QStringList{row.kind_label, row.path, row.detail};
    });
    return VerificationRows{std::move(rows)};
}

QString path_reference_name(const QString& path) {
    QString cleaned = QDir::fromNativeSeparators(path.trimmed());
    // Trailing slashes are removed, but a lone "/" is kept. Example: "/data/pkg//" becomes
    // "/data/pkg", which gives the name "pkg".
    while (cleaned.size() > 1 && cleaned.endsWith(u'/')) {
        cleaned.chop(1);
    }
    const QString name = cleaned.mid(cleaned.lastIndexOf(u'/') + 1).trimmed();
#ifdef Q_OS_WIN
    // A bare drive ("C:") names no folder.
    if (name.size() == 2 && name.at(1) == u':') {
        return u"-"_s;
    }
#endif
    // An empty name, as for "/" or a blank path, shows as "-".
    return name.isEmpty() ? u"-"_s : name;
}

} // namespace norvale
