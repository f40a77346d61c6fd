/*
 * Compares two saved records on a worker thread and returns timings, the comparison, a coverage
 * ledger and, optionally, table rows. run emits started, then passes execute, a fallback error
 * text and the completed and failed emitters to run_to_end with m_terminal; the cancelled slot
 * gets a no-op because this worker has no cancelled signal. execute checks both inputs, loads each
 * record and compares them. Before each step it sends a stage message and an indeterminate
 * progress step, and it times each step with one reused clock. Progress goes out only through
 * send_progress and m_progress_filter.
 */
#include "workflows/manifest_compare_worker.h"

#include "integrity/manifest_comparison.h"
#include "integrity/manifest_format.h"
#include "workflows/compare_service.h"
#include "workflows/comparison_coverage.h"
#include "workflows/file_kind.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// A run-time refusal with the message the page shows.
class CompareInputError : public Error {
public:
    using Error::Error;
};

// Elapsed milliseconds of a started clock, clamped at zero.
qint64 whole_ms(const QElapsedTimer& clock) {
    return std::max<qint64>(0, clock.elapsed());
}

} // namespace

ManifestCompareWorker::ManifestCompareWorker(QString old_manifest_path, QString new_manifest_path,
                                             ResultTable table)
    : m_old_manifest_path(std::move(old_manifest_path))
    , m_new_manifest_path(std::move(new_manifest_path))
    , m_table(table) {
    register_compare_worker_metatypes();
}

void ManifestCompareWorker::run() {
    emit started();
    run_to_end(
        m_terminal, [this] { return execute(); }, u"Unexpected error while comparing saved records."_s,
        [this](const CompareWorkerResultPtr& result) { emit completed(result); }, [] {},
        [this](const QString& message) { emit failed(message); });
}

CompareWorkerResultPtr ManifestCompareWorker::execute() {
    QElapsedTimer total;
    total.start();
    // Both inputs are checked as existing files before anything loads, so a wrong path fails with
    // a message naming which record.
    if (!QFileInfo(m_old_manifest_path).isFile()) {
        throw CompareInputError(u"Selected earlier saved record is missing or not a file."_s);
    }
    if (!QFileInfo(m_new_manifest_path).isFile()) {
        throw CompareInputError(u"Selected newer saved record is missing or not a file."_s);
    }
    auto result = std::make_shared<CompareWorkerResult>();
    // The result keeps resolved forms of the input paths, while the loads below still read the
    // paths as given.
    result->old_manifest_path = resolve_compare_input_path(m_old_manifest_path);
    result->new_manifest_path = resolve_compare_input_path(m_new_manifest_path);

    QElapsedTimer step;
    emit stage_changed(u"Loading earlier saved record..."_s);
    send_progress(indeterminate_progress(u"load_earlier_record"_s, u"Loading earlier saved record"_s,
                                         u"Loading earlier saved record..."_s));
    // The one step clock is restarted for each stage, so each per-stage elapsed field holds only
    // that stage's time.
    step.start();
    const Sha256Manifest old_manifest = load_saved_record_file(m_old_manifest_path);
    result->load_old_manifest_elapsed_ms = whole_ms(step);

    emit stage_changed(u"Loading newer saved record..."_s);
    send_progress(indeterminate_progress(u"load_newer_record"_s, u"Loading newer saved record"_s,
                                         u"Loading newer saved record..."_s));
    step.start();
    const Sha256Manifest new_manifest = load_saved_record_file(m_new_manifest_path);
    result->load_new_manifest_elapsed_ms = whole_ms(step);

    emit stage_changed(u"Comparing saved records..."_s);
    send_progress(indeterminate_progress(u"compare_records"_s, u"Comparing saved records"_s,
                                         u"Comparing saved records..."_s));
    step.start();
    result->comparison = compare_manifests(old_manifest, new_manifest);
    result->compare_elapsed_ms = whole_ms(step);
    // The ledger combines the comparison with the entries each record lists as not recorded.
    result->coverage_ledger = ledger_from_manifest_comparison(result->comparison, old_manifest.not_recorded,
                                                              new_manifest.not_recorded);
    // records_complete is true only when neither record lists any not_recorded entry.
    result->records_complete = old_manifest.not_recorded.empty() && new_manifest.not_recorded.empty();

    send_progress(indeterminate_progress(u"prepare_results"_s, u"Preparing results"_s,
                                         u"Preparing comparison result..."_s));
    // Table rows are built only when construction asked for them; otherwise table_rows stays as
    // constructed.
    if (m_table == ResultTable::Build) {
        result->table_rows = build_comparison_rows(result->comparison);
    }
    // total started before the input checks, so elapsed_ms covers all of execute, including both
    // loads.
    result->elapsed_ms = whole_ms(total);
    return result;
}

void ManifestCompareWorker::send_progress(const WorkflowProgress& payload) {
    if (const auto admitted = m_progress_filter.admit(payload)) {
        emit progress_changed(*admitted);
    }
}

} // namespace norvale
