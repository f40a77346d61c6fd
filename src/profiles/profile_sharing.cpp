/*
 * Exports and imports single profile files between a chosen location and a profile library folder,
 * and turns every failure into a ProfileSharingError through fail. Export loads the source with
 * load_profile and writes it with save_profile, so the output is rewritten by the same code that
 * reads it. Import loads the source, then scans the folder's .json files with json_files_in and
 * library_file_with_id for another loadable profile whose id matches ignoring case. The conflict
 * mode then refuses, reuses that file's path, or renames the profile with free_copy_id. The
 * source's resolved absolute path travels down as source_key, so a source that already lies in the
 * folder is never its own conflict.
 */
#include "profiles/profile_sharing.h"

#include "profiles/profile_file_names.h"
#include "profiles/profile_format.h"
#include "support/fs_path.h"
#include "support/path_resolution.h"
#include "support/text.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <vector>

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace norvale {

namespace {

// Being noreturn lets callers such as free_copy_id end after a call to fail without a return
// statement.
[[noreturn]] void fail(const QString& message) {
    throw ProfileSharingError(message);
}

// The .json files directly in `folder`, in the order of their case-folded names.
std::vector<QString> json_files_in(const QString& folder) {
    std::vector<QString> names;
    const QDir dir(folder);
    // The Hidden and System flags keep such files in the listing; the suffix is compared
    // case-folded, so "A.JSON" counts as well as "a.json".
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (info.isFile() && fold_case(info.suffix()) == u"json"_s) {
            names.push_back(info.fileName());
        }
    }
    // Sorting bare names before joining them to the folder makes the order depend on file names
    // only; the sort is stable, so names that fold equal keep their listing order.
    stable_sort_by_folded_text(names, [](const QString& name) { return name; });
    for (QString& name : names) {
        name = dir.filePath(name);
    }
    return names;
}

// The loadable library file in `folder` whose profile id equals `profile_id` ignoring case, other than
// the file at `source_key`.
std::optional<QString> library_file_with_id(const QString& folder, const QString& profile_id,
                                            const QString& source_key) {
    for (const QString& existing_path : json_files_in(folder)) {
        // A library file whose resolved path equals source_key is the source itself, so it is
        // skipped and an import from inside the library does not report itself.
        if (resolved_absolute_path(existing_path) == source_key) {
            continue;
        }
        try {
            // Every candidate file is fully loaded, and the first match in sorted name order is
            // returned.
            if (equals_folded(load_profile(existing_path).profile_id, profile_id)) {
                return existing_path;
            }
        } catch (const ProfileError&) {
            // A library file that does not load cannot hold the id.
        }
    }
    return std::nullopt;
}

// "<id>-copy", then "<id>-copy-2" and on, the first that no library profile holds and the id pattern
// accepts (the id is shortened to leave room for the suffix).
QString free_copy_id(const QString& folder, const QString& profile_id, const QString& source_key) {
    // At most 9999 candidates are tried; each try rescans the folder and loads every library file
    // again.
    for (int n = 1; n < 10000; ++n) {
        const QString suffix = n == 1 ? u"-copy"_s : u"-copy-%1"_s.arg(n);
        // The id is cut so the result has at most 128 characters: a 130-character id with "-copy"
        // (5 characters) keeps 123 of them, and with "-copy-2" (7) keeps 121; a shorter id is kept
        // whole.
        const QString candidate = profile_id.left(128 - suffix.size()) + suffix;
        if (is_valid_profile_id(candidate) && !library_file_with_id(folder, candidate, source_key)) {
            return candidate;
        }
    }
    // Reached only when every candidate from "-copy" to "-copy-9999" is taken or refused by
    // is_valid_profile_id.
    fail(u"Unable to allocate a unique profile id for the imported copy."_s);
}

} // namespace

std::optional<QString> library_profile_with_same_id(const QString& source_profile_path,
                                                    const QString& destination_dir) {
    // A source that does not load yields nothing rather than an error; only ProfileError is
    // caught.
    try {
        return library_file_with_id(destination_dir, load_profile(source_profile_path).profile_id,
                                    resolved_absolute_path(source_profile_path));
    } catch (const ProfileError&) {
        return std::nullopt;
    }
}

