/*
 * Runs the Check page's exports from the completed-check state kept on the page: the issues CSV,
 * the check HTML report, the PDF receipt, the saved record (manifest JSON), and two
 * interoperability exports made from a record. Each action first returns when operations are busy,
 * claims the progress panel for the Check page, names the diagnostics operation through
 * OperationScope, checks the state, asks for a destination and then writes, or hands the work to a
 * background worker. The record and PDF workers report back through callbacks that end in
 * finish_record_run and finish_pdf_run, which clear the diagnostics operation and update the page
 * state. Each PDF run carries a run number, so callbacks from a run that is no longer active do
 * nothing. An interoperability export with no known record first runs the record worker, with a
 * `built` continuation that writes the export once the record exists.
 */
#include "ui/check/check_exports.h"

#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"
#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "profiles/rule_kinds.h"
#include "profiles/starter_templates.h"
#include "reports/check_html_report.h"
#include "reports/checksum_list.h"
#include "reports/export_services.h"
#include "reports/inventory_csv.h"
#include "reports/issues_csv.h"
#include "reports/pdf_receipt_worker.h"
#include "reports/report_errors.h"
#include "support/error.h"
#include "ui/check/check_page.h"
#include "ui/help/action_dialog.h"
#include "ui/operations/background_operations.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/export_flow.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"
#include "workflows/recent_history_store.h"
#include "workflows/record_save_worker.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Error code logged with every export failure in this file, whatever the cause; the exception's
// type name goes in "reason".
const QString IO_PATH_ERROR = u"IO_PATH_ERROR"_s;

// Sets the diagnostics operation for the length of one export action.
class OperationScope {
public:
    explicit OperationScope(const QString& name) { update_current_operation(name); }
    // Runs on every return path, including the early returns after an error dialog, so an action
    // that stops early never leaves its operation name behind.
    ~OperationScope() {
        if (m_active) {
            update_current_operation(u"None"_s);
        }
    }
    // A copy would reset the operation again when it was destroyed, ending the operation while the
    // action still runs.
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;
    // The operation outlives the action (the PDF worker ends it).
    void hand_over() { m_active = false; }

private:
    // Cleared only by hand_over; from then on, whoever runs the worker's finish callback must
    // reset the operation.
    bool m_active = true;
};

// Resolves a relative path against the current working directory and uses native separators; this
// form is what gets shown, offered as a link and remembered in history.
QString absolute_path(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// With an empty package name, the default export names become "manifest.sha256" or
// "manifest_inventory.csv".
QString record_name_or_manifest(const Sha256Manifest& record) {
    return record.package_name.isEmpty() ? u"manifest"_s : record.package_name;
}

// The saved-record folder remembered for records, when it still exists.
QString saved_record_start_dir(PageContext& context) {
    return context.history().record_picker_start_dir(PickerCategory::VerifySavedRecord, {}, {});
}

} // namespace

QStringList receipt_enabled_check_labels(const ProfileRules& rules) {
    QStringList labels;
    for (const RuleKind& kind : rule_kinds()) {
        if (kind.is_enabled(rules)) {
            labels << kind.receipt_label;
        }
    }
    // The fallback keeps the list from ever being empty. This differs from receipt_input, which
    // clears the list when the profile cannot be read, so an empty list there means the profile
    // was unreadable, not that nothing was enabled.
    if (labels.isEmpty()) {
        labels << u"None enabled"_s;
    }
    return labels;
}

// Parented to the page, so Qt deletes it with the page; the worker callbacks below capture `this`
// on that basis.
CheckExports::CheckExports(PageContext& context, CheckPage& page)
    : QObject(&page)
    , m_context(context)
    , m_page(page) {
    // Registered in the constructor, so it is done before start_pdf_worker can run.
    register_pdf_receipt_metatypes();
}

CheckExports::~CheckExports() = default;

// Last path segment of the checked folder: "C:\data\pkg\" becomes "C:/data/pkg" after the
// conversions, and the section gives "pkg". An empty root, or "/" (whose last section is empty),
// gives `fallback`.
QString CheckExports::folder_name_or(const QString& fallback) const {
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(m_page.state().last_package_root));
    const QString name = root.section(u'/', -1);
    return name.isEmpty() ? fallback : name;
}

