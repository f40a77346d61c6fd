/*
 * Verifies a package folder against a saved record or a checksum list through one template,
 * verify_entries, which both public entry points reach after checking chunk_size and their input
 * and filling SourceTraits. The engine scans the folder, orders its regular files by folded text,
 * pairs each entry with a scanned file (by walking both lists when both are plain and ordered, by
 * identity key otherwise), and sorts the rest into missing, unexpected and non-regular paths.
 * Paired files whose sizes agree are queued in StableHashAhead and their digests taken back in the
 * same order. Cancellation is checked between steps and raised as ManifestCancelledError.
 */
#include "integrity/manifest_verification.h"

#include "integrity/identity_order.h"
#include "integrity/path_safety.h"
#include "integrity/stable_hash_ahead.h"
#include "support/path_resolution.h"
#include "support/text.h"

#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace norvale {

// Every status other than EXACT_MATCH is written as "MISMATCH".
QString to_string(VerificationStatus status) {
    return status == VerificationStatus::EXACT_MATCH ? u"EXACT_MATCH"_s : u"MISMATCH"_s;
}

// Every kind other than HASH_MISMATCH is written as "SIZE_MISMATCH".
QString to_string(ModifiedKind kind) {
    return kind == ModifiedKind::HASH_MISMATCH ? u"HASH_MISMATCH"_s : u"SIZE_MISMATCH"_s;
}

// Tries each status through to_string, so only the exact upper-case text parses; anything else
// gives nullopt.
std::optional<VerificationStatus> parse_verification_status(const QString& text) {
    for (const auto status : {VerificationStatus::EXACT_MATCH, VerificationStatus::MISMATCH}) {
        if (to_string(status) == text) {
            return status;
        }
    }
    return std::nullopt;
}

