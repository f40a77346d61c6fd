#pragma once

#include "core/audit_issue.h"
#include "core/scan_model.h"
#include "integrity/comparison_model.h"
#include "integrity/manifest_verification.h"
#include "reports/pdf_receipt.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace norvale {

// Where a saved record went and how many files it lists.
struct ExportedManifestRecord {
    QString destination; // absolute and resolved
    qint64 file_count = 0;
};

// The exports as the workflow layer offers them to the window; each is a direct call of the
// exporter that owns the format.

void export_audit_csv(const std::vector<AuditIssue>& issues, const QString& destination,
                      bool overwrite = false, const std::optional<QString>& audit_root = std::nullopt);

// Hashes the inventory's files into a record named after the package root's last component and
// saves it, never inside the package root. Throws the errors of build_manifest and save_manifest.
ExportedManifestRecord export_manifest_record(const ScanInventory& inventory, const QString& package_root,
                                              const QString& destination, bool overwrite = false);

void export_verification_csv_report(const ManifestVerificationResult& verification,
                                    const QString& destination, bool overwrite = false);

void export_comparison_csv_report(const ManifestComparisonResult& comparison, const QString& destination,
                                  bool overwrite = false);

PdfReceiptData build_pdf_receipt(const PdfReceiptInput& input);

QString export_pdf_receipt_document(const PdfReceiptData& receipt, const QString& destination,
                                    bool overwrite = false,
                                    const std::optional<QString>& audit_root = std::nullopt);

} // namespace norvale
