#pragma once

#include "integrity/comparison_model.h"
#include "support/error.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace norvale {

inline const QStringList COMPARISON_CSV_COLUMNS = {
    QStringLiteral("change_type"), QStringLiteral("old_path"), QStringLiteral("new_path"),
    QStringLiteral("old_size"),    QStringLiteral("new_size"), QStringLiteral("old_sha256"),
    QStringLiteral("new_sha256")};

class ComparisonCsvReportError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("ComparisonCsvReportError"); }
};

// The destination was refused or writing it failed.
class ComparisonCsvReportIOError : public ComparisonCsvReportError {
public:
    using ComparisonCsvReportError::ComparisonCsvReportError;
    QString type_name() const override { return QStringLiteral("ComparisonCsvReportIOError"); }
};

// One row per added, removed, modified, likely-renamed and unchanged file, in that order, then by
// the case-folded paths, sizes and digests. A renamed file also keeps its added and removed rows.
QString build_comparison_csv_text(const ManifestComparisonResult& comparison);

// Never into any of `protected_roots` (none for a comparison of saved records), never over an
// existing file unless `overwrite`. Throws ComparisonCsvReportIOError; the destination is then
// unchanged.
void export_comparison_csv(const ManifestComparisonResult& comparison, const QString& destination,
                           bool overwrite = false, const std::vector<QString>& protected_roots = {});

} // namespace norvale
