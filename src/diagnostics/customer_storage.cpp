/*
 * Finds and prepares the folders where customer data lives: an application-data root under the
 * local app-data folder, and Records, Reports and Profiles folders under Documents. A legacy-named
 * root is taken over by copying its tree, and the old tree is left in place. Profiles prefer the
 * Documents folder, which is seeded once from the app-data profiles folder while it is still
 * empty. Every call checks the disk again, so each function may create folders as a side effect.
 */
#include "diagnostics/customer_storage.h"

#include "support/error.h"
#include "support/fs_path.h"
#include "support/platform.h"

#include <QDir>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace norvale {
namespace {

const QString kRootName = u"Selvane"_s;
const QString kLegacyRootName = u"Tolvern"_s;
const QString kProfilesName = u"profiles"_s;

QString join(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

QString describe(const std::error_code& ec, const fs::path& path) {
    return u"%1: '%2'"_s.arg(QString::fromStdString(ec.message()), from_fs_path(path));
}

bool is_folder(const QString& path) {
    std::error_code ec;
    return fs::is_directory(to_fs_path(path), ec);
}

// Creates the folder with its parents; returns the OS error text on failure.
std::optional<QString> create_folder(const QString& path) {
    std::error_code ec;
    const fs::path target = to_fs_path(path);
    fs::create_directories(target, ec);
    if (ec) {
        return describe(ec, target);
    }
    // Checked again so that success means a folder really exists at the path; a path that is
    // something else is reported as not_a_directory.
    if (!fs::is_directory(target, ec)) {
        return describe(std::make_error_code(std::errc::not_a_directory), target);
    }
    return std::nullopt;
}

// Overwrites any existing target, then copies the source's modification time onto it; a copy whose
// time could not be set still returns false with `ec` set.
bool copy_file_with_times(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        return false;
    }
    const auto modified = fs::last_write_time(from, ec);
    if (!ec) {
        fs::last_write_time(to, modified, ec);
    }
    return !ec;
}

// Copies a whole tree, following links. Carries on past failures and returns them all,
// so a partial copy still reports every file it could not copy.
QStringList copy_tree(const fs::path& from, const fs::path& to) {
    QStringList failures;
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec || !fs::is_directory(to, ec)) {
        failures << describe(ec ? ec : std::make_error_code(std::errc::not_a_directory), to);
        return failures;
    }
    fs::permissions(to, fs::status(from, ec).permissions(), ec);
    fs::directory_iterator it(from, ec);
    if (ec) {
        failures << describe(ec, from);
        return failures;
    }
    // Errors on single entries are collected and the loop goes on; an error from advancing the
    // listing is reported once after the loop.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const fs::path source = it->path();
        const fs::path target = to / source.filename();
        std::error_code entry_ec;
        // is_directory follows links, so a link to a folder is copied as a whole tree.
        if (fs::is_directory(source, entry_ec)) {
            failures << copy_tree(source, target);
        } else if (!copy_file_with_times(source, target, entry_ec)) {
            failures << describe(entry_ec, source);
        }
    }
    if (ec) {
        failures << describe(ec, from);
    }
    return failures;
}

// Documents/Selvane, or a named subfolder under it; create_folder returns error text, so a value
// there means failure and the result is absent.
std::optional<QString> documents_folder(const QString& subfolder) {
    QString target = join(platform::documents_dir(), kRootName);
    if (!subfolder.isEmpty()) {
        target = join(target, subfolder);
    }
    if (create_folder(target)) {
        return std::nullopt;
    }
    return target;
}

} // namespace

// Checked in order: an existing Selvane root is used as is, else a Tolvern root is copied into a
// new Selvane root, else an empty root is created. The root path is returned in every case.
StorageRootResult ensure_customer_app_data_root() {
    const QString base = platform::local_app_data_dir();
    const QString root = join(base, kRootName);
    if (is_folder(root)) {
        return {root, u"existing_selvane"_s, std::nullopt, std::nullopt};
    }
    const QString legacy = join(base, kLegacyRootName);
    if (is_folder(legacy)) {
        const QStringList failures = copy_tree(to_fs_path(legacy), to_fs_path(root));
        if (failures.isEmpty()) {
            return {root, u"migrated_from_legacy"_s, legacy, std::nullopt};
        }
        create_folder(root); // best effort; a failure here changes nothing about the report
        return {root, u"migration_failed"_s, legacy, failures.join(u"; "_s)};
    }
    if (const auto error = create_folder(root)) {
        return {root, u"create_failed"_s, std::nullopt, error};
    }
    return {root, u"created_selvane"_s, std::nullopt, std::nullopt};
}

std::optional<QString> ensure_profiles_dir() {
    const QString profiles = join(ensure_customer_app_data_root().root, kProfilesName);
    if (create_folder(profiles)) {
        return std::nullopt;
    }
    return profiles;
}

std::optional<QString> ensure_customer_records_documents_dir() {
    return documents_folder(u"Records"_s);
}
std::optional<QString> ensure_customer_reports_documents_dir() {
    return documents_folder(u"Reports"_s);
}
std::optional<QString> ensure_customer_profiles_documents_dir() {
    return documents_folder(u"Profiles"_s);
}

// Returns the Documents profiles folder whenever it exists or can be made, whether or not anything
// was copied; absent only when it cannot be created.
std::optional<QString> migrate_legacy_profiles_to_documents_if_needed() {
    const auto destination = ensure_customer_profiles_documents_dir();
    if (!destination) {
        return std::nullopt;
    }
    const fs::path target = to_fs_path(*destination);
    std::error_code ec;
    fs::directory_iterator listing(target, ec);
    if (ec || listing != fs::directory_iterator()) {
        return destination; // unreadable, or holds anything at all: leave it alone
    }
    const QString source_folder = join(ensure_customer_app_data_root().root, kProfilesName);
    if (!is_folder(source_folder)) {
        return destination;
    }
    fs::directory_iterator it(to_fs_path(source_folder), ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        // Only top-level regular files are copied; subfolders are skipped.
        if (!it->is_regular_file(entry_ec)) {
            continue;
        }
        const fs::path copy = target / it->path().filename();
        // symlink_status does not follow links, so even a dangling link of that name keeps the
        // existing entry.
        if (fs::exists(fs::symlink_status(copy, entry_ec))) {
            continue;
        }
        copy_file_with_times(it->path(), copy, entry_ec); // a failed copy skips this file only
    }
    return destination;
}

// The Documents folder wins whenever it can be created; otherwise the app-data profiles folder is
// used, and if that fails the same path is tried once more before throwing.
QString user_profiles_dir() {
    if (const auto adopted = migrate_legacy_profiles_to_documents_if_needed()) {
        return *adopted;
    }
    if (const auto profiles = ensure_profiles_dir()) {
        return *profiles;
    }
    const QString fallback = join(ensure_customer_app_data_root().root, kProfilesName);
    std::error_code ec;
    fs::create_directories(to_fs_path(fallback), ec);
    if (ec || !is_folder(fallback)) {
        throw FileSystemError(
            u"Unable to create the profiles folder: "_s + describe(ec, to_fs_path(fallback)), ec.value());
    }
    return fallback;
}

} // namespace norvale
