/*
 * Runs a rule list over a scan inventory and gathers the findings. run_audit first adds a
 * configuration finding when the smallest minimum size any rule sets exceeds the largest maximum
 * any rule sets, then evaluates each rule through evaluate_rule, which turns anything a rule
 * throws into a failed RuleOutcome. On large inventories a second thread takes rules from the same
 * atomic counter. Outcomes are then read in rule order: successful ones contribute their findings,
 * failed ones are logged and replaced by one rule execution finding, and the whole list is sorted
 * into the finding order.
 */
#include "core/audit_engine.h"

#include "diagnostics/diagnostic_error_code.h"
#include "diagnostics/log.h"
#include "support/error.h"
#include "support/text.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Compares across all rules, not within one: minimums of 100 and 50 with a maximum of 40 give
// smallest 50 > 40 and a finding "min=50, max=40". Null rules are skipped.
std::optional<AuditIssue> size_threshold_issue(const RuleList& rules) {
    std::optional<qint64> smallest_min;
    std::optional<qint64> largest_max;
    for (const RulePtr& rule : rules) {
        if (!rule) {
            continue;
        }
        std::optional<qint64> min;
        std::optional<qint64> max;
        try {
            min = rule->min_size_bytes();
            max = rule->max_size_bytes();
        } catch (...) {
            // A rule that cannot even state its thresholds is reported when it runs.
            continue;
        }
        if (min) {
            smallest_min = smallest_min ? std::min(*smallest_min, *min) : *min;
        }
        if (max) {
            largest_max = largest_max ? std::max(*largest_max, *max) : *max;
        }
    }
    // Needs at least one minimum and one maximum; equal values such as min=40, max=40 pass.
    if (!smallest_min || !largest_max || *smallest_min <= *largest_max) {
        return std::nullopt;
    }
    return AuditIssue{
        .issue_code = IssueCode::PROFILE_ERROR,
        .severity = Severity::FAIL,
        .relative_path = std::nullopt,
        .title = u"Invalid size threshold configuration"_s,
        .explanation = u"Configured minimum file size is greater than configured maximum file size."_s,
        .expected = u"min_size_bytes <= max_size_bytes"_s,
        .actual = u"min=%1, max=%2"_s.arg(*smallest_min).arg(*largest_max),
        .rule_id = SIZE_THRESHOLD_CONSISTENCY_RULE_ID,
    };
}

AuditIssue rule_execution_issue(const QString& rule_id, const QString& message) {
    return AuditIssue{
        .issue_code = IssueCode::PROFILE_ERROR,
        .severity = Severity::FAIL,
        .relative_path = std::nullopt,
        .title = u"Rule execution error"_s,
        .explanation = u"Rule '%1' failed: %2"_s.arg(rule_id, message),
        .expected = u"A valid rule configuration"_s,
        .actual = u"Rule raised an exception"_s,
        .rule_id = rule_id,
    };
}

// What one rule gave: its findings, or why it failed. Collected apart so a rule that throws
// halfway contributes nothing but its error.
struct RuleOutcome {
    std::vector<AuditIssue> found;
    bool failed = false;
    QString rule_id;
    QString exception_class;
    QString message;
};

// Never throws: whatever a rule raises becomes its outcome.
RuleOutcome evaluate_rule(const RulePtr& rule, const InventoryView& view) noexcept {
    // The inner try catches what the rule throws; the outer one covers building the error texts,
    // so even a throw while copying a message still ends in a failed outcome. A null rule becomes
    // a failure with an empty rule_id.
    RuleOutcome outcome;
    try {
        try {
            if (!rule) {
                throw Error(u"No rule was given."_s);
            }
            outcome.rule_id = rule->rule_id();
            outcome.found = rule->evaluate_with(view);
            // Only a rule that returns normally leaves here; every caught path falls through to
            // the failure marking below.
            return outcome;
        } catch (const Error& error) {
            outcome.exception_class = error.type_name();
            outcome.message = error.message();
        } catch (const std::exception& error) {
            outcome.exception_class = exception_type_name(error);
            outcome.message = QString::fromUtf8(error.what());
        } catch (...) {
            outcome.exception_class = u"unknown"_s;
            outcome.message = u"Unknown error."_s;
        }
    } catch (...) {
        // Describing the error failed too (out of memory): the texts stay as far as they got.
    }
    // Drops any findings assigned before the failure, so a failed rule adds nothing but its error
    // finding.
    outcome.found.clear();
    outcome.failed = true;
    return outcome;
}

// Below this many files the rules take less than starting a thread would.
constexpr std::size_t kParallelFileCount = 4096;

