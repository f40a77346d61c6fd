/*
 * Gathers the profile files the library shows: the Check page's profile field, the recent profiles
 * and the ".json" files of three fixed folders. These are merged in that order, missing files are
 * dropped, and two spellings of one file are merged through `profile_path_identity`. Each
 * remaining path is loaded into a `ProfileLibraryEntry` that holds display text even when loading
 * fails. Entries whose folded names collide get a distinguishing second line. The file also holds
 * the text helpers for the purpose preview and the enabled rule count.
 */
#include "ui/profiles/profile_library.h"

#include "integrity/path_safety.h"
#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "profiles/profile_labels.h"
#include "support/fs_path.h"
#include "support/path_resolution.h"
#include "support/platform.h"
#include "support/text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

namespace fs = std::filesystem;

// `cleanPath` removes "." and ".." segments and doubled separators, so the folder paths compare
// cleanly in `profile_origin`.
QString joined(const QString& base, const QString& relative) {
    return QDir::cleanPath(QDir(base).filePath(relative));
}

struct FolderListing {
    QStringList files;
    bool readable = true;
};

// The folder's ".json" regular files (any letter case), sorted by folded file name. A missing folder
// lists nothing; one that exists but cannot be listed is reported as unreadable.
FolderListing list_profile_folder(const QString& folder) {
    FolderListing listing;
    const fs::path root = to_fs_path(folder);
    std::error_code ec;
    // A folder that does not exist lists nothing without being reported; any other error from the
    // existence check marks it unreadable.
    if (!fs::exists(root, ec)) {
        listing.readable = !ec || ec == std::errc::no_such_file_or_directory;
        return listing;
    }
    fs::directory_iterator it(root, ec);
    if (ec) {
        listing.readable = false;
        return listing;
    }
    std::vector<QString> names;
    // An error while advancing stops the listing and marks it unreadable; the files found before
    // the error are kept.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            listing.readable = false;
            break;
        }
        std::error_code type_ec;
        // Entries whose type cannot be read are skipped like folders and other non-regular files.
        if (!it->is_regular_file(type_ec) || type_ec) {
            continue;
        }
        const QString name = from_fs_path(it->path().filename());
        if (name.endsWith(u".json"_s, Qt::CaseInsensitive)) {
            names.push_back(name);
        }
    }
    if (ec) {
        listing.readable = false;
    }
    stable_sort_by_folded_text(names, [](const QString& name) { return name; });
    for (const QString& name : names) {
        // Paths are built from the folder string as given, not canonicalised; equality across
        // spellings is decided later by `profile_path_identity`.
        listing.files << QDir(folder).filePath(name);
    }
    return listing;
}

bool is_regular_file(const QString& path) {
    std::error_code ec;
    return fs::is_regular_file(to_fs_path(path), ec) && !ec;
}

QString stem_of(const QString& path) {
    // `completeBaseName` drops only the last suffix, so "a.b.json" gives "a.b".
    return QFileInfo(path).completeBaseName();
}

// Works for each optional rule type that has an `enabled` member; an absent rule counts as off.
bool is_rule_enabled(const auto& rule) {
    return rule.has_value() && rule->enabled;
}

} // namespace

std::vector<ProfileLibraryFolder> profile_library_folders() {
    const QString documents = platform::documents_dir();
    const QString local = platform::local_app_data_dir();
    return {
        {joined(documents, u"Selvane/Profiles"_s), u"My Profiles folder"_s},
        {joined(local, u"Selvane/profiles"_s), u"My Profiles folder"_s},
        {joined(local, u"Tolvern/profiles"_s), u"Tolvern profile storage"_s},
    };
}

QString profile_origin(const QString& path) {
    // The first containing folder wins. The first two folders share one label, so either of them
    // gives "My Profiles folder".
    for (const ProfileLibraryFolder& folder : profile_library_folders()) {
        if (classify_path_containment(path, folder.path) == ContainmentRelation::Inside) {
            return folder.label + u" · saved JSON profile"_s;
        }
    }
    return u"External JSON file"_s;
}

QString profile_path_identity(const QString& path) {
    const QStringList components = resolved_path_components(path);
    QString key = components.join(u'/');
#ifdef Q_OS_WIN
    // Case is folded only on Windows, where the file system ignores case; elsewhere paths
    // differing in case stay separate entries.
    key = fold_case(key);
#endif
    return key;
}

ProfileLibraryScan scan_profile_library(const QString& check_profile_field,
                                        const QStringList& recent_profiles) {
    QStringList candidates;
    const QString field = check_profile_field.trimmed();
    if (!field.isEmpty()) {
        candidates << field;
    }
    // This check catches only exact string repeats; other spellings of the same file are merged
    // further down.
    for (const QString& recent : recent_profiles) {
        if (!candidates.contains(recent)) {
            candidates << recent;
        }
    }
    ProfileLibraryScan scan;
    for (const ProfileLibraryFolder& folder : profile_library_folders()) {
        const FolderListing listing = list_profile_folder(folder.path);
        if (!listing.readable) {
            scan.unreadable_folders << QDir::toNativeSeparators(folder.path);
        }
        candidates << listing.files;
    }
    std::set<QString> seen;
    // The first occurrence decides the spelling kept. Example: a file named in the Check field and
    // also listed in a library folder keeps the Check field spelling and its position. Blank and
    // missing candidates are skipped.
    for (const QString& candidate : candidates) {
        if (candidate.trimmed().isEmpty() || !is_regular_file(candidate)) {
            continue;
        }
        if (seen.insert(profile_path_identity(candidate)).second) {
            scan.paths << candidate;
        }
    }
    return scan;
}

