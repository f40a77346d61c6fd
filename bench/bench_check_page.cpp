// Check page benchmark: how much the page adds to a large result. Measured in the same run:
//   page   from a completed result in hand (100,000 findings by default) to the Check page painted
//          offscreen: outcome, metric cards, coverage lines, findings model and table, a full grab
//   model  building the same findings model alone (no view): its search texts, counts and rows
// Target: the page takes at most 1.5x the model's time.
//
//   norvale_bench_check_page [--findings N] [--repeat N]

#include "core/audit_issue.h"
#include "diagnostics/diagnostics_runtime.h"
#include "ui/check/check_page.h"
#include "ui/check/findings_model.h"
#include "ui/shell/main_window.h"
#include "ui/shell/selvane_application.h"
#include "workflows/audit_worker_result.h"

#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

// Both counts fall back to these defaults and are never below 1 after parsing.
struct Options {
    int findings = 100000;
    int repeat = 5;
};

Options parse_options(const QStringList& arguments) {
    Options options;
    // Arguments are read in flag/value pairs from index 1. A flag in last place with no value
    // after it is ignored, and unknown arguments are skipped. A value that is not a number reads
    // as 0 and is raised to 1.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == u"--findings"_s) {
            options.findings = std::max(1, arguments[++i].toInt());
        } else if (arguments[i] == u"--repeat"_s) {
            options.repeat = std::max(1, arguments[++i].toInt());
        }
    }
    return options;
}

// Findings as a strict profile produces them: mostly FAIL, some WARN and INFO, paths in nested folders.
norvale::AuditWorkerResultPtr make_result(int count) {
    auto result = std::make_shared<norvale::AuditWorkerResult>();
    result->package_root = u"/data/deliveries/Package 2026-12"_s;
    result->profile_name = u"Delivery"_s;
    result->profile_id = u"delivery-1"_s;
    result->issues.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        norvale::AuditIssue issue;
        // WARN is tested first, so multiples of 170 stay WARN. For 100,000 findings this gives
        // 10,000 WARN, 5,294 INFO and 84,706 FAIL.
        issue.severity = i % 10 == 0   ? norvale::Severity::WARN
                         : i % 17 == 0 ? norvale::Severity::INFO
                                       : norvale::Severity::FAIL;
        issue.issue_code = norvale::IssueCode::PROFILE_ERROR;
        // The index is zero-padded to six digits, so i = 42 gives
        // "folder_2/sub_42/file_000042.tmp".
        issue.relative_path =
            u"folder_%1/sub_%2/file_%3.tmp"_s.arg(i % 10).arg(i % 100).arg(i, 6, 10, QChar(u'0'));
        issue.title = u"Forbidden file extension"_s;
        issue.explanation = u"The file extension .tmp is not allowed by the profile."_s;
        issue.expected = u"not .tmp"_s;
        issue.actual = u".tmp"_s;
        issue.rule_id = u"forbidden_extensions"_s;
        result->issues.push_back(std::move(issue));
    }
    result->summary.total_files_scanned = count;
    result->summary.total_folders_scanned = 1111;
    // The severity counts are tallied from the generated issues, so they always agree with the
    // pattern above.
    for (const auto& issue : result->issues) {
        switch (issue.severity) {
        case norvale::Severity::FAIL:
            ++result->summary.fail_issue_count;
            break;
        case norvale::Severity::WARN:
            ++result->summary.warn_issue_count;
            break;
        case norvale::Severity::INFO:
            ++result->summary.info_issue_count;
            break;
        }
    }
    result->summary.total_issue_count = count;
    result->summary.overall_result = norvale::OverallResult::FAIL;
    return result;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The vector is taken by value, so sorting leaves the caller's copy untouched. For an even count
// this picks the upper middle value. Every caller passes at least one value, because repeat is at
// least 1.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // The variables are set before diagnostics start and before the application is built, so both
    // see the throwaway paths and the offscreen platform. The folder is removed when main returns.
    QTemporaryDir state;
    qputenv("TOLVERN_DIAGNOSTICS_DIR", state.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", state.filePath(u"user_settings.json"_s).toUtf8());
    qputenv("TOLVERN_HISTORY_PATH", state.filePath(u"recent_history.json"_s).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    const Options options = parse_options(app.arguments());

    const norvale::AuditWorkerResultPtr result = make_result(options.findings);
    // This shared_ptr shares ownership with result but points at its issues. The model keeps the
    // whole result alive without copying the findings.
    const auto findings = std::shared_ptr<const std::vector<norvale::AuditIssue>>(result, &result->issues);

    norvale::MainWindow window;
    auto* page = new norvale::CheckPage(window);
    window.install_page(norvale::MainWindow::CheckPage, page);
    // A fixed window size keeps the painted area the same in every round. The untimed show and
    // grab below do the first layout and paint before any timing starts.
    window.resize(1366, 768);
    window.show();
    window._navigate_to(norvale::MainWindow::CheckPage);
    QCoreApplication::processEvents();
    (void)window.grab();

    std::vector<double> page_times;
    std::vector<double> model_times;
    // This runs repeat + 1 rounds. Round 0 is the warm-up and is dropped from both lists.
    for (int round = 0; round <= options.repeat; ++round) {
        // Model alone.
        {
            // A new model each round means set_findings always starts from an empty model.
            norvale::FindingsModel model;
            const auto start = Clock::now();
            model.set_findings(findings);
            model.apply_filter(norvale::IssueFilter::All, {});
            const double elapsed = seconds_since(start);
            // Exit code 2 marks a broken run, kept apart from 1, which means the target was
            // missed.
            if (model.visible_count() != options.findings) {
                std::fprintf(stderr, "model lost rows\n");
                return 2;
            }
            if (round > 0) {
                model_times.push_back(elapsed);
            }
        }
        // The page, from the result in hand to painted pixels.
        {
            const auto start = Clock::now();
            // The number passed is different each round and starts at 1.
            page->_on_audit_completed(result, static_cast<quint64>(round + 1));
            QCoreApplication::processEvents();
            // grab forces a full paint, so the timed span ends with pixels actually drawn.
            const QPixmap painted = window.grab();
            const double elapsed = seconds_since(start);
            if (painted.isNull() || page->findings().visible_count() != options.findings) {
                std::fprintf(stderr, "page did not show the result\n");
                return 2;
            }
            if (round > 0) { // the first round warms fonts, glyphs and style sheets
                page_times.push_back(elapsed);
            }
        }
    }

    const double page_time = median(page_times);
    const double model_time = median(model_times);
    // For example, 300 ms for the page against 240 ms for the model gives 1.25x, which meets the
    // target.
    const double ratio = page_time / model_time;
    std::printf("check page: %d findings, median of %d\n", options.findings, options.repeat);
    std::printf("  page (result to painted)   %8.1f ms\n", page_time * 1000.0);
    std::printf("  findings model alone       %8.1f ms\n", model_time * 1000.0);
    std::printf("  ratio                      %8.2fx (target < 1.50x): %s\n", ratio,
                ratio < 1.5 ? "met" : "MISSED");
    // Only a ratio strictly below 1.5 succeeds. A ratio of exactly 1.50x is reported as MISSED and
    // exits with 1.
    return ratio < 1.5 ? 0 : 1;
}
