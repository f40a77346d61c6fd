/*
 * Checks an export destination, writes the payload to a staged file beside it and moves that file
 * into place, or defers the move into a per-thread batch. export_messages supplies each exporter's
 * wording, and fill substitutes its placeholders. write_export runs check_export_destination
 * before building the payload, then either commits the StagedFile at once or hands it to the
 * ExportBatch that an open Scope set on this thread. ExportBatch::commit repeats the entry tests
 * just before each move, because the disk may change after staging. Any AtomicWriteError from
 * staging, probing or moving becomes an ExportWriteError carrying the exporter's write_failed
 * text.
 */
#include "integrity/export_write.h"

#include "integrity/path_safety.h"
#include "support/atomic_file.h"

#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Fills "{name}" placeholders in one pass, so a path that itself contains "{error}" stays as it is.
QString fill(const QString& text, const std::vector<std::pair<QString, QString>>& values) {
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        bool replaced = false;
        // Only a '{' can start a placeholder. The values are tried in the order given, and the
        // first whose "{name}" matches at i wins.
        if (text.at(i) == u'{') {
            for (const auto& [name, value] : values) {
                const QString placeholder = u'{' + name + u'}';
                if (QStringView(text).mid(i).startsWith(placeholder)) {
                    result += value;
                    // i advances in the template, not in result, so an inserted value is never
                    // rescanned: with path "a{error}b", the template "'{path}': {error}" yields
                    // "'a{error}b': " followed by the error text.
                    i += placeholder.size();
                    replaced = true;
                    break;
                }
            }
        }
        // An unknown "{x}" or a lone brace is copied one character at a time.
        if (!replaced) {
            result += text.at(i);
            ++i;
        }
    }
    return result;
}

// Used for exporters whose destination wording differs only by label. blank_destination and
// cleanup_failed stay empty, so blanks are not refused up front and cleanup failures go unreported
// unless the caller fills them in afterwards.
ExportMessages same_shape(const QString& label, const QString& equals, const QString& inside,
                          const QString& write_failed) {
    return ExportMessages{
        .blank_destination = {},
        .equals_protected = equals,
        .inside_protected = inside,
        .is_directory = label + u" destination '{path}' is a directory."_s,
        .not_regular_file = label +
                            u" destination '{path}' is not a regular file (it is a link, device, pipe "
                            u"or socket); choose another name."_s,
        .already_exists = label + u" destination '{path}' already exists and overwrite is disabled."_s,
        .write_failed = write_failed,
        .cleanup_failed = {},
    };
}

AtomicWriteOptions write_options(const ExportRequest& request) {
    AtomicWriteOptions options;
    // A file the caller never agreed to replace is refused even if it appeared after the tests.
    options.replace_existing = request.overwrite;
    // Only RecordText asks for line-feed conversion; every other variant keeps the bytes as built.
    options.native_line_endings = request.variant == ExportWriteVariant::RecordText;
    return options;
}

ExportWriteError write_failure(const ExportRequest& request, const AtomicWriteError& error) {
    const ExportMessages& messages = request.messages;
    QString message = fill(messages.write_failed,
                           {{u"path"_s, request.destination}, {u"error"_s, os_error_text(error.os_error())}});
    // The cleanup text is appended only when removing the temporary file failed with a nonzero
    // code and the exporter has cleanup_failed wording.
    if (error.cleanup_os_error() != 0 && !messages.cleanup_failed.isEmpty()) {
        message +=
            fill(messages.cleanup_failed, {{u"cleanup_error"_s, os_error_text(error.cleanup_os_error())}});
    }
    // Both OS codes stay on the exception even when the message does not show them.
    return ExportWriteError(ExportFailureKind::WriteFailed, message, error.os_error(),
                            error.cleanup_os_error());
}

// The tests that may change between staging and the move: what stands at the destination now.
void check_destination_entry(const ExportRequest& request) {
    const ExportMessages& messages = request.messages;
    const std::vector<std::pair<QString, QString>> path_value = {{u"path"_s, request.destination}};
    const QFileInfo target(request.destination);
    // A symlink to a folder also reports isDir; excluding links here sends it to the
    // not-regular-file refusal instead. Testing folders first gives an existing folder the
    // directory message rather than the "already exists" one.
    if (target.isDir() && !target.isSymLink()) {
        throw ExportWriteError(ExportFailureKind::DestinationIsDirectory,
                               fill(messages.is_directory, path_value));
    }
    // Replacing a link, device, pipe or socket would destroy it rather than write to it.
    if (target.isSymLink() || (target.exists() && !target.isFile())) {
        throw ExportWriteError(ExportFailureKind::DestinationNotRegularFile,
                               fill(messages.not_regular_file, path_value));
    }
    // With overwrite set, an existing regular file passes.
    if (!request.overwrite && target.exists()) {
        throw ExportWriteError(ExportFailureKind::DestinationExists,
                               fill(messages.already_exists, path_value));
    }
}