QString ProfileLibraryEntry::purpose_preview() const {
    return profile_purpose_preview(description);
}

QString ProfileLibraryEntry::tool_tip() const {
    // The multi-argument `arg` fills all placeholders in one pass, so a "%1" inside a name or
    // description is not expanded again.
    return u"%1\n%2\nEnabled checks:\n%3\nOrigin: %4\nSaved location: %5"_s.arg(name, description,
                                                                                rules_summary, origin, path);
}

QString ProfileLibraryEntry::search_text() const {
    // Compared with `contains` as given by `apply_search`, so callers pass the query already
    // case-folded.
    return fold_case(u"%1\n%2\n%3\n%4\n%5"_s.arg(name, description, rules_summary, origin, path));
}

ProfileLibraryEntry load_profile_library_entry(const QString& path) {
    ProfileLibraryEntry entry;
    entry.path = path;
    entry.origin = profile_origin(path);
    entry.secondary_line = entry.origin;
    try {
        PackageProfile profile = load_profile(path);
        entry.name = profile.name;
        const QString description = profile.description.value_or(QString()).trimmed();
        // Only a description that is blank after trimming is replaced; otherwise the original text
        // is kept, untrimmed.
        entry.description = description.isEmpty() ? NO_DESCRIPTION_PROVIDED : *profile.description;
        entry.rules_summary = profile_rules_summary(profile.rules);
        entry.profile = std::move(profile);
    } catch (const Error& error) {
        entry.error = error.message();
    } catch (const std::exception& error) {
        entry.error = QString::fromLocal8Bit(error.what());
    }
    // A failed load is named after the file's stem, and that name also takes part in the same-name
    // check of `build_profile_library`.
    if (!entry.loaded()) {
        entry.name = stem_of(path);
        entry.description = u"Profile could not be loaded"_s;
        entry.rules_summary = u"Unavailable"_s;
    }
    return entry;
}

std::vector<ProfileLibraryEntry> build_profile_library(const QStringList& paths) {
    std::vector<ProfileLibraryEntry> entries;
    entries.reserve(static_cast<std::size_t>(paths.size()));
    // Counted on folded names, so "Photos" and "photos" collide. Such entries then read "Same name
    // · folder A · photos", with the parent folder's name and the file stem.
    std::map<QString, int> name_counts;
    for (const QString& path : paths) {
        entries.push_back(load_profile_library_entry(path));
        ++name_counts[fold_case(entries.back().name)];
    }
    for (ProfileLibraryEntry& entry : entries) {
        if (name_counts[fold_case(entry.name)] > 1) {
            const QFileInfo info(entry.path);
            entry.secondary_line =
                u"Same name · folder %1 · %2"_s.arg(info.absoluteDir().dirName(), info.completeBaseName());
        }
    }
    return entries;
}

QString profile_purpose_preview(const QString& description) {
    const QString text = description.trimmed();
    // Example: a 150-character text whose last blank in the first 117 characters is at index 110
    // is cut to 110 characters. Trailing ",;:." and blanks are then stripped and "..." is added,
    // so the result never exceeds 120 characters.
    if (text.size() <= 120) {
        return text;
    }
    QString cut = text.left(117);
    const qsizetype space = cut.lastIndexOf(u' ');
    // With no blank after the first character, the hard 117-character cut stays.
    if (space > 0) {
        cut.truncate(space);
    }
    static const QString trailing = u" \t\n\r,;:."_s;
    while (!cut.isEmpty() && (trailing.contains(cut.back()) || cut.back().isSpace())) {
        cut.chop(1);
    }
    return cut + u"..."_s;
}

int enabled_rule_count(const ProfileRules& rules) {
    // Thirteen rules are counted; a rule added to `ProfileRules` is not counted unless it is
    // listed here.
    const bool enabled[] = {
        is_rule_enabled(rules.required_files),       is_rule_enabled(rules.required_folders),
        is_rule_enabled(rules.min_total_file_count), is_rule_enabled(rules.max_total_file_count),
        is_rule_enabled(rules.allowed_extensions),   is_rule_enabled(rules.forbidden_extensions),
        is_rule_enabled(rules.required_extensions),  is_rule_enabled(rules.min_file_size),
        is_rule_enabled(rules.max_file_size),        is_rule_enabled(rules.empty_file),
        is_rule_enabled(rules.filename_validation),  is_rule_enabled(rules.sequence_validation),
        is_rule_enabled(rules.duplicate_content),
    };
    return static_cast<int>(std::ranges::count(enabled, true));
}

} // namespace norvale
