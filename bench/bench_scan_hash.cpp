// Scanner, hashing and duplicate-detection benchmark. Every figure is a ratio against a reference
// tool measured in the same run on the same synthetic trees:
//   scan        scan_folder vs `find ROOT -printf '%s %T@ %p\n'`          (target: at most 1.5x the time)
//   memory      peak resident memory per inventoried file above baseline  (target: at most 1 KiB per file)
//   hash        hash_file_sha256 vs `openssl dgst -sha256` and `sha256sum` (targets: >= 0.9x, >= 2x
//   throughput) duplicates  scan_folder + detect_exact_duplicates vs `jdupes -r`      (reported)
//
//   norvale_bench [--workdir DIR] [--keep] [--files N] [--large-files N] [--large-gib G] [--repeat N]

#include "bench_support.h"
#include "core/scanner.h"
#include "integrity/duplicates.h"
#include "integrity/hashing.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace norvale::bench;

namespace {

// Settings from the command line; every field keeps its default when its flag is absent, and only
// repeat is clamped, to at least 1.
struct Options {
    QString workdir;
    bool keep = false;
    int files = 100000;
    int large_files = 3;
    double large_gib = 1.0; // size of each large file
    // The hashing and duplicate rounds use at most 3 of these.
    int repeat = 5;
};

// Child mode: scan once in a fresh process and report baseline and peak resident memory.
int measure_scan_memory(const QString& root) {
    // Baseline is the current resident size; VmHWM is the highest resident size the process has
    // reached, so peak minus baseline is what the scan added. A fresh process keeps earlier
    // allocations out of the high-water mark.
    const qint64 baseline = status_kib("VmRSS");
    const norvale::ScanInventory inventory = norvale::scan_folder(root);
    const qint64 peak = status_kib("VmHWM");
    // Three space-separated numbers, baseline KiB, peak KiB and file count, read back in that
    // order by the memory step in main.
    std::printf("%lld %lld %zu\n", static_cast<long long>(baseline), static_cast<long long>(peak),
                inventory.files.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Checked before option parsing, which would reject --scan-memory as an unknown option.
    if (args.size() == 3 && args[1] == u"--scan-memory") {
        return measure_scan_memory(args[2]);
    }

    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Consumes the following argument by advancing i, so the loop skips it; a flag given last
        // has no value and ends the run.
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
            // toInt yields 0 for text that is not a number.
            options.files = value().toInt();
        } else if (arg == u"--large-files") {
            options.large_files = value().toInt();
        } else if (arg == u"--large-gib") {
            options.large_gib = value().toDouble();
        } else if (arg == u"--repeat") {
            options.repeat = std::max(1, value().toInt());
        } else {
            die(u"unknown option "_s + arg);
        }
    }

    // Without --workdir a temporary folder is used and removed on exit unless --keep is given.
    const Workdir bench_dir(options.workdir, u"norvale-bench"_s, options.keep);
    const QString workdir = bench_dir.path();
    const QString small_root = workdir + u"/small"_s;
    const QString large_root = workdir + u"/large"_s;

    std::printf("Building %d small files under %s ...\n", options.files, qPrintable(small_root));
    std::fflush(stdout);
    const double build_small = time_of([&] { build_small_tree(small_root, options.files); });
    std::printf("Building %d x %.2f GiB large files ... (small tree took %.1f s)\n", options.large_files,
                options.large_gib, build_small);
    std::fflush(stdout);
    // sync writes the new files out so that write-back does not run during the timed work.
    const QStringList large_files = build_large_files(large_root, options.large_files, options.large_gib);
    ::sync();

    bool all_met = true;

