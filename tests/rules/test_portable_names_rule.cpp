/*
 * Tests the portable names rule, which flags file and folder names that would break on chosen
 * target systems. Most cases write real files into a temporary folder, scan it and run the rule on
 * the scanned inventory. Names the local file system cannot hold are built in memory instead.
 * Findings are turned into sorted "path | title | systems" lines, so each table row lists them as
 * text, while a few tests check codes, severity and the collision list directly.
 */
#include "core/scanner.h"
#include "fixtures/inventory_builder.h"
#include "fixtures/temp_tree.h"
#include "rules/path_helpers.h"
#include "rules/portable_names_rule.h"
#include "support/text.h"

#include <QTest>

using namespace Qt::StringLiterals;
using norvale::test::InventoryBuilder;
using norvale::test::TempTree;

Q_DECLARE_METATYPE(norvale::PortableNamesConfig)

namespace norvale {

namespace {

// The same name in composed form, with é as one code point, and in decomposed form, with e
// followed by a combining acute accent.
const QString CAFE_NFC = u"caf\u00e9.txt"_s;
const QString CAFE_NFD = u"cafe\u0301.txt"_s;

// "path | title | the systems it breaks on", sorted, so a table row reads as the findings do.
QStringList described(const std::vector<AuditIssue>& issues) {
    QStringList lines;
    for (const AuditIssue& issue : issues) {
        lines << u"%1 | %2 | %3"_s.arg(issue.relative_path.value_or(u"-"_s), issue.title,
                                       issue.explanation.section(u"Breaks on: "_s, 1));
    }
    // Sorting makes the comparison independent of the order in which the rule emits findings.
    lines.sort();
    return lines;
}

std::vector<AuditIssue> check_on_disk(const QStringList& files, const PortableNamesConfig& config) {
    TempTree tree;
    for (const QString& file : files) {
        tree.write_file(file, "x");
    }
    // Each file holds one byte; only the names and folders matter to the rule.
    return PortableNamesRule(config).evaluate(scan_folder(tree.root()));
}

PortableNamesConfig targets(const QList<PortableTarget>& chosen) {
    // Only targets is set; every other field keeps its default, so rows built here differ from
    // PortableNamesConfig() only in the systems checked.
    PortableNamesConfig config;
    config.targets = chosen;
    return config;
}

} // namespace

class TestPortableNamesRule : public QObject {
    Q_OBJECT

private slots:
    void finds_names_that_break_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<PortableNamesConfig>("config");
        QTest::addColumn<QStringList>("expected");
        const QString everywhere_but_linux = u"Windows, macOS, removable media (FAT32, exFAT)."_s;
        const QString windows_like = u"Windows, removable media (FAT32, exFAT)."_s;

        QTest::newRow("portable names")
            << QStringList{u"Report 2024-01.pdf"_s, u"sub/x.txt"_s} << PortableNamesConfig() << QStringList{};
        // Report.pdf and report.PDF collide once letter case is ignored. The finding is placed on
        // Report.pdf, the lower of the pair in code-point order, and other.pdf is left alone.
        QTest::newRow("case twins") << QStringList{u"Report.pdf"_s, u"report.PDF"_s, u"other.pdf"_s}
                                    << PortableNamesConfig()
                                    << QStringList{u"Report.pdf | Names differ only by letter case | "_s +
                                                   everywhere_but_linux};
        // Case collisions are not listed as breaking Linux, so with only that target no finding
        // remains.
        QTest::newRow("case twins bound for Linux only") << QStringList{u"Report.pdf"_s, u"report.PDF"_s}
                                                         << targets({PortableTarget::Linux}) << QStringList{};
        // Data and data collide as folders and are reported once, at Data, not once for each file
        // below them; inside data, a.txt and A.TXT collide again and give a second finding.
        QTest::newRow("folder twins, reported once")
            << QStringList{u"Data/a.txt"_s, u"data/a.txt"_s, u"data/A.TXT"_s} << PortableNamesConfig()
            << QStringList{u"Data | Names differ only by letter case | "_s + everywhere_but_linux,
                           u"data/A.TXT | Names differ only by letter case | "_s + everywhere_but_linux};
        // The expected path is whichever spelling is lower in code-point order, worked out with
        // the same helper rather than fixed in the row.
        QTest::newRow("composed and decomposed twins")
            << QStringList{CAFE_NFC, CAFE_NFD} << PortableNamesConfig()
            << QStringList{u"%1 | Names differ only in how accents are written | macOS."_s.arg(
                   less_code_points(CAFE_NFC, CAFE_NFD) ? CAFE_NFC : CAFE_NFD)};
        PortableNamesConfig nfc;
        nfc.require_nfc = true;
        // Requiring NFC flags the decomposed name on every target, while the composed plain.txt
        // passes.
        QTest::newRow("decomposed name when composed is asked")
            << QStringList{CAFE_NFD, u"plain.txt"_s} << nfc
            << QStringList{
                   CAFE_NFD +
                   u" | Name is not in composed form (NFC) | Windows, macOS, Linux, removable media (FAT32, exFAT)."_s};
        // Without require_nfc, a lone decomposed name is fine; it only matters when it collides
        // with its composed twin.
        QTest::newRow("decomposed name when composed is not asked")
            << QStringList{CAFE_NFD} << PortableNamesConfig() << QStringList{};
        QTest::newRow("characters Windows refuses")
            << QStringList{u"a:b?.txt"_s, u"tab\there"_s, u"back\\slash"_s} << PortableNamesConfig()
            << QStringList{u"a:b?.txt | Name holds characters Windows refuses | "_s + windows_like,
                           u"back\\slash | Name holds characters Windows refuses | "_s + windows_like,
                           u"tab\there | Name holds characters Windows refuses | "_s + windows_like};
        // The folder "sub " is reported at its own path, which ends in the blank and so shows two
        // spaces before the bar.
        QTest::newRow("trailing dot and blanks")
            << QStringList{u"notes."_s, u" lead.txt"_s, u"sub /x"_s} << targets({PortableTarget::Windows})
            << QStringList{u" lead.txt | Name begins or ends with a blank | Windows."_s,
                           u"notes. | Name ends with a dot | Windows."_s,
                           u"sub  | Name begins or ends with a blank | Windows."_s};
    }