// ---------------------------------------------------------------------------------------------------------

void CheckExports::save_csv_report() {
    // Nothing happens while another operation runs: no dialog, no log entry, and the progress
    // owner is left unchanged.
    if (m_context.operations().is_busy()) {
        return;
    }
    // The owner is claimed before the state checks, so it changes even when the action stops right
    // after.
    m_context.operations().progress().set_owner(CHECK_PROGRESS_OWNER);
    const OperationScope scope(u"Save CSV Report"_s);
    log_info(u"CSV export requested"_s, u"csv_export_requested"_s);
    const CompletedCheckState& state = m_page.state();
    // Needs a finished check, its issues and its folder; the message is shown for any one of them
    // missing.
    if (!state.has_completed_check || !state.last_issues() || state.last_package_root.isEmpty()) {
        m_context.show_error(u"No completed audit results are available to export."_s);
        return;
    }
    const auto destination = choose_export_destination(
        m_context, {u"Save CSV Report"_s, u"audit_report.csv"_s, u"CSV Files (*.csv);;All Files (*)"_s, {}});
    // No destination means the user backed out of the dialog, and nothing is written or logged.
    if (!destination) {
        return;
    }
    const AuditWorkerResultPtr result = state.last_worker_result;
    // The same count is logged at start and at completion, because both come from this one result
    // handle.
    const auto issue_count = static_cast<qint64>(result->issues.size());
    log_info(u"CSV export started"_s, u"csv_export_started"_s,
             {{u"format"_s, u"csv"_s}, {u"issue_count"_s, issue_count}});
    try {
        export_audit_csv(result->issues, destination->path, destination->overwrite, state.last_package_root);
    } catch (const CsvReportError& error) {
        log_exception(
            u"CSV export failed"_s, u"csv_export_failed"_s,
            {{u"format"_s, u"csv"_s}, {u"error_code"_s, IO_PATH_ERROR}, {u"reason"_s, error.type_name()}});
        m_context.show_error(u"CSV export failed: "_s + error.message(), std::current_exception());
        return;
    }
    log_info(
        u"CSV export completed"_s, u"csv_export_completed"_s,
        {{u"format"_s, u"csv"_s}, {u"issue_count"_s, issue_count}, {u"destination_redacted"_s, u"yes"_s}});
    finish_export(m_context, destination->path, u"Audit report CSV exported successfully."_s);
}

// ---------------------------------------------------------------------------------------------------------

