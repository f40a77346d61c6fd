// Check pipeline benchmark. Every figure is a ratio against a reference measured in the same run on
// the same synthetic tree:
//   check     a whole AuditWorker run with every rule but duplicate content vs scan_folder alone
//             (target: at most 1.3x the scan's time)
//   hashing   the worker's duplicate hashing stage vs `openssl dgst -sha256` over the same candidate
//             files (target: at most 1.1x openssl's time)
//
//   norvale_bench_check [--workdir DIR] [--tree DIR] [--keep] [--files N] [--repeat N]
//
// --tree reuses an existing tree (for example one kept by norvale_bench --keep) instead of building one.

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
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    QString workdir;
    QString tree;
    bool keep = false;
    int files = 100000;
    int repeat = 5;
};

[[noreturn]] void die(const QString& message) {
    std::fprintf(stderr, "norvale_bench_check: %s\n", qPrintable(message));
    std::exit(2);
}

double seconds_between(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

// The benchmark tree's shape: 10 x 10 x 10 nested folders with the files spread over the leaves,
// sizes 1..4096 bytes, about one file in ten a byte-for-byte copy of an earlier one.
void build_tree(const QString& root, int file_count) {
    quint64 state = 0x5eed;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const char* extensions[] = {".txt", ".pdf", ".JPG", ".dat", ".tar.gz", ""};
    std::vector<QByteArray> recent;
    QByteArray content;
    for (int i = 0; i < file_count; ++i) {
        const int leaf = i % 1000;
        const QString folder =
            root + u"/Dept%1/Project-%2/batch_%3"_s.arg(leaf / 100).arg(leaf / 10 % 10).arg(leaf % 10);
        if (i < 1000) {
            QDir().mkpath(folder);
        }
        const QString name =
            u"%1/File_%2%3"_s.arg(folder)
                .arg(i, 6, 10, QChar(u'0'))
                .arg(QString::fromLatin1(extensions[next() % (sizeof extensions / sizeof *extensions)]));
        if (!recent.empty() && next() % 10 == 0) {
            content = recent[next() % recent.size()];
        } else {
            content.resize(static_cast<qsizetype>(1 + next() % 4096));
            for (char& byte : content) {
                byte = static_cast<char>(next());
            }
            if (recent.size() < 256) {
                recent.push_back(content);
            } else {
                recent[next() % recent.size()] = content;
            }
        }
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            die(u"cannot write "_s + name);
        }
    }
}

// A profile enabling every rule, with or without duplicate content; each rule has real work to do.
norvale::PackageProfile bench_profile(bool with_duplicates) {
    using namespace norvale;
    ProfileRules rules;
    rules.required_files = RequiredPathsProfileRule{
        .enabled = true, .paths = {u"Dept0/Project-0/batch_0/File_000000.txt"_s, u"README.txt"_s}};
    rules.required_folders = RequiredPathsProfileRule{.enabled = true, .paths = {u"Dept9/Project-9"_s, u"docs"_s}};
    rules.min_total_file_count = CountProfileRule{.enabled = true, .value = 10};
    rules.max_total_file_count = CountProfileRule{.enabled = true, .value = 1000000};
    rules.allowed_extensions = ExtensionsProfileRule{.enabled = true, .extensions = {u".txt"_s, u".pdf"_s, u".jpg"_s}};
    rules.forbidden_extensions = ExtensionsProfileRule{.enabled = true, .extensions = {u".dat"_s, u".exe"_s}};
    rules.required_extensions = ExtensionsProfileRule{.enabled = true, .extensions = {u".pdf"_s, u".csv"_s}};
    rules.min_file_size = FileSizeProfileRule{.enabled = true, .size_bytes = 16};
    rules.max_file_size = FileSizeProfileRule{.enabled = true, .size_bytes = 4000};
    rules.empty_file = EmptyFileProfileRule{.enabled = true};
    FilenameValidationProfileRule filename;
    filename.required_prefix = u"File_"_s;
    filename.prohibited_characters = {u" "_s, u"#"_s};
    filename.max_filename_length = 64;
    filename.name_pattern_regex = u"^File_[0-9]{6}$"_s;
    rules.filename_validation = filename;
    SequenceValidationProfileRule sequence;
    sequence.prefix = u"File_"_s;
    sequence.suffix = u".txt"_s;
    sequence.start = 0;
    sequence.end = 999;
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
    double total = 0;   // started -> completed
    double hashing = 0; // hashing stage start -> next stage start; 0 without duplicates
    qsizetype findings = 0;
    std::vector<std::pair<QString, double>> stages; // each stage's message and duration
};

