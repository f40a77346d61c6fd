/*
 * Finds the folder holding the application's resources. A packaged run is recognised by a
 * resources folder under the install data root beside the executable's folder; otherwise the
 * build-time source root, an upward search from the executable, and finally the executable's own
 * folder are tried in that order. The template and branding folders and the asset lookup all
 * derive from runtime_base_dir, so they follow the same choice.
 */
#include "diagnostics/resources.h"

#include "support/platform.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

QString executable_dir() {
    const QString exe = platform::executable_path();
    // An empty executable path falls back to the working directory, so every later lookup is
    // relative to wherever the process was started.
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}

// An installed run keeps its data in <prefix>/share/norvale beside <prefix>/bin.
QString installed_data_root() {
    return QDir::cleanPath(
        QDir(executable_dir()).filePath(u"../"_s + QStringLiteral(NORVALE_INSTALL_DATADIR) + u"/norvale"_s));
}

QString resource_folder(const QString& name) {
    return QDir(runtime_base_dir()).filePath(u"resources/"_s + name);
}

} // namespace

bool is_packaged_run() {
    return QFileInfo(QDir(installed_data_root()).filePath(u"resources"_s)).isDir();
}

std::optional<QString> bundle_resource_root() {
    if (!is_packaged_run()) {
        return std::nullopt;
    }
    return installed_data_root();
}

QString runtime_base_dir() {
    if (const auto bundle = bundle_resource_root()) {
        return *bundle;
    }
    // A source run: the checkout this build was configured from, else the nearest folder above the
    // executable that holds a resources folder next to a CMakeLists.txt.
    const QString configured = QStringLiteral(NORVALE_SOURCE_ROOT);
    if (QFileInfo(QDir(configured).filePath(u"resources"_s)).isDir()) {
        return configured;
    }
    QDir dir(executable_dir());
    // cdUp fails at the filesystem root, which ends the search.
    do {
        if (QFileInfo(dir.filePath(u"resources"_s)).isDir() &&
            QFileInfo(dir.filePath(u"CMakeLists.txt"_s)).isFile()) {
            return dir.absolutePath();
        }
    } while (dir.cdUp());
    return executable_dir();
}

QString starter_templates_dir() {
    return resource_folder(u"profile_templates"_s);
}

QString branding_assets_dir() {
    return resource_folder(u"branding"_s);
}

std::optional<QString> branding_asset_path(const QString& filename) {
    if (filename.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QString path = QDir(branding_assets_dir()).filePath(filename);
    const QFileInfo info(path);
    if (!info.isFile()) {
        return std::nullopt;
    }
    return path;
}

} // namespace norvale
