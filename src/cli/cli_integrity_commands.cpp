/*
 * Runs the record, verify and compare commands. Each command parses its arguments with CommandLine
 * and validates its inputs. It then plans every output file and preflights them, all before any
 * scanning or hashing starts. The work runs in the background through run_service or drive_worker,
 * and outputs are written together afterwards. The result is printed as a JSON document or a text
 * summary, and the exit status tells a good outcome from a not-good one. Bad command lines throw
 * UsageError, and unusable inputs throw Error, for the caller to report.
 */
#include "cli/cli_background.h"
#include "cli/cli_command_line.h"
#include "cli/cli_commands.h"
#include "cli/cli_console.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_json.h"
#include "cli/cli_outputs.h"
#include "cli/cli_progress.h"

#include "core/scanner.h"
#include "integrity/manifest_comparison.h"
#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"
#include "integrity/manifest_verification.h"
#include "reports/checksum_list.h"
#include "reports/comparison_csv.h"
#include "reports/comparison_html_report.h"
#include "reports/inventory_csv.h"
#include "reports/report_text.h"
#include "reports/verification_csv.h"
#include "reports/verification_html_report.h"
#include "support/path_resolution.h"
#include "workflows/compare_service.h"
#include "workflows/comparison_coverage.h"
#include "workflows/coverage_display.h"
#include "workflows/live_folder_compare.h"
#include "workflows/live_folder_compare_worker.h"
#include "workflows/manifest_compare_worker.h"
#include "workflows/manifest_verify_worker.h"
#include "workflows/recipient_report.h"
#include "workflows/record_save_worker.h"
#include "workflows/verification_coverage.h"
#include "workflows/verify_service.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

using namespace Qt::StringLiterals;

