/*
 * Carries out the check command: it reads the options, takes the profile file from --profile or
 * from a starter template, validates the request, checks every requested output, and then runs the
 * audit on a background worker. All outputs go through write_outputs_together, and its callback
 * produces each one. The saved record is hashed only when --record is given, and its file name
 * feeds the PDF receipt. The exit code is good for PASS, or for PASS_WITH_WARNINGS without
 * --strict. The result is written as one JSON object or as a text summary.
 */
#include "cli/cli_background.h"
#include "cli/cli_command_line.h"
#include "cli/cli_commands.h"
#include "cli/cli_console.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_json.h"
#include "cli/cli_outputs.h"
#include "cli/cli_progress.h"

#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"
#include "profiles/starter_templates.h"
#include "reports/check_html_report.h"
#include "reports/issues_csv.h"
#include "reports/pdf_receipt.h"
#include "reports/report_text.h"
#include "support/path_resolution.h"
#include "support/utc_time.h"
#include "workflows/audit_worker.h"
#include "workflows/check_request.h"
#include "workflows/coverage_display.h"
#include "workflows/record_save_worker.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace norvale::cli {
namespace {

// Message for a cancelled audit worker and for interrupts noticed between steps.
const QString kCancelled = u"Audit cancelled."_s;

// Called after the audit and after hashing, so an interrupt that came after a background run
// returned still stops before anything more is written.
void stop_if_interrupted() {
    if (interrupted()) {
        throw InterruptedError(kCancelled);
    }
}

// drive_worker turns a cancel or interrupt into InterruptedError(kCancelled) and a failure into
// Error("Audit failed: " + message).
AuditWorkerResultPtr run_audit(const QString& folder, const QString& profile_path) {
    AuditWorker worker(folder, profile_path);
    return drive_worker(worker, kCancelled, u"Audit failed: "_s);
}

Sha256Manifest hash_record(const AuditWorkerResult& result) {
    // Known before any hashing: a record the reader would refuse is never made.
    if (const auto problem = record_size_problem(result.inventory)) {
        throw Error(*problem);
    }
    // A second background run, with its own board and progress line, separate from the audit's.
    ProgressBoard board;
    TerminalProgress progress(stderr_is_terminal());
    Sha256Manifest manifest;
    // Turns each hashing snapshot into workflow progress and posts it to the board, which
    // run_in_background's timer drains.
    const auto report = [&board](const ManifestProgressSnapshot& snapshot) {
        board.post(record_hashing_progress(snapshot.hashed_files, snapshot.total_files, snapshot.hashed_bytes,
                                           snapshot.total_bytes));
    };
    try {
        run_in_background(
            [&] {
                // interrupted serves as the stop test, so no cancel callback is passed; a stop
                // surfaces as ManifestCancelledError.
                manifest = build_manifest(result.inventory, {}, interrupted, DEFAULT_HASH_CHUNK_SIZE, report);
            },
            board, {}, progress);
    } catch (const ManifestCancelledError& error) {
        // Reported as an interrupt, keeping the hashing's own message rather than kCancelled.
        throw InterruptedError(error.message());
    }
    return manifest;
}

// Example: plural(1, "file", "files") gives "1 file"; plural(0, ...) gives "0 files".
QString plural(qint64 count, const QString& one, const QString& many) {
    return QString::number(count) + u" "_s + (count == 1 ? one : many);
}

QString summary_text(const AuditWorkerResult& result, const CheckCoverageDisplay& coverage) {
    const AuditSummary& summary = result.summary;
    QString text = u"Result: "_s + display_text(summary.overall_result) + u"\n"_s;
    text += u"Folder: "_s + result.package_root + u"\n"_s;
    text += u"Profile: "_s + result.profile_name + u" ("_s + result.profile_id + u")\n"_s;
    text += u"Scanned: "_s + plural(summary.total_files_scanned, u"file"_s, u"files"_s) + u", "_s +
            plural(summary.total_folders_scanned, u"folder"_s, u"folders"_s) + u"\n"_s;
    // Counts come from the summary, not from counting result.issues here.
    text += u"Findings: %1 FAIL, %2 WARN, %3 INFO\n"_s.arg(summary.fail_issue_count)
                .arg(summary.warn_issue_count)
                .arg(summary.info_issue_count);
    // One line per finding, with severity padded to five characters so the paths line up, e.g. "
    // WARN  a/b.txt: title [CODE]"; "-" stands in when the issue has no path, and a non-empty
    // explanation follows, indented eight spaces.
    for (const AuditIssue& issue : result.issues) {
        text += u"  "_s + to_string(issue.severity).leftJustified(5) + u" "_s +
                issue.relative_path.value_or(u"-"_s) + u": "_s + issue.title + u" ["_s +
                to_string(issue.issue_code) + u"]\n"_s;
        if (!issue.explanation.isEmpty()) {
            text += u"        "_s + issue.explanation + u"\n"_s;
        }
    }
    // Coverage always closes the summary; the warning line appears only when the display has one.
    text += coverage.summary_text + u"\n"_s + coverage.exceptions_text + u"\n"_s;
    if (coverage.warning_text) {
        text += *coverage.warning_text + u"\n"_s;
    }
    return text;
}

} // namespace

