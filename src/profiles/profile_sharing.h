#pragma once

#include "profiles/profile_errors.h"

#include <QString>

#include <optional>

namespace norvale {

struct ImportedProfileResult {
    QString destination_path; // absolute
    QString profile_id;
    QString profile_name;
};

// Loads the profile at `source_profile_path` (fully validated) and writes it in canonical form to
// `destination`, replacing an existing file only when `overwrite` is set. Returns the destination made
// absolute. Throws ProfileSharingError.
QString export_profile_for_sharing(const QString& source_profile_path, const QString& destination,
                                   bool overwrite = false);

// What an import does with a profile whose id (ignoring case) a loadable profile of the library already
// has: refuse it, write it over that profile's file, or add it as a copy under a new unique id and the
// name "<name> (copy)".
enum class ImportIdConflict { Refuse, Replace, Copy };

// The library file in `destination_dir` that holds the id of the profile at `source_profile_path` (never
// the source itself); nothing when none does or the source does not load.
std::optional<QString> library_profile_with_same_id(const QString& source_profile_path,
                                                    const QString& destination_dir);

// Loads the profile at `source_profile_path` and saves it under a free file name in
// `destination_dir` (created when missing); a profile whose id the library already has is handled as
// `on_conflict` says. Throws ProfileSharingError.
ImportedProfileResult import_profile_for_sharing(const QString& source_profile_path,
                                                 const QString& destination_dir,
                                                 ImportIdConflict on_conflict = ImportIdConflict::Refuse);

} // namespace norvale
