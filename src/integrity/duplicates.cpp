/*
 * Finds regular files with identical content among the scanned files. candidate_groups buckets
 * files by size and keeps only the sizes that two or more files share. detect_exact_duplicates
 * opens each candidate beneath the scan root, checks that it still matches the scan, hashes it
 * with SHA-256, checks it again, and buckets it by size and digest. Buckets holding two or more
 * paths become DuplicateGroups, each member getting a finding; any file problem becomes a
 * SCAN_ERROR finding instead. ProgressEmitter throttles the progress callbacks by the number of
 * processed files, and DuplicateContentRule runs the detection with no progress reporting.
 */
#include "integrity/duplicates.h"

#include "core/file_reading.h"
#include "support/text.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// The path is empty for problems that concern no single file, such as a bad chunk size. Every
// hashing error has FAIL severity.
AuditIssue hashing_error_issue(const QString& rule_id, std::optional<QString> relative_path,
                               const QString& message) {
    AuditIssue issue;
    issue.issue_code = IssueCode::SCAN_ERROR;
    issue.severity = Severity::FAIL;
    issue.relative_path = std::move(relative_path);
    issue.title = u"Duplicate hashing error"_s;
    issue.explanation = message;
    issue.expected = u"Readable, stable file bytes during hashing"_s;
    issue.actual = u"Unable to complete hashing"_s;
    issue.rule_id = rule_id;
    return issue;
}

// Groups up to this size name every member in each finding. A larger group names only its first
// few and counts the rest: each member has a finding of its own, so listing the whole group in
// every one of them would grow with the square of the group's size.
constexpr std::size_t FULLY_LISTED_GROUP_SIZE = 10;
constexpr std::size_t LISTED_MEMBERS_OF_LARGE_GROUP = 5;

// For example, a group of 12 paths lists its first 5 and appends " and 7 more (12 files in all)";
// a group of 10 paths lists all 10.
QString group_members_text(const DuplicateGroup& group) {
    const std::vector<QString>& paths = group.relative_paths;
    if (paths.size() <= FULLY_LISTED_GROUP_SIZE) {
        return QStringList(paths.begin(), paths.end()).join(u", "_s);
    }
    const auto listed = static_cast<std::ptrdiff_t>(LISTED_MEMBERS_OF_LARGE_GROUP);
    const auto total = static_cast<qint64>(paths.size());
    return QStringList(paths.begin(), paths.begin() + listed).join(u", "_s) +
           u" and %1 more (%2 files in all)"_s.arg(format_thousands(total - listed), format_thousands(total));
}

// The members text includes this file's own path, because the whole group's text is built once and
// shared by every member's finding.
AuditIssue duplicate_issue(const QString& rule_id, const QString& relative_path, const DuplicateGroup& group,
                           const QString& members) {
    AuditIssue issue;
    issue.issue_code = IssueCode::DUPLICATE_CONTENT;
    issue.severity = Severity::FAIL;
    issue.relative_path = relative_path;
    issue.title = u"Duplicate content detected"_s;
    issue.explanation =
        u"File '"_s + relative_path + u"' has the same content hash as: "_s + members + u"."_s;
    issue.expected = u"Unique file content"_s;
    issue.actual = u"SHA-256 "_s + group.sha256;
    issue.rule_id = rule_id;
    return issue;
}

// Throttles snapshots to one per `every` processed candidates, plus the last candidate.
class ProgressEmitter {
public:
    // Holds the callback by reference, so the callback must outlive the emitter; in
    // detect_exact_duplicates it is a parameter that does.
    ProgressEmitter(const DuplicateProgressCallback& callback, qint64 every)
        : m_callback(callback)
        , m_every(every) {}

