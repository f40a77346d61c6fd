/*
 * Runs one audit of a package folder against a profile and reports it through signals. run calls
 * execute once. execute validates the paths, loads the profile, scans the folder and splits the
 * compiled rules into core, duplicate-content and content-type groups. It then runs each group,
 * merges their findings with the scan's, builds the summary and coverage ledger, and logs a
 * decision record that holds only counts. Cancellation is checked between stages by throwing
 * RunCancelled, and finish lets m_terminal decide which end, if any, is emitted.
 */
#include "workflows/audit_worker.h"

#include "core/audit_engine.h"
#include "core/scanner.h"
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "integrity/duplicates.h"
#include "profiles/profile_format.h"
#include "profiles/rule_compiler.h"
#include "rules/content_type_rule.h"
#include "support/text.h"
#include "workflows/content_type_coverage.h"
#include "workflows/file_kind.h"
#include "workflows/scan_coverage.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Thrown at a cancellation point; never leaves the worker.
struct RunCancelled {};

// Duplicate-detection counters summed over every duplicate-content rule; they are read only by the
// decision record.
struct DuplicateTotals {
    qint64 candidate_file_count = 0;
    qint64 hashed_file_count = 0;
    qint64 hashed_total_bytes = 0;
    qint64 hashed_fast_path_count = 0;
    qint64 hashed_chunked_count = 0;
};

// Progress here is counted in candidates processed out of candidates found, with byte totals
// alongside.
WorkflowProgress hashing_progress(const DuplicateProgressSnapshot& snapshot) {
    return WorkflowProgress{
        .stage_key = u"hash_duplicates"_s,
        .stage_label = u"Hashing content"_s,
        .detail = u"Hashing duplicate candidates: processed %1/%2 | hashed successfully %3"_s
                      .arg(snapshot.processed_candidate_count)
                      .arg(snapshot.candidate_file_count)
                      .arg(snapshot.hashed_file_count),
        .determinate = true,
        .current = snapshot.processed_candidate_count,
        .total = snapshot.candidate_file_count,
        .bytes_done = snapshot.processed_bytes,
        .bytes_total = snapshot.candidate_total_bytes,
    };
}

WorkflowProgress content_type_progress(qint64 files_done, qint64 files_total) {
    return WorkflowProgress{
        .stage_key = u"identify_content"_s,
        .stage_label = u"Identifying content"_s,
        .detail = u"Comparing content with extensions: %1/%2 files"_s.arg(files_done).arg(files_total),
        .determinate = true,
        .current = files_done,
        .total = files_total,
    };
}

// Category of a finding's rule id for the decision record: the engine's categories plus "scanner".
QString finding_category(const QString& rule_id) {
    // The id is trimmed and case-folded before comparing, so an id that differs only in case or
    // surrounding spaces still counts as a scanner finding.
    if (fold_case(rule_id.trimmed()) == SCANNER_RULE_ID) {
        return SCANNER_RULE_ID;
    }
    return rule_category(rule_id);
}

