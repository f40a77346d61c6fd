// Report benchmark. Each figure compares the same report at two sizes in the same run, so the growth
// per finding shows whether the work stays linear:
//   issues CSV   building the text of a 10,000- and a 100,000-finding check, and the whole export
//                (times and per-finding growth reported)
//   check HTML   rendering and exporting the same two results (reported the same way)
//   PDF receipt  a 100,000-finding check against a 1,000-finding one; only 50 findings are detailed,
//                so the larger must cost less than twice the smaller (target: below 2x)
//
//   norvale_bench_reports [--workdir DIR] [--keep] [--files N] [--repeat N]
//
// Times are processor seconds of the benchmark process (the fastest of the runs), not wall time.
// --files sets the larger finding count (default 100,000; the smaller is a tenth of it); --repeat the
// number of runs of which the fastest counts (default 3).

#include "bench_support.h"
#include "core/audit_issue.h"
#include "core/audit_summary.h"
#include "reports/check_html_report.h"
#include "reports/issues_csv.h"
#include "reports/pdf_receipt.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
using norvale::bench::die;
using norvale::bench::verdict;
using norvale::bench::Workdir;

namespace {

struct Options {
    QString workdir;
    bool keep = false;
    int files = 100000;
    int repeat = 3;
};

const QDateTime GENERATED(QDate(2025, 3, 1), QTime(12, 0, 0), QTimeZone::utc());

// Findings shaped like a strict check of a large delivery: mixed severities, folder depths and texts,
// in the finding order a completed check hands over.
std::vector<norvale::AuditIssue> findings(int count) {
    norvale::bench::Random random(0xfeed);
    const norvale::IssueCode codes[] = {
        norvale::IssueCode::FILE_TOO_LARGE, norvale::IssueCode::FORBIDDEN_EXTENSION,
        norvale::IssueCode::MISSING_REQUIRED_FILE, norvale::IssueCode::INVALID_FILENAME};
    const norvale::Severity severities[] = {norvale::Severity::FAIL, norvale::Severity::WARN,
                                            norvale::Severity::INFO};
    std::vector<norvale::AuditIssue> issues;
    issues.reserve(count);
    for (int i = 0; i < count; ++i) {
        const quint64 r = random.next();
        norvale::AuditIssue issue;
        issue.issue_code = codes[r % 4];
        issue.severity = severities[(r >> 8) % 3];
        issue.relative_path =
            u"shot_%1/take_%2/frame_%3.exr"_s.arg((r >> 16) % 100).arg((r >> 24) % 10).arg(i);
        issue.rule_id = u"rule_%1"_s.arg(r % 4);
        issue.title = u"Finding title %1"_s.arg(r % 4);
        issue.explanation = u"The file breaks the profile's rule in a way worth a sentence of explanation."_s;
        if (r & 1) {
            issue.expected = u"at most 104857600 bytes"_s;
            issue.actual = QString::number(104857600 + (r >> 40));
        }
        issues.push_back(std::move(issue));
    }
    norvale::sort_audit_issues(issues);
    return issues;
}

norvale::AuditSummary summary_of(const std::vector<norvale::AuditIssue>& issues) {
    norvale::AuditSummary summary;
    summary.total_files_scanned = static_cast<int>(issues.size());
    summary.total_folders_scanned = 1000;
    for (const norvale::AuditIssue& issue : issues) {
        summary.fail_issue_count += issue.severity == norvale::Severity::FAIL;
        summary.warn_issue_count += issue.severity == norvale::Severity::WARN;
        summary.info_issue_count += issue.severity == norvale::Severity::INFO;
    }
    summary.total_issue_count = static_cast<int>(issues.size());
    summary.overall_result = norvale::overall_result_of(issues);
    return summary;
}

// Processor time of this process, so that other work on a shared machine does not skew the ratios.
double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double fastest(int repeat, const std::function<void()>& work) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < repeat; ++i) {
        const double start = cpu_seconds();
        work();
        best = std::min(best, cpu_seconds() - start);
    }
    return best;
}

struct Timing {
    double build = 0;   // the text alone
    double export_ = 0; // text, checks and the write into place
};

Timing issues_csv_seconds(const std::vector<norvale::AuditIssue>& issues, const QString& workdir,
                          int repeat) {
    const QString destination = workdir + u"/issues.csv"_s;
    Timing timing;
    timing.build = fastest(repeat, [&] { (void)norvale::build_issues_csv_text(issues).size(); });
    timing.export_ = fastest(repeat, [&] {
        QFile::remove(destination);
        norvale::export_issues_csv(issues, destination, false, workdir + u"/package"_s);
    });
    return timing;
}

