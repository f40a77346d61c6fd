#pragma once

#include "support/error.h"
#include "support/strict_json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace norvale {

// A preference file that cannot be read or written; the message is shown to the user as it is.
class UserSettingsError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("UserSettingsError"); }
};

inline const QString USER_SETTINGS_FILE_NAME = QStringLiteral("user_settings.json");

// The preference file: TOLVERN_SETTINGS_PATH (trimmed) when set, else "user_settings.json" in the
// application data root.
QString user_settings_path();

// Far above anything the application writes; a larger file is not a preference file.
inline constexpr qint64 USER_SETTINGS_MAX_BYTES = qint64{1024} * 1024;

// The stored guidance preference; true when the file or the key is absent. Throws UserSettingsError.
bool load_show_guidance_text();

// The object that the file's `bytes` (at most USER_SETTINGS_MAX_BYTES) hold. Throws UserSettingsError
// when they are not a JSON object or store a guidance preference that is not true or false.
JsonValue user_settings_from_bytes(const QByteArray& bytes);

// The guidance preference of an object read by user_settings_from_bytes; true when the key is absent.
bool show_guidance_text_of(const JsonValue& settings);

// The file's bytes with the guidance preference of `settings` set to `enabled`, every other key kept
// in its place.
QByteArray user_settings_to_bytes(JsonValue settings, bool enabled);

// Stores the guidance preference, keeping every other key of the file in its place. Throws
// UserSettingsError (also when the existing file cannot be read).
void save_show_guidance_text(bool enabled);

// The address support mails go to: the file's "support_email" text when it is a plain address, else
// the built-in one. Never throws; a stored value that is not an address is logged and ignored.
QString load_support_email();

// The support address that the file's `bytes` store. Never throws.
struct StoredSupportEmail {
    std::optional<QString> address; // trimmed; set only for a plain address
    bool rejected = false;          // a value is stored but it is not a plain address
};
StoredSupportEmail support_email_from_bytes(const QByteArray& bytes);

} // namespace norvale
