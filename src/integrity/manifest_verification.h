#pragma once

#include "core/scan_model.h"
#include "core/scanner.h"
#include "integrity/checksum_list_format.h"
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

// What a folder is verified against: Norvale's own saved record (SHA-256 digests and sizes), or a
// checksum list made by the standard tools (digests of one algorithm, no sizes).
enum class VerificationSource { SavedRecord, ChecksumList };

// "saved record" or "checksum list", as the reports and the command line name it.
QString verification_source_name(VerificationSource source);

enum class VerificationStatus {
    EXACT_MATCH,
    MISMATCH,
};

enum class ModifiedKind {
    HASH_MISMATCH, // different digest (and the same size, where the source holds sizes)
    SIZE_MISMATCH, // different size; the content was not read (saved records only)
};

QString to_string(VerificationStatus status);
QString to_string(ModifiedKind kind);
std::optional<VerificationStatus> parse_verification_status(const QString& text);
std::optional<ModifiedKind> parse_modified_kind(const QString& text);

struct ModifiedFile {
    QString relative_path; // as the saved record or checksum list holds it
    ModifiedKind reason = ModifiedKind::HASH_MISMATCH;
    std::optional<qint64> expected_size_bytes; // absent for a checksum list, which holds no sizes
    qint64 actual_size_bytes = 0;
    QString expected_digest;              // lower-case hex, of the result's algorithm
    std::optional<QString> actual_digest; // absent for SIZE_MISMATCH

    bool operator==(const ModifiedFile& other) const = default;
};

// The result of verifying a folder against a saved record or a checksum list.
struct ManifestVerificationResult {
    VerificationSource source = VerificationSource::SavedRecord;
    ChecksumAlgorithm algorithm = ChecksumAlgorithm::Sha256; // of every digest below
    VerificationStatus status = VerificationStatus::MISMATCH;
    qint64 expected_file_count = 0;
    qint64 actual_file_count = 0;
    qint64 matched_count = 0;
    std::vector<QString> missing_files;    // record or list paths, by case-folded path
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
    // Always empty for a checksum list.
    std::vector<RecordGap> record_gaps;
    // The checksum list's own file, when it lies in the folder and does not name itself: it cannot
    // hold its own digest, so it is neither checked nor unexpected. Counted among the actual files.
    std::optional<QString> checksum_list_in_folder = std::nullopt;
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

// The same verification against a checksum list (see load_checksum_list), with its algorithm: files
// are paired by path identity key and every paired file is hashed, as a list holds no sizes.
// `list_path`, when given, is where the list was read from; a list inside the folder is not reported
// as unexpected unless it names itself. Only scanned regular files beneath `package_root` are ever
// opened, never a path the list names. Throws ChecksumListError for an entry whose path leaves the
// folder or whose digest does not fit the algorithm, ManifestVerificationError and
// ManifestCancelledError as verify_manifest does.
ManifestVerificationResult verify_checksum_list(const QString& package_root, const ChecksumList& list,
                                                const std::optional<QString>& list_path = std::nullopt,
                                                const CancelCheck& cancel_check = {},
                                                qint64 chunk_size = DEFAULT_HASH_CHUNK_SIZE,
                                                const VerificationProgressCallback& progress_callback = {},
                                                qint64 progress_every = DEFAULT_MANIFEST_PROGRESS_EVERY);

} // namespace norvale

Q_DECLARE_METATYPE(norvale::ManifestVerificationResultPtr)