// The batch of the innermost open Scope on this thread; null means write_export moves each file
// into place immediately. Because it is thread_local, a scope on one thread never captures writes
// from another.
thread_local ExportBatch* t_active_batch = nullptr;

} // namespace

ExportMessages export_messages(Exporter exporter) {
    switch (exporter) {
    case Exporter::SavedRecord:
        return same_shape(u"Saved record"_s, u"Saved record destination cannot be the audited root path."_s,
                          u"Saved record destination cannot be inside the audited root path."_s,
                          u"Unable to write saved record '{path}': {error}"_s);
    case Exporter::ComparisonRecord:
        return same_shape(u"Comparison"_s,
                          u"Comparison destination cannot be a protected source root path."_s,
                          u"Comparison destination cannot be inside a protected source root path."_s,
                          u"Unable to save comparison '{path}': {error}"_s);
    case Exporter::IssuesCsv:
        return same_shape(u"CSV"_s, u"CSV destination cannot be the audited root path."_s,
                          u"CSV destination cannot be inside the audited root path."_s,
                          u"Unable to export CSV report '{path}': {error}"_s);
    case Exporter::VerificationCsv:
        return same_shape(u"CSV"_s,
                          u"Verification CSV destination cannot be the verified folder root path."_s,
                          u"Verification CSV destination cannot be inside the verified folder root path."_s,
                          u"Unable to export verification CSV '{path}': {error}"_s);
    case Exporter::ComparisonCsv:
        return same_shape(u"CSV"_s, u"Comparison CSV destination cannot be the compared folder root path."_s,
                          u"Comparison CSV destination cannot be inside a compared folder root path."_s,
                          u"Unable to export comparison CSV '{path}': {error}"_s);
    case Exporter::PdfReceipt: {
        ExportMessages messages = same_shape(u"PDF"_s, u"PDF destination cannot be the audited root path."_s,
                                             u"PDF destination cannot be inside the audited root path."_s,
                                             u"Unable to export PDF receipt '{path}': {error}"_s);
        // Only the PDF exporter refuses a blank destination up front.
        messages.blank_destination = u"PDF destination path must be a non-blank path."_s;
        return messages;
    }
    case Exporter::CheckHtml: {
        ExportMessages messages =
            same_shape(u"HTML report"_s, u"HTML report destination cannot be the checked folder root path."_s,
                       u"HTML report destination cannot be inside the checked folder."_s,
                       u"Unable to export HTML report: {error}"_s);
        messages.cleanup_failed = u"; temporary file cleanup also failed: {cleanup_error}"_s;
        return messages;
    }
    case Exporter::ComparisonHtml: {
        ExportMessages messages =
            same_shape(u"HTML"_s, u"HTML destination cannot replace a comparison input."_s,
                       u"HTML destination cannot be inside a compared folder."_s,
                       u"Unable to export comparison HTML '{path}': {error}"_s);
        messages.cleanup_failed = u" Temporary file cleanup also failed: {cleanup_error}"_s;
        return messages;
    }
    case Exporter::VerificationReport:
        return same_shape(
            u"Verification report"_s,
            u"Verification report destination cannot be the verified folder root path."_s,
            u"Verification report destination cannot be inside the verified folder root path."_s,
            u"Unable to export verification report '{path}': {error}"_s);
    case Exporter::InventoryCsv:
        return same_shape(u"Inventory CSV"_s, u"Inventory CSV destination cannot be the audited root path."_s,
                          u"Inventory CSV destination cannot be inside the audited root path."_s,
                          u"Unable to export inventory csv '{path}': {error}"_s);
    case Exporter::Sha256Export:
        return same_shape(u"SHA-256 export"_s,
                          u"SHA-256 export destination cannot be the audited root path."_s,
                          u"SHA-256 export destination cannot be inside the audited root path."_s,
                          u"Unable to export sha-256 export '{path}': {error}"_s);
    case Exporter::TableRowsCsv:
        return same_shape(u"CSV"_s, u"CSV destination cannot be the examined folder root path."_s,
                          u"CSV destination cannot be inside an examined folder."_s,
                          u"Unable to export visible rows '{path}': {error}"_s);
    }
    // Reached only for a value outside the enumerators; every message is then empty.
    return {};
}

