#include "workflows/compare_worker_results.h"

#include "support/platform.h"
#include "workflows/recent_history.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace norvale {

QString resolve_compare_input_path(const QString& path) {
    QString expanded = path.trimmed();
    if (expanded == u"~"_s) {
        expanded = platform::home_dir();
    } else if (expanded.startsWith(u"~/"_s) || expanded.startsWith(u"~\\"_s)) {
        expanded = QDir(platform::home_dir()).filePath(expanded.mid(2));
    }
    const QFileInfo info(expanded);
    const QString canonical = info.canonicalFilePath();
    const QString resolved = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    return QDir::toNativeSeparators(resolved);
}

QString compare_input_key(const QString& path) {
    return path_identity_key(resolve_compare_input_path(path));
}

void register_compare_worker_metatypes() {
    qRegisterMetaType<CompareWorkerResultPtr>();
    qRegisterMetaType<LiveCompareWorkerResultPtr>();
}

} // namespace norvale
