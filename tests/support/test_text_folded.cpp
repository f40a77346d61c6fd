/*
 * Checks that the in-place folded operations, which take one raw text and one already folded key,
 * answer exactly as folding both texts with fold_case and then using plain QString or code point
 * operations would. Each row runs in both orders. The rows cover texts that change length when
 * folded, case pairs above U+FFFF, lone surrogates and texts that differ only after a shared
 * start.
 */
#include "support/text.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

// The in-place folded tests must answer exactly as folding both texts first would.
class TestTextFolded : public QObject {
    Q_OBJECT

private slots:
    void agree_with_full_folding_data();
    void agree_with_full_folding();
};

void TestTextFolded::agree_with_full_folding_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("same ascii") << u"Dept0/File_001.txt"_s << u"dept0/file_001.TXT"_s;
    QTest::newRow("differ at end") << u"Dept0/File_001.txt"_s << u"Dept0/File_002.txt"_s;
    QTest::newRow("prefix") << u"batch_1"_s << u"batch_10"_s;
    QTest::newRow("empty") << QString() << u"a"_s;
    QTest::newRow("both empty") << QString() << QString();
    QTest::newRow("sharp s expands") << u"Straße.txt"_s << u"STRASSE.TXT"_s;
    // U+FB00 folds to "ff", so the raw text has two units while its folded form and the other text
    // have three.
    QTest::newRow("ligature longer after folding") << u"\uFB00x"_s << u"ffx"_s;
    QTest::newRow("kelvin sign") << u"\u212A.txt"_s << u"k.txt"_s;
    QTest::newRow("non-ascii late") << u"abc/Éa"_s << u"ABC/éA"_s;
    QTest::newRow("ascii vs non-ascii") << u"abc/z"_s << u"abc/é"_s;
    QTest::newRow("above U+FFFF vs private use") << u"a\U00010400"_s << u"a\uE000"_s;
    QTest::newRow("deseret case") << u"\U00010400"_s << u"\U00010428"_s;
    QTest::newRow("lone surrogate") << u"x"_s + QChar(0xD800) << u"X"_s + QChar(0xD800);
    QTest::newRow("shared start then surrogate pair") << u"p\U00010400"_s << u"p\U00010401"_s;
    QTest::newRow("case only") << u"README"_s << u"readme"_s;
}

void TestTextFolded::agree_with_full_folding() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    // Maps any int to -1, 0 or 1, so only the direction of each comparison is checked, not its
    // magnitude.
    const auto sign = [](int value) {
        return (value > 0) - (value < 0);
    };
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        const QString fx = fold_case(x);
        const QString fy = fold_case(y);
        QCOMPARE(equals_folded_key(x, fy), fx == fy);
        QCOMPARE(starts_with_folded_key(x, fy), fx.startsWith(fy));
        QCOMPARE(ends_with_folded_key(x, fy), fx.endsWith(fy));
        QCOMPARE(sign(compare_folded(x, y)), sign(compare_code_points(fx, fy)));
        // The combined comparison must order texts the same way as two FoldedSortKey objects built
        // from them.
        QCOMPARE(sign(compare_folded_then_exact(x, y)),
                 sign(compare_folded_keys(FoldedSortKey(x), FoldedSortKey(y))));
    }
    // A text is always found equal to, and starting and ending with, its own folded form.
    QVERIFY(equals_folded_key(a, fold_case(a)));
    QVERIFY(starts_with_folded_key(a, fold_case(a)));
    QVERIFY(ends_with_folded_key(a, fold_case(a)));
}

} // namespace norvale

// QTEST_APPLESS_MAIN creates no application object, and these checks need none.
QTEST_APPLESS_MAIN(norvale::TestTextFolded)
#include "test_text_folded.moc"
