/*
 * Tests detect_exact_duplicates on inventories from scan_folder. It reads only files whose size
 * another file shares, hashes them with SHA-256, and returns groups of equal content, AuditIssue
 * findings, counters, a cancelled flag and optional progress snapshots. Some tests change or
 * remove files between the scan and the detection, to check that the detector notices and reports
 * rather than groups them. Each issue is flattened into one pipe-separated line, so whole finding
 * lists compare exactly and in order. DuplicateContentRule wraps the same detection under a
 * configurable rule id.
 */
#include "core/scanner.h"
#include "fixtures/temp_tree.h"
#include "fixtures/unprivileged_run.h"
#include "integrity/duplicates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {
namespace {

QString sha256_of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString describe(const AuditIssue& issue) {
    return to_string(issue.severity) + u'|' + to_string(issue.issue_code) + u'|' +
           issue.relative_path.value_or(u"<none>"_s) + u'|' + issue.rule_id + u'|' + issue.title + u'|' +
           issue.explanation + u'|' + issue.expected.value_or(u"<none>"_s) + u'|' +
           issue.actual.value_or(u"<none>"_s);
}

QStringList describe(const std::vector<AuditIssue>& issues) {
    QStringList lines;
    for (const AuditIssue& issue : issues) {
        lines << describe(issue);
    }
    return lines;
}

// The expected line for a hashing failure: FAIL severity, SCAN_ERROR code, and fixed expected and
// actual texts around the message.
QString hashing_error(const QString& path, const QString& message,
                      const QString& rule_id = u"duplicate_content"_s) {
    return u"FAIL|SCAN_ERROR|"_s + path + u'|' + rule_id + u"|Duplicate hashing error|"_s + message +
           u"|Readable, stable file bytes during hashing|Unable to complete hashing"_s;
}

// The expected line for one member of a group: it names the members and gives "SHA-256 " plus the
// digest as the actual value.
QString duplicate(const QString& path, const QString& members, const QString& digest) {
    return u"FAIL|DUPLICATE_CONTENT|"_s + path + u"|duplicate_content|Duplicate content detected|File '"_s +
           path + u"' has the same content hash as: "_s + members + u".|Unique file content|SHA-256 "_s +
           digest;
}

QStringList group_paths(const DuplicateGroup& group) {
    return QStringList(group.relative_paths.begin(), group.relative_paths.end());
}

// Splits microseconds into whole seconds and nanoseconds. For example, 1700000000000002 gives
// 1700000000 s and 2000 ns. Access and modification times are both set.
void set_mtime_micros(const QString& path, UtcMicros micros) {
    const timespec time{static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
    const timespec times[2] = {time, time};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// A linear search; qFatal ends the test run if the path was not scanned.
const FileRecord& record_of(const ScanInventory& inventory, const QString& relative_path) {
    for (const FileRecord& file : inventory.files) {
        if (file.relative_path == relative_path) {
            return file;
        }
    }
    qFatal("no record for %s", qPrintable(relative_path));
}

} // namespace

class DuplicatesTest : public QObject {
    Q_OBJECT

private slots:
    // c.txt has the size of the pair but other bytes, so it is hashed yet ungrouped: 3 candidates
    // and 3 × 4 = 12 hashed bytes. The 14-byte file has a unique size and is never a candidate.
    // Members sort case-folded, so A.txt comes before b.txt.
    void identical_files_form_a_group() {
        TempTree tree;
        tree.write_file(u"b.txt"_s, "same");
        tree.write_file(u"A.txt"_s, "same");
        tree.write_file(u"c.txt"_s, "diff");
        tree.write_file(u"unique-size.txt"_s, "longer content");

        const auto result = detect_exact_duplicates(scan_folder(tree.root()));
        const QString digest = sha256_of("same");
        QCOMPARE(result.groups.size(), std::size_t{1});
        QCOMPARE(result.groups[0].sha256, digest);
        QCOMPARE(result.groups[0].size_bytes, qint64(4));
        QCOMPARE(group_paths(result.groups[0]), (QStringList{u"A.txt"_s, u"b.txt"_s}));
        QCOMPARE(describe(result.issues), (QStringList{duplicate(u"A.txt"_s, u"A.txt, b.txt"_s, digest),
                                                       duplicate(u"b.txt"_s, u"A.txt, b.txt"_s, digest)}));
        QCOMPARE(result.candidate_file_count, qint64(3));
        QCOMPARE(result.hashed_file_count, qint64(3));
        QCOMPARE(result.processed_candidate_count, qint64(3));
        QCOMPARE(result.hashed_total_bytes, qint64(12));
        QCOMPARE(result.hashed_fast_path_count, qint64(3));
        QCOMPARE(result.hashed_chunked_count, qint64(0));
        QVERIFY(!result.cancelled);
    }

    // Both empty files have size 0, so they are candidates and share the SHA-256 of empty input.
    // "two.txt" sorts before "x/one.txt".
    void empty_files_are_duplicates_of_each_other() {
        TempTree tree;
        tree.write_file(u"x/one.txt"_s);
        tree.write_file(u"two.txt"_s);
        const auto result = detect_exact_duplicates(scan_folder(tree.root()));
        QCOMPARE(result.groups.size(), std::size_t{1});
        QCOMPARE(result.groups[0].sha256,
                 u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s);
        QCOMPARE(group_paths(result.groups[0]), (QStringList{u"two.txt"_s, u"x/one.txt"_s}));
    }

    void groups_and_findings_are_ordered() {
        TempTree tree;
        tree.write_file(u"C2.txt"_s, "yyy");
        tree.write_file(u"b2.txt"_s, "yyy");
        tree.write_file(u"B1.txt"_s, "xxx");
        tree.write_file(u"a1.txt"_s, "xxx");
        tree.write_file(u"gone.txt"_s, "zzz");
        tree.write_file(u"big/1.bin"_s, "zzzz");
        tree.write_file(u"big/2.bin"_s, "zzzz");
        const ScanInventory inventory = scan_folder(tree.root());
        // gone.txt shares the 3-byte size of the xxx and yyy files, so it stays a candidate. It is
        // processed (7) but not hashed (6) and yields a SCAN_ERROR finding.
        QVERIFY(QFile::remove(tree.path(u"gone.txt"_s)));

        const auto result = detect_exact_duplicates(inventory);
        QCOMPARE(result.groups.size(), std::size_t{3});
        // By first path, case-folded: a1 < b2 < big/1.
        QCOMPARE(group_paths(result.groups[0]), (QStringList{u"a1.txt"_s, u"B1.txt"_s}));
        QCOMPARE(group_paths(result.groups[1]), (QStringList{u"b2.txt"_s, u"C2.txt"_s}));
        QCOMPARE(group_paths(result.groups[2]), (QStringList{u"big/1.bin"_s, u"big/2.bin"_s}));
        const QString x = sha256_of("xxx");
        const QString y = sha256_of("yyy");
        const QString z = sha256_of("zzzz");
        // Findings are sorted by their own path, case-folded, not grouped by group: C2.txt's
        // finding comes after big/2.bin.
        QCOMPARE(describe(result.issues),
                 (QStringList{
                     duplicate(u"a1.txt"_s, u"a1.txt, B1.txt"_s, x),
                     duplicate(u"B1.txt"_s, u"a1.txt, B1.txt"_s, x),
                     duplicate(u"b2.txt"_s, u"b2.txt, C2.txt"_s, y),
                     duplicate(u"big/1.bin"_s, u"big/1.bin, big/2.bin"_s, z),
                     duplicate(u"big/2.bin"_s, u"big/1.bin, big/2.bin"_s, z),
                     duplicate(u"C2.txt"_s, u"b2.txt, C2.txt"_s, y),
                     hashing_error(u"gone.txt"_s,
                                   u"Unable to access file for hashing: No such file or directory"_s),
                 }));
        QCOMPARE(result.processed_candidate_count, qint64(7));
        QCOMPARE(result.hashed_file_count, qint64(6));
    }

    // Up to ten members are all named. From eleven on, only the first five are named, then "and N
    // more (M files in all)" with N = M − 5, so 11 gives "and 6 more".
    void member_lists_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("members");
        QTest::newRow("two files") << 2 << u"f01.txt, f02.txt"_s;
        QTest::newRow("ten files, all named")
            << 10
            << u"f01.txt, f02.txt, f03.txt, f04.txt, f05.txt, f06.txt, f07.txt, f08.txt, f09.txt, f10.txt"_s;
        QTest::newRow("eleven files, the first five named")
            << 11 << u"f01.txt, f02.txt, f03.txt, f04.txt, f05.txt and 6 more (11 files in all)"_s;
    }
    void member_lists() {
        QFETCH(int, files);
        QFETCH(QString, members);
        TempTree tree;
        QStringList paths;
        for (int i = 1; i <= files; ++i) {
            paths << u"f%1.txt"_s.arg(i, 2, 10, QChar(u'0'));
            tree.write_file(paths.back(), "same");
        }
        const auto result = detect_exact_duplicates(scan_folder(tree.root()));
        QStringList expected;
        for (const QString& path : paths) {
            expected << duplicate(path, members, sha256_of("same"));
        }
        QCOMPARE(describe(result.issues), expected);
    }

    // Thousands of identical placeholder files are common; their findings must not name every
    // member each, yet together they still give the whole group.
    void large_group_stays_linear() {
        // 5000 empty files form one group. Finding i belongs to member i. The 200-character
        // average bound fails if each explanation named every member, which would take about
        // 50,000 characters each.
        constexpr int files = 5000;
        TempTree tree;
        for (int i = 0; i < files; ++i) {
            tree.write_file(u"f%1.txt"_s.arg(i, 4, 10, QChar(u'0')));
        }
        const auto result = detect_exact_duplicates(scan_folder(tree.root()));
        QCOMPARE(result.groups.size(), std::size_t{1});
        const DuplicateGroup& group = result.groups[0];
        QCOMPARE(group.relative_paths.size(), std::size_t{files});
        QCOMPARE(result.issues.size(), std::size_t{files});

        qsizetype explanation_total = 0;
        for (std::size_t i = 0; i < result.issues.size(); ++i) {
            const AuditIssue& issue = result.issues[i];
            QCOMPARE(issue.relative_path, std::optional<QString>(group.relative_paths[i]));
            QCOMPARE(issue.actual, std::optional<QString>(u"SHA-256 "_s + group.sha256));
            explanation_total += issue.explanation.size();
        }
        QVERIFY2(explanation_total < qsizetype{files} * 200, qPrintable(QString::number(explanation_total)));
        // The counts use thousands separators: 5,000 − 5 = 4,995.
        QCOMPARE(
            result.issues.back().explanation,
            u"File 'f4999.txt' has the same content hash as: f0000.txt, f0001.txt, f0002.txt, f0003.txt, "
            "f0004.txt and 4,995 more (5,000 files in all)."_s);
    }

    // Names that fold alike come in the order of their exact text, whatever order the listing gave.
    void names_differing_in_case_data() {
        // Each row feeds the same seven records in a different order, through an inventory rebuilt
        // by hand.
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("upper case listed first") << QStringList{
            u"A.txt"_s, u"a.txt"_s, u"B.txt"_s, u"C.txt"_s, u"c.txt"_s, u"z1.txt"_s, u"z2.txt"_s};
        QTest::newRow("lower case listed first") << QStringList{
            u"a.txt"_s, u"A.txt"_s, u"B.txt"_s, u"c.txt"_s, u"C.txt"_s, u"z1.txt"_s, u"z2.txt"_s};
        QTest::newRow("listed backwards") << QStringList{u"z2.txt"_s, u"z1.txt"_s, u"c.txt"_s, u"C.txt"_s,
                                                         u"B.txt"_s,  u"a.txt"_s,  u"A.txt"_s};
    }
    void names_differing_in_case() {
        QFETCH(QStringList, listed);
        TempTree tree;
        // A.txt and a.txt fold alike, and the exact text breaks the tie: "A" sorts before "a".
        for (const QString& name : {u"A.txt"_s, u"a.txt"_s, u"B.txt"_s}) {
            tree.write_file(name, "same");
        }
        // Two groups whose first paths fold alike; the digest of "two" sorts before that of "one".
        tree.write_file(u"C.txt"_s, "one");
        tree.write_file(u"z1.txt"_s, "one");
        tree.write_file(u"c.txt"_s, "two");
        tree.write_file(u"z2.txt"_s, "two");
        const ScanInventory scanned = scan_folder(tree.root());
        // The scanned inventory is copied so its other fields stay intact, and only its file list
        // is replaced in the row's order.
        ScanInventory inventory = scanned;
        inventory.files.clear();
        for (const QString& name : listed) {
            inventory.files.push_back(record_of(scanned, name));
        }

        const auto result = detect_exact_duplicates(inventory);
        QCOMPARE(result.groups.size(), std::size_t{3});
        QCOMPARE(group_paths(result.groups[0]), (QStringList{u"A.txt"_s, u"a.txt"_s, u"B.txt"_s}));
        // Groups whose first paths fold alike come in the exact-text order "C.txt" then "c.txt",
        // not in digest order.
        QCOMPARE(group_paths(result.groups[1]), (QStringList{u"C.txt"_s, u"z1.txt"_s}));
        QCOMPARE(group_paths(result.groups[2]), (QStringList{u"c.txt"_s, u"z2.txt"_s}));
        const QString members = u"A.txt, a.txt, B.txt"_s;
        const QString same = sha256_of("same");
        const QString one = sha256_of("one");
        const QString two = sha256_of("two");
        QCOMPARE(describe(result.issues), (QStringList{
                                              duplicate(u"A.txt"_s, members, same),
                                              duplicate(u"a.txt"_s, members, same),
                                              duplicate(u"B.txt"_s, members, same),
                                              duplicate(u"C.txt"_s, u"C.txt, z1.txt"_s, one),
                                              duplicate(u"c.txt"_s, u"c.txt, z2.txt"_s, two),
                                              duplicate(u"z1.txt"_s, u"C.txt, z1.txt"_s, one),
                                              duplicate(u"z2.txt"_s, u"c.txt, z2.txt"_s, two),
                                          }));
    }

    // Sizes 1 and 2 are each unique. Both files are removed after the scan, yet no issue appears
    // and no candidate is counted.
    void files_of_unique_size_are_never_read() {
        TempTree tree;
        tree.write_file(u"one.txt"_s, "1");
        tree.write_file(u"two.txt"_s, "22");
        const ScanInventory inventory = scan_folder(tree.root());
        // Had they been read, their disappearance would be reported.
        QVERIFY(QFile::remove(tree.path(u"one.txt"_s)));
        QVERIFY(QFile::remove(tree.path(u"two.txt"_s)));
        const auto result = detect_exact_duplicates(inventory);
        QVERIFY(result.issues.empty());
        QCOMPARE(result.candidate_file_count, qint64(0));
    }

    // The link's size of 5 matches a.txt's, yet it is not a candidate.
    void links_never_take_part() {
        TempTree tree;
        tree.write_file(u"a.txt"_s, "hello");
        // The link's own size is that of its target text, "a.txt": 5 bytes, like the file.
        QVERIFY(::symlink("a.txt", QFile::encodeName(tree.path(u"link"_s)).constData()) == 0);
        const ScanInventory inventory = scan_folder(tree.root());
        QCOMPARE(record_of(inventory, u"link"_s).size_bytes, qint64(5));
        const auto result = detect_exact_duplicates(inventory);
        QCOMPARE(result.candidate_file_count, qint64(0));
        QVERIFY(result.groups.empty());
    }

    // A time difference of 2 microseconds in either direction is reported, while 1 microsecond is
    // tolerated and the file still groups.
    void files_changed_after_the_scan_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message"); // empty: no finding, the file is still grouped
        QTest::newRow("time moved 2 microseconds")
            << u"time+2"_s
            << u"File modification time changed after scan; duplicate result for this file is unreliable."_s;
        QTest::newRow("time moved back 2 microseconds")
            << u"time-2"_s
            << u"File modification time changed after scan; duplicate result for this file is unreliable."_s;
        QTest::newRow("time moved 1 microsecond") << u"time+1"_s << QString();
        QTest::newRow("size changed, time kept")
            << u"size"_s << u"File size changed after scan; duplicate result for this file is unreliable."_s;
        QTest::newRow("removed") << u"removed"_s
                                 << u"Unable to access file for hashing: No such file or directory"_s;
    }

