#pragma once

#include "support/error.h"
#include "support/utc_time.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace norvale {

// The bundle could not be written: its folder cannot be made, or the ZIP cannot be created or closed.
class DiagnosticBundleError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("DiagnosticBundleError"); }
};

// "Norvale-Diagnostics-YYYYMMDD-HHMMSS.zip" for the given UTC time.
QString diagnostic_bundle_file_name(UtcMicros now_utc);

// A diagnostics file's content as the bundle stores it: bytes that are not well-formed UTF-8 left out,
// CR LF pairs read as LF, then redacted.
QByteArray diagnostics_file_bundle_bytes(const QByteArray& file_bytes);

// Writes the support summary, the redacted diagnostics files and a manifest into one ZIP (DEFLATE)
// and returns its path. Without `destination_dir` the bundle goes into the logs folder; without
// `now_utc` the current time names it. A bundle of the same name is replaced. Diagnostics files that
// cannot be read are listed as partial failures; everything else throws DiagnosticBundleError.
QString create_diagnostic_bundle(const std::optional<QString>& destination_dir = std::nullopt,
                                 std::optional<UtcMicros> now_utc = std::nullopt);

} // namespace norvale
