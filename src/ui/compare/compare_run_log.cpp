/*
 * Writes the comparison operation's structured log events: worker start, completion, failure and
 * live cancellation. Each event carries a message, an event key and named fields, and each tags
 * the run with its id or "none". Completion takes its counts from the comparison shared by both
 * result kinds and its timings from whichever worker result is held; fields the other kind lacks
 * are logged as 0, so both kinds emit the same keys.
 */
#include "ui/compare/compare_run_log.h"

using namespace Qt::StringLiterals;

namespace norvale {

LogValue comparison_run_id_value(const std::optional<quint64>& run_id) {
    // The field is present in every event either way: the numeric id during a run, the text "none"
    // without one.
    return run_id ? LogValue(*run_id) : LogValue(u"none"_s);
}

void log_comparison_completed(const CompareResult& result, const QString& workflow_mode,
                              const std::optional<quint64>& run_id) {
    const ManifestComparisonResult& comparison = comparison_of(result);
    // The zeros stand for what the held kind does not measure: a live run reports scan issues but
    // no load or compare timings, a saved run the reverse.
    qint64 old_issues = 0;
    qint64 new_issues = 0;
    qint64 load_old = 0;
    qint64 load_new = 0;
    qint64 compare_ms = 0;
    qint64 elapsed = 0;
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&result)) {
        old_issues = qint64((*live)->outcome.old_scan_issues.size());
        new_issues = qint64((*live)->outcome.new_scan_issues.size());
        elapsed = (*live)->elapsed_ms;
    } else {
        const auto& saved = std::get<CompareWorkerResultPtr>(result);
        load_old = saved->load_old_manifest_elapsed_ms;
        load_new = saved->load_new_manifest_elapsed_ms;
        compare_ms = saved->compare_elapsed_ms;
        elapsed = saved->elapsed_ms;
    }
    // The live flag picks both the message and the event key, "Compare Two Folders" for live runs
    // and "Compare Versions" for saved ones.
    const bool live = result_is_live(result);
    log_info(live ? u"Compare Two Folders completed"_s : u"Compare Versions completed"_s,
             live ? u"live_compare_completed"_s : u"compare_completed"_s,
             {{u"run_id"_s, comparison_run_id_value(run_id)},
              {u"workflow_mode"_s, workflow_mode},
              {u"status"_s, to_string(comparison.status)},
              {u"old_total_files"_s, comparison.old_total_files},
              {u"new_total_files"_s, comparison.new_total_files},
              {u"added_count"_s, qint64(comparison.added_files.size())},
              {u"removed_count"_s, qint64(comparison.removed_files.size())},
              {u"modified_count"_s, qint64(comparison.modified_files.size())},
              {u"unchanged_count"_s, qint64(comparison.unchanged_files.size())},
              {u"likely_renamed_count"_s, qint64(comparison.likely_renamed_files.size())},
              {u"old_scan_issue_count"_s, old_issues},
              {u"new_scan_issue_count"_s, new_issues},
              {u"load_old_manifest_elapsed_ms"_s, load_old},
              {u"load_new_manifest_elapsed_ms"_s, load_new},
              {u"compare_elapsed_ms"_s, compare_ms},
              {u"elapsed_ms"_s, elapsed},
              {u"internal_error_count"_s, 0}});
}

// Only the run id and the mode are logged at start; the counts come with completion.
void log_comparison_worker_started(const QString& workflow_mode, const std::optional<quint64>& run_id) {
    log_info(u"Comparison worker started"_s, u"compare_worker_started"_s,
             {{u"run_id"_s, comparison_run_id_value(run_id)}, {u"workflow_mode"_s, workflow_mode}});
}

void log_comparison_failed(bool live, const QString& workflow_mode, const std::optional<quint64>& run_id) {
    // A failure logs a fixed error code and reason rather than the error's text, counts one
    // internal error, and passes nullptr as the last argument.
    log_exception(live ? u"Compare Two Folders failed"_s : u"Compare Versions failed"_s,
                  live ? u"live_compare_failed"_s : u"compare_failed"_s,
                  {{u"run_id"_s, comparison_run_id_value(run_id)},
                   {u"workflow_mode"_s, workflow_mode},
                   {u"error_code"_s, u"COMPARE_OPERATION_ERROR"_s},
                   {u"reason"_s, u"worker_failed"_s},
                   {u"internal_error_count"_s, 1}},
                  nullptr);
}

void log_live_comparison_cancelled(const std::optional<quint64>& run_id) {
    // The workflow mode is fixed to "live" here rather than taken from the caller.
    log_info(u"Live folder comparison cancelled"_s, u"live_compare_cancelled"_s,
             {{u"run_id"_s, comparison_run_id_value(run_id)}, {u"workflow_mode"_s, u"live"_s}});
}

} // namespace norvale
