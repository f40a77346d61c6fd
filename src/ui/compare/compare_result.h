#pragma once

#include "ui/shell/page_context.h"
#include "workflows/compare_worker_results.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <variant>

namespace norvale {

// The result the Compare page shows: of a saved-record or of a live-folder comparison.
using CompareResult = std::variant<CompareWorkerResultPtr, LiveCompareWorkerResultPtr>;

// The last comparison the page ran: its result (none before a run, during one, or once the inputs or the
// mode changed) and the mode it ran in.
struct CompareResultState {
    std::optional<CompareResult> last_result;
    PageContext::CompareMode last_mode = PageContext::CompareMode::SavedRecord;
};

// A comparison's file counts, in the order of the result panel's cards.
struct ComparisonCounts {
    qint64 old_total = 0;
    qint64 new_total = 0;
    qint64 added = 0;
    qint64 removed = 0;
    qint64 modified = 0;
    qint64 renamed = 0;
    qint64 unchanged = 0;

    std::array<qint64, 7> cards() const {
        return {old_total, new_total, added, removed, modified, renamed, unchanged};
    }
    // The one-line account the reports panel shows.
    QString line(bool live) const;
};

ComparisonCounts counts_of(const ManifestComparisonResult& comparison);

const ManifestComparisonResult& comparison_of(const CompareResult& result);
// The table rows the worker prepared; built here only for a result that came without them.
ComparisonRows table_rows_of(const CompareResult& result);
bool result_is_live(const CompareResult& result);
const std::optional<CoverageLedger>& ledger_of(const CompareResult& result);
// The two input paths a result was produced from.
std::pair<QString, QString> result_inputs(const CompareResult& result);
// Whether both hold the very same worker result.
bool same_result(const CompareResult& a, const CompareResult& b);
// Whether every part of both sides was read, now and when their records were made; without it "no
// change" is unproven.
bool coverage_complete(const CompareResult& result);

} // namespace norvale
