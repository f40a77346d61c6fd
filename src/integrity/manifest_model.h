#pragma once

#include "support/error.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace norvale {

inline constexpr int MANIFEST_VERSION = 1;
inline const QString MANIFEST_HASH_ALGORITHM = QStringLiteral("SHA-256");
inline constexpr qint64 MANIFEST_MAX_JSON_BYTES = 67108864;
inline constexpr int MANIFEST_MAX_JSON_DEPTH = 64;
inline constexpr qint64 MANIFEST_MAX_FILE_ENTRIES = 500000;
inline constexpr qint64 DEFAULT_MANIFEST_PROGRESS_EVERY = 32;

// One file of a saved record.
struct ManifestEntry {
    QString relative_path; // root-relative, forward slashes
    qint64 size_bytes = 0;
    QString sha256; // 64 lower-case hexadecimal digits

    bool operator==(const ManifestEntry& other) const = default;
};

// A saved record: the known state of a package folder.
struct Sha256Manifest {
    int manifest_version = MANIFEST_VERSION;
    QString hash_algorithm = MANIFEST_HASH_ALGORITHM;
    QString package_name;
    qint64 total_files = 0;
    std::vector<ManifestEntry> files; // by case-folded relative path

    bool operator==(const Sha256Manifest& other) const = default;
};

using Sha256ManifestPtr = std::shared_ptr<const Sha256Manifest>;

class ManifestError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("ManifestError"); }
};

// Content malformed or unsupported.
class ManifestValidationError : public ManifestError {
public:
    using ManifestError::ManifestError;
    QString type_name() const override { return QStringLiteral("ManifestValidationError"); }
};

// Reading or writing the file failed, or the destination was refused.
class ManifestIOError : public ManifestError {
public:
    using ManifestError::ManifestError;
    QString type_name() const override { return QStringLiteral("ManifestIOError"); }
};

// A record could not be made safely.
class ManifestGenerationError : public ManifestError {
public:
    using ManifestError::ManifestError;
    QString type_name() const override { return QStringLiteral("ManifestGenerationError"); }
};

// A verification could not complete safely.
class ManifestVerificationError : public ManifestError {
public:
    using ManifestError::ManifestError;
    QString type_name() const override { return QStringLiteral("ManifestVerificationError"); }
};

// Generation or verification was cancelled.
class ManifestCancelledError : public ManifestError {
public:
    using ManifestError::ManifestError;
    QString type_name() const override { return QStringLiteral("ManifestCancelledError"); }
};

// The key under which two paths count as the same file in every integrity operation: the
// normalised relative path, case-folded on Windows (whose file systems ignore case) and unchanged
// elsewhere.
QString manifest_path_identity_key(const QString& relative_path);

// Exactly 64 characters from "0123456789abcdef".
bool is_lowercase_sha256_hex(const QString& text);

// True when the text starts or ends with white space.
bool has_outer_whitespace(const QString& text);

// True when every entry has a plain path (see is_plain_relative_path), a size >= 0 and a valid
// digest, and the entries are in record order with no two paths alike under the identity key.
// Such entries pass every entry test of validate_manifest.
bool has_plain_ordered_entries(const Sha256Manifest& manifest);

// The record check, run whenever a record is written and after it is read. Throws
// ManifestValidationError with the first problem found.
void validate_manifest(const Sha256Manifest& manifest);

} // namespace norvale

Q_DECLARE_METATYPE(norvale::Sha256ManifestPtr)
