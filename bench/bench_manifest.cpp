// Saved-record benchmark: generation, verification and loading. Every figure is a ratio against a
// reference tool measured in the same run on the same synthetic trees:
//   verify large   load_manifest + verify_manifest vs `sha256sum -c` on the same checksum list
//                  (target: >= 2x its throughput) and vs `hashdeep -a` (target: >= 1x its throughput)
//   verify small   the same on the small-file tree vs `sha256sum -c` (target: at most 1.0x its time)
//   verify list    load_checksum_list + verify_checksum_list of a sha256sum list (relative paths) vs
//                  `sha256sum -c` of that list run in the tree, on both trees (the same targets)
//   generate       scan_folder + build_manifest vs `openssl dgst -sha256` over the same files
//                  (target: at most 1.1x its time), on both trees
//   load           load_manifest of a synthetic record with the maximum entry count: time and peak
//                  resident memory in a fresh process (reported)
//
//   norvale_bench_manifest [--workdir DIR] [--keep] [--full] [--files N] [--large-files N]
//                          [--large-gib G] [--entries N] [--repeat N] [--warm]
//                          [--part verify|generate|load]
//
// Defaults are modest (20,000 small files, 2 x 0.5 GiB) for a shared machine; --full uses 100,000
// small files and 3 x 1 GiB. The page cache is dropped before every timed run when the system
// allows it (not with --warm); otherwise both sides run warm, after one untimed run each.

#include "bench_support.h"
#include "core/scanner.h"
#include "integrity/checksum_list_format.h"
#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"
#include "integrity/manifest_verification.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace norvale::bench;

