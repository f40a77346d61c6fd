#pragma once

#include "support/error.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace norvale {

// Every exporter of the application; each has its own wording (export_messages).
enum class Exporter {
    SavedRecord,
    ComparisonRecord,
    IssuesCsv,
    VerificationCsv,
    ComparisonCsv,
    PdfReceipt,
    CheckHtml,
    ComparisonHtml,
    VerificationReport, // the plain-text report and the verification HTML report
    InventoryCsv,
    Sha256Export,
};

// How the file reaches the disk.
enum class ExportWriteVariant {
    RecordText,     // "{name}.tmp"; every line feed stored as the platform's line end
    ExactText,      // "{name}.tmp"; bytes as built
    RawBytes,       // "{name}.tmp"; bytes as built
    CheckHtml,      // new "{name}.{random}.tmp"; bytes as built
    ComparisonHtml, // new ".{name}.{random}.tmp"; bytes as built
};

// An exporter's messages. "{path}" is the destination as the caller gave it, "{error}" the
// operating system's error text and "{cleanup_error}" that of removing the temporary file.
struct ExportMessages {
    QString blank_destination; // empty: a blank destination is not refused up front
    QString equals_protected;
    QString inside_protected;
    QString is_directory;
    QString already_exists;
    QString write_failed;
    QString cleanup_failed; // appended to write_failed when the temporary file stayed; empty: not reported
};

ExportMessages export_messages(Exporter exporter);
ExportWriteVariant export_write_variant(Exporter exporter);

enum class ExportFailureKind {
    BlankDestination,
    EqualsProtectedPath,
    InsideProtectedPath,
    DestinationIsDirectory,
    DestinationExists,
    WriteFailed,
};

// A refused or failed export; exporters rethrow the message as their own error class.
class ExportWriteError : public Error {
public:
    ExportWriteError(ExportFailureKind kind, QString message, int os_error = 0, int cleanup_os_error = 0);

    ExportFailureKind kind() const noexcept { return m_kind; }
    int os_error() const noexcept { return m_os_error; }
    int cleanup_os_error() const noexcept { return m_cleanup_os_error; }
    QString type_name() const override { return QStringLiteral("ExportWriteError"); }

private:
    ExportFailureKind m_kind;
    int m_os_error;
    int m_cleanup_os_error;
};

struct ExportRequest {
    QString destination;
    bool overwrite = false;
    std::vector<QString> protected_paths; // tested in this order; the first refusal decides
    ExportWriteVariant variant = ExportWriteVariant::ExactText;
    ExportMessages messages;
};

// Builds the payload only after the destination passed every test, writes it beside the destination
// and moves it into place in one step, so a failure leaves the destination as it was. Without
// `overwrite` the move itself refuses a file that appeared after the tests. Throws ExportWriteError;
// errors of `build_payload` propagate unchanged.
void write_export(const ExportRequest& request, const std::function<QByteArray()>& build_payload);

} // namespace norvale
