#pragma once

#include "profiles/profile_model.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvale {

inline const QString NO_DESCRIPTION_PROVIDED = QStringLiteral("No description provided.");

// One folder the library looks into, with the origin label of the profiles found there.
struct ProfileLibraryFolder {
    QString path;
    QString label;
};

// Documents + "Selvane/Profiles", local application data + "Selvane/profiles" and + "Tolvern/profiles",
// in the order in which they are searched and matched.
std::vector<ProfileLibraryFolder> profile_library_folders();

// "{label} · saved JSON profile" for a path inside one of the library folders, else "External JSON file".
QString profile_origin(const QString& path);

// The key under which two spellings of one file are the same library entry: absolute, links followed as
// far as the path exists, "." and ".." removed; case-folded where the file system ignores case.
QString profile_path_identity(const QString& path);

struct ProfileLibraryScan {
    QStringList paths;              // existing regular files, first occurrence kept
    QStringList unreadable_folders; // library folders that exist but could not be listed
};

// The library's candidates in order: the Check page's profile field (trimmed), the recent profiles, then
// the ".json" files of each library folder sorted by folded file name.
ProfileLibraryScan scan_profile_library(const QString& check_profile_field,
                                        const QStringList& recent_profiles);

// Everything the library shows about one path.
struct ProfileLibraryEntry {
    QString path;
    QString name;
    QString description; // "Profile could not be loaded" when it failed
    QString rules_summary;
    QString origin;
    QString secondary_line; // the origin, or the "Same name" line when names collide
    std::optional<PackageProfile> profile;
    QString error; // the reader's message when the profile failed to load

    bool loaded() const { return profile.has_value(); }
    QString purpose_preview() const;
    QString tool_tip() const;
    // Case-folded text that a search query must occur in.
    QString search_text() const;
};

ProfileLibraryEntry load_profile_library_entry(const QString& path);
// One entry per path; entries that share a name (case-folded) get the "Same name" secondary line.
std::vector<ProfileLibraryEntry> build_profile_library(const QStringList& paths);

// The description trimmed; above 120 characters cut to 117, back to the last blank, trailing ",;:." and
// blanks removed and "..." appended.
QString profile_purpose_preview(const QString& description);

// The number of the profile's rules that are present and enabled.
int enabled_rule_count(const ProfileRules& rules);

} // namespace norvale
