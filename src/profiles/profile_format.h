#pragma once

#include "profiles/profile_errors.h"
#include "profiles/profile_model.h"
#include "support/strict_json.h"

#include <QByteArray>
#include <QString>

namespace norvale {

// Reads, validates and returns the profile stored at `path`.
// Throws ProfileIOError when the file cannot be read, ProfileValidationError otherwise.
PackageProfile load_profile(const QString& path);

// Writes the profile's exact file text to `path` through "{path}.tmp" and one rename.
// Throws ProfileIOError; a failed save leaves the previous file and no temporary file behind.
void save_profile(const PackageProfile& profile, const QString& path);

// Parses and validates profile JSON text. Throws ProfileValidationError.
PackageProfile profile_from_json_text(const QString& text);
// The same for UTF-8 bytes (which must be valid UTF-8; a leading byte-order mark is allowed).
PackageProfile profile_from_json_bytes(const QByteArray& utf8);

// The exact file text: keys in code-point order, two-space indentation, one final line feed.
QString profile_to_json_text(const PackageProfile& profile);

// Validates an already parsed JSON value. Throws ProfileValidationError.
PackageProfile profile_from_dict(const JsonValue& value);
// The JSON value of a profile: the seven top-level keys and every key of each configured rule.
JsonValue profile_to_dict(const PackageProfile& profile);

// Validates a profile built in memory by passing it through its JSON value (the editor's and
// template copy's route). Throws ProfileValidationError.
PackageProfile validated_profile(const PackageProfile& profile);

} // namespace norvale
