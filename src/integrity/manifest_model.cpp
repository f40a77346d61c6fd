/*
 * Implements the helpers behind saved records: path identity keys, digest format, gap reasons and
 * their wording, and the full record check. validate_manifest checks the header fields and the
 * gaps first, then tries the single pass of has_plain_ordered_entries, and only when that fails
 * checks each entry's path and puts its identity key into a set to find duplicates. Record paths
 * go through the path helpers with RECORD_BACKSLASH, so a backslash splits a path on Windows and
 * stays part of the name elsewhere. Identity keys are case-folded only on Windows.
 */
#include "integrity/manifest_model.h"

#include "integrity/identity_order.h"
#include "rules/path_helpers.h"
#include "support/text.h"

#include <unordered_set>

using namespace Qt::StringLiterals;

namespace norvale {

// On Windows "Docs/A.txt" and "docs/a.txt" give the same key and count as one file; elsewhere they
// stay two keys.
QString manifest_path_identity_key(const QString& relative_path) {
    // A path in its plain form is its own normal form, with no splitting and joining.
    const QString normalized =
        is_plain_relative_path(relative_path) ? relative_path : normalize_record_path(relative_path);
#ifdef Q_OS_WIN
    return fold_case(normalized);
#else
    return normalized;
#endif
}

// The length is tested first, so a digest of the wrong length never reaches the loop; upper-case
// digits such as "AB..." fail even though they are hex.
bool is_lowercase_sha256_hex(const QString& text) {
    if (text.size() != 64) {
        return false;
    }
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) {
            return false;
        }
    }
    return true;
}

// A function-local static, built once on first use; validate_record_gaps accepts exactly these
// strings and no others.
const QStringList& record_gap_reasons() {
    static const QStringList reasons = {
        u"DIRECTORY_ENUMERATION_FAILED"_s,
        u"DIRECTORY_LINK_REPARSE_SKIPPED"_s,
        u"FILE_METADATA_READ_FAILED"_s,
        u"ROOT_NOT_DIRECTORY"_s,
        u"ROOT_NOT_FOUND"_s,
        u"ROOT_TYPE_UNCONFIRMED"_s,
        u"ROOT_UNAVAILABLE"_s,
        u"SCANNER_ERROR_GENERIC"_s,
    };
    return reasons;
}

QString record_gap_reason_text(const QString& reason) {
    if (reason == u"DIRECTORY_ENUMERATION_FAILED"_s) {
        return u"the folder could not be listed"_s;
    }
    if (reason == u"DIRECTORY_LINK_REPARSE_SKIPPED"_s) {
        return u"a link to a folder was not followed"_s;
    }
    if (reason == u"FILE_METADATA_READ_FAILED"_s) {
        return u"the entry could not be read"_s;
    }
    // Every ROOT_ reason in the list gets this one wording; any other reason, including
    // SCANNER_ERROR_GENERIC and unknown text, falls through to the last line.
    if (reason.startsWith(u"ROOT_"_s)) {
        return u"the folder itself could not be read"_s;
    }
    return u"the scan could not examine it"_s;
}

QString normalize_record_path(const QString& path) {
    return normalize_relative_path(path, RECORD_BACKSLASH);
}

std::optional<QString> validate_record_path(const QString& path) {
    return validate_root_relative_path(path, RECORD_BACKSLASH);
}

// A plain path returns at once; otherwise the first reason found wins, in this order: outer white
// space, the validator's reason, then a normal form that differs from the scanned text, which a
// record would read back as another path.
std::optional<QString> unrecordable_path_reason(const QString& scanned_relative_path) {
    if (is_plain_relative_path(scanned_relative_path)) {
        return std::nullopt;
    }
    if (has_outer_whitespace(scanned_relative_path)) {
        return u"The path begins or ends with white space, which saved records do not keep."_s;
    }
    if (auto reason = validate_record_path(scanned_relative_path)) {
        return reason;
    }
    if (normalize_record_path(scanned_relative_path) != scanned_relative_path) {
        return u"The path is not in the plain form saved records hold."_s;
    }
    return std::nullopt;
}