std::optional<ModifiedKind> parse_modified_kind(const QString& text) {
    for (const auto kind : {ModifiedKind::HASH_MISMATCH, ModifiedKind::SIZE_MISMATCH}) {
        if (to_string(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}

namespace {

void cancellation_point(const CancelCheck& cancel_check) {
    // An empty callback means the operation cannot be cancelled.
    if (cancel_check && cancel_check()) {
        throw ManifestCancelledError(u"Verification cancelled."_s);
    }
}

ScanInventory scan_package(const QString& package_root, const CancelCheck& cancel_check) {
    // Turns the scanner's cancellation into the verification's own, so callers catch one type;
    // other scan errors pass through unchanged.
    try {
        return scan_folder(package_root, cancel_check);
    } catch (const ScanCancelledError&) {
        throw ManifestCancelledError(u"Verification cancelled during scanning."_s);
    }
}

// What the engine needs to know of an entry of either source.
std::optional<qint64> expected_size(const ManifestEntry& entry) {
    // A saved record knows each file's size, so a file of another size is reported as
    // SIZE_MISMATCH without being read.
    return entry.size_bytes;
}
// A checksum list holds no sizes, so every paired file of a list is hashed.
std::optional<qint64> expected_size(const ChecksumListEntry&) {
    return std::nullopt;
}
const QString& expected_digest(const ManifestEntry& entry) {
    return entry.sha256;
}
const QString& expected_digest(const ChecksumListEntry& entry) {
    return entry.digest;
}

// What sets one verification apart from another besides its entries.
struct SourceTraits {
    // The defaults describe a saved record hashed with SHA-256, so verify_manifest only has to
    // supply the gaps.
    VerificationSource source = VerificationSource::SavedRecord;
    ChecksumAlgorithm algorithm = ChecksumAlgorithm::Sha256;
    // Moved into the result, where any gap alone rules out an exact match.
    std::vector<RecordGap> record_gaps;
    // Set only for a checksum list whose own file lies inside the folder; that file is then named
    // in checksum_list_in_folder instead of among the unexpected files.
    std::optional<QString> list_key; // identity key of the list's own file in the folder
};

// Pairs entries with scanned files by walking both lists at once, which needs each to be plain and
// strictly in identity order; false when one is not.
template <typename Entry>
bool pair_in_order(const std::vector<Entry>& entries, const std::vector<const FileRecord*>& files,
                   std::vector<const FileRecord*>& entry_files, std::vector<char>& file_paired) {
    // Returns before touching the outputs, so on false pair_by_key fills them from scratch.
    if (!are_plain_and_ordered(entries, &Entry::relative_path) ||
        !are_plain_and_ordered(
            files, [](const FileRecord* file) -> const QString& { return file->relative_path; })) {
        return false;
    }
    entry_files.assign(entries.size(), nullptr);
    file_paired.assign(files.size(), 0);
    std::size_t i = 0;
    std::size_t j = 0;
    // A merge of two sorted lists: the lesser side moves on, and equal paths pair and both move
    // on. Entries [a, c] against files [a, b, c]: a pairs with a, c is after b so only the files
    // move, then c pairs with c, and b stays unpaired; what remains of either list when the other
    // ends stays unpaired.
    while (i < entries.size() && j < files.size()) {
        const int order = compare_plain_identity_order(entries[i].relative_path, files[j]->relative_path);
        if (order == 0) {
            entry_files[i] = files[j];
            file_paired[j] = 1;
        }
        i += order <= 0 ? 1 : 0;
        j += order >= 0 ? 1 : 0;
    }
    return true;
}

// Pairs entries with scanned files by identity key, refusing keys that repeat. A scanned path that a
// record cannot hold as it is never pairs: it would match another path.
template <typename Entry>
void pair_by_key(const std::vector<Entry>& entries, const std::vector<const FileRecord*>& files,
                 VerificationSource source, std::vector<const FileRecord*>& entry_files,
                 std::vector<char>& file_paired) {
    // Two scanned files with one key are an error whatever the source, since no entry could tell
    // them apart.
    std::unordered_map<QString, std::size_t> file_by_key;
    file_by_key.reserve(files.size());
    for (std::size_t j = 0; j < files.size(); ++j) {
        // Skipped files stay unpaired, so they end up among the unexpected files unless they are
        // the checksum list's own file.
        if (unrecordable_path_reason(files[j]->relative_path)) {
            continue;
        }
        const auto [known, added] =
            file_by_key.emplace(manifest_path_identity_key(files[j]->relative_path), j);
        if (!added) {
            throw ManifestVerificationError(
                u"Scanned package contains ambiguous duplicate relative paths under current path policy: "
                u"'%1' and '%2'."_s.arg(files[known->second]->relative_path, files[j]->relative_path));
        }
    }
    std::unordered_map<QString, std::size_t> entry_by_key;
    entry_by_key.reserve(entries.size());
    entry_files.assign(entries.size(), nullptr);
    file_paired.assign(files.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An entry is paired before its key is tested for repeats, but the throw below leaves the
        // caller with no result at all.
        QString key = manifest_path_identity_key(entries[i].relative_path);
        if (const auto found = file_by_key.find(key); found != file_by_key.end()) {
            entry_files[i] = files[found->second];
            file_paired[found->second] = 1;
        }
        const auto [known, added] = entry_by_key.emplace(std::move(key), i);
        if (!added) {
            const QString message =
                u"%1 contains ambiguous duplicate relative paths under current path policy: '%2' and '%3'."_s
                    .arg(source == VerificationSource::SavedRecord ? u"Saved record"_s : u"Checksum list"_s,
                         entries[known->second].relative_path, entries[i].relative_path);
            // A repeat in a saved record is a fault of the record (ManifestValidationError); in a
            // list it is a ChecksumListError.
            if (source == VerificationSource::SavedRecord) {
                throw ManifestValidationError(message);
            }
            throw ChecksumListError(message);
        }
    }
}

// The relative path of `list_path` beneath `package_root`, when it lies there.
std::optional<QString> relative_path_in_folder(const QString& list_path, const QString& package_root) {
    // Anything classify_path_containment does not call Inside gives no relative path, and then no
    // list key is set.
    if (classify_path_containment(list_path, package_root) != ContainmentRelation::Inside) {
        return std::nullopt;
    }
    const QStringList list_parts = resolved_path_components(list_path);
    const auto root_size = resolved_path_components(package_root).size();
    // The list's resolved components after as many as the root has, joined with forward slashes:
    // root /p and list /p/sums/a.sha256 give "sums/a.sha256".
    return list_parts.mid(root_size).join(u'/');
}

// The one verification engine: scans the folder, pairs its regular files with the entries, hashes
// the pairs through the stable reader and sorts out what differs.
template <typename Entry>
ManifestVerificationResult
verify_entries(const QString& package_root, const std::vector<Entry>& entries, SourceTraits traits,
               const CancelCheck& cancel_check, qint64 chunk_size,
               const VerificationProgressCallback& progress_callback, qint64 progress_every) {
    // Checked before and after the scan, so a cancel requested during a long scan stops before
    // pairing begins.
    cancellation_point(cancel_check);
    const ScanInventory inventory = scan_package(package_root, cancel_check);
    cancellation_point(cancel_check);

    ManifestVerificationResult result;
    result.source = traits.source;
    result.algorithm = traits.algorithm;
    result.expected_file_count = static_cast<qint64>(entries.size());
    result.actual_directory_count = static_cast<qint64>(inventory.directories.size());
    // Scan issues are copied so that any of them alone makes the result a mismatch.
    result.scan_issues = inventory.issues;

    result.record_gaps = std::move(traits.record_gaps);
    std::vector<const FileRecord*> actual_files;
    for (const FileRecord& file : inventory.files) {
        // Non-regular entries are never paired or hashed; they are only listed by path and count
        // in neither actual_total_bytes nor actual_file_count.
        if (file.is_regular_file) {
            actual_files.push_back(&file);
            result.actual_total_bytes += file.size_bytes;
        } else {
            result.non_regular_paths.push_back(file.relative_path);
        }
    }
    const auto path_of = [](const FileRecord* file) -> const QString& {
        return file->relative_path;
    };
    // The scanner lists files in this order already, bar names that fold alike.
    if (!is_sorted_by_folded_text(actual_files, path_of)) {
        stable_sort_by_folded_text(actual_files, path_of);
    }
    result.actual_file_count = static_cast<qint64>(actual_files.size());

    // The entry each scanned file belongs to is found by walking both lists in order, or by key
    // where either list is not plain and strictly ordered.
    std::vector<const FileRecord*> entry_files; // the actual file of each entry, or null
    std::vector<char> file_paired;              // by position in actual_files
    // Both pairing routines fill entry_files by entry position and file_paired by position in
    // actual_files.
    if (!pair_in_order(entries, actual_files, entry_files, file_paired)) {
        pair_by_key(entries, actual_files, traits.source, entry_files, file_paired);
    }

    std::vector<const FileRecord*> hash_targets;
    // An entry is queued for hashing only when it is paired and its size agrees or is unknown; the
    // hashing loop below must skip exactly the same entries, or next_target would hand an entry
    // another file's digest.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<qint64> size = expected_size(entries[i]);
        if (!entry_files[i]) {
            result.missing_files.push_back(entries[i].relative_path);
        } else if (!size || entry_files[i]->size_bytes == *size) {
            hash_targets.push_back(entry_files[i]);
        }
    }
    const auto hash_target_total = static_cast<qint64>(hash_targets.size());
    qint64 hash_target_bytes = 0;
    for (const FileRecord* target : hash_targets) {
        hash_target_bytes += target->size_bytes;
    }
    // Scanned files no entry claimed become unexpected, except the checksum list's own file.
    for (std::size_t i = 0; i < actual_files.size(); ++i) {
        if (file_paired[i]) {
            continue;
        }
        if (traits.list_key &&
            manifest_path_identity_key(actual_files[i]->relative_path) == *traits.list_key) {
            result.checksum_list_in_folder = actual_files[i]->relative_path;
            continue;
        }
        result.unexpected_files.push_back(actual_files[i]->relative_path);
    }
    const auto by_itself = [](const QString& path) -> const QString& {
        return path;
    };
    // Both lists come out of ordered lists, so they are nearly always in order already.
    for (std::vector<QString>* paths : {&result.missing_files, &result.unexpected_files}) {
        if (!is_sorted_by_folded_text(*paths, by_itself)) {
            stable_sort_by_folded_text(*paths, by_itself);
        }
    }

    // A progress_every of zero or less is treated as 1, a report after each hashed file.
    const qint64 every = std::max<qint64>(progress_every, 1);
    qint64 entries_checked = 0;
    qint64 last_reported_hashed = 0;
    const auto send = [&](qint64 bytes_done) {
        progress_callback(VerificationProgressSnapshot{
            MANIFEST_VERIFICATION_PHASE, entries_checked, result.expected_file_count, hash_target_total,
            result.hashed_file_count, result.hashed_file_count, result.hashed_total_bytes,
            result.actual_file_count, result.actual_directory_count,
            static_cast<qint64>(result.scan_issues.size()), hash_target_bytes, bytes_done});
    };
    const auto report = [&](bool force) {
        if (!progress_callback) {
            return;
        }
        // Unforced reports come once per `every` hashed files, and always when the last file has
        // been hashed: with every = 32 and 70 targets, at 32, 64 and 70.
        if (!force && result.hashed_file_count != hash_target_total &&
            result.hashed_file_count - last_reported_hashed < every) {
            return;
        }
        last_reported_hashed = result.hashed_file_count;
        send(result.hashed_total_bytes);
    };
    ByteProgress within_file;
    if (progress_callback) {
        within_file = [&](qint64 bytes_so_far) {
            // The bytes of the file being read are added to those of finished files, so the byte
            // count grows steadily through a large file.
            send(result.hashed_total_bytes + bytes_so_far);
        };
    }

    // The first report is forced, giving the totals before any file is read.
    report(true);
    // Helpers start only now: whatever the first report's receiver does happens before any read.
    StableHashAhead hasher(inventory.root_path, std::move(hash_targets), chunk_size,
                           StableHashPurpose::ManifestVerification, default_hash_helper_count(),
                           traits.algorithm);
    hasher.start();
    std::size_t next_target = 0;
    HashingPathStats stats;
    // Walks the entries in the order hash_targets was built, so next_target always points at the
    // digest of the current entry's file.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        cancellation_point(cancel_check);
        ++entries_checked;
        const Entry& entry = entries[i];
        const FileRecord* file = entry_files[i];
        // Missing entries were listed earlier; here they only advance the progress count.
        if (!file) {
            report(false);
            continue;
        }
        const std::optional<qint64> size = expected_size(entry);
        if (size && file->size_bytes != *size) {
            result.modified_files.push_back(ModifiedFile{entry.relative_path, ModifiedKind::SIZE_MISMATCH,
                                                         size, file->size_bytes, expected_digest(entry),
                                                         std::nullopt});
            report(false);
            continue;
        }
        // Waits for the digest of that queued file; cancellation during the read throws from here.
        QString digest = hasher.take(next_target++, cancel_check, &stats, within_file);
        ++result.hashed_file_count;
        result.hashed_total_bytes += file->size_bytes;
        report(false);
        if (digest != expected_digest(entry)) {
            result.modified_files.push_back(ModifiedFile{entry.relative_path, ModifiedKind::HASH_MISMATCH,
                                                         size, file->size_bytes, expected_digest(entry),
                                                         std::move(digest)});
        } else {
            ++result.matched_count;
        }
    }
    report(true);

    // Both fast-path counts come from the stats the hasher filled while reading.
    result.hashed_fast_path_count = stats.fast_path_no_cancel_count + stats.fast_path_small_with_cancel_count;
    result.hashed_chunked_count = stats.chunked_cancellable_count;
    // matched_count equal to expected_file_count also needs every entry paired and hashed alike;
    // no entries, an empty folder and no issues or gaps give an exact match.
    const bool exact = result.scan_issues.empty() && result.record_gaps.empty() &&
                       result.missing_files.empty() && result.unexpected_files.empty() &&
                       result.modified_files.empty() && result.matched_count == result.expected_file_count;
    result.status = exact ? VerificationStatus::EXACT_MATCH : VerificationStatus::MISMATCH;

    // A cancel requested during the last read still throws here rather than returning a result.
    cancellation_point(cancel_check);
    // Modified files were gathered in entry order, so they are sorted by folded path like the
    // other lists.
    stable_sort_by_folded_text(result.modified_files, &ModifiedFile::relative_path);
    return result;
}

// Whether a list path stays inside the folder in its normal form: no empty, "." or ".." segment, not
// absolute, no drive, no NUL.
bool stays_inside(const QString& path) {
    QString text = path;
    // On Windows a backslash splits segments like a slash; elsewhere it stays part of the name.
    if (RECORD_BACKSLASH == Backslash::Separator) {
        text.replace(u'\\', u'/');
    }
    const QStringList segments = text.split(u'/');
    const QString& first = segments.constFirst();
    // A drive such as "C:" in the first segment is refused; a leading slash gives an empty first
    // segment, which the test below refuses, as "/etc/x" splits into "", "etc", "x".
    if (text.contains(QChar(u'\0')) || (first.size() == 2 && first[1] == u':' && first[0].isLetter())) {
        return false;
    }
    // An empty path splits into one empty segment and so fails too.
    return std::none_of(segments.cbegin(), segments.cend(), [](const QString& segment) {
        return segment.isEmpty() || segment == u"."_s || segment == u".."_s;
    });
}

// A list built by other means than load_checksum_list gets the reader's guarantees checked again:
// no entry may name a path outside the folder or hold a digest of another algorithm.
void validate_checksum_list(const ChecksumList& list) {
    // Each entry's digest must have the algorithm's hex length and hold only lower-case hex
    // digits.
    const int length = digest_hex_length(list.algorithm);
    for (const ChecksumListEntry& entry : list.entries) {
        const auto refuse = [&entry](const QString& problem) {
            throw ChecksumListError(u"Line %1 of the checksum list %2"_s.arg(entry.line).arg(problem),
                                    entry.line);
        };
        if (!stays_inside(entry.relative_path)) {
            refuse(u"names a path that is not inside the folder ('%1')."_s.arg(entry.relative_path));
        }
        const bool hex = std::all_of(entry.digest.cbegin(), entry.digest.cend(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
        });
        if (entry.digest.size() != length || !hex) {
            refuse(u"does not hold a %1 digest."_s.arg(algorithm_display_name(list.algorithm)));
        }
    }
}

} // namespace

QString verification_source_name(VerificationSource source) {
    return source == VerificationSource::ChecksumList ? u"checksum list"_s : u"saved record"_s;
}

ManifestVerificationResult verify_manifest(const QString& package_root, const Sha256Manifest& manifest,
                                           const CancelCheck& cancel_check, qint64 chunk_size,
                                           const VerificationProgressCallback& progress_callback,
                                           qint64 progress_every) {
    // chunk_size is checked before the record, so a bad chunk size is reported even for a bad
    // record.
    if (chunk_size <= 0) {
        throw ManifestVerificationError(u"chunk_size must be greater than zero."_s);
    }
    // A malformed record throws ManifestValidationError before the folder is scanned.
    validate_manifest(manifest);
    SourceTraits traits;
    // The record's gaps go into the result, so a record that names any gap can never give an exact
    // match.
    traits.record_gaps = manifest.not_recorded;
    return verify_entries(package_root, manifest.files, std::move(traits), cancel_check, chunk_size,
                          progress_callback, progress_every);
}

ManifestVerificationResult verify_checksum_list(const QString& package_root, const ChecksumList& list,
                                                const std::optional<QString>& list_path,
                                                const CancelCheck& cancel_check, qint64 chunk_size,
                                                const VerificationProgressCallback& progress_callback,
                                                qint64 progress_every) {
    if (chunk_size <= 0) {
        throw ManifestVerificationError(u"chunk_size must be greater than zero."_s);
    }
    validate_checksum_list(list);
    SourceTraits traits;
    traits.source = VerificationSource::ChecksumList;
    traits.algorithm = list.algorithm;
    if (list_path) {
        // When the list's file lies outside the folder, no list key is set and nothing is
        // excluded.
        if (const auto inside = relative_path_in_folder(*list_path, package_root)) {
            traits.list_key = manifest_path_identity_key(*inside);
        }
    }
    return verify_entries(package_root, list.entries, std::move(traits), cancel_check, chunk_size,
                          progress_callback, progress_every);
}

} // namespace norvale