QString export_profile_for_sharing(const QString& source_profile_path, const QString& destination,
                                   bool overwrite) {
    if (!QFileInfo(source_profile_path).isFile()) {
        fail(u"Selected profile file is invalid or missing."_s);
    }
    const QFileInfo target(destination);
    if (target.isDir()) {
        fail(u"Profile export destination '"_s + QDir::toNativeSeparators(destination) +
             u"' is a directory."_s);
    }
    // isSymLink is tested as well because exists() is false for a link whose target is missing,
    // and such a link is still something an export would replace.
    if ((target.exists() || target.isSymLink()) && !overwrite) {
        fail(u"Profile export destination '"_s + QDir::toNativeSeparators(destination) +
             u"' already exists and overwrite is disabled."_s);
    }
    try {
        // Load errors and save errors both arrive as ProfileError and are reported with the same
        // "Profile export failed" prefix.
        save_profile(load_profile(source_profile_path), destination);
    } catch (const ProfileError& error) {
        fail(u"Profile export failed: "_s + error.message());
    }
    // The returned path is built from `destination` as given, not from where save_profile ends up
    // writing.
    return target.absoluteFilePath();
}

ImportedProfileResult import_profile_for_sharing(const QString& source_profile_path,
                                                 const QString& destination_dir,
                                                 ImportIdConflict on_conflict) {
    if (!QFileInfo(source_profile_path).isFile()) {
        fail(u"Selected import file is invalid or missing."_s);
    }
    std::error_code ec;
    // The error_code form reports failures instead of throwing; a folder that already exists is
    // not an error.
    fs::create_directories(to_fs_path(destination_dir), ec);
    if (ec) {
        fail(u"Unable to prepare destination profile folder: "_s + QString::fromStdString(ec.message()) +
             u": '"_s + QDir::toNativeSeparators(destination_dir) + u"'"_s);
    }
    // Checked after creation because the scan and the save below need `destination_dir` to be a
    // folder.
    if (!QFileInfo(destination_dir).isDir()) {
        fail(u"Destination profile folder is invalid."_s);
    }

    PackageProfile profile;
    try {
        profile = load_profile(source_profile_path);
    } catch (const ProfileError& error) {
        fail(u"Profile import failed: "_s + error.message());
    }

    const QString source_key = resolved_absolute_path(source_profile_path);
    std::optional<QString> replaced;
    // A conflict needs another file in the folder that loads and holds the id ignoring case;
    // unloadable files never conflict.
    if (const auto existing = library_file_with_id(destination_dir, profile.profile_id, source_key)) {
        switch (on_conflict) {
        case ImportIdConflict::Refuse:
            // fail throws, so this case never falls through into Replace.
            fail(u"Profile import failed: another profile with the same profile_id already exists in your "
                 u"profile library."_s);
        case ImportIdConflict::Replace:
            replaced = existing;
            break;
        case ImportIdConflict::Copy:
            // Only the id is made unique; " (copy)" is appended to the name once, and the new name
            // may still match another profile's name.
            profile.profile_id = free_copy_id(destination_dir, profile.profile_id, source_key);
            profile.name = profile.name + u" (copy)"_s;
            break;
        }
    }

    QString destination;
    // Replace writes over the conflicting file at its existing path, keeping that file's name.
    if (replaced) {
        destination = *replaced;
    } else {
        // The file name comes from the id unless the id is blank, then from the name;
        // safe_file_stem uses "imported-profile" as its fallback.
        const QString source_stem =
            profile.profile_id.trimmed().isEmpty() ? profile.name : profile.profile_id;
        const auto file_name =
            free_json_file_name(destination_dir, safe_file_stem(source_stem, u"imported-profile"_s));
        if (!file_name) {
            fail(u"Unable to allocate a unique profile filename for import."_s);
        }
        destination = QDir(destination_dir).filePath(*file_name);
    }
    try {
        save_profile(profile, destination);
    } catch (const ProfileError& error) {
        fail(u"Profile import failed: "_s + error.message());
    }
    // The result carries the id and name as saved, so after Copy they are the renamed values.
    return ImportedProfileResult{QFileInfo(destination).absoluteFilePath(), profile.profile_id, profile.name};
}

} // namespace norvale
