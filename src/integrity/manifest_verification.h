#pragma once

#include "core/scan_model.h"
#include "core/scanner.h"
#include "integrity/hashing.h"
#include "integrity/manifest_model.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace norvale {

enum class VerificationStatus {
    EXACT_MATCH,
    MISMATCH,
};

enum class ModifiedKind {
    HASH_MISMATCH, // same size, different digest
    SIZE_MISMATCH, // different size; the content was not read
};

QString to_string(VerificationStatus status);
QString to_string(ModifiedKind kind);
std::optional<VerificationStatus> parse_verification_status(const QString& text);
std::optional<ModifiedKind> parse_modified_kind(const QString& text);

struct ModifiedFile {
    QString relative_path; // as the saved record holds it
    ModifiedKind reason = ModifiedKind::HASH_MISMATCH;
    qint64 expected_size_bytes = 0;
    qint64 actual_size_bytes = 0;
    QString expected_sha256;
    std::optional<QString> actual_sha256; // absent for SIZE_MISMATCH

    bool operator==(const ModifiedFile& other) const = default;
};

struct ManifestVerificationResult {
    VerificationStatus status = VerificationStatus::MISMATCH;
    qint64 expected_file_count = 0;
    qint64 actual_file_count = 0;
    qint64 matched_count = 0;
    std::vector<QString> missing_files;    // record paths, by case-folded path
    std::vector<QString> unexpected_files; // scanned paths, by case-folded path
    std::vector<ModifiedFile> modified_files;
    qint64 actual_total_bytes = 0;
    qint64 actual_directory_count = 0;
    qint64 hashed_file_count = 0;
    qint64 hashed_total_bytes = 0;
    qint64 hashed_fast_path_count = 0;
    qint64 hashed_chunked_count = 0;
    std::vector<ScanIssue> scan_issues; // in the scanner's order
    // Entries of the folder that are not regular files (links, pipes, sockets, devices): seen, not
    // read, not part of any record. In the scanner's order.
    std::vector<QString> non_regular_paths;
    // The parts of the folder the saved record itself does not stand for; any makes a MISMATCH.
    std::vector<RecordGap> record_gaps;
};

using ManifestVerificationResultPtr = std::shared_ptr<const ManifestVerificationResult>;

inline const QString MANIFEST_VERIFICATION_PHASE = QStringLiteral("verify_manifest");

// What the progress callback of verify_manifest receives.
struct VerificationProgressSnapshot {
    QString phase = MANIFEST_VERIFICATION_PHASE;
    qint64 entries_checked = 0;
    qint64 total_manifest_entries = 0;
    qint64 hash_target_total = 0;
    qint64 hash_target_processed = 0;
    qint64 hashed_file_count = 0;
    qint64 hashed_total_bytes = 0;
    qint64 actual_file_count = 0;
    qint64 actual_directory_count = 0;
    qint64 scan_issue_count = 0;
    qint64 hash_target_bytes = 0; // scanned sizes of the files to hash
    qint64 bytes_done = 0;        // hashed_total_bytes and as far as the file being read has come

    bool operator==(const VerificationProgressSnapshot& other) const = default;
};

using VerificationProgressCallback = std::function<void(const VerificationProgressSnapshot&)>;

// Scans `package_root` afresh and compares it with the saved record: files are paired by path
// identity key, and only files that still have the recorded size are hashed. The cancel test is
// polled between steps, by the scanner and between chunks of large files. Throws
// ManifestValidationError (bad record), ManifestVerificationError (a file could not be hashed
// safely), ManifestCancelledError; an unreadable folder is a MISMATCH, not an error.
ManifestVerificationResult verify_manifest(const QString& package_root, const Sha256Manifest& manifest,
                                           const CancelCheck& cancel_check = {},
                                           qint64 chunk_size = DEFAULT_HASH_CHUNK_SIZE,
                                           const VerificationProgressCallback& progress_callback = {},
                                           qint64 progress_every = DEFAULT_MANIFEST_PROGRESS_EVERY);

} // namespace norvale

Q_DECLARE_METATYPE(norvale::ManifestVerificationResultPtr)
