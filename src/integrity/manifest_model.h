#pragma once

#include "rules/path_helpers.h"
#include "support/error.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>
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

// A part of the folder that a record does not stand for: its scan could not read it (a folder that
// could not be listed, an entry whose metadata could not be read, a folder link not entered), so the
// record cannot tell what was there.
struct RecordGap {
    QString relative_path; // root-relative, "." for the folder itself
    QString reason;        // one of RECORD_GAP_REASONS

    bool operator==(const RecordGap& other) const = default;
};

// The reasons a gap may give: those of the scanner's issues.
const QStringList& record_gap_reasons();

// A saved record: the known state of a package folder.
struct Sha256Manifest {
    int manifest_version = MANIFEST_VERSION;
    QString hash_algorithm = MANIFEST_HASH_ALGORITHM;
    QString package_name;
    qint64 total_files = 0;
    std::vector<ManifestEntry> files; // by case-folded relative path
    // Empty for a complete record. A record made while part of the folder could not be read names
    // those parts here, in its file too, so that it never stands for more than it saw: no
    // verification or comparison against it is an exact match. Readers that do not know the field
    // refuse such a record rather than report a match. By case-folded path.
    std::vector<RecordGap> not_recorded;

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

// What a backslash in a recorded path is: a separator on Windows, where no name holds one, and a
// character of the name elsewhere, where a name may hold one. A record never writes a backslash as a
// separator, so a Linux name such as "x\\y" is recorded and verified exactly, and never taken for "x/y".
#ifdef Q_OS_WIN
inline constexpr Backslash RECORD_BACKSLASH = Backslash::Separator;
#else
inline constexpr Backslash RECORD_BACKSLASH = Backslash::NameCharacter;
#endif

// A recorded path in its normal form, and why one is not acceptable: the path helpers with
// RECORD_BACKSLASH.
QString normalize_record_path(const QString& path);
std::optional<QString> validate_record_path(const QString& path);

// The key under which two paths count as the same file in every integrity operation: the
// normalised relative path, case-folded on Windows (whose file systems ignore case) and unchanged
// elsewhere.
QString manifest_path_identity_key(const QString& relative_path);

// Why a scanned relative path cannot stand in a record as it is, or absent when it can: a record
// would read it back as another path (a backslash in a name where it is a name character, white
// space at either end) or refuses it (a name Windows reserves, a segment ending in a dot or space).
// A scanned file with such a path never pairs with a record entry.
std::optional<QString> unrecordable_path_reason(const QString& scanned_relative_path);

// Exactly 64 characters from "0123456789abcdef".
bool is_lowercase_sha256_hex(const QString& text);

// True when the text starts or ends with white space.
bool has_outer_whitespace(const QString& text);

// True when every entry has a plain path (see is_plain_relative_path), a size >= 0 and a valid
// digest, and the entries are in record order with no two paths alike under the identity key.
// Such entries pass every entry test of validate_manifest.
bool has_plain_ordered_entries(const Sha256Manifest& manifest);

// The words for a gap's reason ("the folder could not be listed").
QString record_gap_reason_text(const QString& reason);

// The record check, run whenever a record is written and after it is read. Throws
// ManifestValidationError with the first problem found.
void validate_manifest(const Sha256Manifest& manifest);

} // namespace norvale

Q_DECLARE_METATYPE(norvale::Sha256ManifestPtr)
