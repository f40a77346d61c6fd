/*
 * Checks is_plain_relative_path, a quick test for a path already in clean root-relative form,
 * against rows of accepted and refused shapes. For every accepted path it also requires that full
 * validation accepts it and that normalization leaves it unchanged. This means the quick test
 * cannot pass a path that the full helpers would change or refuse.
 */
#include "rules/path_helpers.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

class TestPlainRelativePath : public QObject {
    Q_OBJECT

private slots:
    void plain_paths_data();
    void plain_paths();
};

void TestPlainRelativePath::plain_paths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("plain");
    QTest::newRow("file") << u"report.pdf"_s << true;
    QTest::newRow("nested") << u"Dept0/Project-0/batch_0/File_001000.txt"_s << true;
    // Non-ASCII letters alone do not make a path unplain.
    QTest::newRow("non-ascii") << u"Données/Straße.txt"_s << true;
    QTest::newRow("name like a device but longer") << u"console.txt"_s << true;
    QTest::newRow("dot inside") << u"a.b/c.d"_s << true;
    QTest::newRow("device name") << u"docs/CON.txt"_s << false;
    QTest::newRow("device name with digit") << u"Com1"_s << false;
    QTest::newRow("leading dot segment") << u"./a.txt"_s << false;
    QTest::newRow("dot segment") << u"a/./b"_s << false;
    QTest::newRow("parent segment") << u"a/../b"_s << false;
    // Shapes that normalization would tidy, such as doubled, leading or trailing slashes,
    // backslashes and dot segments, are refused here rather than accepted as they are.
    QTest::newRow("double slash") << u"a//b"_s << false;
    QTest::newRow("leading slash") << u"/a"_s << false;
    QTest::newRow("trailing slash") << u"a/"_s << false;
    QTest::newRow("backslash") << u"a\\b"_s << false;
    QTest::newRow("drive") << u"C:x"_s << false;
    QTest::newRow("outer space") << u" a"_s << false;
    QTest::newRow("segment ends with space") << u"a /b"_s << false;
    QTest::newRow("segment ends with dot") << u"notes."_s << false;
    QTest::newRow("nul") << u"a"_s + QChar(u'\0') + u"b"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("root") << u"."_s << false;
}

void TestPlainRelativePath::plain_paths() {
    QFETCH(QString, path);
    QFETCH(bool, plain);
    QCOMPARE(is_plain_relative_path(path), plain);
    // What the quick test accepts, the full tests accept unchanged.
    if (plain) {
        QCOMPARE(validate_root_relative_path(path), std::nullopt);
        QCOMPARE(normalize_relative_path(path), path);
    }
}

} // namespace norvale

// The test needs no application object, only QTest's own main.
QTEST_APPLESS_MAIN(norvale::TestPlainRelativePath)
#include "test_plain_relative_path.moc"
