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
    TableRowsCsv, // the rows a results table of the window shows
};

// How the bytes reach the disk. Every variant is staged out of sight beside the destination and
// moved into place in one step (see StagedFile).
enum class ExportWriteVariant {
    RecordText,     // every line feed stored as the platform's line end
    ExactText,      // bytes as built
    RawBytes,       // bytes as built
    CheckHtml,      // bytes as built
    ComparisonHtml, // bytes as built
};

// An exporter's messages. "{path}" is the destination as the caller gave it, "{error}" the
// operating system's error text and "{cleanup_error}" that of removing the temporary file.
struct ExportMessages {
    QString blank_destination; // empty: a blank destination is not refused up front
    QString equals_protected;
    QString inside_protected;
    QString is_directory;
    QString not_regular_file; // a link, device, pipe or socket, which a replacement would destroy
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
    DestinationNotRegularFile,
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

// The tests a destination must pass before anything is built, in order: not blank (where the
// exporter refuses blanks), outside every protected path, not a folder, not a link or special file,
// not an existing file unless `overwrite`. Throws ExportWriteError.
void check_export_destination(const ExportRequest& request);

// check_export_destination, and that a file can be written in the destination's folder (the
// exporter's write-failure message otherwise): what an export will need, known before any work.
void check_export_destination_writable(const ExportRequest& request);

// Builds the payload only after the destination passed every test, writes it beside the destination
// and moves it into place in one step, so a failure leaves the destination as it was. Without
// `overwrite` the move itself refuses a file that appeared after the tests. While an ExportBatch
// scope is open on this thread the file is only staged, to be moved with the rest of the batch.
// Throws ExportWriteError; errors of `build_payload` propagate unchanged.
void write_export(const ExportRequest& request, const std::function<QByteArray()>& build_payload);

// The outputs of one run as a unit: each export is written in full out of sight, and none takes
// its place until all are written and `commit` is called. Dropped uncommitted, it leaves every
// destination as it was.
class ExportBatch {
public:
    ExportBatch();
    ~ExportBatch();
    ExportBatch(const ExportBatch&) = delete;
    ExportBatch& operator=(const ExportBatch&) = delete;

    // Stages the exports written on this thread while alive into `batch`.
    class Scope {
    public:
        explicit Scope(ExportBatch& batch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ExportBatch* m_previous;
    };

    // Moves every staged file into place, in the order staged, each after its destination passed
    // its tests once more. On a failure the files not yet moved are discarded and ExportWriteError is
    // thrown; `committed` then names exactly the destinations already replaced.
    void commit();
    const std::vector<QString>& committed() const noexcept { return m_committed; }

private:
    friend void write_export(const ExportRequest&, const std::function<QByteArray()>&);
    struct Pending;
    std::vector<Pending> m_pending;
    std::vector<QString> m_committed;
};

} // namespace norvale
