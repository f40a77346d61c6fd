#pragma once

#include "integrity/manifest_model.h"
#include "profiles/profile_model.h"

#include <QString>

#include <optional>

namespace norvale {

// The two kinds of JSON file a user hands to the program, and so may hand to the wrong place.
enum class JsonFileKind { Profile, SavedRecord };

// What a JSON file is by the top-level keys that identify each format (a profile's "profile_id" and
// "rules", a saved record's "manifest_version", or its "hash_algorithm" and "files"); nothing when it is
// neither, both, or not a JSON object that can be read. Only for a file its strict reader refused.
std::optional<JsonFileKind> json_file_kind(const QString& path);

// The message for a file refused as `expected`: "This file is a profile, not a saved record." (or the
// reverse) above the reader's own message when the file is the other kind; else the reader's message.
QString refused_file_message(const QString& path, JsonFileKind expected, const QString& reader_message);

// load_manifest and load_profile, whose refusals name a file of the other kind as such. They throw what
// the readers throw, with the message of refused_file_message.
Sha256Manifest load_saved_record_file(const QString& path);
PackageProfile load_profile_file(const QString& path);

} // namespace norvale
