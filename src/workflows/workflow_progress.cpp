#include "workflows/workflow_progress.h"

#include <algorithm>

namespace norvale {

WorkflowProgress indeterminate_progress(const QString& stage_key, const QString& stage_label,
                                        const QString& detail) {
    return WorkflowProgress{stage_key, stage_label, detail, false, 0, 0};
}

std::optional<WorkflowProgress> WorkflowProgressFilter::admit(WorkflowProgress payload) {
    payload.current = std::max<qint64>(payload.current, 0);
    payload.total = std::max<qint64>(payload.total, 0);
    auto key = std::make_tuple(payload.stage_key, payload.current, payload.total, payload.determinate);
    if (m_last_key && *m_last_key == key) {
        return std::nullopt;
    }
    m_last_key = std::move(key);
    return payload;
}

} // namespace norvale
