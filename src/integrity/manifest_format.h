#pragma once

#include "integrity/manifest_model.h"
#include "support/strict_json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace norvale {

// The record as its JSON object, keys in code-point order. Runs the record check first.
JsonValue manifest_to_dict(const Sha256Manifest& manifest);

// The record file's text: two-space indentation, minimal escaping, one final line feed.
// Runs the record check first.
QString manifest_to_json_text(const Sha256Manifest& manifest);

// The record file's bytes without the record check, for working out sizes.
QByteArray manifest_json_bytes_unchecked(const Sha256Manifest& manifest);

// The strict reader on an already parsed value, from the root-object test on. Paths come back
// normalised and the entries ordered by case-folded path. Throws ManifestValidationError.
Sha256Manifest manifest_from_dict(const JsonValue& value);

// The strict reader on text: size limit, one leading byte-order mark removed, strict parsing,
// depth limit, then manifest_from_dict. Throws ManifestValidationError.
Sha256Manifest manifest_from_json_text(const QString& text);

// The reader on a file's raw bytes (what load_manifest does once the file has been read);
// `path` only names the file in messages. Throws ManifestValidationError.
Sha256Manifest manifest_from_file_content(const QByteArray& content, const QString& path);

// Reads and validates the saved record at `path`. Throws ManifestIOError when it cannot be read
// and ManifestValidationError for its content.
Sha256Manifest load_manifest(const QString& path);

// Everything save_manifest will need of `destination`, known before a record is made: the export
// guard's tests and a file really written in its folder. Throws ManifestIOError with the exporter's
// message.
void check_manifest_destination(const QString& destination, bool overwrite = false,
                                const std::optional<QString>& audit_root = std::nullopt);

// Writes the record to `destination` by the export procedure, refusing the audit root and
// anything inside it. Throws ManifestValidationError for an invalid record or one the reader would
// refuse (more than 500,000 entries or 64 MiB of text), and ManifestIOError when the destination is
// refused or the write fails; the destination is then unchanged.
void save_manifest(const Sha256Manifest& manifest, const QString& destination, bool overwrite = false,
                   const std::optional<QString>& audit_root = std::nullopt);

} // namespace norvale