namespace {

struct Options {
    QString workdir;
    bool keep = false;
    int files = 20000;
    int large_files = 2;
    double large_gib = 0.5; // size of each large file
    int entries = static_cast<int>(norvale::MANIFEST_MAX_FILE_ENTRIES);
    int repeat = 3;
    bool warm = false; // never drop the page cache, even where allowed
    QString part;      // "verify", "generate" or "load"; empty for all
};

bool g_cache_dropped = false; // whether drop_page_cache() worked; decided once

// Prepares one timed run: a cold cache when allowed, else nothing (both sides were warmed).
void before_run() {
    if (g_cache_dropped) {
        drop_page_cache();
    }
}

// Best wall time of `repeat` alternating runs of two sides, after one untimed warming run each
// when the cache cannot be dropped.
std::pair<double, double> best_of(int repeat, const std::function<void()>& ours,
                                  const std::function<void()>& reference) {
    if (!g_cache_dropped) {
        ours();
        reference();
    }
    double best_ours = 1e9;
    double best_reference = 1e9;
    for (int r = 0; r < repeat; ++r) {
        before_run();
        best_reference = std::min(best_reference, time_of(reference));
        before_run();
        best_ours = std::min(best_ours, time_of(ours));
    }
    return {best_ours, best_reference};
}

qint64 total_size(const norvale::Sha256Manifest& manifest) {
    qint64 total = 0;
    for (const norvale::ManifestEntry& entry : manifest.files) {
        total += entry.size_bytes;
    }
    return total;
}

// `sha256sum -c` input for the record, with absolute paths so the tool runs from anywhere.
void write_checksum_list(const norvale::Sha256Manifest& manifest, const QString& root, const QString& path) {
    QByteArray text;
    for (const norvale::ManifestEntry& entry : manifest.files) {
        text += entry.sha256.toLatin1() + "  " + QFile::encodeName(root + u'/' + entry.relative_path) + '\n';
    }
    write_file(QFile::encodeName(path), text.constData(), static_cast<std::size_t>(text.size()));
}

// The list `sha256sum` writes when run inside the tree: relative paths, which the verification of a
// list needs (it refuses paths that leave the folder).
void write_relative_checksum_list(const norvale::Sha256Manifest& manifest, const QString& path) {
    QByteArray text;
    for (const norvale::ManifestEntry& entry : manifest.files) {
        text += entry.sha256.toLatin1() + "  " + QFile::encodeName(entry.relative_path) + '\n';
    }
    write_file(QFile::encodeName(path), text.constData(), static_cast<std::size_t>(text.size()));
}

// A record of `entries` files as compact JSON, the form a record of this size has to take to stay
// under the reader's size limit.
QByteArray synthetic_record_json(int entries) {
    Random random(0x7ec0);
    QByteArray json = "{\"files\":[";
    json.reserve(static_cast<qsizetype>(entries) * 134 + 256);
    static const char hex[] = "0123456789abcdef";
    char digest[64];
    for (int i = 0; i < entries; ++i) {
        for (int k = 0; k < 64; k += 16) {
            quint64 value = random.next();
            for (int d = 0; d < 16; ++d, value >>= 4) {
                digest[k + d] = hex[value & 15];
            }
        }
        if (i > 0) {
            json += ',';
        }
        json += "{\"relative_path\":\"p";
        json += QByteArray::number(i / 1000).rightJustified(3, '0');
        json += "/f";
        json += QByteArray::number(i).rightJustified(6, '0');
        json += ".bin\",\"sha256\":\"";
        json.append(digest, 64);
        json += "\",\"size_bytes\":";
        json += QByteArray::number(random.next() % 10000000);
        json += '}';
    }
    json += "],\"hash_algorithm\":\"SHA-256\",\"manifest_version\":1,\"package_name\":\"Synthetic\","
            "\"total_files\":";
    json += QByteArray::number(entries);
    json += "}\n";
    return json;
}

// Child mode: load the record once in a fresh process and report baseline and peak resident memory.
int measure_load_memory(const QString& path) {
    const qint64 baseline = status_kib("VmRSS");
    const norvale::Sha256Manifest manifest = norvale::load_manifest(path);
    const qint64 peak = status_kib("VmHWM");
    const qint64 after = status_kib("VmRSS");
    std::printf("%lld %lld %lld %zu\n", static_cast<long long>(baseline), static_cast<long long>(peak),
                static_cast<long long>(after), manifest.files.size());
    return 0;
}

struct VerifyFigures {
    double ours = 0;
    double sha256sum = 0;
    double hashdeep = 0;
    qint64 bytes = 0;
    std::size_t files = 0;
    double load = 0;           // load_manifest alone
    double scan = 0;           // scan_folder alone
    double verify = 0;         // verify_manifest alone, its scan included
    double list_ours = 0;      // load_checksum_list + verify_checksum_list
    double list_sha256sum = 0; // sha256sum -c of the same relative list, run in the tree
};

// Record the tree once (untimed), then verify it against the saved record and against the
// reference tools' own lists.
VerifyFigures measure_verification(const QString& root, const QString& scratch, int repeat,
                                   bool with_hashdeep) {
    const QString record_path = scratch + u".json"_s;
    const QString list_path = scratch + u".sha256"_s;
    const QString known_path = scratch + u".hashdeep"_s;
    const QString relative_list_path = scratch + u".relative.sha256"_s;
    const norvale::Sha256Manifest manifest = norvale::build_manifest(norvale::scan_folder(root));
    QFile::remove(record_path);
    norvale::save_manifest(manifest, record_path);
    write_checksum_list(manifest, root, list_path);
    write_relative_checksum_list(manifest, relative_list_path);

    VerifyFigures figures;
    figures.bytes = total_size(manifest);
    figures.files = manifest.files.size();
    const auto ours = [&] {
        const norvale::Sha256Manifest loaded = norvale::load_manifest(record_path);
        const norvale::ManifestVerificationResult result = norvale::verify_manifest(root, loaded);
        if (result.status != norvale::VerificationStatus::EXACT_MATCH) {
            die(u"verification of an unchanged tree did not match: "_s + root);
        }
    };
    // Where our time goes, for a missed target: the same cache state as the runs above.
    figures.load = figures.scan = figures.verify = 1e9;
    const norvale::Sha256Manifest loaded = norvale::load_manifest(record_path);
    for (int r = 0; r < repeat; ++r) {
        before_run();
        figures.load = std::min(figures.load, time_of([&] { norvale::load_manifest(record_path); }));
        before_run();
        figures.scan = std::min(figures.scan, time_of([&] { norvale::scan_folder(root); }));
        before_run();
        figures.verify = std::min(figures.verify, time_of([&] { norvale::verify_manifest(root, loaded); }));
    }
    const QStringList sha256sum_command{u"sha256sum"_s, u"-c"_s, u"--quiet"_s, list_path};
    std::tie(figures.ours, figures.sha256sum) = best_of(repeat, ours, [&] { run_tool(sha256sum_command); });

    const auto ours_list = [&] {
        const norvale::ChecksumList list = norvale::load_checksum_list(relative_list_path);
        const norvale::ManifestVerificationResult result =
            norvale::verify_checksum_list(root, list, relative_list_path);
        if (result.status != norvale::VerificationStatus::EXACT_MATCH) {
            die(u"verification of an unchanged tree against its list did not match: "_s + root);
        }
    };
    const QStringList sha256sum_in_tree{u"sh"_s, u"-c"_s, u"cd \"$0\" && sha256sum -c --quiet \"$1\""_s, root,
                                        relative_list_path};
    std::tie(figures.list_ours, figures.list_sha256sum) =
        best_of(repeat, ours_list, [&] { run_tool(sha256sum_in_tree); });
    if (with_hashdeep) {
        QByteArray known;
        run_tool({u"hashdeep"_s, u"-c"_s, u"sha256"_s, u"-r"_s, root}, &known);
        write_file(QFile::encodeName(known_path), known.constData(), static_cast<std::size_t>(known.size()));
        const QStringList hashdeep_command{u"hashdeep"_s, u"-c"_s,    u"sha256"_s, u"-a"_s,
                                           u"-k"_s,       known_path, u"-r"_s,     root};
        double ours_again = 0;
        std::tie(ours_again, figures.hashdeep) = best_of(repeat, ours, [&] { run_tool(hashdeep_command); });
        figures.ours = std::min(figures.ours, ours_again);
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    set_program_name("norvale_bench_manifest");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--load-memory") {
        return measure_load_memory(args[2]);
    }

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
        } else if (arg == u"--full") {
            options.files = 100000;
            options.large_files = 3;
            options.large_gib = 1.0;
        } else if (arg == u"--files") {
            options.files = std::max(1, value().toInt());
        } else if (arg == u"--large-files") {
            options.large_files = std::max(1, value().toInt());
        } else if (arg == u"--large-gib") {
            options.large_gib = value().toDouble();
        } else if (arg == u"--entries") {
            options.entries = std::max(1, value().toInt());
        } else if (arg == u"--warm") {
            options.warm = true;
        } else if (arg == u"--part") {
            options.part = value();
            if (options.part != u"verify" && options.part != u"generate" && options.part != u"load") {
                die(u"--part takes verify, generate or load"_s);
            }
        } else if (arg == u"--repeat") {
            options.repeat = std::max(1, value().toInt());
        } else {
            die(u"unknown option "_s + arg);
        }
    }

    const Workdir bench_dir(options.workdir, u"norvale-bench-manifest"_s, options.keep);
    const QString workdir = bench_dir.path();
    // The trees sit in their own folders so the records and lists written beside them are not
    // part of what is verified, and apart from the other benchmarks' trees in a shared workdir.
    const QString small_root = workdir + u"/records/small"_s;
    const QString large_root = workdir + u"/records/large"_s;
    const QString scratch = workdir + u"/records/scratch"_s;
    QDir().mkpath(scratch);

    std::printf("Building %d small files under %s ...\n", options.files, qPrintable(small_root));
    std::fflush(stdout);
    const double build_small = time_of([&] { build_small_tree(small_root, options.files); });
    std::printf("Building %d x %.2f GiB large files ... (small tree took %.1f s)\n", options.large_files,
                options.large_gib, build_small);
    std::fflush(stdout);
    const QStringList large_files = build_large_files(large_root, options.large_files, options.large_gib);
    ::sync();

    g_cache_dropped = !options.warm && drop_page_cache();
    std::printf("Page cache: %s; best of %d runs per side.\n",
                g_cache_dropped ? "dropped before every timed run"
                : options.warm  ? "kept (--warm), both sides warmed by one untimed run"
                                : "could not be dropped here, both sides warmed by one untimed run",
                options.repeat);
    std::fflush(stdout);

    bool all_met = true;
    const auto rate = [](qint64 bytes, double seconds) {
        return double(bytes) / seconds / 1e6;
    };

    const auto wanted = [&](const QString& part) {
        return options.part.isEmpty() || options.part == part;
    };

    // Verification of the large files.
    if (wanted(u"verify"_s)) {
        const VerifyFigures large =
            measure_verification(large_root, scratch + u"/large"_s, options.repeat, true);
        const double large_vs_sha256sum = large.sha256sum / large.ours;
        const double large_vs_hashdeep = large.hashdeep / large.ours;
        const bool large_met = large_vs_sha256sum >= 2.0 && large_vs_hashdeep >= 1.0;
        all_met &= large_met;
        std::printf("\nverify large  %zu files, %.2f GiB: norvale %.0f MB/s, sha256sum -c %.0f MB/s, "
                    "hashdeep -a %.0f MB/s\n",
                    large.files, double(large.bytes) / (1 << 30), rate(large.bytes, large.ours),
                    rate(large.bytes, large.sha256sum), rate(large.bytes, large.hashdeep));
        std::printf(
            "              -> %.2fx sha256sum -c's throughput (target >= 2.00x) %s, %.2fx hashdeep -a's "
            "(target >= 1.00x) %s\n",
            large_vs_sha256sum, verdict(large_vs_sha256sum >= 2.0), large_vs_hashdeep,
            verdict(large_vs_hashdeep >= 1.0));
        const double large_list_ratio = large.list_sha256sum / large.list_ours;
        all_met &= large_list_ratio >= 2.0;
        std::printf(
            "verify list   large, sha256sum list: norvale %.0f MB/s, sha256sum -c %.0f MB/s -> %.2fx its "
            "throughput (target >= 2.00x) %s\n",
            rate(large.bytes, large.list_ours), rate(large.bytes, large.list_sha256sum), large_list_ratio,
            verdict(large_list_ratio >= 2.0));
        std::fflush(stdout);

        // Verification of the small files.
        const VerifyFigures small =
            measure_verification(small_root, scratch + u"/small"_s, options.repeat, false);
        const double small_ratio = small.ours / small.sha256sum;
        all_met &= small_ratio <= 1.0;
        std::printf("verify small  %zu files: norvale %.3f s, sha256sum -c %.3f s -> %.2fx its time "
                    "(target <= 1.00x) %s\n",
                    small.files, small.ours, small.sha256sum, small_ratio, verdict(small_ratio <= 1.0));
        std::printf(
            "              apart: load_manifest %.3f s, verify_manifest %.3f s (its scan_folder alone "
            "%.3f s)\n",
            small.load, small.verify, small.scan);
        const double small_list_ratio = small.list_ours / small.list_sha256sum;
        all_met &= small_list_ratio <= 1.0;
        std::printf(
            "verify list   small, sha256sum list: norvale %.3f s, sha256sum -c %.3f s -> %.2fx its time "
            "(target <= 1.00x) %s\n",
            small.list_ours, small.list_sha256sum, small_list_ratio, verdict(small_list_ratio <= 1.0));
        std::fflush(stdout);
    }

    // Generation: scan + build_manifest vs openssl over the same files.
    if (wanted(u"generate"_s)) {
        const auto generate = [](const QString& root) {
            return [root] {
                const norvale::Sha256Manifest manifest = norvale::build_manifest(norvale::scan_folder(root));
                if (manifest.files.empty()) {
                    die(u"empty record for "_s + root);
                }
            };
        };
        QStringList openssl_large{u"openssl"_s, u"dgst"_s, u"-sha256"_s};
        openssl_large += large_files;
        const auto [generate_large, openssl_large_time] =
            best_of(options.repeat, generate(large_root), [&] { run_tool(openssl_large); });
        // The reference lists the files too, as the scan does; few openssl processes for many files.
        const QStringList openssl_small{
            u"sh"_s, u"-c"_s,
            u"find \"$0\" -type f -print0 | xargs -0 -s 1048576 openssl dgst -sha256 >/dev/null"_s,
            small_root};
        const auto [generate_small, openssl_small_time] =
            best_of(options.repeat, generate(small_root), [&] { run_tool(openssl_small); });
        const double generate_large_ratio = generate_large / openssl_large_time;
        const double generate_small_ratio = generate_small / openssl_small_time;
        all_met &= generate_large_ratio <= 1.1 && generate_small_ratio <= 1.1;
        std::printf("generate      large: norvale %.3f s, openssl dgst %.3f s -> %.2fx its time (target <= "
                    "1.10x) %s\n",
                    generate_large, openssl_large_time, generate_large_ratio,
                    verdict(generate_large_ratio <= 1.1));
        std::printf("              small: norvale %.3f s, find | xargs openssl dgst %.3f s -> %.2fx its time "
                    "(target <= 1.10x) %s\n",
                    generate_small, openssl_small_time, generate_small_ratio,
                    verdict(generate_small_ratio <= 1.1));
        std::fflush(stdout);
    }

    // Loading a record with the maximum entry count.
    if (wanted(u"load"_s)) {
        const QString record_path = scratch + u"/synthetic_record.json"_s;
        const QByteArray json = synthetic_record_json(options.entries);
        write_file(QFile::encodeName(record_path), json.constData(), static_cast<std::size_t>(json.size()));
        std::size_t loaded_entries = 0;
        double best_load = 1e9;
        for (int r = 0; r < options.repeat; ++r) {
            best_load =
                std::min(best_load,
                         time_of([&] { loaded_entries = norvale::load_manifest(record_path).files.size(); }));
        }
        QByteArray memory_report;
        run_tool({QCoreApplication::applicationFilePath(), u"--load-memory"_s, record_path}, &memory_report);
        const QList<QByteArray> fields = memory_report.trimmed().split(' ');
        const qint64 baseline_kib = fields.value(0).toLongLong();
        const qint64 peak_kib = fields.value(1).toLongLong();
        const qint64 after_kib = fields.value(2).toLongLong();
        std::printf("load          %zu entries, %.1f MiB of JSON: %.3f s (%.0f MB/s), warm cache\n",
                    loaded_entries, double(json.size()) / (1 << 20), best_load, rate(json.size(), best_load));
        std::printf(
            "              fresh process: baseline %.1f MiB, peak %.1f MiB (%.0f bytes per entry above "
            "baseline), %.1f MiB held once loaded (reported)\n",
            static_cast<double>(baseline_kib) / 1024.0, static_cast<double>(peak_kib) / 1024.0,
            double(peak_kib - baseline_kib) * 1024.0 / double(std::max<std::size_t>(1, loaded_entries)),
            static_cast<double>(after_kib) / 1024.0);
    }

    std::printf("\n%s\n", all_met ? "All targets met." : "Some targets were MISSED.");
    if (options.keep) {
        std::printf("Trees kept under %s\n", qPrintable(workdir));
    } else if (!bench_dir.is_temporary()) {
        QDir(small_root).removeRecursively();
        QDir(large_root).removeRecursively();
        QDir(workdir + u"/records"_s).removeRecursively();
    }
    return all_met ? 0 : 1;
}
