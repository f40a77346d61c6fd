/*
 * Passes the window's export requests to the exporter that owns each format. Only the manifest
 * export does work of its own: it builds a record from the inventory, saves it, and reports where
 * it went and how many entries it lists.
 */
#include "reports/export_services.h"

#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"
#include "reports/comparison_csv.h"
#include "reports/issues_csv.h"
#include "reports/report_text.h"
#include "reports/verification_csv.h"
#include "support/path_resolution.h"

namespace norvale {

void export_audit_csv(const std::vector<AuditIssue>& issues, const QString& destination, bool overwrite,
                      const std::optional<QString>& audit_root) {
    export_issues_csv(issues, destination, overwrite, audit_root);
}

ExportedManifestRecord export_manifest_record(const ScanInventory& inventory, const QString& package_root,
                                              const QString& destination, bool overwrite) {
    // The record is named after the last path component of the package root. The same root is then
    // passed to save_manifest as the location the saved record must stay out of.
    const Sha256Manifest manifest = build_manifest(inventory, path_last_component(package_root));
    save_manifest(manifest, destination, overwrite, package_root);
    // The count is of entries in the built record, and the returned destination is the resolved
    // absolute form of the given path.
    return ExportedManifestRecord{
        .destination = resolved_absolute_path(destination),
        .file_count = static_cast<qint64>(manifest.files.size()),
    };
}

void export_verification_csv_report(const ManifestVerificationResult& verification,
                                    const QString& destination, bool overwrite) {
    export_verification_csv(verification, destination, overwrite);
}

void export_comparison_csv_report(const ManifestComparisonResult& comparison, const QString& destination,
                                  bool overwrite) {
    export_comparison_csv(comparison, destination, overwrite);
}

PdfReceiptData build_pdf_receipt(const PdfReceiptInput& input) {
    return build_pdf_receipt_data(input);
}

QString export_pdf_receipt_document(const PdfReceiptData& receipt, const QString& destination, bool overwrite,
                                    const std::optional<QString>& audit_root) {
    return export_pdf_receipt(receipt, destination, overwrite, audit_root);
}

} // namespace norvale