bool has_outer_whitespace(const QString& text) {
    // Empty text has no first or last character, so it returns false before front() or back() is
    // reached.
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

namespace {

// Throws on the first gap with an empty path or a reason outside record_gap_reasons; gap paths are
// not checked for form or order here.
void validate_record_gaps(const std::vector<RecordGap>& gaps) {
    for (const RecordGap& gap : gaps) {
        if (gap.relative_path.isEmpty()) {
            throw ManifestValidationError(u"Saved record not_recorded relative_path must not be empty."_s);
        }
        if (!record_gap_reasons().contains(gap.reason)) {
            throw ManifestValidationError(
                u"Saved record not_recorded reason '%1' for '%2' is not a known reason."_s.arg(
                    gap.reason, gap.relative_path));
        }
    }
}

// Called only for paths that are not plain; the order of the tests decides which message a path
// with several problems gets.
void check_unusual_path(const QString& path) {
    if (path.isEmpty()) {
        throw ManifestValidationError(u"Saved record file relative_path must not be empty."_s);
    }
    if (has_outer_whitespace(path)) {
        throw ManifestValidationError(
            u"Saved record file relative_path '%1' must not contain leading or trailing whitespace."_s.arg(
                path));
    }
    if (const auto reason = validate_record_path(path)) {
        throw ManifestValidationError(
            u"Saved record file relative_path '%1' is invalid: %2"_s.arg(path, *reason));
    }
}

} // namespace

// Stops at the first entry that fails; each entry is compared only with the one before it, so an
// empty list, or a single good entry, passes.
bool has_plain_ordered_entries(const Sha256Manifest& manifest) {
    const std::vector<ManifestEntry>& files = manifest.files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const ManifestEntry& entry = files[i];
        if (!is_plain_relative_path(entry.relative_path) || entry.size_bytes < 0 ||
            !is_lowercase_sha256_hex(entry.sha256)) {
            return false;
        }
        // Strictly ascending keys cannot repeat: a plain path is its own normal form.
        if (i > 0 && compare_plain_identity_order(files[i - 1].relative_path, entry.relative_path) >= 0) {
            return false;
        }
    }
    return true;
}

// The tests run in a fixed order and throw on the first failure, so header problems are reported
// before any gap or entry problem.
void validate_manifest(const Sha256Manifest& manifest) {
    if (manifest.manifest_version != MANIFEST_VERSION) {
        throw ManifestValidationError(u"Unsupported manifest_version %1; supported version is %2."_s.arg(
            QString::number(manifest.manifest_version), QString::number(MANIFEST_VERSION)));
    }
    if (manifest.hash_algorithm != MANIFEST_HASH_ALGORITHM) {
        throw ManifestValidationError(u"Unsupported hash_algorithm '%1'; supported value is '%2'."_s.arg(
            manifest.hash_algorithm, MANIFEST_HASH_ALGORITHM));
    }
    if (manifest.package_name.trimmed().isEmpty()) {
        throw ManifestValidationError(u"package_name must not be blank."_s);
    }
    if (manifest.total_files != static_cast<qint64>(manifest.files.size())) {
        throw ManifestValidationError(u"total_files must match the number of file entries."_s);
    }
    validate_record_gaps(manifest.not_recorded);
    // A record as the reader returns it passes every entry test below; skip keying every path.
    if (has_plain_ordered_entries(manifest)) {
        return;
    }
    // The slow path: identity keys go into a set, so duplicates are found in any order, for
    // example "Docs/a" and "docs/A" on Windows.
    std::unordered_set<QString> keys;
    keys.reserve(manifest.files.size());
    for (const ManifestEntry& entry : manifest.files) {
        // The usual plain path passes the three path tests below by definition.
        if (!is_plain_relative_path(entry.relative_path)) {
            check_unusual_path(entry.relative_path);
        }
        // The duplicate test comes before the size and digest tests, so an entry that is both
        // repeated and malformed is reported as a duplicate.
        if (!keys.insert(manifest_path_identity_key(entry.relative_path)).second) {
            throw ManifestValidationError(
                u"Duplicate saved record relative_path '%1' is not allowed."_s.arg(entry.relative_path));
        }
        if (entry.size_bytes < 0) {
            throw ManifestValidationError(u"Saved record file size_bytes must be >= 0."_s);
        }
        if (!is_lowercase_sha256_hex(entry.sha256)) {
            throw ManifestValidationError(
                u"Saved record file sha256 must be a lowercase 64-char hex digest."_s);
        }
    }
}

} // namespace norvale
