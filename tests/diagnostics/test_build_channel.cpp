/*
 * Exercises the build channel helpers: parsing of a marker file, the channel chosen from the
 * environment in a source (not packaged) run, and the resource folders found relative to the
 * checkout. Each data-driven slot pairs a `_data` function, which declares the columns and adds
 * rows, with a slot that fetches one row at a time. Every row writes into its own fresh TempTree,
 * so rows never share files. Environment changes go through a ScopedEnv that lives only as long as
 * the slot.
 */
#include "diagnostics/build_channel.h"
#include "diagnostics/resources.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace Qt::StringLiterals;
using norvale::test::ScopedEnv;
using norvale::test::TempTree;

class TestBuildChannel final : public QObject {
    Q_OBJECT

private slots:
    // The rows show the reader trims blanks and line ends and lowercases the text, but rejects any
    // value outside its accepted set, a leading byte-order mark, empty content and invalid UTF-8.
    void marker_file_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // empty = absent
        QTest::newRow("plain") << QByteArray("qa") << u"qa"_s;
        QTest::newRow("capitals, blanks, newline") << QByteArray("  LOCAL \r\n") << u"local"_s;
        QTest::newRow("outside the valid set") << QByteArray("beta") << QString();
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFrelease") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("invalid utf-8") << QByteArray("\xff\xfe") << QString();
    }
    void marker_file() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TempTree tree;
        const QString path = tree.write_file(u"build_channel.txt"_s, content);
        // value_or(QString()) turns an absent result into the empty string, so the rejecting rows
        // can expect QString().
        QCOMPARE(norvale::read_channel_marker_file(path).value_or(QString()), expected);
    }

    // A path that does not exist and a directory both give an empty optional rather than an error.
    void missing_marker_is_absent() {
        TempTree tree;
        QVERIFY(!norvale::read_channel_marker_file(tree.path(u"nothing.txt"_s)));
        QVERIFY(!norvale::read_channel_marker_file(tree.root())); // a folder cannot be read as a marker
    }

    // The channel value is trimmed and case-folded; unknown or blank values fall back to release,
    // and only qa and local make is_qa_or_local_build_channel true.
    void environment_decides_in_a_source_run_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("qa_or_local");
        QTest::newRow("mixed case local") << QByteArray(" LoCaL ") << u"local"_s << true;
        QTest::newRow("dev") << QByteArray("dev") << u"dev"_s << false;
        QTest::newRow("qa") << QByteArray("QA") << u"qa"_s << true;
        QTest::newRow("unknown") << QByteArray("nightly") << u"release"_s << false;
        QTest::newRow("blank") << QByteArray("  ") << u"release"_s << false;
    }
    void environment_decides_in_a_source_run() {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QFETCH(bool, qa_or_local);
        // The expected values hold only for a source run, so the row fails at once if the binary
        // counts as packaged.
        QVERIFY(!norvale::is_packaged_run());
        ScopedEnv env;
        env.set("TOLVERN_BUILD_CHANNEL", value);
        QCOMPARE(norvale::build_channel(), expected);
        QCOMPARE(norvale::is_qa_or_local_build_channel(), qa_or_local);
    }

    // With no bundle resource root, runtime_base_dir must be the checkout, which the presence of
    // CMakeLists.txt proves, and both resource folders are fixed subpaths of it.
    void source_run_finds_the_checkout_resources() {
        QVERIFY(!norvale::bundle_resource_root());
        const QString base = norvale::runtime_base_dir();
        QVERIFY(QFileInfo(QDir(base).filePath(u"CMakeLists.txt"_s)).isFile());
        QCOMPARE(norvale::starter_templates_dir(), QDir(base).filePath(u"resources/profile_templates"_s));
        QCOMPARE(norvale::branding_assets_dir(), QDir(base).filePath(u"resources/branding"_s));
    }

    // Blank and empty names, missing files and directories all give an empty optional instead of a
    // path.
    void branding_asset_lookup() {
        QVERIFY(!norvale::branding_asset_path(u"   "_s));
        QVERIFY(!norvale::branding_asset_path(QString()));
        QVERIFY(!norvale::branding_asset_path(u"no-such-file.png"_s));
        QVERIFY(!norvale::branding_asset_path(u"."_s)); // a folder is not an asset
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the .moc include supplies the
// meta-object code for the Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBuildChannel)
#include "test_build_channel.moc"
