/*
 * Checks compare_manifests on pairs of small SHA-256 manifests built from compact
 * "path=letter:size" strings, where the letter picks a digest. The table-driven slot asserts the
 * status and the path list of each result category, including likely renames. Other slots check
 * the values carried from each side, how paths pair on Windows and elsewhere, and the validation
 * messages for malformed input. Each expected list is written in the order compare_manifests must
 * return it, whatever the input order.
 */
#include "integrity/manifest_comparison.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// A distinct digest for each letter.
QString digest(char letter) {
    // SHA-256 of the single byte, so distinct letters give distinct, well-formed lowercase
    // digests.
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(1, letter), QCryptographicHash::Sha256).toHex());
}

// "path=letter:size" items.
Sha256Manifest record(const QString& name, const QStringList& items) {
    Sha256Manifest manifest;
    manifest.package_name = name;
    for (const QString& item : items) {
        // "b.txt=b:2" splits into path b.txt and content b:2, which gives size 2 and the digest of
        // 'b'. A path containing '=' would be cut at its first one.
        const QString path = item.section(u'=', 0, 0);
        const QString content = item.section(u'=', 1);
        manifest.files.push_back(
            {path, content.section(u':', 1).toLongLong(), digest(content.at(0).toLatin1())});
    }
    // Keeps total_files equal to the entry count, so validation passes unless a test changes it.
    manifest.total_files = static_cast<qint64>(manifest.files.size());
    return manifest;
}

// Keeps result order, so comparing these lists checks the order as well as the members.
QStringList paths(const std::vector<ComparedFile>& files) {
    QStringList result;
    for (const ComparedFile& file : files) {
        result.append(file.relative_path);
    }
    return result;
}

QStringList renames(const std::vector<LikelyRenamedFile>& files) {
    QStringList result;
    for (const LikelyRenamedFile& file : files) {
        // Rendered as "old -> new" so rename pairs compare as plain strings.
        result.append(file.old_relative_path + u" -> "_s + file.new_relative_path);
    }
    return result;
}

} // namespace