void CheckExports::save_record() {
    if (m_context.operations().is_busy()) {
        return;
    }
    m_context.operations().progress().set_owner(CHECK_PROGRESS_OWNER);
    // Not const, because the scope is handed over to the worker run below.
    OperationScope scope(u"Save Package Record"_s);
    log_info(u"Package record export requested"_s, u"integrity_record_export_requested"_s);
    CompletedCheckState& state = m_page.state();
    // Saving a record needs the inventory, where the CSV export needs the issues.
    if (!state.has_completed_check || !state.last_inventory() || state.last_package_root.isEmpty()) {
        m_context.show_error(u"No completed audit results are available to save a record."_s);
        return;
    }
    const AuditWorkerResultPtr result = state.last_worker_result;
    // A record the reader would refuse is turned down before anything is hashed.
    if (const auto problem = record_size_problem(result->inventory, folder_name_or({}))) {
        m_context.show_error(u"Saved record export failed: "_s + *problem);
        return;
    }
    const std::vector<RecordGap> gaps = record_gaps_of(result->inventory);
    if (!gaps.empty()) {
        // Pluralizes the gap count: one gap reads "1 part", three read "3 parts".
        const YesNoQuestion question{
            u"Save Incomplete Record?"_s,
            u"The check could not read %1 of the folder. The saved record will name what it does not cover, "
            u"and no verification against it will report an exact match. Save it anyway?"_s.arg(
                gaps.size() == 1 ? u"1 part"_s : u"%1 parts"_s.arg(gaps.size())),
            false};
        // Answering no writes nothing; the scope resets the operation on return.
        if (!m_context.dialogs().ask_yes_no(&m_context.window_widget(), question)) {
            return;
        }
    }
    // Defaults to "<folder>_manifest.sha256.json", or "package_manifest.sha256.json" when there is
    // no folder name, and starts in the remembered saved-record folder.
    const auto destination = choose_export_destination(
        m_context, {u"Save Package Record"_s, folder_name_or(u"package"_s) + u"_manifest.sha256.json"_s,
                    u"JSON Files (*.json);;All Files (*)"_s, saved_record_start_dir(m_context)});
    if (!destination) {
        return;
    }
    // The root is taken before the worker starts, and the destination check is made against it.
    const QString root = state.last_package_root;
    try {
        // A destination that cannot be written is found before every file is hashed.
        check_manifest_destination(destination->path, destination->overwrite, root);
    } catch (const ManifestError& error) {
        log_exception(u"Package record export failed"_s, u"integrity_record_export_failed"_s,
                      {{u"format"_s, u"manifest_json"_s},
                       {u"error_code"_s, IO_PATH_ERROR},
                       {u"reason"_s, error.type_name()}});
        m_context.show_error(u"Saved record export failed: "_s + error.message(), std::current_exception());
        return;
    }
    log_info(u"Package record export started"_s, u"integrity_record_export_started"_s,
             {{u"format"_s, u"manifest_json"_s},
              {u"file_count"_s, static_cast<qint64>(result->inventory.files.size())}});
    // From here the operation belongs to the record run, and finish_record_run resets it; without
    // the hand-over it would end as soon as this function returned, while the worker was still
    // hashing.
    scope.hand_over();
    // A run with a destination and no `built` continuation: the record is written to the chosen
    // file.
    start_record_worker(result, RecordRun{ExportDestinationPath{destination->path, destination->overwrite},
                                          u"Manifest export failed: "_s,
                                          {}});
}

void CheckExports::start_record_worker(const AuditWorkerResultPtr& result, RecordRun run) {
    BackgroundOperations& ops = m_context.operations();
    // The same operation kind is used for saving to a file and for building a record for an
    // interoperability export.
    ops.prepare_start(OperationKind::RecordExport, u"Saving record: hashing files..."_s);
    m_page.set_progress_shown(true);
    std::optional<RecordDestination> destination;
    // Only a run with a destination gets one; without it the worker is asked only to make the
    // record, which the interoperability exports rely on.
    if (run.destination) {
        destination = RecordDestination{run.destination->path, run.destination->overwrite,
                                        m_page.state().last_package_root};
    }
    auto worker =
        std::make_unique<RecordSaveWorker>(std::shared_ptr<const ScanInventory>(result, &result->inventory),
                                           folder_name_or({}), std::move(destination));
    OperationCallbacks<RecordSaveResultPtr> callbacks;
    // `result` is captured so the finish can tell whether the page still shows the same check;
    // `run` is moved in, `built` continuation included.
    callbacks.finished = [this, result, run = std::move(run)](const OperationOutcome& outcome) {
        finish_record_run(result, run, outcome);
    };
    if (!ops.start(OperationKind::RecordExport, std::move(worker), std::move(callbacks))) {
        // The slot still held a thread: give the window back at once.
        ops._set_background_operation_state(false);
        m_page.set_progress_shown(false);
        update_current_operation(u"None"_s);
        return;
    }
    // The exports and menus that follow the busy rule are locked too, not only the inputs.
    ops._update_run_enabled();
}

