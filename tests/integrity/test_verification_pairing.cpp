#include "core/scanner.h"
#include "fixtures/temp_tree.h"
#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"
#include "integrity/manifest_verification.h"

#include <QtTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {

using RecordChange = std::function<void(Sha256Manifest&)>;

} // namespace norvale

Q_DECLARE_METATYPE(norvale::RecordChange)

namespace norvale {

// Records in the writer's plain, ordered form pair with the scan by walking both lists; anything
// else pairs by key. Both must give the same answer.
class VerificationPairingTest : public QObject {
    Q_OBJECT

private slots:
    void pairing_data() {
        QTest::addColumn<RecordChange>("change");
        QTest::newRow("as written") << RecordChange([](Sha256Manifest&) {});
        QTest::newRow("entries out of order") << RecordChange(
            [](Sha256Manifest& manifest) { std::reverse(manifest.files.begin(), manifest.files.end()); });
#ifdef Q_OS_WIN // elsewhere a backslash is part of a name
        QTest::newRow("a path with a backslash") << RecordChange([](Sha256Manifest& manifest) {
            for (ManifestEntry& entry : manifest.files) {
                entry.relative_path.replace(u'/', u'\\');
            }
        });
#endif
    }

    void pairing() {
        QFETCH(RecordChange, change);
        TempTree tree;
        tree.write_file(u"pkg/docs/a.txt"_s, "alpha");
        tree.write_file(u"pkg/docs/b.txt"_s, "beta");
        tree.write_file(u"pkg/m.txt"_s, "em");
        tree.write_file(u"pkg/z/gone.txt"_s, "gone");
        Sha256Manifest manifest = build_manifest(scan_folder(tree.path(u"pkg"_s)));
        change(manifest);
        QVERIFY(QFile::remove(tree.path(u"pkg/z/gone.txt"_s)));
        tree.write_file(u"pkg/docs/B.txt"_s, "new");
        tree.write_file(u"pkg/m.txt"_s, "EM");

        const ManifestVerificationResult result = verify_manifest(tree.path(u"pkg"_s), manifest);
        QCOMPARE(result.matched_count, qint64(2));
        QCOMPARE(result.missing_files.size(), std::size_t(1));
        QVERIFY(result.missing_files.front().endsWith(u"gone.txt"_s));
        QCOMPARE(result.unexpected_files, std::vector<QString>{u"docs/B.txt"_s});
        QCOMPARE(result.modified_files.size(), std::size_t(1));
        QCOMPARE(result.modified_files.front().relative_path, u"m.txt"_s);
        QCOMPARE(result.hashed_file_count, qint64(3));
    }

#ifndef Q_OS_WIN
    // Where a name may hold a backslash it is recorded as it is, survives the record file, and never
    // matches a file of the same name in a folder.
    void a_backslash_is_part_of_a_name() {
        TempTree tree;
        tree.write_file(u"pkg/x\\y"_s, "same");
        const Sha256Manifest record =
            manifest_from_json_text(manifest_to_json_text(build_manifest(scan_folder(tree.path(u"pkg"_s)))));
        QCOMPARE(record.files.size(), std::size_t(1));
        QCOMPARE(record.files.front().relative_path, u"x\\y"_s);
        QCOMPARE(verify_manifest(tree.path(u"pkg"_s), record).status, VerificationStatus::EXACT_MATCH);

        QVERIFY(QFile::remove(tree.path(u"pkg/x\\y"_s)));
        tree.write_file(u"pkg/x/y"_s, "same");
        const ManifestVerificationResult moved = verify_manifest(tree.path(u"pkg"_s), record);
        QCOMPARE(moved.status, VerificationStatus::MISMATCH);
        QCOMPARE(moved.missing_files, std::vector<QString>{u"x\\y"_s});
        QCOMPARE(moved.unexpected_files, std::vector<QString>{u"x/y"_s});
    }
#endif
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::VerificationPairingTest)
#include "test_verification_pairing.moc"