// Counts only, never names, paths or profile texts.
void log_decision_record(const RuleList& rules, const AuditResult& result, const AuditSummary& summary,
                         const ScanInventory& inventory, const DuplicateTotals& duplicates,
                         qint64 elapsed_ms) {
    const auto rules_total = static_cast<qint64>(rules.size());
    // A zero count from the engine is taken to mean every rule was evaluated, which makes
    // rules_skipped 0.
    const qint64 rules_evaluated =
        result.rules_evaluated_count != 0 ? result.rules_evaluated_count : rules_total;

    std::map<QString, qint64> category_rules;
    std::map<QString, qint64> category_findings;
    std::map<QString, qint64> category_failures;
    for (const RulePtr& rule : rules) {
        // Null rule pointers are skipped, not counted.
        if (rule) {
            ++category_rules[rule_category(rule->rule_id())];
        }
    }
    qint64 profile_errors = 0;
    qint64 scan_errors = 0;
    for (const AuditIssue& issue : result.issues) {
        profile_errors += issue.issue_code == IssueCode::PROFILE_ERROR ? 1 : 0;
        scan_errors += issue.issue_code == IssueCode::SCAN_ERROR ? 1 : 0;
        const QString category = finding_category(issue.rule_id);
        // Every issue counts toward its category whatever its severity; only FAIL issues also
        // count as failures.
        ++category_findings[category];
        if (issue.severity == Severity::FAIL) {
            ++category_failures[category];
        }
    }
    qint64 total_bytes = 0;
    for (const FileRecord& file : inventory.files) {
        total_bytes += file.size_bytes;
    }

    // std::map operator[] inserts 0 for a missing key, so categories without findings are logged
    // as 0 instead of being left out.
    LogFields fields{
        {u"rules_total"_s, rules_total},
        {u"rules_evaluated"_s, rules_evaluated},
        {u"rules_skipped"_s, std::max<qint64>(rules_total - rules_evaluated, 0)},
        {u"rule_internal_errors"_s, result.rule_internal_error_count},
        {u"profile_error_issues"_s, profile_errors},
        {u"scan_error_issues"_s, scan_errors},
        {u"scanner_findings"_s, category_findings[SCANNER_RULE_ID]},
        {u"other_findings"_s, category_findings[u"other"_s]},
        {u"info_count"_s, summary.info_issue_count},
        {u"warn_count"_s, summary.warn_issue_count},
        {u"fail_count"_s, summary.fail_issue_count},
        {u"total_issue_count"_s, summary.total_issue_count},
        {u"inventory_file_count"_s, static_cast<qint64>(inventory.files.size())},
        {u"inventory_directory_count"_s, static_cast<qint64>(inventory.directories.size())},
        {u"inventory_total_bytes"_s, total_bytes},
        {u"duplicate_candidate_file_count"_s, duplicates.candidate_file_count},
        {u"duplicate_hashed_file_count"_s, duplicates.hashed_file_count},
        {u"duplicate_hashed_total_bytes"_s, duplicates.hashed_total_bytes},
        {u"duplicate_hashed_fast_path_count"_s, duplicates.hashed_fast_path_count},
        {u"duplicate_hashed_chunked_count"_s, duplicates.hashed_chunked_count},
        {u"final_result"_s, to_string(summary.overall_result)},
        {u"elapsed_ms"_s, elapsed_ms},
    };
    // Three fields are added for each known category, so the record has the same keys on every
    // run.
    for (const QString& category : rule_categories()) {
        fields.push_back({category + u"_rules"_s, category_rules[category]});
        fields.push_back({category + u"_findings"_s, category_findings[category]});
        fields.push_back({category + u"_failures"_s, category_failures[category]});
    }
    log_info(u"Audit decision summary"_s, u"audit_decision_summary"_s, std::move(fields));
}

QString message_of(const std::exception& error) {
    // For the program's own Error type, an empty message falls back to its type name. Any other
    // exception with an empty what() falls back to its type name as well.
    if (const auto* own = dynamic_cast<const Error*>(&error)) {
        return own->message().isEmpty() ? own->type_name() : own->message();
    }
    const QString text = QString::fromUtf8(error.what());
    return text.isEmpty() ? exception_type_name(error) : text;
}

} // namespace

void register_workflow_metatypes() {
    // call_once registers the types once per process, even when workers are built on several
    // threads at once.
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<norvale::WorkflowProgress>();
        qRegisterMetaType<norvale::AuditWorkerResultPtr>();
    });
}

AuditWorker::AuditWorker(QString package_path, QString profile_path)
    : AuditWorker(std::move(package_path), std::optional<QString>(std::move(profile_path)), std::nullopt) {}

AuditWorker::AuditWorker(QString package_path, PackageProfile profile)
    : AuditWorker(std::move(package_path), std::nullopt, std::optional<PackageProfile>(std::move(profile))) {}