void CheckExports::finish_record_run(const AuditWorkerResultPtr& result, const RecordRun& run,
                                     const OperationOutcome& outcome) {
    // Cleared first on every outcome, because both the record save and the interoperability path
    // leave the operation set for the run.
    update_current_operation(u"None"_s);
    WorkflowProgressPanels& progress = m_context.operations().progress();
    CompletedCheckState& state = m_page.state();
    // Null when the outcome holds no result of this type, for example after a failure or a cancel.
    const RecordSaveResultPtr* done = outcome.result_as<RecordSaveResultPtr>();
    // A run that wrote its file says so, even when a cancel request came too late to stop it.
    if (done && *done && (*done)->record) {
        m_page.set_progress_shown(false);
        progress.mark_complete();
        const std::shared_ptr<const Sha256Manifest>& record = (*done)->record;
        // Only the check the record was made of keeps it (no other can have started meanwhile).
        const bool same_check = state.last_worker_result == result;
        if (same_check) {
            state.last_saved_record_snapshot = record;
        }
        // No saved path: the run only built a record. The continuation (write_interop_export) now
        // opens its own save dialog, with the panel already hidden.
        if (!(*done)->saved_path) {
            progress.set_status(u"Record ready."_s);
            if (run.built) {
                run.built(record);
            }
            return;
        }
        // Only a run for the same check stores the path; the link, the history and the success
        // message below use it either way.
        const QString saved_path = absolute_path(*(*done)->saved_path);
        if (same_check) {
            state.last_saved_record_path = saved_path;
        }
        log_info(u"Package record export completed"_s, u"integrity_record_export_completed"_s,
                 {{u"format"_s, u"manifest_json"_s},
                  {u"file_count"_s, static_cast<qint64>(record->files.size())},
                  {u"destination_redacted"_s, u"yes"_s}});
        progress.set_status(u"Saved record exported."_s);
        // Offers the new record to other pages and remembers it, both as a manifest and as the
        // start folder for the next saved-record picker.
        emit m_context.links().saved_record_offered(saved_path);
        m_context.history().remember_manifest_path(saved_path);
        m_context.history().remember_picker_location(PickerCategory::VerifySavedRecord, saved_path, true);
        // A record with unread parts says so: with two entries in not_recorded, the message reads
        // "It names 2 parts of the folder".
        finish_export(
            m_context, saved_path,
            record->not_recorded.empty()
                ? u"Saved record exported successfully."_s
                : u"Saved record exported. It names %1 of the folder that the check could not read."_s.arg(
                      record->not_recorded.size() == 1 ? u"1 part"_s
                                                       : u"%1 parts"_s.arg(record->not_recorded.size())));
        return;
    }
    // Reached on failure or cancel; the panel is reset before its final status is set.
    progress.reset();
    // Only a failure that carries a message is reported as failed; any other outcome, a failure
    // without a message included, is treated as a cancel.
    if (outcome.terminal_state == TerminalState::Failed && outcome.error) {
        m_page.set_progress_shown(false);
        log_exception(u"Package record export failed"_s, u"integrity_record_export_failed"_s,
                      {{u"format"_s, u"manifest_json"_s},
                       {u"error_code"_s, IO_PATH_ERROR},
                       {u"reason"_s, u"worker_failed"_s}},
                      nullptr);
        progress.set_status(u"Save Record failed."_s);
        m_context.show_error(run.failure_prefix + *outcome.error);
        return;
    }
    // Cancelled: the record was staged out of sight at most, and is gone with the run. The panel keeps
    // saying so until the next run.
    log_info(u"Package record export cancelled"_s, u"integrity_record_export_cancelled"_s,
             {{u"format"_s, u"manifest_json"_s}});
    // The wording depends on whether the run was to write a file or only to build a record for an
    // interoperability export.
    progress.set_status(run.destination ? u"Save Record cancelled. No saved record was written."_s
                                        : u"Making the record was cancelled. Nothing was exported."_s);
}

// ---------------------------------------------------------------------------------------------------------

