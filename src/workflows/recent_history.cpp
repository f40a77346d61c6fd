/*
 * Loads, repairs and saves the recent-history JSON file and provides pure helpers that return
 * updated copies of its lists. Loading runs the bytes through strict JSON parsing into per-field
 * readers that drop malformed, blank or repeated elements and stop at RECENT_LIST_LIMIT. Saving
 * serialises every field and writes the file atomically. Check entries count as repeats when
 * path_identity_key, a purely lexical normalisation, gives equal keys for both paths. Picker
 * locations are an ordered list of key/folder pairs, and their known keys come from
 * CATEGORY_NAMES.
 */
#include "workflows/recent_history.h"

#include "diagnostics/customer_storage.h"
#include "support/atomic_file.h"
#include "support/platform.h"
#include "support/strict_json.h"
#include "workflows/local_state_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Pairs a category with the key it is stored under in the file.
struct CategoryName {
    PickerCategory category;
    const char16_t* key;
};

// The one table both conversions search: a category absent here converts to an empty string, and
// an unknown key to no category.
constexpr std::array<CategoryName, 9> CATEGORY_NAMES = {{
    {PickerCategory::CheckPackageFolder, u"check.package_folder"},
    {PickerCategory::VerifyPackageFolder, u"verify.package_folder"},
    {PickerCategory::VerifySavedRecord, u"verify.saved_record"},
    {PickerCategory::CompareEarlierRecord, u"compare.earlier_record"},
    {PickerCategory::CompareNewerRecord, u"compare.newer_record"},
    {PickerCategory::CompareFolderA, u"compare.folder_a"},
    {PickerCategory::CompareFolderB, u"compare.folder_b"},
    {PickerCategory::ProfilesProfileFile, u"profiles.profile_file"},
    {PickerCategory::ExportsDestination, u"exports.destination"},
}};

// Trimmed text of a JSON string; absent for any other value.
std::optional<QString> text_of(const JsonValue& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return from_json_string(value.get<std::string>()).trimmed();
}

// Kept only when it is text that is not blank.
std::optional<QString> optional_text(const std::optional<QString>& value) {
    // Checks the trimmed text, so whitespace-only values become absent.
    if (!value || value->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return value->trimmed();
}

std::optional<QString> optional_text_of(const JsonValue& value) {
    return optional_text(text_of(value));
}

QStringList read_path_list(const JsonValue& object, const char* key) {
    QStringList items;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) {
        return items;
    }
    for (const JsonValue& element : *found) {
        const std::optional<QString> text = text_of(element);
        // Non-text, blank and exactly repeated elements are skipped and the first occurrence kept;
        // repeats are compared after trimming and case-sensitively, unlike check entries.
        if (!text || text->isEmpty() || items.contains(*text)) {
            continue;
        }
        items << *text;
        // The limit counts accepted items, not elements read, so skipped elements do not use it
        // up.
        if (items.size() == RECENT_LIST_LIMIT) {
            break;
        }
    }
    return items;
}

// A path member of a check entry: only text counts; anything else reads as a missing path.
QString entry_path(const JsonValue& value) {
    return text_of(value).value_or(QString());
}

// Accepts an object with named members or an array [package, profile, checked_at?, outcome?]; any
// other shape, or an entry lacking either path, is dropped.
std::optional<RecentCheckEntry> read_check_entry(const JsonValue& element) {
    RecentCheckEntry entry;
    if (element.is_object()) {
        // Missing members resolve to a static null value, which the readers treat as absent, so a
        // reference can be returned in every case.
        const auto member = [&](const char* key) -> const JsonValue& {
            static const JsonValue null_value;
            const auto found = element.find(key);
            return found == element.end() ? null_value : *found;
        };
        entry.package_path = entry_path(member("package_path"));
        // folder_path is read when package_path is missing, not text or blank.
        if (entry.package_path.isEmpty()) {
            entry.package_path = entry_path(member("folder_path"));
        }
        entry.profile_path = entry_path(member("profile_path"));
        entry.checked_at = optional_text_of(member("checked_at"));
        entry.outcome = optional_text_of(member("outcome"));
    } else if (element.is_array() && element.size() >= 2) {
        entry.package_path = entry_path(element[0]);
        entry.profile_path = entry_path(element[1]);
        if (element.size() > 2) {
            entry.checked_at = optional_text_of(element[2]);
        }
        if (element.size() > 3) {
            entry.outcome = optional_text_of(element[3]);
        }
    } else {
        return std::nullopt;
    }
    if (entry.package_path.isEmpty() || entry.profile_path.isEmpty()) {
        return std::nullopt;
    }
    return entry;
}

