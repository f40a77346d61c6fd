/*
 * Reads the starter template index in a templates folder, checks each entry, loads its profile and
 * copies templates into a user profile library. load_starter_templates_from reads the index bytes
 * with read_index, parses them with parse_strict_json, builds each entry with read_entry in index
 * order and then refuses ids or names that repeat ignoring case. The find functions reload the
 * whole index on every call, and the create functions copy the found template's profile under a
 * free file name with its times cleared. Every failure of its own is a ProfileValidationError;
 * errors from loading a profile pass through unchanged.
 */
#include "profiles/starter_templates.h"

#include "diagnostics/customer_storage.h"
#include "diagnostics/resources.h"
#include "profiles/profile_file_names.h"
#include "profiles/profile_format.h"
#include "support/path_resolution.h"
#include "support/strict_json.h"
#include "support/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

[[noreturn]] void fail(const QString& message) {
    throw ProfileValidationError(message);
}

// Null when the key is absent; callers test the kind of the value themselves.
const JsonValue* member(const JsonValue& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The text is trimmed before the emptiness test, so a missing key, a non-string value and "  " all
// fail with the same message.
QString required_text(const JsonValue& entry, const char* key) {
    const JsonValue* value = member(entry, key);
    const QString text = value != nullptr && value->is_string()
                             ? from_json_string(value->get_ref<const std::string&>()).trimmed()
                             : QString();
    if (text.isEmpty()) {
        fail(u"Starter template field '"_s + QLatin1String(key) + u"' must be a non-empty string."_s);
    }
    return text;
}

// An empty array fails, and so does any item that is not a string or is blank after trimming; the
// items kept are trimmed.
QStringList required_text_list(const JsonValue& entry, const char* key) {
    const JsonValue* value = member(entry, key);
    if (value == nullptr || !value->is_array() || value->empty()) {
        fail(u"Starter template field '"_s + QLatin1String(key) + u"' must be a non-empty string list."_s);
    }
    QStringList items;
    for (const JsonValue& item : *value) {
        const QString text =
            item.is_string() ? from_json_string(item.get_ref<const std::string&>()).trimmed() : QString();
        if (text.isEmpty()) {
            fail(u"Starter template field '"_s + QLatin1String(key) + u"' contains an invalid value."_s);
        }
        items.append(text);
    }
    return items;
}

// The profile file resolved against the templates folder, or absent when it does not lie directly in it.
std::optional<QString> resolve_profile_file(const QString& templates_dir, const QString& profile_file) {
    // QDir::filePath returns an absolute `profile_file` unchanged, so an absolute path is judged
    // by the component test below like any other.
    const QString candidate = QDir(templates_dir).filePath(profile_file);
    const QStringList folder = resolved_path_components(templates_dir);
    const QStringList resolved = resolved_path_components(candidate);
    // The resolved file must have exactly one more component than the resolved folder and share
    // all of the folder's components, so "a.json" is accepted while "sub/a.json", with two extra
    // components, is refused.
    if (resolved.size() != folder.size() + 1 ||
        !std::equal(folder.cbegin(), folder.cend(), resolved.cbegin())) {
        return std::nullopt;
    }
    return resolved_absolute_path(candidate);
}

QByteArray read_index(const QString& index_path) {
    // Tested first so a missing index gets its own message instead of a read error.
    if (!QFileInfo::exists(index_path)) {
        fail(u"Starter template index is missing: "_s + QDir::toNativeSeparators(index_path));
    }
    QFile file(index_path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
    }
    // A failed open also leaves an error set, so open and read failures both end here.
    if (file.error() != QFileDevice::NoError) {
        fail(u"Unable to read starter template index '"_s + QDir::toNativeSeparators(index_path) + u"': "_s +
             file.errorString());
    }
    return bytes;
}

StarterProfileTemplate read_entry(const QString& templates_dir, const JsonValue& entry, std::size_t index) {
    if (!entry.is_object()) {
        fail(u"Starter template index entry %1 is not an object."_s.arg(index));
    }
    StarterProfileTemplate item;
    item.template_id = required_text(entry, "template_id");
    item.name = required_text(entry, "name");
    item.description = required_text(entry, "description");
    item.intended_use = required_text(entry, "intended_use");
    item.what_it_checks = required_text_list(entry, "what_it_checks");
    item.does_not_check = required_text_list(entry, "does_not_check");
    item.notes = required_text_list(entry, "notes");
    const JsonValue* file_value = member(entry, "profile_file");
    const QString profile_file = file_value != nullptr && file_value->is_string()
                                     ? from_json_string(file_value->get_ref<const std::string&>())
                                     : QString();
    // The blank test uses a trimmed copy, but the untrimmed text is what gets resolved.
    if (profile_file.trimmed().isEmpty()) {
        fail(u"Starter template field 'profile_file' must be a non-empty string."_s);
    }
    const auto resolved = resolve_profile_file(templates_dir, profile_file);
    if (!resolved) {
        fail(u"Starter template '"_s + item.template_id + u"' references an invalid profile path."_s);
    }
    item.profile_path = *resolved;
    // Errors from load_profile are not caught, so a broken template profile stops the whole index
    // load with its own error.
    item.profile = load_profile(item.profile_path);
    // An exact, case-sensitive comparison: the index name and the profile's name must match
    // character for character.
    if (item.profile.name != item.name) {
        fail(u"Starter template '"_s + item.template_id + u"' metadata name does not match profile name '"_s +
             item.profile.name + u"'."_s);
    }
    return item;
}

} // namespace