void CheckExports::save_html_report() {
    if (m_context.operations().is_busy()) {
        return;
    }
    m_context.operations().progress().set_owner(CHECK_PROGRESS_OWNER);
    const OperationScope scope(u"Save HTML Report"_s);
    // The HTML report uses the page's check_html_result, not last_worker_result, and needs it to
    // be current.
    if (!m_page.check_html_result_is_current()) {
        m_context.show_error(
            u"No completed, current Check result is available. Run Check again before saving HTML."_s);
        return;
    }
    // Held so the result shown after the dialog can be compared with the one present before it.
    const AuditWorkerResultPtr result = m_page.state().check_html_result;
    const auto destination =
        choose_export_destination(m_context, {u"Save Check HTML Report"_s,
                                              folder_name_or(u"checked_folder"_s) + u"_check_report.html"_s,
                                              u"HTML Files (*.html);;All Files (*)"_s,
                                              {}});
    if (!destination) {
        return;
    }
    // The dialog let the user change things: the report may only describe the result still shown.
    if (!m_page.check_html_result_is_current() || m_page.state().check_html_result != result) {
        m_context.show_error(
            u"Check results changed while choosing a destination. Run Check again before saving HTML."_s);
        return;
    }
    const CompletedCheckState& state = m_page.state();
    // The profile path and the completion time come from the page state; everything else comes
    // from the result itself.
    CheckHtmlReportData data;
    data.package_root = result->package_root;
    data.profile_name = result->profile_name;
    data.profile_id = result->profile_id;
    data.profile_path = state.last_profile_path;
    data.completed_utc = state.last_check_completed_utc;
    data.summary = result->summary;
    data.issues = result->issues;
    data.coverage_ledger = result->coverage_ledger;
    data.enabled_checks = result->enabled_checks;
    try {
        // The report is stamped with the current UTC time and the application version, apart from
        // the check's own completion time.
        const QString html = render_check_html(data, QDateTime::currentDateTimeUtc(), application_version());
        export_check_html(html, destination->path, destination->overwrite, result->package_root);
    } catch (const ReportValueError& error) {
        m_context.show_error(u"HTML report export failed: "_s + error.message(), std::current_exception());
        return;
    } catch (const FileSystemError& error) {
        m_context.show_error(u"HTML report export failed: "_s + error.message(), std::current_exception());
        return;
    }
    finish_export(m_context, destination->path, u"HTML report exported successfully."_s);
}

// ---------------------------------------------------------------------------------------------------------

std::optional<CheckExports::RecordForExport> CheckExports::obtain_record(const QString& failure_prefix) {
    // Looks for a record in order: the in-memory snapshot, then the last saved path if the file
    // still exists (loaded and cached), then a file chosen by the user. The first two are tied to
    // the check folder when one is known; a chosen file never is.
    CompletedCheckState& state = m_page.state();
    const auto check_folder = [&state]() -> std::optional<QString> {
        if (state.has_completed_check && !state.last_package_root.isEmpty()) {
            return state.last_package_root;
        }
        return std::nullopt;
    };
    // Failures whose message contains "cancel", in any case, are not shown; the caller still gets
    // nothing.
    const auto report = [this, &failure_prefix](const Error& error) {
        if (!error.message().contains(u"cancel"_s, Qt::CaseInsensitive)) {
            m_context.show_error(failure_prefix + error.message(), std::current_exception());
        }
    };
    try {
        if (state.last_saved_record_snapshot) {
            return RecordForExport{state.last_saved_record_snapshot, check_folder()};
        }
        // A saved path whose file was removed is skipped, and the user is asked to choose a file
        // instead.
        if (!state.last_saved_record_path.isEmpty() && QFileInfo::exists(state.last_saved_record_path)) {
            auto record = std::make_shared<const Sha256Manifest>(load_manifest(state.last_saved_record_path));
            state.last_saved_record_snapshot = record;
            return RecordForExport{record, check_folder()};
        }
        const QString chosen = m_context.dialogs().choose_open_file(
            &m_context.window_widget(),
            FileDialogRequest{u"Choose Saved Record"_s, saved_record_start_dir(m_context),
                              u"Saved Record (*.json);;JSON Files (*.json);;All Files (*)"_s});
        if (chosen.isEmpty()) {
            return std::nullopt;
        }
        // Loaded before the path is remembered or offered, so a file that fails to load leaves
        // history and links unchanged.
        auto record = std::make_shared<const Sha256Manifest>(load_manifest(chosen));
        const QString path = absolute_path(chosen);
        emit m_context.links().saved_record_offered(path);
        m_context.history().remember_manifest_path(path);
        m_context.history().remember_picker_location(PickerCategory::VerifySavedRecord, path, true);
        state.last_saved_record_snapshot = record;
        // No protected folder: a chosen record need not belong to the checked folder.
        return RecordForExport{record, std::nullopt};
    } catch (const ManifestError& error) {
        report(error);
    } catch (const ManifestInteropExportError& error) {
        report(error);
    }
    // Reached only after a caught load or export error, which `report` has already handled.
    return std::nullopt;
}

