#pragma once

#include "integrity/manifest_verification.h"
#include "support/error.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace norvale {

// The columns of a verification against a saved record, or a SHA-256 checksum list.
inline const QStringList VERIFICATION_CSV_COLUMNS = {
    QStringLiteral("status"),        QStringLiteral("relative_path"), QStringLiteral("reason"),
    QStringLiteral("expected_size"), QStringLiteral("actual_size"),   QStringLiteral("expected_sha256"),
    QStringLiteral("actual_sha256")};

// The columns for a result of any algorithm: the digest columns are named after it
// ("expected_md5", "actual_md5"), so no column calls an MD5 digest a SHA-256 one.
QStringList verification_csv_columns(ChecksumAlgorithm algorithm);

class VerificationCsvReportError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("VerificationCsvReportError"); }
};

// The destination was refused or writing it failed.
class VerificationCsvReportIOError : public VerificationCsvReportError {
public:
    using VerificationCsvReportError::VerificationCsvReportError;
    QString type_name() const override { return QStringLiteral("VerificationCsvReportIOError"); }
};

// One row per missing, unexpected and modified file and per scan issue, in that order, then by the
// case-folded path, reason, sizes and digests. An exact match gives the header line alone. A checksum
// list holds no sizes, so its expected sizes are empty; its own file in the folder is a NOT_EXAMINED
// row.
QString build_verification_csv_text(const ManifestVerificationResult& verification);

// Never into `verified_root` or anything inside it, never over an existing file unless
// `overwrite`. Throws VerificationCsvReportIOError; the destination is then unchanged.
void export_verification_csv(const ManifestVerificationResult& verification, const QString& destination,
                             bool overwrite = false,
                             const std::optional<QString>& verified_root = std::nullopt);

} // namespace norvale