int run_check(const QStringList& arguments) {
    const CommandLine line(
        arguments,
        {file_option(u"profile"_s, u"Profile file."_s),
         QCommandLineOption(u"template"_s, u"Starter template."_s, u"ID"_s),
         file_option(u"csv"_s, u"Issues CSV."_s), file_option(u"html"_s, u"HTML report."_s),
         file_option(u"pdf"_s, u"PDF receipt."_s), file_option(u"record"_s, u"Saved record."_s),
         flag_option(u"overwrite"_s, u"Replace outputs."_s), flag_option(u"strict"_s, u"Warnings fail."_s),
         flag_option(u"json"_s, u"JSON."_s)},
        1);
    if (line.help_requested()) {
        write_out(command_help(u"check"_s));
        return EXIT_GOOD;
    }
    const QString folder = line.positional().constFirst();
    const std::optional<QString> profile_option = line.value(u"profile"_s);
    const std::optional<QString> template_id = line.value(u"template"_s);
    // Exactly one profile source is accepted: giving both or neither is a usage error.
    if (profile_option.has_value() == template_id.has_value()) {
        throw UsageError(u"Give either --profile FILE or --template ID."_s);
    }
    // The template id is trimmed before lookup, and the template supplies the profile file to use.
    const QString profile_path =
        profile_option ? *profile_option : find_starter_template(template_id->trimmed()).profile_path;
    const CheckRequestValidation validation = validate_check_request(folder, profile_path);
    if (validation.message) {
        throw Error(*validation.message);
    }
    const CheckRequest& request = *validation.request;
    // Resolved once and handed to every planned output and exporter.
    const QString root = resolved_absolute_path(request.package_path);
    const bool overwrite = line.is_set(u"overwrite"_s);

    std::vector<PlannedOutput> outputs;
    // Only options that were given become outputs; the option name doubles as the kind matched in
    // the writer callback below.
    const auto plan = [&](const QString& name, const QString& label, Exporter exporter) {
        if (const auto path = line.value(name)) {
            outputs.push_back(PlannedOutput{u"--"_s + name, name, label, *path, exporter, {root}});
        }
    };
    // The record comes first so that the receipt can name it.
    plan(u"record"_s, u"Saved record"_s, Exporter::SavedRecord);
    plan(u"csv"_s, u"CSV report"_s, Exporter::IssuesCsv);
    plan(u"html"_s, u"HTML report"_s, Exporter::CheckHtml);
    plan(u"pdf"_s, u"PDF receipt"_s, Exporter::PdfReceipt);
    // Runs before the audit, so a refused destination stops the command before any scanning is
    // done.
    preflight_outputs(outputs, overwrite, {request.profile_path});

    const AuditWorkerResultPtr result = run_audit(request.package_path, request.profile_path);
    // Taken once, so the HTML report and the PDF receipt show the same completion moment.
    const UtcMicros completed = now_utc_micros();
    // Already raised inside drive_worker for an interrupt during the audit; this catches one
    // arriving just after it returned.
    stop_if_interrupted();

    std::optional<QString> record_name;
    // Staged first, moved into place together: a failure or interrupt leaves every destination as it was.
    const WrittenOutputs written =
        write_outputs_together(outputs, kCancelled, [&](const PlannedOutput& output) {
            if (output.kind == u"record"_s) {
                // Hashing happens only inside the record output, so a run without --record never
                // hashes the files.
                const Sha256Manifest manifest = hash_record(*result);
                stop_if_interrupted();
                save_manifest(manifest, output.path, overwrite, root);
                // Read by the PDF branch as its manifest reference; it stays empty when no record
                // was requested.
                record_name = QFileInfo(output.path).fileName();
            } else if (output.kind == u"csv"_s) {
                export_issues_csv(result->issues, output.path, overwrite, root);
            } else if (output.kind == u"html"_s) {
                const CheckHtmlReportData data{.package_root = result->package_root,
                                               .profile_name = result->profile_name,
                                               .profile_id = result->profile_id,
                                               .profile_path = resolved_absolute_path(request.profile_path),
                                               .completed_utc = format_utc_iso_seconds(completed),
                                               .summary = result->summary,
                                               .issues = result->issues,
                                               .coverage_ledger = result->coverage_ledger,
                                               .enabled_checks = result->enabled_checks};
                export_check_html(render_check_html(data), output.path, overwrite, root);
            } else if (output.kind == u"pdf"_s) {
                // Unlike the HTML report's UTC seconds, the receipt shows the completion time in
                // local time to the minute.
                const PdfReceiptInput input{
                    .package_root = result->package_root,
                    .summary = result->summary,
                    .issues = SharedAuditIssues(result, &result->issues),
                    .profile_name = result->profile_name,
                    .profile_id = result->profile_id,
                    .manifest_reference = record_name,
                    .package_root_path = result->package_root,
                    .audit_completed_at =
                        to_qdatetime_utc(completed).toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s),
                    .checks_performed = result->enabled_checks,
                };
                export_pdf_receipt(build_pdf_receipt_data(input), output.path, overwrite, root);
            }
        });

    const OverallResult outcome = result->summary.overall_result;
    // Example: PASS_WITH_WARNINGS gives EXIT_GOOD, but EXIT_NOT_GOOD with --strict; every other
    // outcome gives EXIT_NOT_GOOD.
    const bool good = outcome == OverallResult::PASS ||
                      (outcome == OverallResult::PASS_WITH_WARNINGS && !line.is_set(u"strict"_s));
    const int exit_code = good ? EXIT_GOOD : EXIT_NOT_GOOD;
    const CheckCoverageDisplay coverage = build_check_coverage_display(result->coverage_ledger);
    // The JSON object carries the same exit code that is returned, together with the outputs
    // actually written.
    if (line.is_set(u"json"_s)) {
        const AuditSummary& summary = result->summary;
        write_json(QJsonObject{
            {u"command"_s, u"check"_s},
            {u"outcome"_s, to_string(outcome)},
            {u"exit_code"_s, exit_code},
            {u"folder"_s, result->package_root},
            {u"profile"_s, QJsonObject{{u"name"_s, result->profile_name},
                                       {u"id"_s, result->profile_id},
                                       {u"path"_s, resolved_absolute_path(request.profile_path)}}},
            {u"counts"_s, QJsonObject{{u"files_scanned"_s, summary.total_files_scanned},
                                      {u"folders_scanned"_s, summary.total_folders_scanned},
                                      {u"fail"_s, summary.fail_issue_count},
                                      {u"warn"_s, summary.warn_issue_count},
                                      {u"info"_s, summary.info_issue_count},
                                      {u"findings"_s, summary.total_issue_count}}},
            {u"enabled_checks"_s, QJsonArray::fromStringList(result->enabled_checks)},
            {u"findings"_s, findings_json(result->issues)},
            {u"coverage"_s, coverage_json(result->coverage_ledger, coverage)},
            {u"outputs"_s, written.to_json()},
        });
    } else {
        // The text form adds the lines describing the written outputs after the summary.
        write_out(summary_text(*result, coverage) + written.summary_lines());
    }
    return exit_code;
}

} // namespace norvale::cli
