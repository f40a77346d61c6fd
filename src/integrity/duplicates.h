#pragma once

#include "core/audit_issue.h"
#include "core/rule.h"
#include "core/scan_model.h"
#include "core/scanner.h"
#include "integrity/hashing.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace norvale {

inline constexpr qint64 DEFAULT_DUPLICATE_PROGRESS_EVERY = 32;
inline const QString DUPLICATE_CONTENT_RULE_ID = QStringLiteral("duplicate_content");

// Files with identical bytes: two or more paths, ordered by case-folded path with the exact path
// breaking ties.
struct DuplicateGroup {
    QString sha256;
    qint64 size_bytes = 0;
    std::vector<QString> relative_paths;
};

struct DuplicateDetectionResult {
    std::vector<DuplicateGroup> groups; // by first path; empty when cancelled
    std::vector<AuditIssue> issues;     // in the finding order
    qint64 candidate_file_count = 0;    // regular files sharing their size with another
    qint64 hashed_file_count = 0;
    bool cancelled = false;
    qint64 hashed_total_bytes = 0; // scanned sizes of the hashed files
    qint64 hashed_fast_path_count = 0;
    qint64 hashed_chunked_count = 0;
    qint64 processed_candidate_count = 0; // hashed or reported as a problem
};

// What the progress callback receives.
struct DuplicateProgressSnapshot {
    qint64 candidate_file_count = 0;
    qint64 processed_candidate_count = 0;
    qint64 hashed_file_count = 0;
    qint64 hashed_total_bytes = 0;
    qint64 candidate_total_bytes = 0; // scanned sizes of every candidate
    qint64 processed_bytes = 0; // of the candidates processed, and as far as the file being read has come

    bool operator==(const DuplicateProgressSnapshot& other) const = default;
};

using DuplicateProgressCallback = std::function<void(const DuplicateProgressSnapshot&)>;

// Hashes the regular files that share their size with another and reports every group of
// identical content. Never throws for file problems or cancellation: those become findings.
DuplicateDetectionResult detect_exact_duplicates(const ScanInventory& inventory,
                                                 qint64 chunk_size = DEFAULT_HASH_CHUNK_SIZE,
                                                 const CancelCheck& cancel_check = {},
                                                 const QString& rule_id = DUPLICATE_CONTENT_RULE_ID,
                                                 const DuplicateProgressCallback& progress_callback = {},
                                                 qint64 progress_every = DEFAULT_DUPLICATE_PROGRESS_EVERY);

// The duplicate detection as a plain rule: no progress, findings only.
class DuplicateContentRule final : public Rule {
public:
    explicit DuplicateContentRule(qint64 chunk_size = DEFAULT_HASH_CHUNK_SIZE, CancelCheck cancel_check = {},
                                  QString rule_id = DUPLICATE_CONTENT_RULE_ID);

    QString rule_id() const override { return m_rule_id; }
    qint64 chunk_size() const { return m_chunk_size; }
    const CancelCheck& cancel_check() const { return m_cancel_check; }

    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;

private:
    qint64 m_chunk_size;
    CancelCheck m_cancel_check;
    QString m_rule_id;
};

} // namespace norvale