void CheckExports::save_record_inventory_csv() {
    // Default name "<package name>_inventory.csv"; the lambda passes the arguments on to the
    // inventory writer unchanged.
    save_interop_export({u"Save Record Inventory CSV"_s, u"Saved record inventory export failed: "_s,
                         u"_inventory.csv"_s, u"CSV Files (*.csv);;All Files (*)"_s,
                         u"Record inventory CSV exported successfully. This interoperability export is not a "
                         u"replacement for a Norvale Saved Record."_s,
                         [](const Sha256Manifest& record, const QString& destination, bool overwrite,
                            const std::optional<QString>& protected_folder) {
                             export_manifest_inventory_csv(record, destination, overwrite, protected_folder);
                         }});
}

void CheckExports::save_sha256_checksums() {
    // Default name "<package name>.sha256".
    save_interop_export({u"Save SHA-256 Checksums"_s, u"SHA-256 export failed: "_s, u".sha256"_s,
                         u"Checksum Files (*.sha256);;Text Files (*.txt);;All Files (*)"_s,
                         u"SHA-256 checksum export completed. This interoperability file does not replace a "
                         u"Norvale Saved Record."_s,
                         [](const Sha256Manifest& record, const QString& destination, bool overwrite,
                            const std::optional<QString>& protected_folder) {
                             export_manifest_sha256(record, destination, overwrite, protected_folder);
                         }});
}

void CheckExports::save_interop_export(const InteropExport& details) {
    if (m_context.operations().is_busy()) {
        return;
    }
    m_context.operations().progress().set_owner(CHECK_PROGRESS_OWNER);
    const CompletedCheckState& state = m_page.state();
    // Mirrors the first two sources of obtain_record, so hashing is started only when
    // obtain_record would otherwise open a file dialog.
    const bool record_known =
        state.last_saved_record_snapshot ||
        (!state.last_saved_record_path.isEmpty() && QFileInfo::exists(state.last_saved_record_path));
    // With no known record but a finished check that has its inventory, the record is built from
    // that check on the worker; without such a check, obtain_record asks for a file.
    if (!record_known && state.has_completed_check && state.last_inventory() &&
        !state.last_package_root.isEmpty()) {
        // The check's folder is hashed on a worker first; the export goes on once the record is made.
        update_current_operation(details.operation);
        start_record_worker(
            state.last_worker_result,
            RecordRun{
                std::nullopt, details.failure_prefix,
                [this, details](const std::shared_ptr<const Sha256Manifest>& record) {
                    // The protected folder is read from the page state when the record arrives,
                    // not when the run starts.
                    write_interop_export(details, RecordForExport{record, m_page.state().last_package_root});
                }});
        return;
    }
    // The synchronous path: obtain_record may load a file or open a file dialog on this thread.
    const OperationScope scope(details.operation);
    const std::optional<RecordForExport> source = obtain_record(details.failure_prefix);
    if (!source) {
        return;
    }
    write_interop_export(details, *source);
}

void CheckExports::write_interop_export(const InteropExport& details, const RecordForExport& source) {
    // Names the operation again on both paths; after a worker run, finish_record_run has already
    // reset it, and this scope resets it once more on return.
    const OperationScope scope(details.operation);
    const auto destination =
        choose_export_destination(m_context, {details.operation,
                                              record_name_or_manifest(*source.record) + details.name_suffix,
                                              details.filter,
                                              {}});
    if (!destination) {
        return;
    }
    try {
        // `write` is one of the two lambdas above, chosen by the caller.
        details.write(*source.record, destination->path, destination->overwrite, source.protected_folder);
    } catch (const ManifestInteropExportError& error) {
        m_context.show_error(details.failure_prefix + error.message(), std::current_exception());
        return;
    } catch (const ManifestError& error) {
        m_context.show_error(details.failure_prefix + error.message(), std::current_exception());
        return;
    }
    finish_export(m_context, destination->path, details.success_message);
}