AuditWorker::AuditWorker(QString package_path, std::optional<QString> profile_path,
                         std::optional<PackageProfile> profile)
    : m_package_path(std::move(package_path))
    , m_profile_path(std::move(profile_path))
    , m_profile(std::move(profile)) {
    // Having both a path and a profile, or neither, throws before any registration happens.
    if (m_profile_path.has_value() == m_profile.has_value()) {
        throw AuditWorkerArgumentError(u"Provide exactly one profile path or in-memory profile."_s);
    }
    register_workflow_metatypes();
}

bool AuditWorker::request_cancel() {
    return m_terminal.request_cancel();
}

bool AuditWorker::is_cancelled() const noexcept {
    return m_terminal.cancel_requested();
}

void AuditWorker::run() {
    // A second call to run returns at once, because m_ran is set on the first entry.
    if (std::exchange(m_ran, true)) {
        return;
    }
    try {
        // The clock starts before started is emitted, so elapsed_ms covers the whole run.
        m_clock.start();
        emit started();
        try {
            // The inner try maps each outcome to its end: a normal return completes, a
            // cancellation point cancels and any std::exception fails with its message.
            finish(WorkerTerminal::End::Completed, execute());
        } catch (const RunCancelled&) {
            finish(WorkerTerminal::End::Cancelled);
        } catch (const std::exception& error) {
            finish(WorkerTerminal::End::Failed, {}, message_of(error));
        }
    } catch (...) {
        // Only what escaped the handling above: a slot connected directly that threw, or a foreign
        // exception type. The run still ends with one terminal signal when it can.
        record_unhandled_exception(u"thread"_s, std::current_exception());
        try {
            // finish itself may throw again through a directly connected slot; that second
            // exception is swallowed so that nothing leaves run.
            finish(WorkerTerminal::End::Failed, {}, u"Unexpected error during the check."_s);
        } catch (...) {
        }
    }
}

