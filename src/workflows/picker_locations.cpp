/*
 * Chooses the folder each file dialog opens in, and turns picked or exported paths into folders
 * worth remembering. Each start-folder function walks its own fallback chain in order. It begins
 * with the remembered location for its category, then, depending on the dialog, tries the page's
 * values and a dialog-specific folder, then the first existing Documents location. When none of
 * these exists it returns an empty string. remembered_folder drops a remembered location that no
 * longer exists and logs only its base name.
 */
#include "workflows/picker_locations.h"

#include "diagnostics/build_channel.h"
#include "diagnostics/customer_storage.h"
#include "diagnostics/log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

QString native_clean(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// An empty path is rejected before QFileInfo looks at it.
bool is_folder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The remembered folder of a category while it still exists; a vanished one is logged with `message`.
std::optional<QString> remembered_folder(const RecentHistory& history, PickerCategory category,
                                         const QString& message) {
    const std::optional<QString> remembered = picker_location(history, category);
    if (!remembered) {
        return std::nullopt;
    }
    if (is_folder(*remembered)) {
        return *remembered;
    }
    // Only the base name of the vanished folder is logged, not its full path; a remembered
    // /home/u/Old is logged as Old.
    log_info(message, u"picker_fallback"_s,
             {{u"picker_category"_s, to_string(category)},
              {u"remembered_basename"_s,
               QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(*remembered))).fileName()}});
    return std::nullopt;
}

// Returns the folder of the first value that names an existing folder or file, in the order given;
// blank or vanished values are skipped.
std::optional<QString> first_folder_of(std::initializer_list<QString> values) {
    for (const QString& value : values) {
        if (auto folder = folder_of_existing_path(value)) {
            return folder;
        }
    }
    return std::nullopt;
}

// Passes a folder through only when it is set and exists now.
std::optional<QString> existing_folder(const std::optional<QString>& folder) {
    if (folder && is_folder(*folder)) {
        return folder;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> folder_of_existing_path(const QString& value) {
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The cleaned path is what gets tested, and a folder is returned through native_clean of the
    // same trimmed text, so both use one cleaned form.
    const QFileInfo info(QDir::cleanPath(text));
    if (info.isDir()) {
        return native_clean(text);
    }
    // For a file the parent must also be a folder; an existing /data/run/report.csv gives
    // /data/run in native separators.
    if (info.isFile() && QFileInfo(info.path()).isDir()) {
        return QDir::toNativeSeparators(info.path());
    }
    return std::nullopt;
}

std::optional<QString> documents_fallback_dir() {
    // Locations are tried in the order QStandardPaths lists them.
    for (const QString& location : QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation)) {
        if (is_folder(location)) {
            return QDir::toNativeSeparators(location);
        }
    }
    return std::nullopt;
}

QString demo_package_folder() {
#ifdef Q_OS_WIN
    return u"C:/Temp/Selvane_Demo"_s;
#else
    return QDir(QDir::tempPath()).filePath(u"Selvane_Demo"_s);
#endif
}

std::optional<QString> picker_location_folder(const QString& selected_path, bool treat_as_file) {
    const QString text = selected_path.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QString cleaned = QDir::cleanPath(text);
    // With treat_as_file the parent is used whether or not the file exists; only that folder must
    // exist. For example, /data/out/new.csv gives /data/out when that folder exists.
    const QString folder = treat_as_file ? QFileInfo(cleaned).path() : cleaned;
    if (!is_folder(folder)) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(folder);
}

std::optional<QString> export_folder_of(const QString& destination) {
    const QString text = destination.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Unlike picker_location_folder, the parent is returned without checking that it exists.
    return QDir::toNativeSeparators(QFileInfo(QDir::cleanPath(text)).path());
}

QString package_picker_start_dir(const RecentHistory& history, PickerCategory category,
                                 const QString& current_value, const QString& peer_value,
                                 const PackagePickerFallbacks& fallbacks) {
    if (auto folder = remembered_folder(
            history, category, u"Package picker fallback used because remembered location is missing"_s)) {
        return *folder;
    }
    // Page values come before the fallbacks: the current field, then the peer field, then the
    // Check folder, the Verify folder and the last check root.
    if (auto folder = first_folder_of({current_value, peer_value, fallbacks.check_folder,
                                       fallbacks.verify_folder, fallbacks.last_check_root})) {
        return *folder;
    }
    // Recent packages are tried in their stored order; each may name a folder or a file inside
    // one.
    for (const QString& package : history.packages) {
        if (auto folder = folder_of_existing_path(package)) {
            return *folder;
        }
    }
    if (is_qa_or_local_build_channel()) {
        // Test builds open on the demo folder even when it cannot be made; the dialog copes.
        const QString demo = demo_package_folder();
        QDir().mkpath(demo);
        return demo;
    }
    return documents_fallback_dir().value_or(QString());
}

QString record_picker_start_dir(const RecentHistory& history, PickerCategory category,
                                const QString& current_value, const QString& peer_value) {
    if (auto folder = remembered_folder(
            history, category, u"Record picker fallback used because remembered location is missing"_s)) {
        return *folder;
    }
    if (auto folder = first_folder_of({current_value, peer_value})) {
        return *folder;
    }
    // The records folder under Documents is used only when it exists once the ensure call returns.
    if (auto folder = existing_folder(ensure_customer_records_documents_dir())) {
        return *folder;
    }
    return documents_fallback_dir().value_or(QString());
}

QString profile_picker_start_dir(const RecentHistory& history, const QString& current_value) {
    if (auto folder =
            remembered_folder(history, PickerCategory::ProfilesProfileFile,
                              u"Profile picker fallback used because remembered location is missing"_s)) {
        return *folder;
    }
    if (auto folder = folder_of_existing_path(current_value)) {
        return *folder;
    }
    try {
        // The profile folder is used only when it exists as a folder.
        if (const QString profiles = user_profiles_dir(); is_folder(profiles)) {
            return profiles;
        }
    } catch (const std::exception&) {
        // No profile library folder: fall through to Documents.
    }
    return documents_fallback_dir().value_or(QString());
}

QString export_picker_start_dir(const RecentHistory& history) {
    if (auto folder =
            remembered_folder(history, PickerCategory::ExportsDestination,
                              u"Export picker fallback used because remembered location is missing"_s)) {
        return *folder;
    }
    // Export dialogs skip page values: after the remembered location comes the reports folder
    // under Documents, if it exists.
    if (auto folder = existing_folder(ensure_customer_reports_documents_dir())) {
        return *folder;
    }
    return documents_fallback_dir().value_or(QString());
}

} // namespace norvale
