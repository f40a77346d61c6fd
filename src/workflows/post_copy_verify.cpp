/*
 * Builds the guided post-copy report from a manifest verification result. The shared verification
 * summary receives reference names that path_reference_name derives from the destination folder
 * and the saved record, in that argument order. That summary is placed after a fixed five-line
 * preface. The optional ledger and generation time are passed to the summary unchanged.
 */
#include "workflows/post_copy_verify.h"

#include "workflows/recipient_report.h"
#include "workflows/verify_service.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace norvale {

QString build_post_copy_verification_message(const ManifestVerificationResult& verification,
                                             const QString& saved_record_path,
                                             const QString& destination_folder_path,
                                             const std::optional<CoverageLedger>& ledger,
                                             const std::optional<QDateTime>& generated_at) {
    const QString report =
        build_verification_summary_message(verification, path_reference_name(destination_folder_path),
                                           path_reference_name(saved_record_path), ledger, generated_at);
    const QStringList preface{
        u"Post-Copy Destination Verification"_s,
        u"Saved Record: earlier known state"_s,
        u"Destination Folder: folder after copy/transfer"_s,
        u"Norvale verifies relative file paths and SHA-256 fingerprints against the Saved Record."_s,
        u"This result does not certify the copy process itself or prove who performed it."_s,
    };
    // Joining with single line feeds and then adding two leaves exactly one empty line between the
    // preface and the report.
    return preface.join(u'\n') + u"\n\n"_s + report;
}

} // namespace norvale