class ManifestComparisonTest : public QObject {
    Q_OBJECT

private slots:
    void compare_data() {
        QTest::addColumn<QStringList>("old_files");
        QTest::addColumn<QStringList>("new_files");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("modified");
        QTest::addColumn<QStringList>("unchanged");
        QTest::addColumn<QStringList>("renamed");
        // The two sides list the same files in different orders, yet unchanged files come out in
        // one fixed order and the status is IDENTICAL.
        QTest::newRow("identical") << QStringList{u"b.txt=b:2"_s, u"A.txt=a:1"_s}
                                   << QStringList{u"A.txt=a:1"_s, u"b.txt=b:2"_s} << u"IDENTICAL"_s
                                   << QStringList{} << QStringList{} << QStringList{}
                                   << QStringList{u"A.txt"_s, u"b.txt"_s} << QStringList{};
        // A rename still appears as one added and one removed file. likely_renamed_files pairs
        // them because digest and size match.
        QTest::newRow("renamed") << QStringList{u"a.txt=a:1"_s, u"k.txt=k:1"_s}
                                 << QStringList{u"b.txt=a:1"_s, u"k.txt=k:1"_s} << u"CHANGED"_s
                                 << QStringList{u"b.txt"_s} << QStringList{u"a.txt"_s} << QStringList{}
                                 << QStringList{u"k.txt"_s} << QStringList{u"a.txt -> b.txt"_s};
        // No rename is offered: content a:1 occurs twice on each side. The removed b and the added
        // c are therefore not paired, although they are the only candidates.
        QTest::newRow("same content twice in each")
            << QStringList{u"a.txt=a:1"_s, u"b.txt=a:1"_s} << QStringList{u"a.txt=a:1"_s, u"c.txt=a:1"_s}
            << u"CHANGED"_s << QStringList{u"c.txt"_s} << QStringList{u"b.txt"_s} << QStringList{}
            << QStringList{u"a.txt"_s} << QStringList{};
        // Two removed files share the added file's content, so no single pairing exists.
        QTest::newRow("two removed, one added")
            << QStringList{u"a=x:1"_s, u"b=x:1"_s} << QStringList{u"c=x:1"_s} << u"CHANGED"_s
            << QStringList{u"c"_s} << QStringList{u"a"_s, u"b"_s} << QStringList{} << QStringList{}
            << QStringList{};
        // Same digest but sizes 1 and 2, so a rename needs both to match.
        QTest::newRow("same digest, other size is other content")
            << QStringList{u"a=x:1"_s} << QStringList{u"b=x:2"_s} << u"CHANGED"_s << QStringList{u"b"_s}
            << QStringList{u"a"_s} << QStringList{} << QStringList{} << QStringList{};
        // Old m also holds x:1, so that content is not unique in the old manifest and a is not
        // paired with b, even though m itself changed.
        QTest::newRow("renamed content also modified elsewhere")
            << QStringList{u"a=x:1"_s, u"m=x:1"_s} << QStringList{u"b=x:1"_s, u"m=y:1"_s} << u"CHANGED"_s
            << QStringList{u"b"_s} << QStringList{u"a"_s} << QStringList{u"m"_s} << QStringList{}
            << QStringList{};
        // Same path, different digest: modified, even when the size is unchanged.
        QTest::newRow("modified, same size")
            << QStringList{u"m=x:5"_s} << QStringList{u"m=y:5"_s} << u"CHANGED"_s << QStringList{}
            << QStringList{} << QStringList{u"m"_s} << QStringList{} << QStringList{};
        // Added and removed files come out in path order, and renames in the order of their old
        // paths.
        QTest::newRow("several renames in order")
            << QStringList{u"z=a:1"_s, u"B=b:1"_s, u"c=c:1"_s}
            << QStringList{u"y=a:1"_s, u"x=b:1"_s, u"w=c:1"_s} << u"CHANGED"_s
            << QStringList{u"w"_s, u"x"_s, u"y"_s} << QStringList{u"B"_s, u"c"_s, u"z"_s} << QStringList{}
            << QStringList{} << QStringList{u"B -> x"_s, u"c -> w"_s, u"z -> y"_s};
        // Two empty manifests compare as IDENTICAL, with every list empty.
        QTest::newRow("both empty") << QStringList{} << QStringList{} << u"IDENTICAL"_s << QStringList{}
                                    << QStringList{} << QStringList{} << QStringList{} << QStringList{};
    }

