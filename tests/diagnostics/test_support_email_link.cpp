// The mail link that asks support for help with a diagnostic bundle.
#include "diagnostics/support_email_link.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace norvale;

class TestSupportEmailLink : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs input text with its expected encoding. ASCII letters, digits, "_.-~" and "/"
    // pass through unchanged. Every other character becomes its UTF-8 bytes, each written as %XX
    // with upper-case hex digits. For example, "é" (U+00E9) becomes the bytes C3 A9, giving
    // "%C3%A9".
    void percent_encoding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // A null string encodes to a null string, so the comparison also covers the empty case.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("unreserved and slash kept") << u"AZaz09_.-~/"_s << u"AZaz09_.-~/"_s;
        QTest::newRow("blank and line feed") << u"a b\nc\r"_s << u"a%20b%0Ac%0D"_s;
        QTest::newRow("delimiters") << u"[x]:,?&=+#%"_s << u"%5Bx%5D%3A%2C%3F%26%3D%2B%23%25"_s;
        QTest::newRow("sub-delimiters") << u"*'()!@;$"_s << u"%2A%27%28%29%21%40%3B%24"_s;
        QTest::newRow("two-byte character") << u"é"_s << u"%C3%A9"_s;
        // In a QString this character is a surrogate pair. The expected output is the four UTF-8
        // bytes of the whole code point, not an encoding of each surrogate.
        QTest::newRow("beyond U+FFFF") << u"\U0001F600"_s << u"%F0%9F%98%80"_s;
        QTest::newRow("upper-case hex digits") << u"\u00ff"_s << u"%C3%BF"_s;
    }
    void percent_encoding() {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(percent_encode_mail_text(text), encoded);
    }

    void link_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("session_text");
        // A null session appears in the body as the word "unknown".
        QTest::newRow("no session") << QString() << u"unknown"_s;
        QTest::newRow("session") << u"0123456789abcdef0123456789abcdef"_s
                                 << u"0123456789abcdef0123456789abcdef"_s;
    }
    void link() {
        QFETCH(QString, session);
        QFETCH(QString, session_text);
        // The subject and body use the same percent-encoding, with line breaks as %0A. The "@" of
        // the address stays literal, while an "@" in text would become %40. Only the session text
        // differs between rows.
        const QString expected =
            u"mailto:help@example.org?subject=Norvale%20Support%20-%20Diagnostic%20Bundle&body="
            u"Hello%20Norvale%20Support%2C%0A%0AI%20created%20a%20Norvale%20Diagnostic%20Bundle%20for%20an%20"
            u"issue%20I%20experienced.%0A%0APlease%20see%20the%20diagnostic%20ZIP%20attached%20to%20this%20"
            u"email.%0A%0ANorvale%20version%3A%201.1.1%0ASession%20ID%3A%20"_s +
            session_text +
            u"%0A%0AIssue%20description%3A%0A%0A%5BPlease%20describe%20what%20happened%20here.%5D%0A%0A"
            u"Thank%20you."_s;
        QCOMPARE(support_email_link(u"help@example.org"_s, u"1.1.1"_s, session), expected);
    }
};

QTEST_GUILESS_MAIN(TestSupportEmailLink)
#include "test_support_email_link.moc"
