#pragma once

#include "support/error.h"

#include <QString>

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

// The stored guidance preference; true when the file or the key is absent. Throws UserSettingsError.
bool load_show_guidance_text();

// Stores the guidance preference, keeping every other key of the file in its place. Throws
// UserSettingsError (also when the existing file cannot be read).
void save_show_guidance_text(bool enabled);

// The address support mails go to: the file's "support_email" text when it is a plain address, else
// the built-in one. Never throws; a stored value that is not an address is logged and ignored.
QString load_support_email();

} // namespace norvale