    void files_changed_after_the_scan() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        TempTree tree;
        tree.write_file(u"a.txt"_s, "same bytes");
        tree.write_file(u"b.txt"_s, "same bytes");
        const QString path = tree.path(u"b.txt"_s);
        // A fixed time with no sub-second part, so each row's offset is applied to a known scanned
        // value.
        set_mtime_micros(path, Q_INT64_C(1700000000000000));
        const ScanInventory inventory = scan_folder(tree.root());
        const UtcMicros scanned = record_of(inventory, u"b.txt"_s).modified_at_utc;

        if (change.startsWith(u"time")) {
            // "time+2".mid(4) is "+2", which parses to 2; "time-2" gives −2.
            set_mtime_micros(path, scanned + change.mid(4).toLongLong());
        } else if (change == u"size") {
            // The scanned time is restored after the write, so only the size differs.
            tree.write_file(u"b.txt"_s, "same bytes, more");
            set_mtime_micros(path, scanned);
        } else {
            QVERIFY(QFile::remove(path));
        }

        const auto result = detect_exact_duplicates(inventory);
        // Both files count as processed even when one of them fails.
        QCOMPARE(result.processed_candidate_count, qint64(2));
        if (message.isEmpty()) {
            QVERIFY(result.issues.size() == 2 && result.groups.size() == 1);
            return;
        }
        // The unchanged twin has nobody left to match.
        QVERIFY(result.groups.empty());
        QCOMPARE(describe(result.issues), QStringList{hashing_error(u"b.txt"_s, message)});
        // Only a.txt is hashed; b.txt fails its check before being read.
        QCOMPARE(result.hashed_file_count, qint64(1));
    }

    void unreadable_bytes_are_reported() {
        TempTree tree;
        tree.write_file(u"a.txt"_s, "same");
        tree.write_file(u"b.txt"_s, "same");
        // Scanning only needs file metadata, so b.txt is still listed. Reading its bytes fails
        // once detection runs through run_unprivileged, whose output is the joined finding lines.
        test::open_tree_to_everyone(tree.root());
        test::set_mode(tree.path(u"b.txt"_s), 0);
        const ScanInventory inventory = scan_folder(tree.root());
        const auto outcome = test::run_unprivileged([&inventory] {
            return describe(detect_exact_duplicates(inventory).issues).join(u'\n').toUtf8();
        });
        QVERIFY2(outcome.ok, qPrintable(outcome.failure));
        QCOMPARE(QString::fromUtf8(outcome.output),
                 hashing_error(u"b.txt"_s, u"Unable to read file bytes for hashing: Permission denied"_s));
    }

    void cancellation_data() {
        QTest::addColumn<qint64>("file_size");
        QTest::addColumn<int>("stop_at_test");
        QTest::addColumn<QString>("cancelled_at");
        QTest::addColumn<qint64>("processed");
        QTest::addColumn<qint64>("hashed");
        // Each small file takes two tests: one before it, one inside hashing before the read.
        QTest::newRow("before the first file") << qint64(4) << 1 << u"a.bin"_s << qint64(0) << qint64(0);
        QTest::newRow("inside hashing, before reading")
            << qint64(4) << 2 << u"a.bin"_s << qint64(0) << qint64(0);
        QTest::newRow("inside hashing the third file")
            << qint64(4) << 5 << u"c.bin"_s << qint64(2) << qint64(1);
        // A large file is tested before each chunk.
        QTest::newRow("while a large file is read")
            << qint64(3 * 1048576) << 4 << u"a.bin"_s << qint64(0) << qint64(0);
    }

    void cancellation() {
        QFETCH(qint64, file_size);
        QFETCH(int, stop_at_test);
        QFETCH(QString, cancelled_at);
        QFETCH(qint64, processed);
        QFETCH(qint64, hashed);
        TempTree tree;
        const QByteArray content(file_size, 'q');
        for (const QString& name : {u"a.bin"_s, u"b.bin"_s, u"c.bin"_s, u"d.bin"_s}) {
            tree.write_file(name, content);
        }
        const ScanInventory inventory = scan_folder(tree.root());
        QVERIFY(QFile::remove(tree.path(u"b.bin"_s))); // a finding that the cancellation drops

        int tests = 0;
        std::vector<DuplicateProgressSnapshot> snapshots;
        const auto result = detect_exact_duplicates(
            inventory, DEFAULT_HASH_CHUNK_SIZE, [&] { return ++tests == stop_at_test; },
            u"duplicate_content"_s,
            [&snapshots](const DuplicateProgressSnapshot& snapshot) { snapshots.push_back(snapshot); });
        QVERIFY(result.cancelled);
        QVERIFY(result.groups.empty());
        QCOMPARE(
            describe(result.issues),
            QStringList{hashing_error(
                cancelled_at, u"Duplicate hashing cancelled before completion. Results are incomplete."_s)});
        QCOMPARE(result.candidate_file_count, qint64(4));
        QCOMPARE(result.processed_candidate_count, processed);
        QCOMPARE(result.hashed_file_count, hashed);
        // Hashed bytes count only files whose reading finished.
        QCOMPARE(result.hashed_total_bytes, hashed * file_size);
        QVERIFY(!snapshots.empty());
        // The bytes of every processed candidate count, a problem file's too; none of an unfinished read.
        QCOMPARE(snapshots.back(), (DuplicateProgressSnapshot{4, processed, hashed, hashed * file_size,
                                                              4 * file_size, processed * file_size}));
    }

    void progress_cadence_data() {
        QTest::addColumn<int>("candidates");
        QTest::addColumn<qint64>("every");
        QTest::addColumn<QList<qint64>>("reported");
        // A snapshot comes before the first file, after every "every" processed files, once at the
        // end, then a final repeat. For example, 70 files at 32 give 0, 32, 64, 70, 70. An
        // interval of 0 reports each file, and no candidates gives just 0, 0.
        QTest::newRow("no candidates") << 0 << qint64(32) << QList<qint64>{0, 0};
        QTest::newRow("default interval") << 70 << qint64(32) << QList<qint64>{0, 32, 64, 70, 70};
        QTest::newRow("interval of 0 means every file") << 3 << qint64(0) << QList<qint64>{0, 1, 2, 3, 3};
        QTest::newRow("interval of 2") << 5 << qint64(2) << QList<qint64>{0, 2, 4, 5, 5};
    }

    void progress_cadence() {
        QFETCH(int, candidates);
        QFETCH(qint64, every);
        QFETCH(QList<qint64>, reported);
        TempTree tree;
        for (int i = 0; i < candidates; ++i) {
            tree.write_file(u"f%1.txt"_s.arg(i, 3, 10, QChar(u'0')), "same");
        }
        std::vector<DuplicateProgressSnapshot> snapshots;
        const auto result = detect_exact_duplicates(
            scan_folder(tree.root()), DEFAULT_HASH_CHUNK_SIZE, {}, u"duplicate_content"_s,
            [&snapshots](const DuplicateProgressSnapshot& snapshot) { snapshots.push_back(snapshot); },
            every);
        QList<qint64> processed;
        for (const auto& snapshot : snapshots) {
            processed << snapshot.processed_candidate_count;
            QCOMPARE(snapshot.candidate_file_count, qint64(candidates));
            QCOMPARE(snapshot.hashed_file_count, snapshot.processed_candidate_count);
            // Every file holds "same", 4 bytes, so each snapshot's bytes are 4 times its hashed
            // count.
            QCOMPARE(snapshot.hashed_total_bytes, 4 * snapshot.hashed_file_count);
        }
        QCOMPARE(processed, reported);
        QCOMPARE(result.hashed_file_count, qint64(candidates));
    }

    void chunk_size_must_be_positive() {
        TempTree tree;
        tree.write_file(u"a.txt"_s, "same");
        tree.write_file(u"b.txt"_s, "same");
        // A chunk size of 0 is refused before any file is read. The result is a single finding
        // with no path, no candidates and no groups.
        const auto result = detect_exact_duplicates(scan_folder(tree.root()), 0);
        QCOMPARE(describe(result.issues),
                 QStringList{hashing_error(u"<none>"_s, u"chunk_size must be greater than zero."_s)});
        QVERIFY(result.groups.empty());
        QVERIFY(!result.cancelled);
        QCOMPARE(result.candidate_file_count, qint64(0));
    }

    void large_files_are_read_in_chunks() {
        TempTree tree;
        // With 65536-byte chunks, the 1048577-byte pair goes through the chunked path and the
        // one-byte pair through the fast path. Total bytes are 2 × 1048577 + 2.
        const QByteArray content(1048576 + 1, 'L');
        tree.write_file(u"a.bin"_s, content);
        tree.write_file(u"b.bin"_s, content);
        tree.write_file(u"c.txt"_s, "s");
        tree.write_file(u"d.txt"_s, "s");
        const auto result = detect_exact_duplicates(scan_folder(tree.root()), 65536, [] { return false; });
        QCOMPARE(result.groups.size(), std::size_t{2});
        QCOMPARE(result.hashed_chunked_count, qint64(2));
        QCOMPARE(result.hashed_fast_path_count, qint64(2));
        QCOMPARE(result.hashed_total_bytes, 2 * qint64(content.size()) + 2);
    }

    void rule_reports_the_findings_under_its_id() {
        TempTree tree;
        tree.write_file(u"a.txt"_s, "same");
        tree.write_file(u"b.txt"_s, "same");
        const ScanInventory inventory = scan_folder(tree.root());

        // The default rule uses id "duplicate_content" and chunk size 1048576. Its findings equal
        // those of detect_exact_duplicates with defaults.
        const DuplicateContentRule rule;
        QCOMPARE(rule.rule_id(), u"duplicate_content"_s);
        QCOMPARE(rule.chunk_size(), qint64(1048576));
        QCOMPARE(describe(rule.evaluate(inventory)), describe(detect_exact_duplicates(inventory).issues));

        // The constructor takes chunk size, cancellation test and rule id. The id given is carried
        // into each finding.
        const DuplicateContentRule renamed(1048576, {}, u"my_duplicates"_s);
        const auto issues = renamed.evaluate(inventory);
        QCOMPARE(issues.size(), std::size_t{2});
        QCOMPARE(issues[0].rule_id, u"my_duplicates"_s);

        // A test that always cancels stops at a.txt, the first candidate, with the single
        // cancellation finding.
        const DuplicateContentRule cancelled(1048576, [] { return true; });
        QCOMPARE(
            describe(cancelled.evaluate(inventory)),
            QStringList{hashing_error(
                u"a.txt"_s, u"Duplicate hashing cancelled before completion. Results are incomplete."_s)});
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::DuplicatesTest)
#include "test_duplicates.moc"