    // Scan: warm the caches with one run of each, then keep the best of `repeat` alternating runs.
    const QStringList find_command{u"find"_s, small_root, u"-printf"_s, u"%s %T@ %p\\n"_s};
    // Untimed warm-up of both sides; the scan here only supplies a file count.
    run_tool(find_command);
    std::size_t scanned_files = norvale::scan_folder(small_root).files.size();
    double best_find = 1e9;
    double best_scan = 1e9;
    // Alternating find and scan in each round gives both a similar cache state, and the fastest of
    // each is kept.
    for (int r = 0; r < options.repeat; ++r) {
        best_find = std::min(best_find, run_tool(find_command));
        std::optional<norvale::ScanInventory> inventory;
        // The inventory outlives the lambda, so freeing it falls outside the timed part.
        best_scan = std::min(best_scan, time_of([&] { inventory = norvale::scan_folder(small_root); }));
        scanned_files = inventory->files.size();
    }
    // Above 1 means slower than find: 0.6 s against 0.5 s gives 1.20x, which meets the 1.5x
    // target.
    const double scan_ratio = best_scan / best_find;
    all_met &= scan_ratio <= 1.5;
    std::printf(
        "\nscan        %zu files: norvale %.3f s, find %.3f s -> %.2fx find's time (target <= 1.50x) %s\n",
        scanned_files, best_scan, best_find, scan_ratio, verdict(scan_ratio <= 1.5));

    // Memory: a fresh process scans once.
    QByteArray memory_report;
    // Runs this same executable in child mode and captures its single line of output.
    run_tool({QCoreApplication::applicationFilePath(), u"--scan-memory"_s, small_root}, &memory_report);
    const QList<QByteArray> memory_fields = memory_report.trimmed().split(' ');
    const qint64 baseline_kib = memory_fields.value(0).toLongLong();
    const qint64 peak_kib = memory_fields.value(1).toLongLong();
    // At least 1, so an empty or unreadable report cannot divide by zero.
    const qint64 memory_files = std::max<qint64>(1, memory_fields.value(2).toLongLong());
    // Example: baseline 20,000 KiB, peak 100,000 KiB, 100,000 files gives 80,000 * 1024 / 100,000,
    // about 819 bytes per file, which meets the target.
    const double bytes_per_file = double(peak_kib - baseline_kib) * 1024.0 / double(memory_files);
    all_met &= bytes_per_file <= 1024.0;
    std::printf("memory      baseline %.1f MiB, peak %.1f MiB: %.0f bytes per file above baseline "
                "(target <= 1024) %s\n",
                static_cast<double>(baseline_kib) / 1024.0, static_cast<double>(peak_kib) / 1024.0,
                bytes_per_file, verdict(bytes_per_file <= 1024.0));

