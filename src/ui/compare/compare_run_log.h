#pragma once

#include "diagnostics/log.h"
#include "ui/compare/compare_result.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace norvale {

// A run's id for the log; "none" outside a run.
LogValue comparison_run_id_value(const std::optional<quint64>& run_id);

void log_comparison_worker_started(const QString& workflow_mode, const std::optional<quint64>& run_id);
void log_comparison_failed(bool live, const QString& workflow_mode, const std::optional<quint64>& run_id);
void log_live_comparison_cancelled(const std::optional<quint64>& run_id);
// The completed comparison's counts and timings; `workflow_mode` is "live" or "saved_record".
void log_comparison_completed(const CompareResult& result, const QString& workflow_mode,
                              const std::optional<quint64>& run_id);

} // namespace norvale