AuditWorkerResultPtr AuditWorker::execute() {
    // Each stage records its name before its work begins, so a cancellation log names the last
    // stage that was entered.
    enter_stage(u"validate_input_paths"_s, u"Validating input paths..."_s);
    send_progress(indeterminate_progress(u"validate_inputs"_s, u"Validating inputs"_s,
                                         u"Checking selected folder and profile paths..."_s));
    // Both paths are checked before anything is loaded or scanned; a bad path fails the run with a
    // fixed message.
    if (!QFileInfo(m_package_path).isDir()) {
        throw Error(u"Selected package folder is missing or not a directory."_s);
    }
    if (m_profile_path && !QFileInfo(*m_profile_path).isFile()) {
        throw Error(u"Selected profile file is missing or not a file."_s);
    }
    cancellation_point();

    enter_stage(u"load_profile"_s, u"Loading profile..."_s);
    send_progress(indeterminate_progress(u"load_profile"_s, u"Loading profile"_s,
                                         u"Loading profile requirements..."_s));
    // The in-memory profile is used when present; otherwise the constructor guarantees that
    // m_profile_path holds a value.
    const PackageProfile profile = m_profile ? *m_profile : load_profile_file(*m_profile_path);
    QStringList enabled_checks = enabled_check_labels(profile.rules);
    cancellation_point();

    enter_stage(u"scan_package"_s, u"Scanning package..."_s);
    send_progress(indeterminate_progress(u"discover_files"_s, u"Discovering files"_s,
                                         u"Discovering files and folders..."_s));
    // No cancel test: a scan once started always completes.
    ScanInventory inventory = scan_folder(m_package_path);
    // A cancel requested during the scan takes effect only here, after the scan has finished.
    cancellation_point();

    enter_stage(u"compile_rules"_s, u"Compiling rules..."_s);
    send_progress(indeterminate_progress(u"compile_rules"_s, u"Compiling rules"_s,
                                         u"Preparing enabled checks from profile..."_s));
    const RuleList rules = build_rules_from_profile(profile);
    RuleList core_rules;
    std::vector<const DuplicateContentRule*> duplicate_rules;
    std::vector<const ContentTypeRule*> content_rules;
    // dynamic_cast sorts each rule by its concrete type. Duplicate and content-type rules run one
    // by one with their own progress and cancellation; all other rules go to the engine in a
    // single pass.
    for (const RulePtr& rule : rules) {
        if (const auto* duplicate = dynamic_cast<const DuplicateContentRule*>(rule.get())) {
            duplicate_rules.push_back(duplicate);
        } else if (const auto* content = dynamic_cast<const ContentTypeRule*>(rule.get())) {
            content_rules.push_back(content);
        } else {
            core_rules.push_back(rule);
        }
    }
    cancellation_point();

    enter_stage(u"run_audit_rules"_s, u"Running audit rules..."_s);
    send_progress(
        indeterminate_progress(u"check_requirements"_s, u"Checking requirements"_s,
                               u"Evaluating profile requirements against discovered inventory..."_s));
    // The issues are moved out of engine; afterwards only its counters are read.
    AuditResult engine = run_audit(inventory, core_rules);
    std::vector<AuditIssue> issues = std::move(engine.issues);
    std::vector<AuditIssue> scan_findings;
    scan_findings.reserve(inventory.issues.size());
    for (const ScanIssue& issue : inventory.issues) {
        // Each scan issue becomes an audit finding, so scanner problems appear in the same list as
        // rule findings.
        scan_findings.push_back(scan_issue_finding(issue));
    }
    std::vector<std::vector<AuditIssue>> duplicate_findings;

    DuplicateTotals duplicate_totals;
    for (const DuplicateContentRule* rule : duplicate_rules) {
        // Checked before each rule; while hashing, the detector also polls is_cancelled through
        // the callback.
        cancellation_point();
        enter_stage(u"hash_and_check_duplicates"_s, u"Hashing and checking duplicates..."_s);
        DuplicateDetectionResult detection = detect_exact_duplicates(
            inventory, rule->chunk_size(), [this] { return is_cancelled(); }, rule->rule_id(),
            [this](const DuplicateProgressSnapshot& snapshot) { send_progress(hashing_progress(snapshot)); });
        // Totals are added before the cancel test, but a cancelled run never reaches the decision
        // record that reads them.
        duplicate_totals.candidate_file_count += detection.candidate_file_count;
        duplicate_totals.hashed_file_count += detection.hashed_file_count;
        duplicate_totals.hashed_total_bytes += detection.hashed_total_bytes;
        duplicate_totals.hashed_fast_path_count += detection.hashed_fast_path_count;
        duplicate_totals.hashed_chunked_count += detection.hashed_chunked_count;
        // The run ends here if the detector reports a cancellation itself or if a cancel request
        // arrived just after it returned.
        if (detection.cancelled || is_cancelled()) {
            throw RunCancelled{};
        }
        // One vector per rule, merged into the issues later in rule order.
        duplicate_findings.push_back(std::move(detection.issues));
    }
    cancellation_point();

    // Reading content leaves files unexamined (unknown extensions, unreadable files): those go
    // into the coverage account, never silently among the passes.
    std::vector<std::vector<AuditIssue>> content_findings;
    std::vector<CoverageEntry> content_coverage;
    for (const ContentTypeRule* rule : content_rules) {
        cancellation_point();
        enter_stage(u"identify_content_types"_s, u"Comparing content with extensions..."_s);
        ContentTypeOutcome outcome = rule->examine(
            inventory, [this] { return is_cancelled(); },
            [this](qint64 done, qint64 total) { send_progress(content_type_progress(done, total)); });
        if (outcome.cancelled || is_cancelled()) {
            throw RunCancelled{};
        }
        for (const ContentTypeGap& gap : outcome.gaps) {
            // Each gap becomes a coverage entry tagged with the check workflow context, so
            // unexamined files are listed in the coverage account.
            content_coverage.push_back(coverage_entry_from_content_gap(gap, CHECK_WORKFLOW_CONTEXT));
        }
        content_findings.push_back(std::move(outcome.issues));
    }
    // The ledger combines the scan's coverage with the content-type gaps gathered above.
    CoverageLedger ledger = ledger_from_scan_inventory(
        inventory, CHECK_WORKFLOW_CONTEXT, SCANNER_SOURCE_CONTEXT, {}, std::move(content_coverage));
    cancellation_point();

    // The engine's findings are in the finding order already: merging the rest in, in the order
    // they were appended, is the same as one stable sort of everything.
    merge_into_finding_order(issues, std::move(scan_findings));
    for (std::vector<AuditIssue>& findings : duplicate_findings) {
        merge_into_finding_order(issues, std::move(findings));
    }
    for (std::vector<AuditIssue>& findings : content_findings) {
        merge_into_finding_order(issues, std::move(findings));
    }
    AuditResult result{
        .issues = std::move(issues),
        .rule_internal_error_count = engine.rule_internal_error_count,
        .rules_evaluated_count =
            engine.rules_evaluated_count + static_cast<int>(duplicate_rules.size() + content_rules.size()),
    };

    enter_stage(u"build_summary"_s, u"Building summary..."_s);
    send_progress(indeterminate_progress(u"prepare_results"_s, u"Preparing results"_s,
                                         u"Preparing summary and coverage results..."_s));
    // The summary is built from the merged findings, so scan, duplicate and content-type findings
    // count toward its totals.
    const AuditSummary summary = build_audit_summary(inventory, result);
    cancellation_point();

    // Logged before the result is assembled, because inventory and result.issues are moved into it
    // below.
    log_decision_record(rules, result, summary, inventory, duplicate_totals, elapsed_ms());

    auto outcome = std::make_shared<AuditWorkerResult>();
    // root_path is read before the inventory is moved on a later line.
    outcome->package_root = inventory.root_path;
    outcome->profile_name = profile.name;
    outcome->profile_id = profile.profile_id;
    outcome->inventory = std::move(inventory);
    outcome->issues = std::move(result.issues);
    outcome->summary = summary;
    outcome->coverage_ledger = std::move(ledger);
    outcome->enabled_checks = std::move(enabled_checks);
    return outcome;
}