    // Hashing: every large file per run; the app's path for large files is the chunked one.
    qint64 total_bytes = 0;
    for (const QString& file : large_files) {
        total_bytes += QFileInfo(file).size();
    }
    // Never set, so the check always returns false; the chunked runs still pay for calling it.
    const std::atomic<bool> never_cancel{false};
    const norvale::CancelCheck cancel_check = [&never_cancel] {
        return never_cancel.load();
    };
    // false passes an empty CancelCheck, which is the one-pass figure; true passes the polling
    // check.
    const auto hash_all = [&](bool cancellable) {
        for (const QString& file : large_files) {
            norvale::hash_file_sha256(file, norvale::DEFAULT_HASH_CHUNK_SIZE,
                                      cancellable ? cancel_check : norvale::CancelCheck(),
                                      QFileInfo(file).size());
        }
    };
    // Untimed pass that reads the files into the page cache.
    hash_all(false); // bring the files into the page cache
    QStringList openssl_command{u"openssl"_s, u"dgst"_s, u"-sha256"_s};
    QStringList sha256sum_command{u"sha256sum"_s};
    openssl_command += large_files;
    sha256sum_command += large_files;
    double best_openssl = 1e9;
    double best_sha256sum = 1e9;
    double best_chunked = 1e9;
    double best_one_pass = 1e9;
    // At least 1 and at most 3 rounds, whatever --repeat says.
    const int hash_repeat = std::max(1, std::min(options.repeat, 3));
    for (int r = 0; r < hash_repeat; ++r) {
        best_openssl = std::min(best_openssl, run_tool(openssl_command));
        best_sha256sum = std::min(best_sha256sum, run_tool(sha256sum_command));
        best_chunked = std::min(best_chunked, time_of([&] { hash_all(true); }));
        best_one_pass = std::min(best_one_pass, time_of([&] { hash_all(false); }));
    }
    // Decimal megabytes per second over all large files together.
    const auto rate = [&](double seconds) {
        return double(total_bytes) / seconds / 1e6;
    };
    // Inverted against the scan ratio: reference time over norvale's, so above 1 means norvale is
    // faster; openssl 2.0 s against 2.1 s gives 0.95x, which meets 0.9.
    const double vs_openssl = best_openssl / best_chunked;
    const double vs_sha256sum = best_sha256sum / best_chunked;
    // Only the chunked, cancellable runs count toward targets; the one-pass rate is printed only.
    all_met &= vs_openssl >= 0.9 && vs_sha256sum >= 2.0;
    std::printf("hash        %.2f GiB: norvale %.0f MB/s (chunked, cancellable), %.0f MB/s (one pass); "
                "openssl %.0f MB/s, sha256sum %.0f MB/s\n",
                double(total_bytes) / (1 << 30), rate(best_chunked), rate(best_one_pass), rate(best_openssl),
                rate(best_sha256sum));
    std::printf(
        "            -> %.2fx openssl's throughput (target >= 0.90x) %s, %.2fx sha256sum's (target >= "
        "2.00x) %s\n",
        vs_openssl, verdict(vs_openssl >= 0.9), vs_sha256sum, verdict(vs_sha256sum >= 2.0));

    // Duplicates on the small tree, scan included as jdupes scans too.
    QByteArray jdupes_summary;
    // Untimed run; -m prints a summary instead of the duplicate list, captured for the report, and
    // it also warms the cache.
    run_tool({u"jdupes"_s, u"-r"_s, u"-q"_s, u"-m"_s, small_root}, &jdupes_summary);
    double best_jdupes = 1e9;
    double best_duplicates = 1e9;
    norvale::DuplicateDetectionResult duplicates;
    const int duplicate_repeat = std::max(1, std::min(options.repeat, 3));
    for (int r = 0; r < duplicate_repeat; ++r) {
        best_jdupes = std::min(best_jdupes, run_tool({u"jdupes"_s, u"-r"_s, u"-q"_s, small_root}));
        // The timed part includes scan_folder, since jdupes also walks the tree; the progress
        // callback does nothing.
        best_duplicates = std::min(best_duplicates, time_of([&] {
                                       const auto inventory = norvale::scan_folder(small_root, cancel_check);
                                       duplicates = norvale::detect_exact_duplicates(
                                           inventory, norvale::DEFAULT_HASH_CHUNK_SIZE, cancel_check,
                                           norvale::DUPLICATE_CONTENT_RULE_ID,
                                           [](const norvale::DuplicateProgressSnapshot&) {});
                                   }));
    }
    // This ratio is printed only and does not affect all_met.
    std::printf(
        "duplicates  %lld candidates, %zu groups: norvale %.3f s, jdupes %.3f s -> %.2fx jdupes' time "
        "(reported)\n",
        static_cast<long long>(duplicates.candidate_file_count), duplicates.groups.size(), best_duplicates,
        best_jdupes, best_duplicates / best_jdupes);
    std::printf("            jdupes: %s\n", jdupes_summary.trimmed().constData());

    std::printf("\n%s\n", all_met ? "All targets met." : "Some targets were MISSED.");
    // A temporary folder is removed by Workdir unless --keep is given; a folder given with
    // --workdir loses only the two trees and itself stays.
    if (options.keep) {
        std::printf("Trees kept under %s\n", qPrintable(workdir));
    } else if (!bench_dir.is_temporary()) {
        QDir(small_root).removeRecursively();
        QDir(large_root).removeRecursively();
    }
    return all_met ? 0 : 1;
}