namespace norvale::cli {
namespace {

// Runs a cancellable service call in the background, turning its cancellation into an interrupt.
template <typename Work>
void run_service(Work&& work, ProgressBoard& board, const QString& cancelled_message) {
    TerminalProgress progress(stderr_is_terminal());
    try {
        run_in_background(std::forward<Work>(work), board, {}, progress);
    } catch (const ManifestCancelledError&) {
        throw InterruptedError(cancelled_message);
    } catch (const ScanCancelledError&) {
        throw InterruptedError(cancelled_message);
    }
    // Work that returns normally while an interrupt is pending is still treated as cancelled. The
    // throw happens before the caller reaches its output writing, so nothing is written
    // afterwards.
    if (interrupted()) {
        throw InterruptedError(cancelled_message);
    }
}

// The singular is used only for exactly one: plural(1, "byte", "bytes") gives "1 byte", and
// plural(0, ...) gives "0 bytes".
QString plural(qint64 count, const QString& one, const QString& many) {
    return QString::number(count) + u" "_s + (count == 1 ? one : many);
}

} // namespace

// Exits 0 only when the saved record covers every part of the folder. An incomplete record is
// still written, but the command exits 1.
int run_record(const QStringList& arguments) {
    const CommandLine line(arguments,
                           {file_option(u"output"_s, u"Saved record."_s),
                            QCommandLineOption(u"name"_s, u"Package name."_s, u"NAME"_s),
                            file_option(u"inventory-csv"_s, u"Inventory CSV."_s),
                            file_option(u"sha256-list"_s, u"Checksum list."_s),
                            flag_option(u"overwrite"_s, u"Replace outputs."_s),
                            flag_option(u"json"_s, u"JSON."_s)},
                           1);
    if (line.help_requested()) {
        write_out(command_help(u"record"_s));
        return EXIT_GOOD;
    }
    // The folder is trimmed before any use; the constructor has already made sure exactly one
    // positional argument was given.
    const QString folder = line.positional().constFirst().trimmed();
    // The parser treats every option as optional, so the required --output is enforced here, after
    // help has been handled.
    if (!line.value(u"output"_s)) {
        throw UsageError(u"--output FILE is required."_s);
    }
    // Checked before the path is resolved, so a missing folder, or a path that is a file, is
    // reported as an Error rather than as a usage problem.
    if (!QFileInfo(folder).isDir()) {
        throw Error(u"Selected folder is invalid or missing."_s);
    }
    // root is the resolved absolute folder. Every planned output carries it in its protected-root
    // list, and each save call below receives it too.
    const QString root = resolved_absolute_path(folder);
    const bool overwrite = line.is_set(u"overwrite"_s);
    std::vector<PlannedOutput> outputs;
    // plan adds an output only when its option was given. kind is the string the writer below
    // dispatches on, and the '--name' text labels the output in messages.
    const auto plan = [&](const QString& name, const QString& kind, const QString& label, Exporter exporter) {
        if (const auto path = line.value(name)) {
            outputs.push_back(PlannedOutput{u"--"_s + name, kind, label, *path, exporter, {root}});
        }
    };
    plan(u"output"_s, u"record"_s, u"Saved record"_s, Exporter::SavedRecord);
    plan(u"inventory-csv"_s, u"inventory_csv"_s, u"Inventory CSV"_s, Exporter::InventoryCsv);
    plan(u"sha256-list"_s, u"sha256_list"_s, u"SHA-256 checksums"_s, Exporter::Sha256Export);
    // Every destination is checked before the folder is scanned or hashed. An output that
    // preflight refuses therefore stops the command before any long work begins.
    preflight_outputs(outputs, overwrite, {});

    // The same message is used when the background work is cancelled and when output writing is
    // interrupted.
    const QString cancelled = u"Saved record creation cancelled."_s;
    ProgressBoard board;
    ScanInventory inventory;
    Sha256Manifest manifest;
    // The scan and the hashing run inside one background call. The lambda captures inventory and
    // manifest by reference, so they hold the results once run_service returns without throwing.
    run_service(
        [&] {
            board.post(WorkflowProgress{u"discover_files"_s, u"Scanning folder"_s, {}, false, 0, 0});
            // interrupted is passed as the cancellation test, so the scan can stop early on an
            // interrupt.
            inventory = scan_folder(folder, interrupted);
            // Known before any hashing: a record the reader would refuse is never made.
            if (const auto problem =
                    record_size_problem(inventory, line.value(u"name"_s).value_or(QString()))) {
                throw Error(*problem);
            }
            // Hashing snapshots are posted to the same board the scan step used, as file and byte
            // counts done out of their totals.
            const auto report = [&board](const ManifestProgressSnapshot& snapshot) {
                board.post(record_hashing_progress(snapshot.hashed_files, snapshot.total_files,
                                                   snapshot.hashed_bytes, snapshot.total_bytes));
            };
            // Uses the same name as the size check above, or an empty string when --name is
            // absent.
            manifest = build_manifest(inventory, line.value(u"name"_s).value_or(QString()), interrupted,
                                      DEFAULT_HASH_CHUNK_SIZE, report);
        },
        board, cancelled);

    // Staged first, moved into place together: a failure or interrupt leaves every destination as it was.
    const WrittenOutputs written =
        write_outputs_together(outputs, cancelled, [&](const PlannedOutput& output) {
            // Dispatches on the kind set by plan. Anything that is neither record nor
            // inventory_csv is the SHA-256 list, the only other kind plan creates.
            if (output.kind == u"record"_s) {
                save_manifest(manifest, output.path, overwrite, root);
            } else if (output.kind == u"inventory_csv"_s) {
                export_manifest_inventory_csv(manifest, output.path, overwrite, root);
            } else {
                export_manifest_sha256(manifest, output.path, overwrite, root);
            }
        });

    // A record that could not see every file is saved, naming what it does not cover in its own file;
    // it is not a complete account of the folder.
    const bool complete = manifest.not_recorded.empty();
    const int exit_code = complete ? EXIT_GOOD : EXIT_NOT_GOOD;
    // The byte total is summed from the recorded entries only, so parts that were not recorded add
    // nothing to it.
    qint64 total_bytes = 0;
    for (const ManifestEntry& entry : manifest.files) {
        total_bytes += entry.size_bytes;
    }
    std::vector<QString> not_examined;
    // Scanned entries that are not regular files are listed apart from the scan issues: they were
    // seen but never hashed.
    for (const FileRecord& file : inventory.files) {
        if (!file.is_regular_file) {
            not_examined.push_back(file.relative_path);
        }
    }
    // The ledger is built from both the scan and the record, so the coverage shows what was found
    // against what was recorded.
    const CoverageLedger ledger = ledger_from_record_generation(inventory, manifest);
    if (line.is_set(u"json"_s)) {
        write_json(
            QJsonObject{{u"command"_s, u"record"_s},
                        {u"outcome"_s, complete ? u"COMPLETE"_s : u"INCOMPLETE"_s},
                        {u"exit_code"_s, exit_code},
                        {u"folder"_s, root},
                        {u"package_name"_s, manifest.package_name},
                        {u"counts"_s, QJsonObject{{u"files"_s, manifest.total_files},
                                                  {u"total_bytes"_s, total_bytes},
                                                  {u"scan_issues"_s, qint64(inventory.issues.size())},
                                                  {u"not_recorded"_s, qint64(manifest.not_recorded.size())},
                                                  {u"not_examined"_s, qint64(not_examined.size())}}},
                        {u"scan_issues"_s, scan_issues_json(inventory.issues)},
                        {u"not_recorded"_s, record_gaps_json(manifest.not_recorded)},
                        {u"not_examined"_s,
                         QJsonArray::fromStringList(QStringList(not_examined.begin(), not_examined.end()))},
                        {u"coverage"_s, coverage_json(ledger, build_verify_coverage_display(ledger))},
                        {u"outputs"_s, written.to_json()}});
    } else {
        QString text = u"Folder: "_s + root + u"\n"_s;
        text += u"Package name: "_s + manifest.package_name + u"\n"_s;
        text += u"Files recorded: "_s + QString::number(manifest.total_files) + u" ("_s +
                plural(total_bytes, u"byte"_s, u"bytes"_s) + u")\n"_s;
        // Only for an incomplete record are the scan issues listed, one per line, with '-'
        // standing in for an issue that has no path.
        if (!complete) {
            text += u"Incomplete: "_s + plural(qint64(manifest.not_recorded.size()), u"part"_s, u"parts"_s) +
                    u" of the folder could not be read. The saved record names them as not recorded, so no "
                    u"verification against it will report an exact match.\n"_s;
            for (const ScanIssue& issue : inventory.issues) {
                text += u"  "_s + issue.relative_path.value_or(u"-"_s) + u": "_s + issue.message + u"\n"_s;
            }
        }
        if (!not_examined.empty()) {
            text += u"Not examined: "_s + plural(qint64(not_examined.size()), u"entry"_s, u"entries"_s) +
                    u" that are not regular files (links, pipes, sockets or devices); records hold regular "
                    u"files only.\n"_s;
            for (const QString& path : not_examined) {
                text += u"  "_s + path + u"\n"_s;
            }
        }
        // Each text line above already ends with a line feed, so the written-outputs summary
        // follows directly.
        write_out(text + written.summary_lines());
    }
    return exit_code;
}

// Verifies against exactly one source, a saved record or a checksum list. Exits 0 only for an
// exact match.
int run_verify(const QStringList& arguments) {
    const CommandLine line(
        arguments,
        {file_option(u"record"_s, u"Saved record."_s), file_option(u"checksums"_s, u"Checksum list."_s),
         QCommandLineOption(u"algorithm"_s, u"Checksum list algorithm."_s, u"NAME"_s),
         file_option(u"csv"_s, u"CSV."_s), file_option(u"html"_s, u"HTML."_s),
         file_option(u"text"_s, u"Text."_s), flag_option(u"overwrite"_s, u"Replace outputs."_s),
         flag_option(u"json"_s, u"JSON."_s)},
        1);
    if (line.help_requested()) {
        write_out(command_help(u"verify"_s));
        return EXIT_GOOD;
    }
    const QString folder = line.positional().constFirst().trimmed();
    const std::optional<QString> record = line.value(u"record"_s);
    const std::optional<QString> checksums = line.value(u"checksums"_s);
    // Equal has_value results mean both options or neither were given; either case is a usage
    // error.
    if (record.has_value() == checksums.has_value()) {
        throw UsageError(u"Give either --record FILE or --checksums FILE."_s);
    }
    std::optional<ChecksumAlgorithm> algorithm;
    // --algorithm is accepted only with --checksums. The name is trimmed before parsing, but the
    // error message quotes it as given.
    if (const auto name = line.value(u"algorithm"_s)) {
        if (!checksums) {
            throw UsageError(u"--algorithm goes with --checksums FILE; a saved record is always SHA-256."_s);
        }
        algorithm = parse_algorithm_name(name->trimmed());
        if (!algorithm) {
            throw UsageError(u"Unknown --algorithm '%1'; use md5, sha1, sha256 or sha512."_s.arg(*name));
        }
    }
    const QString source_path = record ? *record : *checksums;
    // Validating the request before planning outputs means a bad folder or source is reported
    // before any destination is examined.
    if (const auto message = record ? validate_verify_request(*record, folder)
                                    : validate_checksum_verify_request(*checksums, folder)) {
        throw Error(*message);
    }
    const QString root = resolved_absolute_path(folder);
    const bool overwrite = line.is_set(u"overwrite"_s);
    std::vector<PlannedOutput> outputs;
    const auto plan = [&](const QString& name, const QString& label, Exporter exporter) {
        if (const auto path = line.value(name)) {
            // Here the option name doubles as the kind (csv, html or text), which the writer below
            // matches on.
            outputs.push_back(PlannedOutput{u"--"_s + name, name, label, *path, exporter, {root}});
        }
    };
    plan(u"csv"_s, u"CSV report"_s, Exporter::VerificationCsv);
    plan(u"html"_s, u"HTML report"_s, Exporter::VerificationReport);
    // The HTML and text reports share the VerificationReport exporter; the writer tells them apart
    // by kind.
    plan(u"text"_s, u"Text report"_s, Exporter::VerificationReport);
    preflight_outputs(outputs, overwrite, {source_path});

    const QString cancelled = u"Folder verification cancelled."_s;
    // The worker is built either from the record path or from a checksum-list input with the
    // optional algorithm. unique_ptr lets one variable hold whichever construction was chosen.
    std::unique_ptr<ManifestVerifyWorker> worker =
        record ? std::make_unique<ManifestVerifyWorker>(folder, *record)
               : std::make_unique<ManifestVerifyWorker>(folder, ChecksumListInput{*checksums, algorithm});
    // drive_worker gets the same cancellation message that the output writing below uses.
    const ManifestWorkerResultPtr run = drive_worker(*worker, cancelled);
    const ManifestVerificationResult& verification = run->verification;
    // The worker's own ledger is used when it has one; otherwise a ledger is derived from the
    // verification. value_or evaluates its argument in both cases.
    const CoverageLedger ledger =
        run->coverage_ledger.value_or(ledger_from_verification_result(verification));
    // The recipient report is built and rendered once. The same text serves both the --text output
    // and the plain summary.
    const VerificationRecipientReport report = build_verification_recipient_report(
        verification, path_reference_name(folder), path_reference_name(source_path), ledger);
    const QString report_text = render_verification_recipient_report(report);

    // Staged first, moved into place together: a failure or interrupt leaves every destination as it was.
    const WrittenOutputs written =
        write_outputs_together(outputs, cancelled, [&](const PlannedOutput& output) {
            if (output.kind == u"csv"_s) {
                export_verification_csv(verification, output.path, overwrite, root);
            } else if (output.kind == u"html"_s) {
                // The HTML is rendered inside the writer, so only when --html was given, using the
                // application version and the source's resolved path.
                const QString html = render_verification_html(report, application_version(),
                                                              resolved_absolute_path(source_path), root);
                export_verification_html(html, output.path, overwrite, root);
            } else {
                export_verification_report_text(report_text, output.path, overwrite, root);
            }
        });

    // Any status other than EXACT_MATCH exits 1.
    const bool exact = verification.status == VerificationStatus::EXACT_MATCH;
    const int exit_code = exact ? EXIT_GOOD : EXIT_NOT_GOOD;
    if (line.is_set(u"json"_s)) {
        // Whichever of record or checksum_list was not used is a JSON null, so both keys are
        // always present.
        QJsonObject document{
            {u"command"_s, u"verify"_s},
            {u"outcome"_s, to_string(verification.status)},
            {u"result_line"_s, report.result_line},
            {u"exit_code"_s, exit_code},
            {u"folder"_s, root},
            {u"record"_s, record ? QJsonValue(resolved_absolute_path(*record)) : QJsonValue()},
            {u"checksum_list"_s, checksums ? QJsonValue(resolved_absolute_path(*checksums)) : QJsonValue()}};
        // The verification details are merged into the top level. QJsonObject::insert replaces an
        // existing key, so a details key of the same name overrides the one set above.
        const QJsonObject details = verification_json(verification);
        for (auto it = details.begin(); it != details.end(); ++it) {
            document.insert(it.key(), it.value());
        }
        document.insert(u"coverage"_s,
                        coverage_json(ledger, build_verify_coverage_display(ledger, verification.source)));
        document.insert(u"outputs"_s, written.to_json());
        write_json(document);
    } else {
        write_out(report_text + u"\n"_s + written.summary_lines());
    }
    return exit_code;
}

// Compares two folders or two saved records; a folder paired with a record is refused.
int run_compare(const QStringList& arguments) {
    const CommandLine line(arguments,
                           {file_option(u"csv"_s, u"CSV."_s), file_option(u"html"_s, u"HTML."_s),
                            flag_option(u"overwrite"_s, u"Replace outputs."_s),
                            flag_option(u"json"_s, u"JSON."_s)},
                           2);
    if (line.help_requested()) {
        write_out(command_help(u"compare"_s));
        return EXIT_GOOD;
    }
    const QString old_path = line.positional().at(0).trimmed();
    const QString new_path = line.positional().at(1).trimmed();
    const QFileInfo old_info(old_path);
    const QFileInfo new_info(new_path);
    // folders is true only when both paths are directories. Any other pair is handled as two
    // records and checked by validate_compare_request.
    const bool folders = old_info.isDir() && new_info.isDir();
    // Exactly one side is a directory here. For example, with A a folder and B missing, the
    // message is "Selected Folder B is invalid or missing."; if B exists as a file, the pair is a
    // usage error.
    if (!folders && (old_info.isDir() || new_info.isDir())) {
        // One folder and nothing at all: the folder comparison's own words for the missing one.
        if (!old_info.exists()) {
            throw Error(u"Selected Folder A is invalid or missing."_s);
        }
        if (!new_info.exists()) {
            throw Error(u"Selected Folder B is invalid or missing."_s);
        }
        throw UsageError(u"A and B must both be saved records or both be folders."_s);
    }
    if (folders) {
        if (const auto message = validate_live_compare_request(old_path, new_path)) {
            throw Error(*message);
        }
    } else if (const auto message = validate_compare_request(old_path, new_path)) {
        throw Error(*message);
    }
    const QString old_resolved = resolved_absolute_path(old_path);
    const QString new_resolved = resolved_absolute_path(new_path);
    // In folder mode, both folders are the CSV output's protected roots; with saved records, the
    // CSV has none. The HTML output always lists both resolved inputs.
    const std::vector<QString> protected_roots =
        folders ? std::vector<QString>{old_resolved, new_resolved} : std::vector<QString>{};
    const bool overwrite = line.is_set(u"overwrite"_s);
    std::vector<PlannedOutput> outputs;
    if (const auto path = line.value(u"csv"_s)) {
        outputs.push_back(PlannedOutput{u"--csv"_s, u"csv"_s, u"CSV report"_s, *path, Exporter::ComparisonCsv,
                                        protected_roots});
    }
    if (const auto path = line.value(u"html"_s)) {
        outputs.push_back(PlannedOutput{u"--html"_s,
                                        u"html"_s,
                                        u"HTML report"_s,
                                        *path,
                                        Exporter::ComparisonHtml,
                                        {old_resolved, new_resolved}});
    }
    // For saved records, the two input paths are passed to preflight; for folders, that list is
    // empty.
    preflight_outputs(outputs, overwrite, folders ? QStringList{} : QStringList{old_path, new_path});

    const QString cancelled = u"Live folder comparison cancelled."_s;
    ManifestComparisonResult comparison;
    std::optional<LiveFolderComparisonOutcome> live;
    std::optional<CoverageLedger> ledger;
    QString summary;
    // Stays true for folders; only the record worker reports whether its records cover their
    // folders.
    bool records_complete = true;
    if (folders) {
        LiveFolderCompareWorker worker(old_path, new_path, ResultTable::Skip);
        const LiveCompareWorkerResultPtr run = drive_worker(worker, cancelled);
        // live holds the folder outcome. Its presence marks folder mode later, for the scan check
        // and the JSON scan_issues.
        live = run->outcome;
        comparison = live->comparison;
        ledger = run->coverage_ledger;
        summary = build_live_folder_comparison_summary_message(*live, ledger);
    } else {
        ManifestCompareWorker worker(old_path, new_path, ResultTable::Skip);
        const CompareWorkerResultPtr run = drive_worker(worker, cancelled);
        comparison = run->comparison;
        ledger = run->coverage_ledger;
        records_complete = run->records_complete;
        summary = build_comparison_summary_message(comparison, ledger);
    }

    // Staged first, moved into place together: a failure or interrupt leaves every destination as it was.
    const WrittenOutputs written =
        write_outputs_together(outputs, cancelled, [&](const PlannedOutput& output) {
            if (output.kind == u"csv"_s) {
                export_comparison_csv(comparison, output.path, overwrite, protected_roots);
            } else {
                // Joins a package name and a resolved path with an em dash, for example "pkg —
                // /data/a".
                const auto identity = [](const QString& name, const QString& path) {
                    return name + u" \u2014 "_s + path;
                };
                const ComparisonHtmlReportData data{
                    .comparison = comparison,
                    .mode = folders ? COMPARISON_MODE_LIVE_FOLDERS : COMPARISON_MODE_SAVED_VERSIONS,
                    .old_input_identity = identity(comparison.old_package_name, old_resolved),
                    .new_input_identity = identity(comparison.new_package_name, new_resolved),
                    .coverage_ledger = folders ? ledger : std::nullopt,
                };
                export_comparison_html(render_comparison_html(data), output.path, overwrite,
                                       {old_resolved, new_resolved});
            }
        });

    // Folders that could not be read completely, or records that do not cover their folders, cannot
    // show that nothing changed.
    const bool scan_complete = !live || (live->old_scan_issues.empty() && live->new_scan_issues.empty());
    const bool complete = scan_complete && records_complete;
    // IDENTICAL counts as good only when complete. For example, identical folders where A had one
    // unreadable file exit 1 and report INCOMPLETE instead of IDENTICAL.
    const bool identical = comparison.status == ComparisonStatus::IDENTICAL && complete;
    const int exit_code = identical ? EXIT_GOOD : EXIT_NOT_GOOD;
    const QString outcome = comparison.status == ComparisonStatus::IDENTICAL && !complete
                                ? u"INCOMPLETE"_s
                                : to_string(comparison.status);
    if (line.is_set(u"json"_s)) {
        QJsonObject document{
            {u"command"_s, u"compare"_s}, {u"mode"_s, folders ? u"folders"_s : u"saved_records"_s},
            {u"outcome"_s, outcome},      {u"exit_code"_s, exit_code},
            {u"old"_s, old_resolved},     {u"new"_s, new_resolved}};
        const QJsonObject details = comparison_json(comparison);
        for (auto it = details.begin(); it != details.end(); ++it) {
            document.insert(it.key(), it.value());
        }
        if (live) { // saved records were not scanned
            document.insert(u"scan_issues"_s,
                            QJsonObject{{u"old"_s, scan_issues_json(live->old_scan_issues)},
                                        {u"new"_s, scan_issues_json(live->new_scan_issues)}});
        }
        // The coverage display is chosen by mode, live folders or saved records, for the same
        // ledger.
        const CheckCoverageDisplay display = folders ? build_live_compare_coverage_display(ledger)
                                                     : build_saved_record_compare_coverage_display(ledger);
        document.insert(u"coverage"_s, coverage_json(ledger, display));
        document.insert(u"outputs"_s, written.to_json());
        write_json(document);
    } else {
        // The summary was built from the worker result above, for live folders or for saved
        // records, and the written-outputs lines follow it.
        write_out(summary + u"\n"_s + written.summary_lines());
    }
    return exit_code;
}

} // namespace norvale::cli
