#pragma once

#include "core/coverage_ledger.h"
#include "diagnostics/version.h"
#include "integrity/comparison_model.h"
#include "support/error.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace norvale {

inline const QString COMPARISON_MODE_LIVE_FOLDERS = QStringLiteral("live_folders");
inline const QString COMPARISON_MODE_SAVED_VERSIONS = QStringLiteral("saved_versions");

// What the comparison report shows of one completed comparison. Immutable value.
struct ComparisonHtmlReportData {
    ManifestComparisonResult comparison;
    QString mode;               // COMPARISON_MODE_LIVE_FOLDERS; anything else reads as saved versions
    QString old_input_identity; // "{package name} — {path}"
    QString new_input_identity;
    std::optional<CoverageLedger> coverage_ledger = std::nullopt; // live comparisons only
};

// A comparison report that could not be written once its destination was accepted.
class ComparisonHtmlWriteError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("ComparisonHtmlWriteError"); }
};

// The whole self-contained document (no scripts, images or external resources; every variable text
// escaped): fragments joined by line feeds, no line feed after the last. `generated_at` must carry a
// zone: a local wall-clock time throws ReportValueError "Comparison report generation time must
// include a timezone."
QString render_comparison_html(const ComparisonHtmlReportData& data,
                               const QDateTime& generated_at = QDateTime::currentDateTimeUtc(),
                               const QString& application_version = norvale::application_version());

// Writes the document as UTF-8 through a hidden, uniquely named temporary file beside `destination`,
// never into or over one of `protected_paths` and never over an existing file unless `overwrite`.
// Throws ReportValueError for a refused destination and ComparisonHtmlWriteError when writing failed.
void export_comparison_html(const QString& html_text, const QString& destination, bool overwrite = false,
                            const std::vector<QString>& protected_paths = {});

} // namespace norvale
