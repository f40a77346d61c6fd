/*
 * Reads and writes the JSON preference file that holds the guidance-text preference and,
 * optionally, a support address. For guidance, the path is read by read_local_state_file and then
 * checked strictly by user_settings_from_bytes, which throws UserSettingsError on bad content.
 * Saving reads the existing object first so other keys survive, then writes the whole file
 * atomically. The support address is read on a separate route that never throws and falls back to
 * the built-in address.
 */
#include "workflows/user_settings.h"

#include "diagnostics/customer_storage.h"
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "support/atomic_file.h"
#include "support/platform.h"
#include "support/strict_json.h"
#include "workflows/local_state_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const std::string GUIDANCE_KEY = "show_guidance_text";
const std::string SUPPORT_EMAIL_KEY = "support_email";

// Marked noreturn so that read_settings_object can go on to std::get<QByteArray> once the missing
// and unreadable cases are handled.
[[noreturn]] void fail_read(const QString& error) {
    throw UserSettingsError(u"Unable to read saved settings: "_s + error);
}

// The stored object, or absent when there is no file.
std::optional<JsonValue> read_settings_object(const QString& path) {
    const LocalStateFileContent content = read_local_state_file(path, USER_SETTINGS_MAX_BYTES);
    if (std::holds_alternative<LocalStateFileMissing>(content)) {
        return std::nullopt;
    }
    if (const auto* unreadable = std::get_if<LocalStateFileUnreadable>(&content)) {
        fail_read(unreadable->error);
    }
    return user_settings_from_bytes(std::get<QByteArray>(content));
}

// The atomic writer words a failed clean-up as its own sentence; this file words it as a clause.
QString save_failure_text(const AtomicWriteError& error) {
    // A zero cleanup error means only the write failed, so its message is used as it is.
    if (error.cleanup_os_error() == 0) {
        return error.message();
    }
    const QString cleanup_text = os_error_text(error.cleanup_os_error());
    QString main_text = error.message();
    const QString sentence = u". Temporary file cleanup also failed: "_s + cleanup_text;
    // Example: "Write failed. Temporary file cleanup also failed: E" becomes "Write failed;
    // temporary file cleanup also failed: E". A message without that ending keeps its whole text,
    // and the clause is appended.
    if (main_text.endsWith(sentence)) {
        main_text.chop(sentence.size());
    }
    return main_text + u"; temporary file cleanup also failed: "_s + cleanup_text;
}

// One "@" between two runs without blanks or the characters that would end the address in a mail link.
bool is_plain_address(const QString& address) {
    // Anchored, so the whole value must match: two "@", a blank, or any of ? & # % makes it fail.
    static const QRegularExpression pattern(uR"(^[^\s@?&#%]+@[^\s@?&#%]+$)"_s);
    return pattern.match(address).hasMatch();
}

} // namespace

QString user_settings_path() {
    if (const auto configured = platform::env_trimmed("TOLVERN_SETTINGS_PATH")) {
        return *configured;
    }
    return QDir(ensure_customer_app_data_root().root).filePath(USER_SETTINGS_FILE_NAME);
}

bool load_show_guidance_text() {
    const std::optional<JsonValue> object = read_settings_object(user_settings_path());
    // A missing file means true; a file that is present but holds bad content throws instead of
    // falling back.
    return !object || show_guidance_text_of(*object);
}

JsonValue user_settings_from_bytes(const QByteArray& bytes) {
    StrictJsonResult parsed = parse_strict_json(bytes);
    if (!parsed.document) {
        fail_read(describe_json_problem(*parsed.problem));
    }
    if (!parsed.document->value.is_object()) {
        throw UserSettingsError(u"Saved settings must contain a JSON object."_s);
    }
    JsonValue& object = parsed.document->value;
    // Only the guidance key is type-checked; every other key is kept whatever its type.
    if (const auto found = object.find(GUIDANCE_KEY); found != object.end() && !found->is_boolean()) {
        throw UserSettingsError(u"Saved guidance preference must be true or false."_s);
    }
    return std::move(object);
}

bool show_guidance_text_of(const JsonValue& settings) {
    const auto found = settings.find(GUIDANCE_KEY);
    // get<bool> relies on the object having passed user_settings_from_bytes, which rejects a
    // guidance value that is not a boolean.
    return found == settings.end() || found->get<bool>();
}

QByteArray user_settings_to_bytes(JsonValue settings, bool enabled) {
    // Assigning through operator[] keeps an existing key in its place and appends a new one.
    settings[GUIDANCE_KEY] = enabled;
    return write_ordered_json(settings, /*ascii_only=*/true, /*final_newline=*/true);
}

void save_show_guidance_text(bool enabled) {
    const QString path = user_settings_path();
    const QByteArray bytes =
        user_settings_to_bytes(read_settings_object(path).value_or(JsonValue::object()), enabled);

    const QString prefix = u"Unable to save guidance preference: "_s;
    const QString folder = QFileInfo(path).absolutePath();
    // An empty error text from create_folder_with_parents is taken as success.
    if (const QString error = create_folder_with_parents(folder); !error.isEmpty()) {
        throw UserSettingsError(prefix + error);
    }
    try {
        write_file_atomically(path, bytes);
    } catch (const AtomicWriteError& error) {
        throw UserSettingsError(prefix + save_failure_text(error));
    }
}

QString load_support_email() {
    QString fallback = support_email();
    try {
        // Read apart from the guidance preference, so a bad guidance value never hides the address.
        const LocalStateFileContent content =
            read_local_state_file(user_settings_path(), USER_SETTINGS_MAX_BYTES);
        const QByteArray* bytes = std::get_if<QByteArray>(&content);
        // A missing or unreadable file gives the built-in address without a log entry.
        if (bytes == nullptr) {
            return fallback;
        }
        const StoredSupportEmail stored = support_email_from_bytes(*bytes);
        if (stored.address) {
            return *stored.address;
        }
        // Only a stored value that is not a plain address is logged; a missing key or an
        // unparsable file is not.
        if (stored.rejected) {
            log_warning(u"Stored support address ignored"_s, u"support_email_setting_invalid"_s);
        }
    } catch (...) {
        // The built-in address is always usable.
    }
    return fallback;
}

StoredSupportEmail support_email_from_bytes(const QByteArray& bytes) {
    try {
        const StrictJsonResult parsed = parse_strict_json(bytes);
        if (!parsed.document || !parsed.document->value.is_object()) {
            // Unparsable text or a value that is not an object gives neither an address nor a
            // rejection, so nothing is logged for it.
            return {};
        }
        const JsonValue& object = parsed.document->value;
        const auto found = object.find(SUPPORT_EMAIL_KEY);
        if (found == object.end()) {
            return {};
        }
        if (found->is_string()) {
            const QString address = from_json_string(found->get<std::string>()).trimmed();
            if (is_plain_address(address)) {
                return {address, false};
            }
        }
        // Reached for a value that is not a string, or a string that fails is_plain_address.
        return {std::nullopt, true};
    } catch (...) {
        return {};
    }
}

} // namespace norvale
