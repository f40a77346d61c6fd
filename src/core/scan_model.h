#pragma once

#include "support/error.h"
#include "support/utc_time.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

namespace norvale {

// One non-folder entry of a scanned tree. Paths are forward-slash and root-relative.
struct FileRecord {
    QString absolute_path;
    QString relative_path;
    QString filename;
    QString extension;           // ".pdf"; empty for "notes", ".env" and "notes."
    QString parent_relative_dir; // "." at the top level
    qint64 size_bytes = 0;       // the entry's own size (a link reports its own)
    UtcMicros modified_at_utc = 0;
    // What tells this file from another put in its place later: the status change time (which an
    // edit moves even when the modification time is set back) and the file's identity on its
    // device. 0 where the platform gives none; checks that need them are then skipped.
    UtcMicros changed_at_utc = 0;
    quint64 device_id = 0;
    quint64 file_id = 0;
    bool is_regular_file = false;
    bool is_hidden = false;
};

// One folder that was entered, the root included ("." relative path).
struct DirectoryRecord {
    QString absolute_path;
    QString relative_path;
    QString dirname;
    QString parent_relative_dir;
    bool is_hidden = false;
};

enum class ScanIssueReason {
    ROOT_UNAVAILABLE,
    ROOT_TYPE_UNCONFIRMED,
    ROOT_NOT_FOUND,
    ROOT_NOT_DIRECTORY,
    DIRECTORY_ENUMERATION_FAILED,
    FILE_METADATA_READ_FAILED,
    DIRECTORY_LINK_REPARSE_SKIPPED,
    SCANNER_ERROR_GENERIC,
};

enum class ScanIssueSubcode {
    ACCESS_DENIED,
    INVALID_PATH,
    PATH_TOO_LONG,
    OS_ERROR,
    UNKNOWN,
};

QString to_string(ScanIssueReason reason);
QString to_string(ScanIssueSubcode subcode);
// Exact, case-sensitive match of the value names; absent for anything else.
std::optional<ScanIssueReason> parse_scan_issue_reason(const QString& text);
std::optional<ScanIssueSubcode> parse_scan_issue_subcode(const QString& text);

inline const QString SCAN_ISSUE_CODE = QStringLiteral("SCAN_ERROR");

// One problem met while scanning. The scanner always sets `issue_code` to "SCAN_ERROR".
struct ScanIssue {
    QString issue_code = SCAN_ISSUE_CODE;
    QString message;
    std::optional<QString> relative_path;
    std::optional<ScanIssueReason> reason;
    std::optional<ScanIssueSubcode> subcode;
};

// The immutable result of one scan, shared across threads as std::shared_ptr<const ScanInventory>.
struct ScanInventory {
    QString root_path;
    std::vector<FileRecord> files;            // by case-folded relative path (stable)
    std::vector<DirectoryRecord> directories; // by case-folded relative path (stable)
    std::vector<ScanIssue> issues;            // by (path, reason, subcode, code, message), folded
};

using ScanInventoryPtr = std::shared_ptr<const ScanInventory>;

class ScanCancelledError : public Error {
public:
    ScanCancelledError()
        : Error(QStringLiteral("Folder scanning cancelled.")) {}
    QString type_name() const override { return QStringLiteral("ScanCancelledError"); }
};

} // namespace norvale

Q_DECLARE_METATYPE(norvale::ScanInventoryPtr)
