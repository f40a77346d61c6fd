/*
 * Finds the window icon and header logo among branding files, falling back to a drawn glyph.
 * branding_candidates turns file names into the paths that branding_asset_path resolves. The
 * *_from functions hold the selection logic for explicit paths, and window_icon and
 * brand_logo_pixmap feed them those files.
 */
#include "ui/theme/brand_logo.h"

#include "diagnostics/resources.h"
#include "ui/theme/glyphs.h"

#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

QStringList branding_candidates(std::initializer_list<QString> names) {
    QStringList paths;
    for (const QString& name : names) {
        // Names that branding_asset_path cannot resolve are left out, and the input order is kept.
        if (const auto path = branding_asset_path(name)) {
            paths << *path;
        }
    }
    return paths;
}

qreal screen_pixel_ratio() {
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application the ratio is 1.0, and it is never taken below 1.0.
    return app != nullptr ? std::max<qreal>(1.0, app->devicePixelRatio()) : 1.0;
}

} // namespace

QIcon window_icon_from(const QStringList& candidate_paths) {
    for (const QString& path : candidate_paths) {
        // QIcon accepts any path lazily; only a file that decodes counts.
        QImageReader reader(path);
        if (!reader.canRead()) {
            continue;
        }
        const QIcon icon(path);
        if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
            return icon;
        }
    }
    // An empty list, or one where no path decodes, ends here.
    return make_glyph_icon(u"check"_s, QColor(u"#29c7ff"_s), 48);
}

QIcon window_icon() {
    return window_icon_from(branding_candidates({u"selvane.ico"_s, u"selvane_logo.png"_s}));
}

QPixmap brand_logo_pixmap_from(const QString& logo_path, const QIcon& fallback, int size) {
    const qreal ratio = screen_pixel_ratio();
    if (!logo_path.isEmpty()) {
        QPixmap logo(logo_path);
        if (!logo.isNull()) {
            // Scaled in device pixels so the header logo stays sharp on high-density screens.
            const int device_size = qRound(size * ratio);
            logo = logo.scaled(device_size, device_size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            logo.setDevicePixelRatio(ratio);
            return logo;
        }
    }
    // Passing the ratio asks the icon for a pixmap sized in device pixels for this screen.
    QPixmap from_icon = fallback.pixmap(QSize(size, size), ratio);
    if (!from_icon.isNull()) {
        return from_icon;
    }
    QPixmap empty(size, size);
    empty.fill(Qt::transparent);
    return empty;
}

QPixmap brand_logo_pixmap(int size) {
    const QStringList logo = branding_candidates({u"selvane_logo.png"_s});
    // The window icon is the fallback, so a missing logo file shows the icon, or the glyph when
    // the icon files are missing too.
    return brand_logo_pixmap_from(logo.isEmpty() ? QString() : logo.first(), window_icon(), size);
}

} // namespace norvale