std::vector<RecentCheckEntry> read_recent_checks(const JsonValue& object) {
    std::vector<RecentCheckEntry> entries;
    const auto found = object.find("recent_checks");
    if (found == object.end() || !found->is_array()) {
        return entries;
    }
    for (const JsonValue& element : *found) {
        const std::optional<RecentCheckEntry> entry = read_check_entry(element);
        // Entries are newest first, so among several entries of one setup the first is kept; the
        // comparison uses the native path style.
        if (!entry || std::any_of(entries.begin(), entries.end(), [&](const RecentCheckEntry& accepted) {
                return same_recent_check_setup(accepted, *entry);
            })) {
            continue;
        }
        entries.push_back(*entry);
        if (entries.size() == RECENT_LIST_LIMIT) {
            break;
        }
    }
    return entries;
}

// Truth as a loosely typed reader sees it: false, null, zero, "" and empty containers are false.
bool read_truth(const JsonValue& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return false;
    }
    const JsonValue& value = *found;
    if (value.is_null()) {
        return false;
    }
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number_unsigned()) {
        return value.get<quint64>() != 0;
    }
    if (value.is_number_integer()) {
        return value.get<qint64>() != 0;
    }
    if (value.is_number_float()) {
        return value.get<double>() != 0.0;
    }
    if (value.is_string()) {
        return !value.get<std::string>().empty();
    }
    // Only arrays and objects reach here, and non-empty ones are true. Above, any non-empty string
    // is true, including "0" and "false".
    return !value.empty();
}

PickerLocations read_picker_locations(const JsonValue& object) {
    PickerLocations locations;
    const auto found = object.find("picker_locations");
    if (found == object.end() || !found->is_object()) {
        return locations;
    }
    for (auto member = found->begin(); member != found->end(); ++member) {
        const QString key = from_json_string(member.key()).trimmed();
        const std::optional<QString> folder = text_of(member.value());
        // Keys and folders are trimmed and blank ones skipped; a key repeated after trimming keeps
        // its first place but takes the later folder.
        if (key.isEmpty() || !folder || folder->isEmpty()) {
            continue;
        }
        locations = with_picker_location(locations, key, *folder);
    }
    return locations;
}

JsonValue path_array(const QStringList& items) {
    JsonValue array = JsonValue::array();
    for (const QString& item : items) {
        array.push_back(to_json_string(item));
    }
    return array;
}

JsonValue optional_json(const std::optional<QString>& value) {
    // Absent values are written as JSON null, which optional_text_of reads back as absent.
    return value ? JsonValue(to_json_string(*value)) : JsonValue(nullptr);
}

// Splits off what normalisation must keep untouched: a drive ("C:") or share ("\\server\share").
QString windows_drive(QString& text) {
    // Any text whose second character is a colon counts as a drive: "c:\a" splits into "c:" and
    // "\a".
    if (text.size() >= 2 && text.at(1) == u':') {
        QString drive = text.left(2);
        text.remove(0, 2);
        return drive;
    }
    // Exactly two leading backslashes start a share: "\\srv\data\x" splits into "\\srv\data" and
    // "\x"; a server with no share becomes the whole prefix.
    if (text.startsWith(u"\\\\"_s) && !text.startsWith(u"\\\\\\"_s)) {
        const qsizetype server_end = text.indexOf(u'\\', 2);
        if (server_end < 0) {
            QString drive = text;
            text.clear();
            return drive;
        }
        qsizetype share_end = text.indexOf(u'\\', server_end + 1);
        if (share_end < 0) {
            share_end = text.size();
        }
        QString drive = text.left(share_end);
        text.remove(0, share_end);
        return drive;
    }
    return {};
}

