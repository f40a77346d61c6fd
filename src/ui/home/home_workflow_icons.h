#pragma once

#include <QPixmap>
#include <QString>

namespace norvale {

// The card icon names of the Home page's workflow cards.
inline const QString HOME_ICON_FOLDER = QStringLiteral("folder");
inline const QString HOME_ICON_VERIFY = QStringLiteral("verify");
inline const QString HOME_ICON_COMPARE = QStringLiteral("compare");
inline const QString HOME_ICON_MANIFEST = QStringLiteral("manifest");
inline const QString HOME_ICON_PROFILES = QStringLiteral("profiles");
inline const QString HOME_ICON_VERIFY_AFTER_COPY = QStringLiteral("verify after copy");

// A card icon painted on a 48-unit canvas scaled to `size` pixels, transparent around it. Any other name is
// a programming error: std::logic_error "Unsupported Home workflow icon: {name}".
QPixmap _home_workflow_icon_pixmap(const QString& icon_name, int size);

// The clock that marks the history panels (drawn at 18 pixels there).
QPixmap home_history_icon_pixmap(int size = 18);

} // namespace norvale