    void finds_names_that_break() {
        QFETCH(QStringList, files);
        QFETCH(PortableNamesConfig, config);
        QFETCH(QStringList, expected);
        QCOMPARE(described(check_on_disk(files, config)), expected);
    }

    void collision_names_every_member() {
        // All three names collide with one another yet give a single finding, whose actual lists
        // every member sorted by code point.
        const auto issues = check_on_disk({u"a.txt"_s, u"A.txt"_s, u"A.TXT"_s}, PortableNamesConfig());
        QCOMPARE(issues.size(), size_t{1});
        QCOMPARE(issues.front().actual.value_or(QString()), u"A.TXT, A.txt, a.txt"_s);
        QCOMPARE(issues.front().severity, Severity::FAIL);
        QCOMPARE(issues.front().issue_code, IssueCode::NON_PORTABLE_NAME);
    }

    void every_reserved_name_is_found() {
        QStringList files;
        for (const QString& name : windows_reserved_names()) {
            // Lower-cased names with an extension must still be found, and exactly one finding per
            // file shows that each name is caught once.
            files << name.toLower() + u".txt"_s;
        }
        const auto issues = check_on_disk(files, targets({PortableTarget::RemovableMedia}));
        QCOMPARE(static_cast<qsizetype>(issues.size()), files.size());
        for (const AuditIssue& issue : issues) {
            QCOMPARE(issue.title, u"Name is reserved on Windows"_s);
        }
    }

    void path_length_limit_data() {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("too_long");
        // At the default limit, 260 characters pass and 261 fail, so a path exactly at the limit
        // is allowed.
        QTest::newRow("default limit") << DEFAULT_MAX_PORTABLE_PATH_LENGTH << 260 << false;
        QTest::newRow("one over the default") << DEFAULT_MAX_PORTABLE_PATH_LENGTH << 261 << true;
        QTest::newRow("a lower limit") << qint64{100} << 101 << true;
        QTest::newRow("at a lower limit") << qint64{100} << 100 << false;
    }

    void path_length_limit() {
        QFETCH(qint64, limit);
        QFETCH(int, length);
        QFETCH(bool, too_long);
        // Folders of 50 characters, then a file that brings the path to the length wanted.
        QString path;
        // Each loop adds a 49-character folder and a slash, 50 characters, until at most 60 remain
        // for the file name. For 261, that gives five folders (250 characters) and an 11-character
        // file.
        while (length - path.size() > 60) {
            path += QString(49, u'd') + u'/';
        }
        path += QString(length - path.size(), u'f');
        QCOMPARE(path.size(), length);
        PortableNamesConfig config = targets({PortableTarget::Windows});
        config.max_path_length = limit;
        const QStringList titles = described(check_on_disk({path}, config));
        QCOMPARE(titles.filter(u"Path is too long"_s).size(), too_long ? 1 : 0);
        // No other finding may appear, so the short folder and file names must not trip any other
        // check.
        QCOMPARE(titles.size(), too_long ? 1 : 0);
    }

    // Names too long for the file system here are judged in memory.
    void component_length_in_units_and_bytes() {
        InventoryBuilder builder;
        // 256 ASCII letters are 256 UTF-16 units and 256 UTF-8 bytes, so this name is over both
        // the unit limit and the byte limit.
        builder.file(QString(256, u'a'));
        // 128 é are only 128 UTF-16 units but 256 UTF-8 bytes, so only the byte limit is exceeded,
        // on macOS and Linux.
        builder.file(QString(128, QChar(0x00e9)));
        const QStringList found =
            described(PortableNamesRule(PortableNamesConfig()).evaluate(builder.build()));
        // Sorted as text: "in bytes" before "|".
        QCOMPARE(found,
                 (QStringList{
                     QString(256, u'a') + u" | Name is too long in bytes | macOS, Linux."_s,
                     QString(256, u'a') + u" | Name is too long | Windows, removable media (FAT32, exFAT)."_s,
                     QString(128, QChar(0x00e9)) + u" | Name is too long in bytes | macOS, Linux."_s}));
    }

    void unusable_settings_are_a_profile_error() {
        // An empty target list leaves nothing to check against, so the rule reports one
        // PROFILE_ERROR instead of judging the file.
        PortableNamesConfig config = targets({});
        const auto issues = PortableNamesRule(config).evaluate(InventoryBuilder().file(u"a"_s).build());
        QCOMPARE(issues.size(), size_t{1});
        QCOMPARE(issues.front().issue_code, IssueCode::PROFILE_ERROR);
    }
};

} // namespace norvale

QTEST_MAIN(norvale::TestPortableNamesRule)
#include "test_portable_names_rule.moc"