// ---------------------------------------------------------------------------------------------------------

PdfReceiptInput CheckExports::receipt_input() const {
    // Dereferences last_summary and last_worker_result, so both must be set; save_pdf_receipt
    // checks them before it calls this.
    const CompletedCheckState& state = m_page.state();
    const AuditWorkerResultPtr& result = state.last_worker_result;
    PdfReceiptInput input;
    // The same folder fills both the displayed root and the path field.
    input.package_root = state.last_package_root;
    input.package_root_path = state.last_package_root;
    input.summary = *state.last_summary;
    input.issues = SharedAuditIssues(result, &result->issues); // shares the result's findings
    input.profile_name = state.last_profile_name;
    // Left unset for an empty profile id, and the starter-template match below is skipped too.
    if (!state.last_profile_id.isEmpty()) {
        input.profile_id = state.last_profile_id;
    }
    if (!state.last_saved_record_path.isEmpty()) {
        // Only the file name of the saved record goes on the receipt, not its folder.
        input.manifest_reference = QFileInfo(state.last_saved_record_path).fileName();
    }
    input.audit_completed_at = state.last_checked_at;

    // The profile is read again: the receipt lists what the profile file enables now, or nothing when it
    // cannot be read (the receipt then says the metadata was unavailable).
    try {
        input.checks_performed = receipt_enabled_check_labels(load_profile(state.last_profile_path).rules);
    } catch (const ProfileError&) {
        input.checks_performed.clear();
    }
    try {
        // The first starter whose profile id matches supplies the extra "does not confirm" lines;
        // any Error while loading the templates leaves them empty.
        for (const StarterProfileTemplate& starter : load_starter_templates()) {
            if (!state.last_profile_id.isEmpty() && starter.profile.profile_id == state.last_profile_id) {
                input.extra_does_not_confirm = starter.does_not_check;
                break;
            }
        }
    } catch (const Error&) {
        input.extra_does_not_confirm.clear();
    }
    return input;
}

void CheckExports::save_pdf_receipt() {
    // Also refuses while a PDF run is active: that run stays active until finish_pdf_run, which
    // can come after the operation itself is no longer busy.
    if (m_context.operations().is_busy() || m_active_pdf_run) {
        return;
    }
    m_context.operations().progress().set_owner(CHECK_PROGRESS_OWNER);
    OperationScope scope(u"Save PDF Receipt"_s);
    log_info(u"PDF receipt export requested"_s, u"pdf_export_requested"_s);
    const CompletedCheckState& state = m_page.state();
    // Every value that receipt_input dereferences or copies must be present.
    if (!state.has_completed_check || state.last_package_root.isEmpty() ||
        state.last_profile_name.isEmpty() || !state.last_summary || !state.last_worker_result) {
        m_context.show_error(u"No completed audit results are available to export a PDF receipt."_s);
        return;
    }
    const auto destination =
        choose_export_destination(m_context, {u"Save PDF Receipt"_s,
                                              folder_name_or(u"package"_s) + u"_receipt.pdf"_s,
                                              u"PDF Files (*.pdf);;All Files (*)"_s,
                                              {}});
    if (!destination) {
        return;
    }
    PdfReceiptData data;
    try {
        // The receipt data is built here on the GUI thread; only the export runs on the worker.
        data = build_pdf_receipt(receipt_input());
    } catch (const PdfReceiptError& error) {
        log_exception(u"PDF receipt export failed"_s, u"pdf_export_failed"_s,
                      {{u"format"_s, u"pdf_receipt"_s},
                       {u"error_code"_s, IO_PATH_ERROR},
                       {u"reason"_s, u"worker_failed"_s}});
        m_context.show_error(u"PDF receipt export failed: "_s + error.message(), std::current_exception());
        return;
    }
    // From here the operation belongs to the PDF run; finish_pdf_run, or the failed-start branch,
    // resets it.
    scope.hand_over();
    start_pdf_worker(data, destination->path, destination->overwrite);
}