Timing check_html_seconds(const std::vector<norvale::AuditIssue>& issues, const QString& workdir,
                          int repeat) {
    norvale::CheckHtmlReportData data;
    data.package_root = workdir + u"/package"_s;
    data.profile_name = u"Strict delivery"_s;
    data.profile_id = u"strict-delivery"_s;
    data.summary = summary_of(issues);
    data.issues = issues;
    const QString destination = workdir + u"/report.html"_s;
    Timing timing;
    timing.build = fastest(repeat, [&] { (void)norvale::render_check_html(data, GENERATED).size(); });
    timing.export_ = fastest(repeat, [&] {
        QFile::remove(destination);
        norvale::export_check_html(norvale::render_check_html(data, GENERATED), destination, false,
                                   data.package_root);
    });
    return timing;
}

double pdf_seconds(const std::vector<norvale::AuditIssue>& issues, const QString& workdir, int repeat) {
    norvale::PdfReceiptInput input;
    input.package_root = workdir + u"/package"_s;
    input.summary = summary_of(issues);
    input.issues = norvale::share_audit_issues(issues);
    input.profile_name = u"Strict delivery"_s;
    input.generated_utc = GENERATED;
    qsizetype size = 0;
    const double seconds = fastest(repeat, [&] {
        size = norvale::build_pdf_receipt_bytes(norvale::build_pdf_receipt_data(input)).size();
    });
    if (size == 0) {
        die(u"the receipt came out empty"_s);
    }
    return seconds;
}

// Growth of the cost per finding from the smaller to the larger result: 1.0 is linear; the sort of
// the CSV adds a logarithmic factor (about 1.25 from 10,000 to 100,000) before any cache effects.
void report_growth(const char* label, int small_count, const Timing& small, int large_count,
                   const Timing& large) {
    const auto growth = [&](double small_seconds, double large_seconds) {
        return (large_seconds / large_count) / (small_seconds / small_count);
    };
    std::printf("%-12s build  %7d findings %8.3f s   %7d findings %8.3f s   per-finding growth %.2fx\n",
                label, small_count, small.build, large_count, large.build, growth(small.build, large.build));
    std::printf("%-12s export %7d findings %8.3f s   %7d findings %8.3f s   per-finding growth %.2fx\n",
                label, small_count, small.export_, large_count, large.export_,
                growth(small.export_, large.export_));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // The receipt draws with QtGui; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    norvale::bench::set_program_name("norvale_bench_reports");
    const QStringList args = app.arguments();
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                die(u"missing value for "_s + arg);
            }
            return args[++i];
        };
        if (arg == u"--workdir") {
            options.workdir = value();
        } else if (arg == u"--keep") {
            options.keep = true;
        } else if (arg == u"--files") {
            options.files = std::max(1000, value().toInt());
        } else if (arg == u"--repeat") {
            options.repeat = std::max(1, value().toInt());
        } else {
            die(u"unknown option "_s + arg);
        }
    }
    const Workdir bench_dir(options.workdir, u"norvale-bench-reports"_s, options.keep);
    const QString workdir = bench_dir.path();

    const int large = options.files;
    const int small = large / 10;
    const std::vector<norvale::AuditIssue> many = findings(large);
    const std::vector<norvale::AuditIssue> fewer = findings(small);
    bool all_met = true;

    report_growth("issues CSV", small, issues_csv_seconds(fewer, workdir, options.repeat), large,
                  issues_csv_seconds(many, workdir, options.repeat));
    report_growth("check HTML", small, check_html_seconds(fewer, workdir, options.repeat), large,
                  check_html_seconds(many, workdir, options.repeat));

    const int pdf_small = 1000;
    const std::vector<norvale::AuditIssue> thousand = findings(pdf_small);
    const double pdf_small_seconds = pdf_seconds(thousand, workdir, options.repeat);
    const double pdf_large_seconds = pdf_seconds(many, workdir, options.repeat);
    const double pdf_ratio = pdf_large_seconds / pdf_small_seconds;
    const bool pdf_met = pdf_ratio < 2.0;
    std::printf("%-12s %7d findings %8.3f s   %7d findings %8.3f s   ratio %.2fx (target < 2.00x) %s\n",
                "PDF receipt", pdf_small, pdf_small_seconds, large, pdf_large_seconds, pdf_ratio,
                verdict(pdf_met));
    all_met &= pdf_met;

    std::printf("\n%s\n", all_met ? "All targets met." : "Some targets were MISSED.");
    QFile::remove(workdir + u"/issues.csv"_s);
    QFile::remove(workdir + u"/report.html"_s);
    return all_met ? 0 : 1;
}