    void emit_progress(const DuplicateProgressSnapshot& snapshot, bool force) {
        if (!m_callback) {
            return;
        }
        // A snapshot is skipped unless it is forced, completes the last candidate, or comes at
        // least `m_every` files after the last one emitted. For example, with every = 32 and the
        // last emit at 0, the snapshot at 31 is dropped and the one at 32 is passed on.
        if (!force && snapshot.processed_candidate_count != snapshot.candidate_file_count &&
            snapshot.processed_candidate_count - m_last_processed < m_every) {
            return;
        }
        // Forced snapshots also reset this baseline, so throttling counts from the most recent
        // snapshot passed on.
        m_last_processed = snapshot.processed_candidate_count;
        m_callback(snapshot);
    }

private:
    const DuplicateProgressCallback& m_callback;
    qint64 m_every;
    qint64 m_last_processed = 0;
};

// The OS's own words for a failed file operation.
QString error_description(const FileSystemError& error) {
    // A non-zero OS code is turned into the system's text; otherwise the exception's own message
    // is used.
    return error.os_error() != 0 ? os_error_text(error.os_error()) : error.message();
}

// By case-folded path, the exact path breaking ties, so names that differ only in case come in the
// same order whatever the folder listing gave.
void sort_by_path(std::vector<const FileRecord*>& files) {
    const auto path_of = [](const FileRecord* file) -> const QString& {
        return file->relative_path;
    };
    // Files come in the scanner's order, which is nearly this one: usually nothing to do.
    if (!is_sorted_by_folded_text(files, path_of)) {
        stable_sort_by_folded_text(files, path_of);
    }
}

// Regular files grouped by size, only sizes shared by two or more files, ascending by size;
// inside each group by path.
std::vector<std::vector<const FileRecord*>> candidate_groups(const ScanInventory& inventory) {
    // std::map keeps the sizes ascending. Only regular files enter, and a size held by a single
    // file cannot have a duplicate, so that file is never opened.
    std::map<qint64, std::vector<const FileRecord*>> by_size;
    for (const FileRecord& file : inventory.files) {
        if (file.is_regular_file) {
            by_size[file.size_bytes].push_back(&file);
        }
    }
    std::vector<std::vector<const FileRecord*>> groups;
    for (auto& [size, files] : by_size) {
        if (files.size() < 2) {
            continue;
        }
        sort_by_path(files);
        groups.push_back(std::move(files));
    }
    return groups;
}

} // namespace

