#pragma once

#include "diagnostics/version.h"
#include "workflows/recipient_report.h"

#include <QString>

#include <optional>

namespace norvale {

// The verification report, against a saved record or a checksum list, as one self-contained document (no
// scripts, images or external resources; every variable text escaped): fragments joined by line feeds, no
// line feed after the last. Its generation time is the recipient report's own. Never fails.
QString render_verification_html(const VerificationRecipientReport& report,
                                 const QString& application_version, const QString& source_record,
                                 const QString& target_folder, bool post_copy = false);

// Writes the document as UTF-8 exactly as the plain-text verification report is written, staying out
// of `audit_root` (the verified folder) when given. Throws ReportValueError with the verification
// report messages of the export guard.
void export_verification_html(const QString& html_text, const QString& destination, bool overwrite = false,
                              const std::optional<QString>& audit_root = std::nullopt);

} // namespace norvale
