#include "integrity/manifest_model.h"

#include "integrity/identity_order.h"
#include "rules/path_helpers.h"
#include "support/text.h"

#include <unordered_set>

using namespace Qt::StringLiterals;

namespace norvale {

QString manifest_path_identity_key(const QString& relative_path) {
    // A path in its plain form is its own normal form, with no splitting and joining.
    const QString normalized =
        is_plain_relative_path(relative_path) ? relative_path : normalize_relative_path(relative_path);
#ifdef Q_OS_WIN
    return fold_case(normalized);
#else
    return normalized;
#endif
}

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

bool has_outer_whitespace(const QString& text) {
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

namespace {

void check_unusual_path(const QString& path) {
    if (path.isEmpty()) {
        throw ManifestValidationError(u"Manifest file relative_path must not be empty."_s);
    }
    if (has_outer_whitespace(path)) {
        throw ManifestValidationError(
            u"Manifest file relative_path must not contain leading or trailing whitespace."_s);
    }
    if (const auto reason = validate_root_relative_path(path)) {
        throw ManifestValidationError(
            u"Manifest file relative_path '%1' is invalid: %2"_s.arg(path, *reason));
    }
}

} // namespace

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
    // A record as the reader returns it passes every entry test below; skip keying every path.
    if (has_plain_ordered_entries(manifest)) {
        return;
    }
    std::unordered_set<QString> keys;
    keys.reserve(manifest.files.size());
    for (const ManifestEntry& entry : manifest.files) {
        // The usual plain path passes the three path tests below by definition.
        if (!is_plain_relative_path(entry.relative_path)) {
            check_unusual_path(entry.relative_path);
        }
        if (!keys.insert(manifest_path_identity_key(entry.relative_path)).second) {
            throw ManifestValidationError(
                u"Duplicate manifest relative_path '%1' is not allowed."_s.arg(entry.relative_path));
        }
        if (entry.size_bytes < 0) {
            throw ManifestValidationError(u"Manifest file size_bytes must be >= 0."_s);
        }
        if (!is_lowercase_sha256_hex(entry.sha256)) {
            throw ManifestValidationError(u"Manifest file sha256 must be a lowercase 64-char hex digest."_s);
        }
    }
}

} // namespace norvale
