/*
 * Checks the text helpers in support/text.h: full case folding, where one character may fold to
 * several and the UTF-16 length changes, and equality on folded text. It also checks ordering by
 * Unicode code point rather than by UTF-16 unit, a stable sort keyed on folded text, the marking
 * of bidirectional controls for display, and strict and lenient UTF-8 decoding. Most checks are
 * data-driven: each *_data slot fills rows that QTest feeds one at a time to the slot of the same
 * name without the suffix.
 */
#include "support/text.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

class TestText : public QObject {
    Q_OBJECT

private slots:
    void fold_case_full_folding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        // Full folding, not simple folding: the six units of "Straße" become the seven of
        // "strasse", so callers cannot assume the folded text keeps the input's length.
        QTest::newRow("sharp s expands") << u"Straße"_s << u"strasse"_s;
        QTest::newRow("upper-case ss") << u"STRASSE"_s << u"strasse"_s;
        QTest::newRow("capital sharp s") << u"\u1E9E"_s << u"ss"_s;
        // Capital sigma and final sigma both fold to the ordinary small sigma, so this row and the
        // next give the same folded text.
        QTest::newRow("greek capital sigma") << u"ΣΊΣΥΦΟΣ"_s << u"σίσυφοσ"_s;
        QTest::newRow("greek final sigma") << u"σίσυφος"_s << u"σίσυφοσ"_s;
        // Default (non-Turkic) folding: dotted capital I keeps its dot as a combining mark.
        QTest::newRow("dotted capital I") << u"\u0130stanbul"_s << u"i\u0307stanbul"_s;
        // Dotless i has no default folding to plain i, so it stays as it is; equals_folded relies
        // on this below.
        QTest::newRow("dotless i stays") << u"\u0131"_s << u"\u0131"_s;
        QTest::newRow("ligature expands") << u"\uFB01le"_s << u"file"_s;
        // A surrogate pair must fold as one code point into another pair, and the ASCII letter
        // after it must be kept.
        QTest::newRow("above U+FFFF") << u"\U00010400x"_s << u"\U00010428x"_s;
        QTest::newRow("one unit to three") << u"\u0390"_s << u"\u03B9\u0308\u0301"_s;
        // Empty input must come back empty.
        QTest::newRow("empty") << QString() << QString();
    }
    void fold_case_full_folding() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(fold_case(text), folded);
    }

    void fold_case_grows_long_expansions() {
        // Every character doubles, far past any first guess at the buffer size.
        const QString text = u"ß"_s.repeated(5000) + u"\U00010400"_s;
        // The 5000 sharp s must become 10000 s: 5002 units in and 10002 units out. The pair at the
        // very end checks that the last code point survives after the buffer has grown.
        QCOMPARE(fold_case(text), u"s"_s.repeated(10000) + u"\U00010428"_s);
    }

    void equals_folded_matches_case_variants() {
        QVERIFY(equals_folded(u"Straße"_s, u"STRASSE"_s));
        QVERIFY(equals_folded(u"ΣΊΣΥΦΟΣ"_s, u"σίσυφος"_s));
        // Dotless i and i fold differently, so they are not equal; the last pair differs in length
        // after folding.
        QVERIFY(!equals_folded(u"\u0131"_s, u"i"_s));
        QVERIFY(!equals_folded(u"strasse"_s, u"strase"_s));
    }

    // Each row gives the sign of a against b, and the test slot also runs it with a and b swapped,
    // so expected must be -1, 0 or 1.
    void compare_code_points_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal") << u"abc"_s << u"abc"_s << 0;
        QTest::newRow("prefix first") << u"ab"_s << u"abc"_s << -1;
        // Plain code point order with no case handling: 'Z' is 0x5A and 'a' is 0x61.
        QTest::newRow("upper before lower") << u"Z"_s << u"a"_s << -1;
        // UTF-16 order would put the surrogate pair (D83D...) before U+E000..U+FFFF.
        QTest::newRow("private use before astral") << u"\uE000"_s << u"\U0001F600"_s << -1;
        QTest::newRow("replacement char before astral") << u"x\uFFFD"_s << u"x\U00010000"_s << -1;
        QTest::newRow("astral after BMP tail") << u"a\U0001F600"_s << u"a\uFFFF"_s << 1;
        QTest::newRow("astral by code point") << u"\U00010400"_s << u"\U0001F600"_s << -1;
        // Lone surrogates decode to no code point, so they compare by their own unit value: 0xD800
        // is below 0xE000, and 0xDC00 is below 0x10000.
        QTest::newRow("lone high surrogate as unit") << QString(QChar(0xD800)) << u"\uE000"_s << -1;
        QTest::newRow("lone low surrogate below astral") << QString(QChar(0xDC00)) << u"\U00010000"_s << -1;
        // A lone D83D is less than the pair it begins, whether it is read as a prefix or as the
        // value 0xD83D against 0x1F600.
        QTest::newRow("lone surrogate after pair prefix") << QString(QChar(0xD83D)) << u"\U0001F600"_s << -1;
    }
    void compare_code_points() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(norvale::compare_code_points(a, b), expected);
        // Swapping the operands must flip the sign, and less_code_points must agree with the
        // three-way result.
        QCOMPARE(norvale::compare_code_points(b, a), -expected);
        QCOMPARE(less_code_points(a, b), expected < 0);
    }

    void stable_folded_sort_breaks_ties_by_exact_text() {
        struct Item {
            QString text;
            int id;
        };
        std::vector<Item> items{{u"b"_s, 1},      {u"B"_s, 2},       {u"a"_s, 3},          {u"b"_s, 4},
                                {u"Straße"_s, 5}, {u"STRASSE"_s, 6}, {u"\U0001F600"_s, 7}, {u"\uFFFD"_s, 8}};
        // Sorts by the folded text of the member the pointer names. Folded ties are broken by
        // exact code point order, and texts that are exactly equal keep their input order.
        stable_sort_by_folded_text(items, &Item::text);
        // In the expected order, "a" comes first and "B" precedes "b" because 0x42 < 0x62. U+FFFD
        // (8) precedes U+1F600 (7) by code point, although its unit 0xFFFD is above the high
        // surrogate 0xD83D.
        QList<int> order;
        for (const Item& item : items) {
            order.append(item.id);
        }
        // "b"/"b" keep their input order; "STRASSE" precedes "Straße" on the exact text.
        QCOMPARE(order, (QList<int>{3, 2, 1, 4, 6, 5, 8, 7}));
    }

    void show_bidi_controls_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Each listed bidirectional control is shown as "<U+XXXX>" in upper-case hex, and all
        // other text passes through unchanged.
        QTest::newRow("plain name") << u"dir/report<1>.pdf"_s << u"dir/report<1>.pdf"_s;
        QTest::newRow("right-to-left override") << u"invoice\u202Efdp.exe"_s << u"invoice<U+202E>fdp.exe"_s;
        QTest::newRow("every control")
            << u"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069"_s
            << u"<U+061C><U+200E><U+200F><U+202A><U+202B><U+202C><U+202D><U+202E>"
               "<U+2066><U+2067><U+2068><U+2069>"_s;
        // Code points next to the controls, such as U+2065 and U+206A beside the isolates, must
        // not be caught by a range test.
        QTest::newRow("neighbours left alone")
            << u"\u200D\u2029\u202F\u2065\u206A\u061B"_s << u"\u200D\u2029\u202F\u2065\u206A\u061B"_s;
        QTest::newRow("Arabic and Hebrew letters") << u"\u0627\u05D0.txt"_s << u"\u0627\u05D0.txt"_s;
        // A name that already reads like a marker cannot pass for a marked one.
        QTest::newRow("marker text in a name") << u"a<U+202E>b"_s << u"a<U+003C>U+202E>b"_s;
        // A "<" before "u+" in either case becomes "<U+003C>"; the next rows show that other "<"
        // characters stay as they are.
        QTest::newRow("lower-case marker text") << u"<u+202e>"_s << u"<U+003C>u+202e>"_s;
        QTest::newRow("angle brackets otherwise") << u"<U<+U+>"_s << u"<U<+U+>"_s;
        // Too short to be marker text, so nothing is escaped.
        QTest::newRow("marker text at the end") << u"x<U"_s << u"x<U"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void show_bidi_controls() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(norvale::show_bidi_controls(text), shown);
    }

    void decode_utf8_strict_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        // The literal is split after \x9F because a C++ hex escape keeps reading hex digits and
        // would swallow the "e".
        QTest::newRow("plain") << QByteArray("Stra\xC3\x9F"
                                             "e")
                               << true << u"Straße"_s;
        // The byte order mark is decoded to U+FEFF and kept, not stripped.
        QTest::newRow("bom kept") << QByteArray("\xEF\xBB\xBF{}") << true << u"\uFEFF{}"_s;
        QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << true << u"\U0001F600"_s;
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false << QString();
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false << QString();
        QTest::newRow("truncated") << QByteArray("ab\xE2\x82") << false << QString();
        QTest::newRow("stray continuation") << QByteArray("\x80") << false << QString();
    }
    void decode_utf8_strict() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        // Any invalid sequence yields no value at all rather than partial text, so the text column
        // is read only for valid rows.
        const std::optional<QString> decoded = norvale::decode_utf8_strict(bytes);
        QCOMPARE(decoded.has_value(), valid);
        if (valid) {
            QCOMPARE(*decoded, text);
        }
    }

    void decode_utf8_dropping_invalid_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("valid kept") << QByteArray("Stra\xC3\x9F"
                                                  "e \xF0\x9F\x98\x80")
                                    << u"Straße \U0001F600"_s;
        // The split literal again stops the hex escape from absorbing the "b".
        QTest::newRow("stray continuation") << QByteArray("a\x80"
                                                          "b")
                                            << u"ab"_s;
        // After a cut-off sequence, the ASCII byte that cut it is kept and decoding resumes there.
        QTest::newRow("truncated before ASCII") << QByteArray("a\xE2\x82"
                                                              "b")
                                                << u"ab"_s;
        QTest::newRow("truncated at end") << QByteArray("ab\xF0\x9F\x98") << u"ab"_s;
        // Each invalid sequence is removed with no replacement character: here both overlong bytes
        // vanish between the brackets.
        QTest::newRow("overlong") << QByteArray("<\xC0\xAF>") << u"<>"_s;
        QTest::newRow("surrogate") << QByteArray("x\xED\xA0\x80y") << u"xy"_s;
        QTest::newRow("above U+10FFFF") << QByteArray("x\xF4\x90\x80\x80y") << u"xy"_s;
        // A lone lead byte is dropped without taking the valid two-byte sequence that follows it.
        QTest::newRow("latin-1 byte then valid") << QByteArray("\xE9\xC3\xA9") << u"é"_s;
        // The explicit length 3 keeps the embedded NUL, where a plain char literal would end; the
        // decoder must keep it too.
        QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QString(u"a\0b"_s);
    }
    void decode_utf8_dropping_invalid() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(norvale::decode_utf8_dropping_invalid(bytes), text);
    }
};

} // namespace norvale

// QTEST_GUILESS_MAIN gives main a QCoreApplication, which is enough for these tests since they
// need no widgets.
QTEST_GUILESS_MAIN(norvale::TestText)
#include "test_text.moc"