// Drops empty and "." parts and lets ".." cancel the previous name. In a relative path, leading
// ".." parts stay: "a/../../b" gives "..", "b". A rooted "/../b" gives just "b".
QStringList resolve_components(const QStringList& parts, bool rooted) {
    QStringList components;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == u"."_s) {
            continue;
        }
        if (part == u".."_s) {
            if (!components.isEmpty() && components.last() != u".."_s) {
                components.removeLast();
                continue;
            }
            if (rooted) {
                continue; // above the root is the root
            }
        }
        components << part;
    }
    return components;
}

} // namespace

QString to_string(PickerCategory category) {
    for (const CategoryName& name : CATEGORY_NAMES) {
        if (name.category == category) {
            return QString::fromUtf16(name.key);
        }
    }
    return {};
}

std::optional<PickerCategory> parse_picker_category(const QString& key) {
    for (const CategoryName& name : CATEGORY_NAMES) {
        // Key comparison is exact, so untrimmed or differently cased keys give no category.
        if (key == QStringView(name.key)) {
            return name.category;
        }
    }
    return std::nullopt;
}

std::optional<QString> picker_location(const RecentHistory& history, PickerCategory category) {
    const QString key = to_string(category);
    // Keys compare exactly, and the first matching pair wins.
    for (const auto& [stored_key, folder] : history.picker_locations) {
        if (stored_key == key) {
            return folder;
        }
    }
    return std::nullopt;
}

PickerLocations with_picker_location(const PickerLocations& locations, const QString& key,
                                     const QString& folder) {
    // Works on a copy, leaving the caller's list untouched; only the first pair with the key is
    // updated.
    PickerLocations updated = locations;
    for (auto& entry : updated) {
        if (entry.first == key) {
            entry.second = folder;
            return updated;
        }
    }
    updated.emplace_back(key, folder);
    return updated;
}

QStringList add_recent_path(const QStringList& items, const QString& value) {
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        return items;
    }
    // Example: adding a new value to a full list of eight drops the oldest, because the loop stops
    // once eight are collected.
    QStringList updated{text};
    for (const QString& item : items) {
        if (updated.size() == RECENT_LIST_LIMIT) {
            break;
        }
        if (item != text) {
            updated << item;
        }
    }
    return updated;
}

std::vector<RecentCheckEntry> add_recent_check_entry(const std::vector<RecentCheckEntry>& items,
                                                     const QString& package_path, const QString& profile_path,
                                                     const std::optional<QString>& checked_at,
                                                     const std::optional<QString>& outcome) {
    // Unlike add_recent_path, earlier entries are removed by setup comparison, so another spelling
    // of the same two paths is removed too.
    const RecentCheckEntry entry{package_path.trimmed(), profile_path.trimmed(), optional_text(checked_at),
                                 optional_text(outcome)};
    if (entry.package_path.isEmpty() || entry.profile_path.isEmpty()) {
        return items;
    }
    std::vector<RecentCheckEntry> updated{entry};
    for (const RecentCheckEntry& item : items) {
        if (updated.size() == RECENT_LIST_LIMIT) {
            break;
        }
        if (!same_recent_check_setup(item, entry)) {
            updated.push_back(item);
        }
    }
    return updated;
}

QString path_identity_key(const QString& path, PathKeyStyle style) {
    QString text = path.trimmed();
    if (style == PathKeyStyle::Windows) {
        text.replace(u'/', u'\\');
        QString prefix = windows_drive(text);
        // A remainder starting with a backslash is absolute, so ".." cannot climb past it and one
        // separator is kept after the prefix.
        const bool rooted = text.startsWith(u'\\');
        if (rooted) {
            prefix += u'\\';
        }
        const QStringList components = resolve_components(text.split(u'\\'), rooted);
        if (prefix.isEmpty() && components.isEmpty()) {
            return u"."_s;
        }
        // Lower-casing covers the drive or share prefix as well as the components.
        return (prefix + components.join(u'\\')).toLower();
    }
    // Exactly two leading slashes may mean something else to the system and are kept.
    const int leading =
        !text.startsWith(u'/') ? 0 : (text.startsWith(u"//"_s) && !text.startsWith(u"///"_s) ? 2 : 1);
    const QStringList components = resolve_components(text.split(u'/'), leading > 0);
    const QString joined = QString(leading, u'/') + components.join(u'/');
    return joined.isEmpty() ? u"."_s : joined;
}

