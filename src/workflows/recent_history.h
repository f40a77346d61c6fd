#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace norvale {

inline const QString RECENT_HISTORY_FILE_NAME = QStringLiteral("recent_history.json");

// Every list of the history keeps at most this many elements, newest first.
inline constexpr int RECENT_LIST_LIMIT = 8;

// One completed check setup. The window writes `checked_at` as UTC ISO 8601 with whole seconds and
// "+00:00", and `outcome` as "PASS", "PASS WITH WARNINGS" or "FAIL".
struct RecentCheckEntry {
    QString package_path;
    QString profile_path;
    std::optional<QString> checked_at;
    std::optional<QString> outcome;

    bool operator==(const RecentCheckEntry&) const = default;
};

// Last folder per picker category, in the order the keys were first stored. Keys the application does
// not know are kept and written back.
using PickerLocations = std::vector<std::pair<QString, QString>>;

// What the user worked with on this machine. Replaced whole on every change.
struct RecentHistory {
    QStringList packages;
    QStringList profiles;
    QStringList manifests;
    QStringList export_dirs;
    bool first_run_dismissed = false;
    PickerLocations picker_locations;
    std::vector<RecentCheckEntry> recent_checks;

    bool operator==(const RecentHistory&) const = default;
};

// The kinds of file dialog that remember where the user last picked something.
enum class PickerCategory {
    CheckPackageFolder,
    VerifyPackageFolder,
    VerifySavedRecord,
    CompareEarlierRecord,
    CompareNewerRecord,
    CompareFolderA,
    CompareFolderB,
    ProfilesProfileFile,
    ExportsDestination,
};

// "check.package_folder", "verify.package_folder", "verify.saved_record", "compare.earlier_record",
// "compare.newer_record", "compare.folder_a", "compare.folder_b", "profiles.profile_file",
// "exports.destination".
QString to_string(PickerCategory category);
std::optional<PickerCategory> parse_picker_category(const QString& key);

// The stored folder of a category, if any.
std::optional<QString> picker_location(const RecentHistory& history, PickerCategory category);

// The map with `folder` stored under `key`: an existing key keeps its place, a new one goes last.
PickerLocations with_picker_location(const PickerLocations& locations, const QString& key,
                                     const QString& folder);

// The trimmed value in front, then the earlier elements not exactly equal to it, at most 8. An empty
// value leaves the list unchanged.
QStringList add_recent_path(const QStringList& items, const QString& value);

// The new entry in front (trimmed; blank `checked_at`/`outcome` become absent), every earlier entry of
// the same setup removed, at most 8. An empty folder or profile leaves the list unchanged.
std::vector<RecentCheckEntry> add_recent_check_entry(const std::vector<RecentCheckEntry>& items,
                                                     const QString& package_path, const QString& profile_path,
                                                     const std::optional<QString>& checked_at,
                                                     const std::optional<QString>& outcome);

// How a path is spelled on the system whose rules decide whether two spellings are one folder.
enum class PathKeyStyle { Windows, Posix };
#ifdef Q_OS_WIN
inline constexpr PathKeyStyle NATIVE_PATH_KEY_STYLE = PathKeyStyle::Windows;
#else
inline constexpr PathKeyStyle NATIVE_PATH_KEY_STYLE = PathKeyStyle::Posix;
#endif

// The comparison key of a path: trimmed and normalised lexically (repeated separators collapsed, "." and
// ".." resolved). Windows style also turns "/" into "\" and lower-cases, as the file system there ignores
// case; POSIX style keeps case and backslashes, which are ordinary name characters there.
QString path_identity_key(const QString& path, PathKeyStyle style = NATIVE_PATH_KEY_STYLE);

// Two check entries are the same setup when both keys are equal.
bool same_recent_check_setup(const RecentCheckEntry& a, const RecentCheckEntry& b,
                             PathKeyStyle style = NATIVE_PATH_KEY_STYLE);

// The history file: TOLVERN_HISTORY_PATH, else "recent_history.json" in TOLVERN_HISTORY_DIR, else in the
// application data root. The folder is created when missing (a failure shows when the file is written).
QString recent_history_path();

// The file holds a few dozen paths; a larger one is not ours and reads as unreadable.
inline constexpr qint64 RECENT_HISTORY_MAX_BYTES = qint64{4} * 1024 * 1024;

// Reads the history. Never fails: a missing, unreadable or malformed file gives the empty history, and
// malformed elements are dropped.
RecentHistory load_recent_history();

// The history that `bytes` (at most RECENT_HISTORY_MAX_BYTES) hold, with the same repairs as
// load_recent_history.
RecentHistory recent_history_from_bytes(const QByteArray& bytes);

// The file's bytes with line feeds (the file itself gets the platform's line ends).
QByteArray recent_history_to_bytes(const RecentHistory& history);

// Writes the whole file in one step. Throws FileSystemError.
void save_recent_history(const RecentHistory& history);

// The history after "Clear Recent Activity": every list and location emptied, the Getting Started
// choice kept.
RecentHistory cleared_recent_activity(const RecentHistory& history);

} // namespace norvale
