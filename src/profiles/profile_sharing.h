#pragma once

#include "profiles/profile_errors.h"

#include <QString>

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

// Loads the profile at `source_profile_path` and saves it under a free file name in
// `destination_dir` (created when missing), refusing a profile whose id (ignoring case) a loadable
// profile there already has. Throws ProfileSharingError.
ImportedProfileResult import_profile_for_sharing(const QString& source_profile_path,
                                                 const QString& destination_dir);

} // namespace norvale
