#pragma once

#include <QString>

namespace norvale {

// Scrubs e-mail addresses, user-name folders, absolute paths, sensitive labels and credentials.
// Never fails.
QString redact_text(const QString& text);

// Replaces only the user-name folder of a path shown as a path.
QString redact_path_for_summary(const QString& path);

} // namespace norvale