DuplicateDetectionResult detect_exact_duplicates(const ScanInventory& inventory, qint64 chunk_size,
                                                 const CancelCheck& cancel_check, const QString& rule_id,
                                                 const DuplicateProgressCallback& progress_callback,
                                                 qint64 progress_every) {
    DuplicateDetectionResult result;
    // Returns one issue with no path. Because the emitter is never built, the progress callback is
    // never called.
    if (chunk_size <= 0) {
        result.issues.push_back(
            hashing_error_issue(rule_id, std::nullopt, u"chunk_size must be greater than zero."_s));
        return result;
    }
    // A progress_every of zero or below is raised to 1.
    ProgressEmitter progress(progress_callback, std::max<qint64>(progress_every, 1));

    const auto groups = candidate_groups(inventory);
    // The total of the scanned sizes of every candidate is the denominator that snapshots report
    // for byte progress.
    qint64 candidate_bytes = 0;
    for (const auto& group : groups) {
        result.candidate_file_count += static_cast<qint64>(group.size());
        for (const FileRecord* file : group) {
            candidate_bytes += file->size_bytes;
        }
    }

    HashingPathStats stats;
    qint64 processed_bytes = 0;
    // Captures the counters by reference, so each call reports their current values; `within_file`
    // adds how far the file being hashed has been read.
    const auto snapshot = [&](qint64 within_file = 0) {
        return DuplicateProgressSnapshot{result.candidate_file_count,
                                         result.processed_candidate_count,
                                         result.hashed_file_count,
                                         result.hashed_total_bytes,
                                         candidate_bytes,
                                         processed_bytes + within_file};
    };
    ByteProgress within_file;
    if (progress_callback) {
        // Always passed on: the emitter's throttle counts files, and these come once per few MB.
        within_file = [&](qint64 bytes_so_far) {
            progress.emit_progress(snapshot(bytes_so_far), true);
        };
    }
    // Both fast-path counters from the hashing statistics count as one fast-path total.
    const auto take_path_counts = [&](DuplicateDetectionResult& target) {
        target.hashed_fast_path_count =
            stats.fast_path_no_cancel_count + stats.fast_path_small_with_cancel_count;
        target.hashed_chunked_count = stats.chunked_cancellable_count;
    };
    // The cancelled result copies the counters but carries only the cancellation issue. It has no
    // groups, and any file-problem findings gathered so far are left out.
    const auto cancelled_result = [&](const QString& relative_path) {
        progress.emit_progress(snapshot(), true);
        DuplicateDetectionResult cancelled;
        cancelled.issues.push_back(
            hashing_error_issue(rule_id, relative_path,
                                u"Duplicate hashing cancelled before completion. Results are incomplete."_s));
        cancelled.candidate_file_count = result.candidate_file_count;
        cancelled.hashed_file_count = result.hashed_file_count;
        cancelled.hashed_total_bytes = result.hashed_total_bytes;
        cancelled.processed_candidate_count = result.processed_candidate_count;
        cancelled.cancelled = true;
        take_path_counts(cancelled);
        return cancelled;
    };

    // The first forced snapshot shows nothing processed, so a listener sees the totals before any
    // file is opened.
    progress.emit_progress(snapshot(), true);

    std::vector<AuditIssue> findings;
    // A failed file still counts as processed with its scanned size, so the processed counts reach
    // the candidate totals even when files fail.
    const auto report_problem = [&](const FileRecord& file, const QString& message) {
        findings.push_back(hashing_error_issue(rule_id, file.relative_path, message));
        ++result.processed_candidate_count;
        processed_bytes += file.size_bytes;
        progress.emit_progress(snapshot(), false);
    };

    // Every candidate is opened by its relative path beneath this pinned root.
    detail::BeneathOpener opener(std::make_shared<const detail::PinnedRoot>(inventory.root_path));
    // (size, digest) -> paths, in processing order (path order within a size).
    std::map<std::pair<qint64, QString>, std::vector<QString>> by_content;
    for (const auto& group : groups) {
        for (const FileRecord* file : group) {
            if (cancel_check && cancel_check()) {
                return cancelled_result(file->relative_path);
            }

            detail::OsError error;
            std::optional<detail::OpenedFile> opened = opener.open(file->relative_path, error);
            // Open failures that read_refused accepts get the read message. Any other open failure
            // leaves `opened` empty, so the state check below reports it with the access message.
            if (!opened && detail::read_refused(error)) {
                report_problem(*file, u"Unable to read file bytes for hashing: "_s + error.description);
                continue;
            }
            const auto current = opened ? opened->state(error) : std::nullopt;
            if (!current) {
                report_problem(*file, u"Unable to access file for hashing: "_s + error.description);
                continue;
            }
            // Identities are compared only when both sides are non-zero; a zero on either side
            // skips the file and device check, leaving only the kind test.
            if (current->kind != detail::EntryKind::Regular ||
                (current->file_id != 0 && file->file_id != 0 &&
                 (current->file_id != file->file_id || current->device_id != file->device_id))) {
                report_problem(
                    *file, u"File was replaced after scan; duplicate result for this file is unreliable."_s);
                continue;
            }
            const qint64 time_drift = current->modified_at_utc - file->modified_at_utc;
            // A drift of up to one unit either way is tolerated; for example, a scanned time of
            // 100 passes at 101 and fails at 102.
            if (time_drift > 1 || time_drift < -1) {
                report_problem(
                    *file,
                    u"File modification time changed after scan; duplicate result for this file is unreliable."_s);
                continue;
            }
            if (current->size_bytes != file->size_bytes) {
                report_problem(
                    *file, u"File size changed after scan; duplicate result for this file is unreliable."_s);
                continue;
            }

            FileDigest digest;
            try {
                // Cancellation is checked a second time just before hashing, after the checks on
                // the opened file.
                if (cancel_check && cancel_check()) {
                    return cancelled_result(file->relative_path);
                }
                // The small-file flag is true for files of at most SMALL_FILE_HASH_THRESHOLD
                // bytes. `stats` records which hashing path was taken, and those counts feed
                // take_path_counts.
                digest = digest_open_file(*opened, ChecksumAlgorithm::Sha256, chunk_size, cancel_check,
                                          file->size_bytes <= SMALL_FILE_HASH_THRESHOLD, &stats, within_file);
            } catch (const HashingCancelledError&) {
                return cancelled_result(file->relative_path);
            } catch (const FileSystemError& read_error) {
                report_problem(*file,
                               u"Unable to read file bytes for hashing: "_s + error_description(read_error));
                continue;
            }
            // Read to its end: a file that holds more or fewer bytes than scanned has changed.
            if (digest.bytes_read != file->size_bytes) {
                report_problem(
                    *file, u"File size changed after scan; duplicate result for this file is unreliable."_s);
                continue;
            }
            // The bytes read must still be the file's, and the path must still name it.
            const auto after = opened->state(error);
            // Compares the open handle with the entry the path now names; unlike the earlier
            // check, this one tolerates no time difference.
            const auto at_path = opener.last_path_state(error);
            if (!after || !at_path || after->size_bytes != current->size_bytes ||
                after->modified_at_utc != current->modified_at_utc ||
                after->changed_at_utc != current->changed_at_utc || at_path->file_id != after->file_id ||
                at_path->device_id != after->device_id) {
                report_problem(
                    *file,
                    u"File changed while it was hashed; duplicate result for this file is unreliable."_s);
                continue;
            }
            ++result.hashed_file_count;
            result.hashed_total_bytes += file->size_bytes;
            ++result.processed_candidate_count;
            processed_bytes += file->size_bytes;
            progress.emit_progress(snapshot(), false);
            // The size is part of the key, so equal digests of different sizes never form a group.
            // Within a key, paths keep their processing order.
            by_content[{file->size_bytes, std::move(digest.hex)}].push_back(file->relative_path);
        }
    }

    // Keys holding one path are dropped; the remaining groups follow the map's order of size, then
    // digest, until the sort below.
    for (auto& [key, paths] : by_content) {
        if (paths.size() >= 2) {
            result.groups.push_back(DuplicateGroup{key.second, key.first, std::move(paths)});
        }
    }
    // By first path: no two groups share a path, so that settles the order.
    stable_sort_by_folded_text(result.groups, [](const DuplicateGroup& group) -> const QString& {
        return group.relative_paths.front();
    });

    // Each group member gets one finding. These findings follow the file-problem findings until
    // sort_audit_issues sets the final order.
    for (const DuplicateGroup& group : result.groups) {
        const QString members = group_members_text(group);
        for (const QString& path : group.relative_paths) {
            findings.push_back(duplicate_issue(rule_id, path, group, members));
        }
    }
    sort_audit_issues(findings);
    result.issues = std::move(findings);
    take_path_counts(result);

    // The closing snapshot is forced, so a listener always sees the final counts.
    progress.emit_progress(snapshot(), true);
    return result;
}

DuplicateContentRule::DuplicateContentRule(qint64 chunk_size, CancelCheck cancel_check, QString rule_id)
    : m_chunk_size(chunk_size)
    , m_cancel_check(std::move(cancel_check))
    , m_rule_id(std::move(rule_id)) {}

std::vector<AuditIssue> DuplicateContentRule::evaluate(const ScanInventory& inventory) const {
    // Runs with no progress callback, and only the findings are kept; the groups and counts are
    // discarded.
    return detect_exact_duplicates(inventory, m_chunk_size, m_cancel_check, m_rule_id).issues;
}

} // namespace norvale