void AuditWorker::cancellation_point() const {
    // Throws RunCancelled, which run turns into the cancelled end; every stage boundary in execute
    // passes through here.
    if (is_cancelled()) {
        throw RunCancelled{};
    }
}

void AuditWorker::enter_stage(const QString& name, const QString& message) {
    m_stage = name;
    emit stage_changed(message);
}

void AuditWorker::send_progress(WorkflowProgress payload) {
    // Payloads the filter does not admit are dropped without emitting a signal.
    if (auto admitted = m_progress_filter.admit(std::move(payload))) {
        emit progress_changed(*admitted);
    }
}

qint64 AuditWorker::elapsed_ms() const {
    // 0 until run starts the clock; the max keeps the reported value from being negative.
    return m_clock.isValid() ? std::max<qint64>(m_clock.elapsed(), 0) : 0;
}

void AuditWorker::finish(WorkerTerminal::End wanted, const AuditWorkerResultPtr& result,
                         const QString& message) {
    // When decide returns nothing, no terminal signal is emitted by this call.
    const std::optional<WorkerTerminal::End> end = m_terminal.decide(wanted);
    if (!end) {
        return;
    }
    switch (*end) {
    case WorkerTerminal::End::Completed:
        emit completed(result);
        return;
    case WorkerTerminal::End::Cancelled:
        // Only the stage name and elapsed time are logged for a cancelled run; no counts are
        // collected.
        log_info(u"Audit cancelled summary"_s, u"audit_cancelled_summary"_s,
                 {{u"cancel_stage"_s, m_stage}, {u"elapsed_ms"_s, elapsed_ms()}});
        emit cancelled();
        return;
    case WorkerTerminal::End::Failed:
        emit failed(message);
        return;
    }
}

} // namespace norvale
