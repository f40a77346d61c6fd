/*
 * Normalises comparison input paths and registers the shared result pointer types so they can be
 * sent through queued signals.
 */
#include "workflows/compare_worker_results.h"

#include "support/path_resolution.h"
#include "workflows/recent_history.h"

using namespace Qt::StringLiterals;

namespace norvale {

QString resolve_compare_input_path(const QString& path) {
    return resolved_user_path(path.trimmed());
}

// Trimming happens before resolution, so inputs that differ only in surrounding spaces share one
// key.
QString compare_input_key(const QString& path) {
    return path_identity_key(resolve_compare_input_path(path));
}

void register_compare_worker_metatypes() {
    qRegisterMetaType<CompareWorkerResultPtr>();
    qRegisterMetaType<LiveCompareWorkerResultPtr>();
}

} // namespace norvale
