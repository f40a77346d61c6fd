/*
 * Tells a profile from a saved record by the top-level keys of a JSON file, and uses that to
 * reword a strict reader's refusal. The two loaders call load_manifest or load_profile and, only
 * when those throw, call refused_file_message, which reads the file a second time through
 * json_file_kind.
 */
#include "workflows/file_kind.h"

#include "integrity/manifest_format.h"
#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Far beyond any profile; a saved record this large is refused by its reader for its size anyway.
constexpr qint64 MAX_SNIFFED_BYTES = qint64(64) << 20;

} // namespace

std::optional<JsonFileKind> json_file_kind(const QString& path) {
    QFile file(path);
    // A file that cannot be opened, or one larger than 64 MiB, gives nothing; the size test comes
    // before any read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MAX_SNIFFED_BYTES) {
        return std::nullopt;
    }
    // Bytes that do not parse give a null document, which is not an object, so they also give
    // nothing.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(MAX_SNIFFED_BYTES));
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const bool profile = object.contains(u"profile_id"_s) && object.value(u"rules"_s).isObject();
    const bool record = object.contains(u"manifest_version"_s) ||
                        (object.contains(u"hash_algorithm"_s) && object.value(u"files"_s).isArray());
    // Both key sets or neither is ambiguous; for example, a file with profile_id, an object rules
    // and manifest_version gives nothing.
    if (profile == record) {
        return std::nullopt;
    }
    return profile ? JsonFileKind::Profile : JsonFileKind::SavedRecord;
}

QString refused_file_message(const QString& path, JsonFileKind expected, const QString& reader_message) {
    const std::optional<JsonFileKind> kind = json_file_kind(path);
    // When the kind is unknown or is the expected one, the reader's message is returned unchanged.
    if (!kind || *kind == expected) {
        return reader_message;
    }
    const QString note = *kind == JsonFileKind::Profile ? u"This file is a profile, not a saved record."_s
                                                        : u"This file is a saved record, not a profile."_s;
    return note + u"\n"_s + reader_message;
}

Sha256Manifest load_saved_record_file(const QString& path) {
    try {
        return load_manifest(path);
    } catch (const ManifestValidationError& error) {
        // Rethrows the same exception type with the possibly prefixed message; exceptions of other
        // types pass through untouched.
        throw ManifestValidationError(refused_file_message(path, JsonFileKind::SavedRecord, error.message()));
    }
}

PackageProfile load_profile_file(const QString& path) {
    try {
        return load_profile(path);
    } catch (const ProfileValidationError& error) {
        throw ProfileValidationError(refused_file_message(path, JsonFileKind::Profile, error.message()));
    }
}

} // namespace norvale