bool same_recent_check_setup(const RecentCheckEntry& a, const RecentCheckEntry& b, PathKeyStyle style) {
    return path_identity_key(a.package_path, style) == path_identity_key(b.package_path, style) &&
           path_identity_key(a.profile_path, style) == path_identity_key(b.profile_path, style);
}

QString recent_history_path() {
    QString folder;
    // A file named directly takes precedence over both folder settings; only its parent folder is
    // created.
    if (const auto file = platform::env_trimmed("TOLVERN_HISTORY_PATH")) {
        create_folder_with_parents(QFileInfo(*file).absolutePath());
        return *file;
    }
    if (const auto dir = platform::env_trimmed("TOLVERN_HISTORY_DIR")) {
        folder = *dir;
    } else {
        folder = ensure_customer_app_data_root().root;
    }
    create_folder_with_parents(folder);
    return QDir(folder).filePath(RECENT_HISTORY_FILE_NAME);
}

// Any parse failure, or a top level that is not an object, gives the empty history. Otherwise each
// field is read on its own, so one bad field does not discard the rest.
RecentHistory recent_history_from_bytes(const QByteArray& bytes) {
    const StrictJsonResult parsed = parse_strict_json(bytes);
    if (!parsed.document || !parsed.document->value.is_object()) {
        return {};
    }
    const JsonValue& object = parsed.document->value;
    RecentHistory history;
    history.packages = read_path_list(object, "packages");
    history.profiles = read_path_list(object, "profiles");
    history.manifests = read_path_list(object, "manifests");
    history.export_dirs = read_path_list(object, "export_dirs");
    history.recent_checks = read_recent_checks(object);
    history.first_run_dismissed = read_truth(object, "first_run_dismissed");
    history.picker_locations = read_picker_locations(object);
    return history;
}

RecentHistory load_recent_history() {
    // Exceptions thrown while finding or reading the file end in the empty history, as does
    // content that is not a byte array.
    try {
        const LocalStateFileContent content =
            read_local_state_file(recent_history_path(), RECENT_HISTORY_MAX_BYTES);
        if (const auto* bytes = std::get_if<QByteArray>(&content)) {
            return recent_history_from_bytes(*bytes);
        }
    } catch (const std::exception&) {
        // Remembered paths are a convenience: whatever goes wrong, the window starts with none.
    }
    return {};
}

QByteArray recent_history_to_bytes(const RecentHistory& history) {
    // Every field is written even when empty, and absent check fields become null.
    JsonValue checks = JsonValue::array();
    for (const RecentCheckEntry& entry : history.recent_checks) {
        JsonValue item = JsonValue::object();
        item["package_path"] = to_json_string(entry.package_path);
        item["profile_path"] = to_json_string(entry.profile_path);
        item["checked_at"] = optional_json(entry.checked_at);
        item["outcome"] = optional_json(entry.outcome);
        checks.push_back(std::move(item));
    }
    JsonValue locations = JsonValue::object();
    for (const auto& [key, folder] : history.picker_locations) {
        locations[to_json_string(key)] = to_json_string(folder);
    }
    JsonValue object = JsonValue::object();
    object["packages"] = path_array(history.packages);
    object["profiles"] = path_array(history.profiles);
    object["manifests"] = path_array(history.manifests);
    object["export_dirs"] = path_array(history.export_dirs);
    object["recent_checks"] = std::move(checks);
    object["first_run_dismissed"] = history.first_run_dismissed;
    object["picker_locations"] = std::move(locations);
    return write_ordered_json(object, /*ascii_only=*/false, /*final_newline=*/true);
}

void save_recent_history(const RecentHistory& history) {
    AtomicWriteOptions options;
    // The file gets the platform's line ends instead of the line feeds in the bytes; errors from
    // the write are not caught here.
    options.native_line_endings = true;
    write_file_atomically(recent_history_path(), recent_history_to_bytes(history), options);
}

RecentHistory cleared_recent_activity(const RecentHistory& history) {
    // A fresh history empties every list and location; only first_run_dismissed carries over.
    RecentHistory cleared;
    cleared.first_run_dismissed = history.first_run_dismissed;
    return cleared;
}

} // namespace norvale
