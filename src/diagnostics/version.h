#pragma once

#include <QString>

namespace norvale {

// The one place that states the application version.
inline QString application_version() {
    return QStringLiteral("1.1.1");
}
inline QString application_name() {
    return QStringLiteral("Norvale");
}

} // namespace norvale
