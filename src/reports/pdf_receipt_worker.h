#pragma once

#include "reports/pdf_receipt.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace norvale {

// What a finished receipt export hands back.
struct PdfReceiptExportResult {
    QString destination; // absolute, links resolved
};

// Registers the types that cross threads in the worker's signals; safe to call repeatedly.
void register_pdf_receipt_metatypes();

// One receipt export off the GUI thread: create it without a parent, move it to a new thread and
// connect the thread's start to `run`. It emits `started`, `stage_changed`, then exactly one of
// `completed` or `failed`, and nothing afterwards.
class PdfReceiptExportWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfReceiptExportWorker)

public:
    PdfReceiptExportWorker(PdfReceiptData data, QString destination, bool overwrite = false,
                           std::optional<QString> audit_root = std::nullopt);

    // Renders and writes on the calling thread. Once only; a second call does nothing.
    void run();

signals:
    void started();
    void stage_changed(const QString& message);
    void completed(const norvale::PdfReceiptExportResult& result);
    void failed(const QString& message);

private:
    PdfReceiptData m_data;
    QString m_destination;
    bool m_overwrite;
    std::optional<QString> m_audit_root;
    bool m_ran = false;
};

} // namespace norvale

Q_DECLARE_METATYPE(norvale::PdfReceiptExportResult)