CheckTiming run_check(const QString& root, bool with_duplicates) {
    auto* worker = new norvale::AuditWorker(root, bench_profile(with_duplicates));
    QThread thread;
    worker->moveToThread(&thread);
    Clock::time_point started;
    Clock::time_point ended;
    Clock::time_point hashing_started;
    Clock::time_point hashing_ended;
    bool ok = false;
    qsizetype findings = 0;
    std::vector<std::pair<QString, Clock::time_point>> stage_starts;
    QObject::connect(&thread, &QThread::started, worker, &norvale::AuditWorker::run);
    QObject::connect(
        worker, &norvale::AuditWorker::started, worker, [&] { started = Clock::now(); }, Qt::DirectConnection);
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
        worker, &norvale::AuditWorker::completed, worker,
        [&](const norvale::AuditWorkerResultPtr& result) {
            ended = Clock::now();
            ok = true;
            findings = static_cast<qsizetype>(result->issues.size());
        },
        Qt::DirectConnection);
    QObject::connect(worker, &norvale::AuditWorker::failed, worker,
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

// `openssl dgst -sha256` over all files, through xargs with large batches so process start-up
// stays out of the figure; returns the wall time.
double time_openssl(const QString& list_file) {
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int input = ::open(QFile::encodeName(list_file).constData(), O_RDONLY);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(input, 0);
        ::dup2(null_fd, 1);
        ::execlp("xargs", "xargs", "-0", "-s", "1048576", "openssl", "dgst", "-sha256", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        die(u"xargs openssl failed"_s);
    }
    return seconds_between(start, Clock::now());
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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

    std::optional<QTemporaryDir> temporary;
    QString workdir = options.workdir;
    if (workdir.isEmpty()) {
        temporary.emplace(QDir::tempPath() + u"/norvale-bench-check-XXXXXX"_s);
        if (!temporary->isValid()) {
            die(u"cannot create a temporary folder"_s);
        }
        temporary->setAutoRemove(!options.keep);
        workdir = temporary->path();
    }
    QString root = options.tree;
    const bool own_tree = root.isEmpty();
    if (own_tree) {
        root = workdir + u"/check-tree"_s;
        std::printf("Building %d files under %s ...\n", options.files, qPrintable(root));
        std::fflush(stdout);
        build_tree(root, options.files);
        ::sync();
    }

    bool all_met = true;

    // Check vs scan: one warm-up each, then the best of `repeat` alternating runs.
    std::size_t scanned_files = norvale::scan_folder(root).files.size();
    run_check(root, false);
    double best_scan = 1e9;
    double best_check = 1e9;
    CheckTiming best_timing;
    for (int r = 0; r < options.repeat; ++r) {
        const auto start = Clock::now();
        const norvale::ScanInventory inventory = norvale::scan_folder(root);
        best_scan = std::min(best_scan, seconds_between(start, Clock::now()));
        scanned_files = inventory.files.size();
        const CheckTiming timing = run_check(root, false);
        if (timing.total < best_check) {
            best_check = timing.total;
            best_timing = timing;
        }
    }
    const double check_ratio = best_check / best_scan;
    all_met &= check_ratio <= 1.3;
    std::printf("\ncheck       %zu files, 12 rules, %lld findings: check %.3f s, scan alone %.3f s -> %.2fx the "
                "scan's time (target <= 1.30x) %s\n",
                scanned_files, static_cast<long long>(best_timing.findings), best_check, best_scan, check_ratio,
                verdict(check_ratio <= 1.3));
    for (const auto& [stage, seconds] : best_timing.stages) {
        std::printf("            %-36s %.3f s\n", qPrintable(stage), seconds);
    }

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
    run_check(root, true);
    double best_openssl = 1e9;
    double best_hashing = 1e9;
    for (int r = 0; r < std::max(1, std::min(options.repeat, 3)); ++r) {
        best_openssl = std::min(best_openssl, time_openssl(list_file));
        best_hashing = std::min(best_hashing, run_check(root, true).hashing);
    }
    const double hashing_ratio = best_hashing / best_openssl;
    all_met &= hashing_ratio <= 1.1;
    std::printf("hashing     %lld candidates: hashing stage %.3f s, openssl dgst %.3f s -> %.2fx openssl's time "
                "(target <= 1.10x) %s\n",
                static_cast<long long>(candidates.size()), best_hashing, best_openssl, hashing_ratio,
                verdict(hashing_ratio <= 1.1));

    std::printf("\n%s\n", all_met ? "All targets met." : "Some targets were MISSED.");
    QFile::remove(list_file);
    if (options.keep) {
        std::printf("Tree kept under %s\n", qPrintable(root));
    } else if (own_tree && !temporary) {
        QDir(root).removeRecursively();
    }
    return all_met ? 0 : 1;
}