void CheckExports::start_pdf_worker(const PdfReceiptData& data, const QString& destination, bool overwrite) {
    BackgroundOperations& ops = m_context.operations();
    ops.prepare_start(OperationKind::PdfExport, u"Starting PDF receipt export..."_s);
    // Clears any destination left from an earlier run, so a new run can never report the old file.
    m_pending_pdf_destination.reset();
    // Run numbers start at 1 and grow with each start; each callback compares its own number with
    // the active one and does nothing on a mismatch.
    const quint64 run = ++m_pdf_run_number;
    m_active_pdf_run = run;
    // Logged as -1 when there is no summary.
    const int issue_count = m_page.state().last_summary ? m_page.state().last_summary->total_issue_count : -1;
    log_info(u"PDF receipt export started"_s, u"pdf_export_started"_s,
             {{u"format"_s, u"pdf_receipt"_s}, {u"issue_count"_s, issue_count}});

    OperationCallbacks<PdfReceiptExportResult> callbacks;
    callbacks.started = [this, run] {
        if (m_active_pdf_run != run) {
            return;
        }
        m_context.operations().progress().set_status(u"PDF receipt export started..."_s);
        log_info(u"PDF receipt export worker started"_s, u"pdf_export_worker_started"_s,
                 {{u"format"_s, u"pdf_receipt"_s}});
    };
    callbacks.stage_changed = [this, run](const QString& message) {
        if (m_active_pdf_run == run) {
            m_context.operations().progress().set_status(message);
        }
    };
    callbacks.completed = [this, run, issue_count](const PdfReceiptExportResult& result) {
        if (m_active_pdf_run != run) {
            return;
        }
        // Only recorded here; the success handling waits for `finished`, so the file is reported
        // once the run is over.
        m_pending_pdf_destination = result.destination;
        m_context.operations().progress().set_status(u"PDF receipt rendered. Finalizing export..."_s);
        log_info(u"PDF receipt export completed"_s, u"pdf_export_completed"_s,
                 {{u"format"_s, u"pdf_receipt"_s},
                  {u"issue_count"_s, issue_count},
                  {u"destination_redacted"_s, u"yes"_s}});
    };
    callbacks.failed = [this, run](const QString& message) {
        if (m_active_pdf_run != run) {
            return;
        }
        // With the pending destination cleared, finish_pdf_run only cleans up and shows no
        // success.
        m_pending_pdf_destination.reset();
        log_exception(u"PDF receipt export failed"_s, u"pdf_export_failed"_s,
                      {{u"format"_s, u"pdf_receipt"_s},
                       {u"error_code"_s, IO_PATH_ERROR},
                       {u"reason"_s, u"worker_failed"_s}},
                      nullptr);
        m_context.show_error(u"PDF receipt export failed: "_s + message);
        m_context.operations().progress().set_status(u"PDF receipt export failed."_s);
    };
    callbacks.finished = [this, run](const OperationOutcome&) {
        if (m_active_pdf_run != run) {
            return;
        }
        // Takes the pending destination and clears it in one step, so it is used at most once.
        finish_pdf_run(std::exchange(m_pending_pdf_destination, std::nullopt));
    };
    auto worker = std::make_unique<PdfReceiptExportWorker>(data, destination, overwrite,
                                                           m_page.state().last_package_root);
    // If the start fails, no finished callback will come, so the active run, the busy state and
    // the operation are all reset here.
    if (!ops.start(OperationKind::PdfExport, std::move(worker), std::move(callbacks))) {
        // The slot still held a thread: give the window back at once.
        m_active_pdf_run.reset();
        ops._set_background_operation_state(false);
        update_current_operation(u"None"_s);
    }
}

void CheckExports::finish_pdf_run(const std::optional<QString>& destination) {
    // Cleared before _update_run_enabled, so pdf_export_active is false when the controls are
    // enabled again.
    m_active_pdf_run.reset();
    update_current_operation(u"None"_s);
    m_context.operations()._update_run_enabled();
    if (!destination) {
        return;
    }
    // Only a completed run reaches here; its folder is remembered for the next export dialog.
    m_context.history().remember_export_dir(*destination);
    m_context.operations().progress().set_status(u"PDF receipt export complete."_s);
    show_export_complete(m_context, *destination, u"PDF receipt exported successfully."_s);
}

} // namespace norvale