ExportWriteVariant export_write_variant(Exporter exporter) {
    switch (exporter) {
    case Exporter::SavedRecord:
    case Exporter::ComparisonRecord:
        return ExportWriteVariant::RecordText;
    case Exporter::PdfReceipt:
        return ExportWriteVariant::RawBytes;
    case Exporter::CheckHtml:
        return ExportWriteVariant::CheckHtml;
    case Exporter::ComparisonHtml:
        return ExportWriteVariant::ComparisonHtml;
    case Exporter::IssuesCsv:
    case Exporter::VerificationCsv:
    case Exporter::ComparisonCsv:
    case Exporter::VerificationReport:
    case Exporter::InventoryCsv:
    case Exporter::Sha256Export:
    case Exporter::TableRowsCsv:
        return ExportWriteVariant::ExactText;
    }
    // Reached only for a value outside the enumerators.
    return ExportWriteVariant::ExactText;
}

ExportWriteError::ExportWriteError(ExportFailureKind kind, QString message, int os_error,
                                   int cleanup_os_error)
    : Error(std::move(message))
    , m_kind(kind)
    , m_os_error(os_error)
    , m_cleanup_os_error(cleanup_os_error) {}

void check_export_destination(const ExportRequest& request) {
    const ExportMessages& messages = request.messages;
    const std::vector<std::pair<QString, QString>> path_value = {{u"path"_s, request.destination}};
    // trimmed() makes a whitespace-only path count as blank. The test runs only when the exporter
    // has blank_destination text.
    if (!messages.blank_destination.isEmpty() && request.destination.trimmed().isEmpty()) {
        throw ExportWriteError(ExportFailureKind::BlankDestination, messages.blank_destination);
    }
    // Protected paths are tried in order, and the first Equal or Inside result throws.
    for (const QString& protected_path : request.protected_paths) {
        switch (classify_path_containment(request.destination, protected_path)) {
        case ContainmentRelation::Equal:
            throw ExportWriteError(ExportFailureKind::EqualsProtectedPath,
                                   fill(messages.equals_protected, path_value));
        case ContainmentRelation::Inside:
            throw ExportWriteError(ExportFailureKind::InsideProtectedPath,
                                   fill(messages.inside_protected, path_value));
        case ContainmentRelation::Outside:
            break;
        }
    }
    // The entry tests run last, after every protected path has been cleared.
    check_destination_entry(request);
}

void check_export_destination_writable(const ExportRequest& request) {
    check_export_destination(request);
    try {
        // A failed probe is reported with the exporter's write_failed wording, just as a failed
        // write would be.
        check_can_stage_beside(request.destination);
    } catch (const AtomicWriteError& error) {
        throw write_failure(request, error);
    }
}

struct ExportBatch::Pending {
    ExportRequest request;
    StagedFile staged;
};

void write_export(const ExportRequest& request, const std::function<QByteArray()>& build_payload) {
    check_export_destination(request);
    // The payload is built only after every test passed, so a refused destination costs no build.
    // Exceptions from build_payload are not AtomicWriteError, so they pass through the catch
    // unchanged.
    const QByteArray payload = build_payload();
    try {
        StagedFile staged(request.destination, payload, write_options(request));
        if (t_active_batch != nullptr) {
            // The request is copied with the staged file so that commit can re-run the entry tests
            // and word its errors.
            t_active_batch->m_pending.push_back(ExportBatch::Pending{request, std::move(staged)});
            return;
        }
        staged.commit();
    } catch (const AtomicWriteError& error) {
        throw write_failure(request, error);
    }
}

ExportBatch::ExportBatch() = default;
ExportBatch::~ExportBatch() = default;

// Saving the previous batch lets nested scopes restore the outer one; this works only when scopes
// end in the reverse order of their creation.
ExportBatch::Scope::Scope(ExportBatch& batch)
    : m_previous(t_active_batch) {
    t_active_batch = &batch;
}

ExportBatch::Scope::~Scope() {
    t_active_batch = m_previous;
}

void ExportBatch::commit() {
    // The pending list is taken out and cleared before the loop, so a throw partway through leaves
    // the batch empty, and the files not yet moved are dropped with the local vector.
    std::vector<Pending> pending = std::move(m_pending);
    m_pending.clear();
    for (Pending& item : pending) {
        // A folder, link or unexpected file that appeared after staging is refused here, before
        // its move.
        check_destination_entry(item.request);
        try {
            item.staged.commit();
        } catch (const AtomicWriteError& error) {
            throw write_failure(item.request, error);
        }
        // A destination is recorded only after its move succeeded, so committed() lists exactly
        // the destinations already replaced.
        m_committed.push_back(item.request.destination);
    }
}

} // namespace norvale