std::vector<StarterProfileTemplate> load_starter_templates_from(const QString& templates_dir) {
    const QString index_path = QDir(templates_dir).filePath(STARTER_TEMPLATE_INDEX_FILE_NAME);
    const StrictJsonResult parsed = parse_strict_json(read_index(index_path));
    if (parsed.problem) {
        fail(u"Starter template index JSON is malformed: "_s + describe_json_problem(*parsed.problem));
    }
    const JsonValue& root = parsed.document->value;
    if (!root.is_object()) {
        fail(u"Starter template index root must be an object."_s);
    }
    const JsonValue* entries = member(root, "templates");
    if (entries == nullptr || !entries->is_array() || entries->empty()) {
        fail(u"Starter template index must contain a non-empty 'templates' array."_s);
    }

    std::vector<StarterProfileTemplate> templates;
    // Entries are read in order and the first bad one stops the load; `i` is the zero-based
    // position named in its message.
    for (std::size_t i = 0; i < entries->size(); ++i) {
        templates.push_back(read_entry(templates_dir, entries->at(i), i));
    }

    // Ids and names are compared case-folded, so "Photos" and "photos" collide; this runs only
    // after every entry has loaded, so a broken entry is reported before any duplicate.
    QSet<QString> seen_ids;
    QSet<QString> seen_names;
    for (const StarterProfileTemplate& item : templates) {
        const QString id_key = fold_case(item.template_id);
        if (seen_ids.contains(id_key)) {
            fail(u"Duplicate starter template ID '"_s + item.template_id + u"'."_s);
        }
        const QString name_key = fold_case(item.name);
        if (seen_names.contains(name_key)) {
            fail(u"Duplicate starter template name '"_s + item.name + u"'."_s);
        }
        seen_ids.insert(id_key);
        seen_names.insert(name_key);
    }
    return templates;
}

std::vector<StarterProfileTemplate> load_starter_templates() {
    return load_starter_templates_from(starter_templates_dir());
}

StarterProfileTemplate find_starter_template_in(const QString& templates_dir, const QString& template_id) {
    // The loop holds a temporary vector for its whole run, so moving the found element out of it
    // is fine; the match is exact although duplicates were judged ignoring case.
    for (StarterProfileTemplate& item : load_starter_templates_from(templates_dir)) {
        if (item.template_id == template_id) {
            return std::move(item);
        }
    }
    fail(u"Unknown starter template ID '"_s + template_id + u"'."_s);
}

StarterProfileTemplate find_starter_template(const QString& template_id) {
    return find_starter_template_in(starter_templates_dir(), template_id);
}

namespace {

QString copy_template(const StarterProfileTemplate& item, const QString& profiles_dir,
                      const std::optional<QString>& base_name) {
    // The file stem comes from a non-blank `base_name`, else the profile id, else the template
    // name when the id is blank; safe_file_stem falls back to "starter-profile".
    QString source = item.profile.profile_id;
    if (base_name && !base_name->trimmed().isEmpty()) {
        source = *base_name;
    } else if (source.trimmed().isEmpty()) {
        source = item.name;
    }
    const QString stem = safe_file_stem(source, u"starter-profile"_s);
    const auto file_name = free_json_file_name(profiles_dir, stem);
    if (!file_name) {
        fail(u"Unable to allocate a unique user profile filename for starter template copy."_s);
    }
    JsonValue value = profile_to_dict(item.profile);
    // The times are cleared by nulling them in the dictionary form and reading the profile back
    // with profile_from_dict, rather than by editing the profile's fields.
    value["created_utc"] = nullptr;
    value["modified_utc"] = nullptr;
    const PackageProfile copy = profile_from_dict(value);
    const QString path = QDir(profiles_dir).filePath(*file_name);
    save_profile(copy, path);
    return path;
}

} // namespace

QString create_profile_from_template_in(const QString& templates_dir, const QString& profiles_dir,
                                        const QString& template_id, const std::optional<QString>& base_name) {
    return copy_template(find_starter_template_in(templates_dir, template_id), profiles_dir, base_name);
}

QString create_user_profile_from_template(const QString& template_id,
                                          const std::optional<QString>& base_name) {
    // The template is found before the user folder is looked up, so an unknown id is reported even
    // when that folder cannot be resolved; a FileSystemError from user_profiles_dir is rethrown as
    // ProfileIOError with the same message.
    const StarterProfileTemplate item = find_starter_template(template_id);
    QString profiles_dir;
    try {
        profiles_dir = user_profiles_dir();
    } catch (const FileSystemError& error) {
        throw ProfileIOError(error.message());
    }
    return copy_template(item, profiles_dir, base_name);
}

} // namespace norvale