    void compare() {
        QFETCH(QStringList, old_files);
        QFETCH(QStringList, new_files);
        QFETCH(QString, status);
        QFETCH(QStringList, added);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, modified);
        QFETCH(QStringList, unchanged);
        QFETCH(QStringList, renamed);
        // The names Old and New let the result's package-name field be checked.
        const ManifestComparisonResult result =
            compare_manifests(record(u"Old"_s, old_files), record(u"New"_s, new_files));
        // Compared through to_string, so the expected status is the enum's text form.
        QCOMPARE(to_string(result.status), status);
        QCOMPARE(paths(result.added_files), added);
        QCOMPARE(paths(result.removed_files), removed);
        QStringList modified_paths;
        for (const ModifiedComparisonFile& file : result.modified_files) {
            modified_paths.append(file.relative_path);
        }
        QCOMPARE(modified_paths, modified);
        QCOMPARE(paths(result.unchanged_files), unchanged);
        QCOMPARE(renames(result.likely_renamed_files), renamed);
        QCOMPARE(result.old_package_name, u"Old"_s);
        // new_total_files must be taken from the new manifest's entry count.
        QCOMPARE(result.new_total_files, qint64(new_files.size()));
    }

    void values_of_each_side() {
        // Compares whole structs. The modified file carries the old and new size and digest. m's
        // x:5 differs in size from a's x:1, so it does not block the a -> b pairing.
        const ManifestComparisonResult result = compare_manifests(record(u"O"_s, {u"a=x:1"_s, u"m=x:5"_s}),
                                                                  record(u"N"_s, {u"b=x:1"_s, u"m=y:6"_s}));
        QCOMPARE(result.modified_files,
                 (std::vector<ModifiedComparisonFile>{{u"m"_s, 5, 6, digest('x'), digest('y')}}));
        QCOMPARE(result.removed_files, (std::vector<ComparedFile>{{u"a"_s, 1, digest('x')}}));
        QCOMPARE(result.added_files, (std::vector<ComparedFile>{{u"b"_s, 1, digest('x')}}));
        QCOMPARE(result.likely_renamed_files,
                 (std::vector<LikelyRenamedFile>{{u"a"_s, u"b"_s, 1, digest('x')}}));
    }

    void paths_pair_by_identity_key() {
        const ManifestComparisonResult result =
            compare_manifests(record(u"O"_s, {u"Docs/A.txt=a:1"_s}), record(u"N"_s, {u"docs/a.txt=a:1"_s}));
#ifdef Q_OS_WIN
        QCOMPARE(paths(result.unchanged_files), QStringList{u"Docs/A.txt"_s});
        QCOMPARE(result.status, ComparisonStatus::IDENTICAL);
#else
        QCOMPARE(renames(result.likely_renamed_files), QStringList{u"Docs/A.txt -> docs/a.txt"_s});
#endif
    }

    // Each row breaks one rule on one side. The message names the side, as old_manifest,
    // new_manifest or old_package_name, and then the rule.
    void refuses_records_that_break_the_rules_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("algorithm")
            << u"algorithm"_s << u"old_manifest.hash_algorithm must be 'SHA-256' to compare saved records."_s;
        QTest::newRow("total") << u"total"_s << u"new_manifest.total_files must match file entry count."_s;
        QTest::newRow("path")
            << u"path"_s
            << u"old_manifest.relative_path is invalid: Absolute paths are not allowed; use "
               u"root-relative paths only."_s;
        QTest::newRow("size") << u"size"_s << u"new_manifest.size_bytes must be an integer >= 0."_s;
        QTest::newRow("digest") << u"digest"_s
                                << u"old_manifest.sha256 must be a lowercase 64-char hex digest."_s;
        QTest::newRow("duplicate")
            << u"duplicate"_s
            << u"new_manifest contains ambiguous duplicate relative paths under current path "
               u"policy: 'a' and './a'."_s;
        QTest::newRow("blank name") << u"name"_s << u"old_package_name must not be blank."_s;
    }

    void refuses_records_that_break_the_rules() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // Both sides start valid and identical, so only the injected fault can cause a failure.
        Sha256Manifest old_record = record(u"O"_s, {u"a=x:1"_s});
        Sha256Manifest new_record = record(u"N"_s, {u"a=x:1"_s});
        if (fault == u"algorithm") {
            old_record.hash_algorithm = u"MD5"_s;
        } else if (fault == u"total") {
            new_record.total_files = 2;
        } else if (fault == u"path") {
            old_record.files.front().relative_path = u"/a"_s;
        } else if (fault == u"size") {
            new_record.files.front().size_bytes = -1;
        } else if (fault == u"digest") {
            old_record.files.front().sha256 = digest('x').toUpper();
        } else if (fault == u"duplicate") {
            // "./a" normalises to the same path as "a". total_files is raised to 2 so that the
            // count check does not fire first.
            new_record.files.push_back({u"./a"_s, 1, digest('x')});
            new_record.total_files = 2;
        } else if (fault == u"name") {
            // A single space counts as blank.
            old_record.package_name = u" "_s;
        }
        try {
            compare_manifests(old_record, new_record);
            // Reached only if compare_manifests threw nothing.
            QFAIL("compared");
        } catch (const ComparisonValidationError& error) {
            QCOMPARE(error.message(), message);
        }
    }
};

} // namespace norvale

// GUI-less test main. The moc include is needed for the Q_OBJECT class in this file.
QTEST_GUILESS_MAIN(norvale::ManifestComparisonTest)
#include "test_manifest_comparison.moc"
