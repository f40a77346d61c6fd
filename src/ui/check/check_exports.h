#pragma once

#include "integrity/manifest_model.h"
#include "reports/pdf_receipt.h"
#include "workflows/audit_worker_result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace norvale {

class CheckPage;
struct OperationOutcome;
class PageContext;

// Receipt label of each present and enabled rule of `rules`, in the rule set's order; "None enabled"
// when there is none.
QStringList receipt_enabled_check_labels(const ProfileRules& rules);

// The exports of the Check page's completed check: issues CSV, PDF receipt (on its worker), saved record,
// check HTML report, and the record inventory CSV and SHA-256 checksums. Each action does nothing while
// the window is busy, and is re-checked against the current result after its save dialog. Hashing a
// record never happens on the GUI thread: "Save Record", and the interoperability exports when no record
// was saved or chosen yet, run a RecordSaveWorker with the page's progress and "Cancel".
class CheckExports final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckExports)

public:
    CheckExports(PageContext& context, CheckPage& page);
    ~CheckExports() override;

    void save_csv_report();
    void save_pdf_receipt();
    void save_record();
    void save_html_report();
    void save_record_inventory_csv();
    void save_sha256_checksums();

    // A PDF receipt export is running (from its start to its clean-up).
    bool pdf_export_active() const { return m_active_pdf_run.has_value(); }

private:
    struct ExportDestinationPath {
        QString path;
        bool overwrite = false;
    };
    struct RecordForExport {
        std::shared_ptr<const Sha256Manifest> record;
        std::optional<QString> protected_folder;
    };

    // Nothing when the user cancelled or a failure was already shown.
    std::optional<RecordForExport> obtain_record(const QString& failure_prefix);
    // The course shared by the two interoperability exports of a saved record.
    struct InteropExport {
        QString operation; // also the dialog title
        QString failure_prefix;
        QString name_suffix; // after the record's package name
        QString filter;
        QString success_message;
        std::function<void(const Sha256Manifest&, const QString&, bool, const std::optional<QString>&)> write;
    };
    void save_interop_export(const InteropExport& details);
    PdfReceiptInput receipt_input() const;
    void start_pdf_worker(const PdfReceiptData& data, const QString& destination, bool overwrite);
    // What a Save Record run ends with: a record written to a destination, or, for the interoperability
    // exports, a record made to go on with (`built`).
    struct RecordRun {
        std::optional<ExportDestinationPath> destination;
        QString failure_prefix;
        std::function<void(const std::shared_ptr<const Sha256Manifest>&)> built;
    };
    void start_record_worker(const AuditWorkerResultPtr& result, RecordRun run);
    void finish_record_run(const AuditWorkerResultPtr& result, const RecordRun& run,
                           const OperationOutcome& outcome);
    void write_interop_export(const InteropExport& details, const RecordForExport& source);
    void finish_pdf_run(const std::optional<QString>& destination);
    QString folder_name_or(const QString& fallback) const;

    PageContext& m_context;
    CheckPage& m_page;
    quint64 m_pdf_run_number = 0;
    std::optional<quint64> m_active_pdf_run;
    std::optional<QString> m_pending_pdf_destination;
};

} // namespace norvale
