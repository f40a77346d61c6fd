/*
 * Returns the fixed application name and, as the version, the build's NORVALE_VERSION macro.
 */
#include "diagnostics/version.h"

namespace norvale {

QString application_version() {
    return QStringLiteral(NORVALE_VERSION);
}

QString application_name() {
    return QStringLiteral("Norvale");
}

} // namespace norvale
