// Check pipeline benchmark. Every figure is a ratio against a reference measured in the same run on
// the same synthetic tree:
//   check     a whole AuditWorker run with every rule but duplicate content vs scan_folder alone
//             (target: at most 1.3x the scan's time, on a tree that mostly conforms to the profile)
//   strict    the same with a profile that most files break (reported)
//   hashing   the worker's duplicate hashing stage vs `openssl dgst -sha256` over the same candidate
//             files (target: at most 1.1x openssl's time)
//
//   norvale_bench_check [--workdir DIR] [--tree DIR] [--keep] [--files N] [--repeat N]
//
// --tree reuses an existing tree instead of building one (such as the "small" tree that
// norvale_bench --keep leaves: the same shape and content).

#include "bench_support.h"
#include "core/scanner.h"
#include "profiles/profile_model.h"
#include "workflows/audit_worker.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;
using norvale::bench::die;
using norvale::bench::verdict;
using norvale::bench::Workdir;

namespace {

struct Options {
    QString workdir;
    QString tree;
    bool keep = false;
    int files = 100000;
    int repeat = 5;
};

double seconds_between(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

enum class Strictness {
    Conforming, // most files pass (only those without an extension are reported): the target's case
    Strict,     // most files break some rule: about 1.5 findings per file (reported only)
};

// A profile enabling every rule, with or without duplicate content; every rule looks at every file.
norvale::PackageProfile bench_profile(Strictness strictness, bool with_duplicates) {
    using namespace norvale;
    const bool strict = strictness == Strictness::Strict;
    ProfileRules rules;
    rules.required_files = RequiredPathsProfileRule{
        .enabled = true,
        .paths = {u"Dept0/Project-0/batch_0/File_001000"_s,
                  strict ? u"README.txt"_s : u"Dept0/Project-0/batch_0/File_003000.txt"_s}};
    rules.required_folders = RequiredPathsProfileRule{
        .enabled = true, .paths = {u"Dept9/Project-9/batch_9"_s, strict ? u"docs"_s : u"Dept0"_s}};
    rules.min_total_file_count = CountProfileRule{.enabled = true, .value = 10};
    rules.max_total_file_count = CountProfileRule{.enabled = true, .value = 1000000};
    rules.allowed_extensions = ExtensionsProfileRule{
        .enabled = true,
        .extensions = strict ? QStringList{u".txt"_s, u".pdf"_s, u".jpg"_s}
                             : QStringList{u".txt"_s, u".pdf"_s, u".jpg"_s, u".dat"_s, u".gz"_s}};
    rules.forbidden_extensions = ExtensionsProfileRule{
        .enabled = true,
        .extensions = strict ? QStringList{u".dat"_s, u".exe"_s} : QStringList{u".exe"_s, u".tmp"_s}};
    rules.required_extensions = ExtensionsProfileRule{.enabled = true, .extensions = {u".pdf"_s, u".txt"_s}};
    rules.min_file_size = FileSizeProfileRule{.enabled = true, .size_bytes = strict ? 16 : 1};
    rules.max_file_size = FileSizeProfileRule{.enabled = true, .size_bytes = strict ? 4000 : 1048576};
    rules.empty_file = EmptyFileProfileRule{.enabled = true};
    FilenameValidationProfileRule filename;
    filename.required_prefix = u"File_"_s;
    filename.prohibited_characters = {u" "_s, u"#"_s};
    filename.max_filename_length = 64;
    filename.name_pattern_regex = strict ? u"^File_[0-9]{6}$"_s : u"^File_[0-9]{6}(\\.[A-Za-z.]+)?$"_s;
    rules.filename_validation = filename;
    SequenceValidationProfileRule sequence;
    sequence.prefix = u"File_"_s;
    sequence.suffix = strict ? u".txt"_s : QString();
    sequence.start = strict ? 0 : 1000;
    sequence.end = strict ? 999 : 1000;
    sequence.zero_padding_width = 6;
    sequence.scope_relative_dir = u"Dept0/Project-0/batch_0"_s;
    rules.sequence_validation = sequence;
    if (with_duplicates) {
        rules.duplicate_content = DuplicateContentProfileRule{};
    }
    PackageProfile profile;
    profile.profile_id = u"bench"_s;
    profile.name = u"Benchmark"_s;
    profile.rules = std::move(rules);
    return profile;
}

// Times of one worker run, taken on the worker thread as the signals leave it.
struct CheckTiming {
    double total = 0;     // started -> completed
    double hashing = 0;   // hashing stage start -> next stage start; 0 without duplicates
    double detection = 0; // hashing stage start -> the detection's last progress snapshot
    qsizetype findings = 0;
    std::vector<std::pair<QString, double>> stages; // each stage's message and duration
};

CheckTiming run_check(const QString& root, Strictness strictness, bool with_duplicates) {
    auto* worker = new norvale::AuditWorker(root, bench_profile(strictness, with_duplicates));
    QThread thread;
    worker->moveToThread(&thread);
    Clock::time_point started;
    Clock::time_point ended;
    Clock::time_point hashing_started;
    Clock::time_point hashing_ended;
    Clock::time_point last_snapshot;
    bool ok = false;
    qsizetype findings = 0;
    std::vector<std::pair<QString, Clock::time_point>> stage_starts;
    QObject::connect(&thread, &QThread::started, worker, &norvale::AuditWorker::run);
    QObject::connect(
        worker, &norvale::AuditWorker::started, worker, [&] { started = Clock::now(); },
        Qt::DirectConnection);
    QObject::connect(
        worker, &norvale::AuditWorker::stage_changed, worker,
        [&](const QString& message) {
            stage_starts.emplace_back(message, Clock::now());
            if (message == u"Hashing and checking duplicates..."_s) {
                hashing_started = Clock::now();
            } else if (message == u"Building summary..."_s) {
                hashing_ended = Clock::now();
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        worker, &norvale::AuditWorker::progress_changed, worker,
        [&](const norvale::WorkflowProgress& payload) {
            if (payload.stage_key == u"hash_duplicates"_s) {
                last_snapshot = Clock::now();
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        worker, &norvale::AuditWorker::completed, worker,
        [&](const norvale::AuditWorkerResultPtr& result) {
            ended = Clock::now();
            ok = true;
            findings = static_cast<qsizetype>(result->issues.size());
        },
        Qt::DirectConnection);
    QObject::connect(
        worker, &norvale::AuditWorker::failed, worker,
        [](const QString& message) { die(u"check failed: "_s + message); }, Qt::DirectConnection);
    QObject::connect(worker, &norvale::AuditWorker::cancelled, &thread, &QThread::quit, Qt::DirectConnection);
    QObject::connect(worker, &norvale::AuditWorker::completed, &thread, &QThread::quit, Qt::DirectConnection);
    QObject::connect(worker, &norvale::AuditWorker::failed, &thread, &QThread::quit, Qt::DirectConnection);
    thread.start();
    thread.wait();
    delete worker;
    if (!ok) {
        die(u"check did not complete"_s);
    }
    CheckTiming timing;
    timing.total = seconds_between(started, ended);
    timing.hashing = with_duplicates ? seconds_between(hashing_started, hashing_ended) : 0;
    timing.detection = with_duplicates ? seconds_between(hashing_started, last_snapshot) : 0;
    timing.findings = findings;
    for (std::size_t i = 0; i < stage_starts.size(); ++i) {
        const Clock::time_point end = i + 1 < stage_starts.size() ? stage_starts[i + 1].second : ended;
        timing.stages.emplace_back(stage_starts[i].first, seconds_between(stage_starts[i].second, end));
    }
    return timing;
}

// The files the duplicate detection hashes: regular files that share their size with another.
QStringList duplicate_candidates(const norvale::ScanInventory& inventory) {
    std::map<qint64, QStringList> by_size;
    for (const norvale::FileRecord& file : inventory.files) {
        if (file.is_regular_file) {
            by_size[file.size_bytes] << file.absolute_path;
        }
    }
    QStringList candidates;
    for (const auto& [size, paths] : by_size) {
        if (paths.size() >= 2) {
            candidates += paths;
        }
    }
    return candidates;
}

// `openssl dgst -sha256` over all listed files, through xargs with large batches so that process
// start-up stays out of the figure; returns the wall time.
double time_openssl(const QString& list_file) {
    return norvale::bench::run_tool({u"xargs"_s, u"-0"_s, u"-a"_s, list_file, u"-s"_s, u"1048576"_s,
                                     u"openssl"_s, u"dgst"_s, u"-sha256"_s});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    norvale::bench::set_program_name("norvale_bench_check");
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
        } else if (arg == u"--tree") {
            options.tree = value();
        } else if (arg == u"--keep") {
            options.keep = true;
        } else if (arg == u"--files") {
            options.files = value().toInt();
        } else if (arg == u"--repeat") {
            options.repeat = std::max(1, value().toInt());
        } else {
            die(u"unknown option "_s + arg);
        }
    }

    const Workdir bench_dir(options.workdir, u"norvale-bench-check"_s, options.keep);
    const QString workdir = bench_dir.path();
    QString root = options.tree;
    const bool own_tree = root.isEmpty();
    if (own_tree) {
        root = workdir + u"/check-tree"_s;
        std::printf("Building %d files under %s ...\n", options.files, qPrintable(root));
        std::fflush(stdout);
        norvale::bench::build_small_tree(root, options.files);
        ::sync();
    }

    bool all_met = true;

    // Check vs scan: one warm-up each, then the best of `repeat` alternating runs.
    std::size_t scanned_files = norvale::scan_folder(root).files.size();
    const auto measure_check = [&](Strictness strictness, const char* label, bool is_target) {
        run_check(root, strictness, false);
        double best_scan = 1e9;
        double best_check = 1e9;
        CheckTiming best_timing;
        for (int r = 0; r < options.repeat; ++r) {
            const auto start = Clock::now();
            const norvale::ScanInventory inventory = norvale::scan_folder(root);
            best_scan = std::min(best_scan, seconds_between(start, Clock::now()));
            scanned_files = inventory.files.size();
            const CheckTiming timing = run_check(root, strictness, false);
            if (timing.total < best_check) {
                best_check = timing.total;
                best_timing = timing;
            }
        }
        const double ratio = best_check / best_scan;
        if (is_target) {
            all_met &= ratio <= 1.3;
        }
        std::printf(
            "\n%-11s %zu files, 12 rules, %lld findings: check %.3f s, scan alone %.3f s -> %.2fx the "
            "scan's time %s\n",
            label, scanned_files, static_cast<long long>(best_timing.findings), best_check, best_scan, ratio,
            is_target ? (ratio <= 1.3 ? "(target <= 1.30x) met" : "(target <= 1.30x) MISSED") : "(reported)");
        for (const auto& [stage, seconds] : best_timing.stages) {
            std::printf("            %-36s %.3f s\n", qPrintable(stage), seconds);
        }
    };
    measure_check(Strictness::Conforming, "check", true);
    measure_check(Strictness::Strict, "strict", false);

    // Hashing stage vs openssl over the same candidates.
    const QStringList candidates = duplicate_candidates(norvale::scan_folder(root));
    const QString list_file = workdir + u"/candidates.list"_s;
    {
        QFile list(list_file);
        if (!list.open(QIODevice::WriteOnly)) {
            die(u"cannot write "_s + list_file);
        }
        for (const QString& path : candidates) {
            list.write(QFile::encodeName(path));
            list.write(QByteArray(1, '\0'));
        }
    }
    time_openssl(list_file);
    run_check(root, Strictness::Conforming, true);
    double best_openssl = 1e9;
    double best_hashing = 1e9;
    CheckTiming best_hash_timing;
    for (int r = 0; r < std::max(1, std::min(options.repeat, 3)); ++r) {
        best_openssl = std::min(best_openssl, time_openssl(list_file));
        const CheckTiming timing = run_check(root, Strictness::Conforming, true);
        if (timing.hashing < best_hashing) {
            best_hashing = timing.hashing;
            best_hash_timing = timing;
        }
    }
    const double hashing_ratio = best_hashing / best_openssl;
    all_met &= hashing_ratio <= 1.1;
    std::printf(
        "\nhashing     %lld candidates: hashing stage %.3f s, openssl dgst %.3f s -> %.2fx openssl's time "
        "(target <= 1.10x) %s\n",
        static_cast<long long>(candidates.size()), best_hashing, best_openssl, hashing_ratio,
        verdict(hashing_ratio <= 1.1));
    std::printf("            of which %.3f s after the last progress snapshot (building, sorting and merging "
                "the findings; %lld in all)\n",
                best_hashing - best_hash_timing.detection, static_cast<long long>(best_hash_timing.findings));

    std::printf("\n%s\n", all_met ? "All targets met." : "Some targets were MISSED.");
    QFile::remove(list_file);
    if (options.keep) {
        std::printf("Tree kept under %s\n", qPrintable(root));
    } else if (own_tree && !bench_dir.is_temporary()) {
        QDir(root).removeRecursively();
    }
    return all_met ? 0 : 1;
}
