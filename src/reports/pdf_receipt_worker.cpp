/*
 * Runs one PDF receipt export inside a QObject meant to live on a worker thread. The constructor
 * stores the inputs and registers the result metatype. run calls export_pdf_receipt once and
 * reports the outcome through signals.
 */
#include "reports/pdf_receipt_worker.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {

void register_pdf_receipt_metatypes() {
    qRegisterMetaType<PdfReceiptExportResult>();
}

PdfReceiptExportWorker::PdfReceiptExportWorker(PdfReceiptData data, QString destination, bool overwrite,
                                               std::optional<QString> audit_root)
    : m_data(std::move(data))
    , m_destination(std::move(destination))
    , m_overwrite(overwrite)
    , m_audit_root(std::move(audit_root)) {
    // Registered here, so the result type is known before completed can be delivered to a receiver
    // on another thread.
    register_pdf_receipt_metatypes();
}

void PdfReceiptExportWorker::run() {
    if (m_ran) {
        return;
    }
    // Set before any signal or work, so a run that failed cannot be retried either.
    m_ran = true;
    emit started();
    emit stage_changed(u"Rendering PDF receipt..."_s);
    PdfReceiptExportResult result;
    // Exceptions never leave a slot; every failure becomes the one terminal signal.
    try {
        result.destination = export_pdf_receipt(m_data, m_destination, m_overwrite, m_audit_root);
    } catch (const Error& error) {
        emit failed(error.message());
        return;
    } catch (const std::exception& error) {
        emit failed(u"Unable to export PDF receipt: "_s + QString::fromLocal8Bit(error.what()));
        return;
    } catch (...) {
        emit failed(u"Unable to export PDF receipt: an unknown error occurred."_s);
        return;
    }
    emit completed(result);
}

} // namespace norvale
