#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <tuple>

namespace norvale {

// The progress payload every background worker sends with `progress_changed`. Immutable value.
struct WorkflowProgress {
    QString stage_key;   // stable identifier, e.g. "discover_files", "hash_duplicates"
    QString stage_label; // short human label, e.g. "Hashing content"
    QString detail;      // one status line; may be empty
    bool determinate = false;
    qint64 current = 0; // units done; never negative
    qint64 total = 0;   // units in the stage; 0 when unknown

    bool operator==(const WorkflowProgress& other) const = default;
};

// The payload of an indeterminate stage: current and total 0.
WorkflowProgress indeterminate_progress(const QString& stage_key, const QString& stage_label,
                                        const QString& detail);

// A worker's progress de-duplication: clamps current and total to 0 from below and lets a payload
// through only when its stage key, current, total and determinate differ from the last one let
// through (label and detail do not count). Used from the worker's own thread only.
class WorkflowProgressFilter {
public:
    std::optional<WorkflowProgress> admit(WorkflowProgress payload);

private:
    std::optional<std::tuple<QString, qint64, qint64, bool>> m_last_key;
};

} // namespace norvale

Q_DECLARE_METATYPE(norvale::WorkflowProgress)