void log_rule_exception(const QString& rule_id, const QString& exception_class) {
    // Logs the rule's category instead of its raw id.
    log_info(u"Audit rule raised internal exception"_s, u"audit_rule_exception"_s,
             {{u"error_code"_s, DiagnosticErrorCode::CHECK_OPERATION_ERROR},
              {u"rule_category"_s, rule_category(rule_id)},
              {u"exception_class"_s, exception_class},
              {u"continued_after_rule_error"_s, u"yes"_s}});
}

} // namespace

AuditResult run_audit(const ScanInventory& inventory, const RuleList& rules) {
    AuditResult result;
    if (auto issue = size_threshold_issue(rules)) {
        result.issues.push_back(std::move(*issue));
    }

    const InventoryView view(inventory);
    // One slot per rule, allocated up front, so each index is written by exactly one thread and
    // the vector needs no lock.
    std::vector<RuleOutcome> outcomes(rules.size());
    std::atomic<std::size_t> next_rule{0};
    const auto evaluate_pending = [&] {
        // fetch_add hands each index out once: with three rules the two threads may take 0, 1 and
        // 2 in any interleaving, but never the same one twice, and each stops once the counter
        // passes the last rule.
        for (std::size_t i = next_rule.fetch_add(1); i < rules.size(); i = next_rule.fetch_add(1)) {
            outcomes[i] = evaluate_rule(rules[i], view);
        }
    };
    // Rules are independent and only read the inventory: on a large package a second core takes
    // rules off the shared queue. The outcomes are put together in rule order either way.
    std::thread helper;
    // Needs more than one rule, at least kParallelFileCount files and more than one hardware
    // thread.
    if (rules.size() > 1 && inventory.files.size() >= kParallelFileCount && QThread::idealThreadCount() > 1) {
        try {
            // std::thread reports a failed start by throwing std::system_error; helper then stays
            // unjoinable and the loop below does every rule.
            helper = std::thread(evaluate_pending);
        } catch (const std::system_error&) {
            // No thread to be had: this one does all the rules.
        }
    }
    // The calling thread takes rules from the same counter whether or not a helper started.
    evaluate_pending();
    // Joining before reading outcomes makes the helper's writes visible here; destroying a
    // joinable std::thread would call std::terminate.
    if (helper.joinable()) {
        helper.join();
    }

    for (RuleOutcome& outcome : outcomes) {
        // Counts every rule, including failed and null ones.
        ++result.rules_evaluated_count;
        if (!outcome.failed) {
            std::move(outcome.found.begin(), outcome.found.end(), std::back_inserter(result.issues));
            continue;
        }
        ++result.rule_internal_error_count;
        log_rule_exception(outcome.rule_id, outcome.exception_class);
        // For a null rule the finding carries an empty rule id.
        result.issues.push_back(rule_execution_issue(outcome.rule_id, outcome.message));
    }

    // Also places the size threshold finding, pushed first, at its proper position in the finding
    // order.
    sort_audit_issues(result.issues);
    return result;
}

// A linear scan of a fixed table after trimming and case-folding the id: " MAX_FILE_SIZE " matches
// "max_file_size" and gives "file_size"; an id not in the table gives "other".
QString rule_category(const QString& rule_id) {
    static const std::vector<std::pair<QString, QString>> categories = {
        {u"required_files"_s, u"required_file"_s},
        {u"required_folders"_s, u"required_folder"_s},
        {u"max_total_file_count"_s, u"file_count"_s},
        {u"min_total_file_count"_s, u"file_count"_s},
        {u"allowed_extensions"_s, u"extension"_s},
        {u"forbidden_extensions"_s, u"extension"_s},
        {u"required_extension_present"_s, u"extension"_s},
        {u"empty_file"_s, u"file_size"_s},
        {u"max_file_size"_s, u"file_size"_s},
        {u"min_file_size"_s, u"file_size"_s},
        {u"filename_validation"_s, u"filename"_s},
        {u"missing_sequence"_s, u"sequence"_s},
        {u"duplicate_content"_s, u"duplicate"_s},
    };
    const QString key = fold_case(rule_id.trimmed());
    for (const auto& [id, category] : categories) {
        if (key == id) {
            return category;
        }
    }
    return u"other"_s;
}

// Lists each category of the table above once, in first-appearance order; a category added there
// belongs here as well.
const QStringList& rule_categories() {
    static const QStringList categories = {
        u"required_file"_s, u"required_folder"_s, u"file_count"_s, u"extension"_s,
        u"file_size"_s,     u"filename"_s,        u"sequence"_s,   u"duplicate"_s,
    };
    return categories;
}

} // namespace norvale
