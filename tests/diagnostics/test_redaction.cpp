/*
 * Qt Test cases that pin down the output of redact_text and redact_path_for_summary. Each *_data
 * slot declares two string columns and adds named rows. QTest then runs the slot of the same name
 * once per row, and that slot fetches the columns and compares the function's result with the
 * expected string. A separate slot feeds redact_text its own output to check that a second pass
 * changes nothing.
 */
#include "diagnostics/redaction.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace norvale;

// Each test is a private slot, which QTest finds through the meta-object and runs in declaration
// order.
class TestRedaction : public QObject {
    Q_OBJECT

private slots:
    void redacts_text_data();
    void redacts_text();
    void redaction_is_stable_when_repeated();
    void redacts_user_folder_of_summary_path_data();
    void redacts_user_folder_of_summary_path();
};

void TestRedaction::redacts_text_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("e-mail") << u"mail jane.doe+tag@mail.example.co.uk now"_s
                            << u"mail <REDACTED-EMAIL> now"_s;
    QTest::newRow("e-mail needs a domain ending") << u"root@localhost"_s << u"root@localhost"_s;
    // The depth in the marker equals the count of separators in the path. Here four backslashes
    // give depth=4, just as "e:\a\b" gives 2 and a bare "C:\" gives 1.
    QTest::newRow("user folder counts as a level")
        << u"C:\\Users\\jane.doe\\Documents\\a.txt"_s << u"<REDACTED-PATH depth=4>"_s;
    // A letter directly before the drive stops the text being taken as a path. The folder after
    // USERS is still swapped for <user>, whatever the case of USERS.
    QTest::newRow("user folder without path boundary")
        << u"xC:\\USERS\\jane\\f"_s << u"xC:\\USERS\\<user>\\f"_s;
    // The path runs on through blanks, so the space before the bar goes into the marker and the
    // bar is left with no blank in front.
    QTest::newRow("path absorbs text up to the bar")
        << u"Saved to D:\\Out\\final report.csv | next=1"_s << u"Saved to <REDACTED-PATH depth=2>| next=1"_s;
    QTest::newRow("path ends at quote and line end")
        << u"open \"e:\\a\\b\" and\nC:\\"_s
        << u"open \"<REDACTED-PATH depth=2>\" and\n<REDACTED-PATH depth=1>"_s;
    QTest::newRow("UNC path stays") << u"\\\\server\\share\\x.txt"_s << u"\\\\server\\share\\x.txt"_s;
    QTest::newRow("relative paths stay")
        << u"docs\\a.txt and docs/b.txt"_s << u"docs\\a.txt and docs/b.txt"_s;
    // A label value takes in spaces up to the bar or line end. The key keeps its written case, and
    // the blanks around = are dropped.
    QTest::newRow("two-word label before the bar")
        << u"profile_name=Acme Corp | workflow=Home"_s << u"profile_name=<REDACTED-LABEL>| workflow=Home"_s;
    QTest::newRow("label key as written, blanks around =")
        << u"x Package_Name = Big Delivery\nnext"_s << u"x Package_Name=<REDACTED-LABEL>\nnext"_s;
    QTest::newRow("label key inside a longer word stays") << u"my_profile_name=x"_s << u"my_profile_name=x"_s;
    QTest::newRow("label holding a path")
        << u"saved_record_path=C:\\R\\a.json"_s << u"saved_record_path=<REDACTED-LABEL>"_s;
    QTest::newRow("JSON labels")
        << uR"({"profile_name": "Acme", "MACHINE_IDENTIFIER":"m-1", "other": "v"})"_s
        << uR"({"profile_name": "<REDACTED-LABEL>", "MACHINE_IDENTIFIER":"<REDACTED-LABEL>", "other": "v"})"_s;
    // The escaped quote still ends the value, so the rest of the string is left after the marker.
    QTest::newRow("JSON label value ends at any quote")
        << uR"("file_name" : "a\"b")"_s << uR"("file_name" : "<REDACTED-LABEL>"b")"_s;
    QTest::newRow("query token") << u"get ?token=abc123&page=2"_s << u"get ?token=<REDACTED>&page=2"_s;
    // Keys that merely end in a credential word such as secret or password are matched too, in any
    // case.
    QTest::newRow("credential keys end longer keys")
        << u"client_secret=s1 DB_PASSWORD=p2 apikey=k3 api_key=k4"_s
        << u"client_secret=<REDACTED> DB_PASSWORD=<REDACTED> apikey=<REDACTED> api_key=<REDACTED>"_s;
    QTest::newRow("skip loses its value") << u"skip=5 | mode=fast"_s << u"skip=<REDACTED> | mode=fast"_s;
    QTest::newRow("ip forms") << u"ip=10.0.0.1 ip_address=::1 IP_NETWORK=10.0.0.0/8'"_s
                              << u"ip=<REDACTED> ip_address=<REDACTED> IP_NETWORK=<REDACTED>'"_s;
    QTest::newRow("bearer header") << u"Authorization: Bearer abc.def&x"_s
                                   << u"Authorization: Bearer <REDACTED>"_s;
    QTest::newRow("bearer header without blank after colon")
        << u"authorization:bearer  t0k\"rest"_s << u"authorization:bearer  <REDACTED>\"rest"_s;
    QTest::newRow("POSIX path with home folder")
        << u"Opened /home/jane/docs/a b.txt | x"_s << u"Opened <REDACTED-PATH depth=4>| x"_s;
    // Unlike a drive path, a POSIX path runs over the quote to the end. Both paths therefore
    // become one marker, with depth 5 from the five slashes.
    QTest::newRow("POSIX path after = and quote")
        << u"path=/tmp/x '/srv/data/y'"_s << u"path=<REDACTED-PATH depth=5>"_s;
    // The closing parenthesis is taken into the path and disappears with it.
    QTest::newRow("POSIX root folder") << u"(/opt)"_s << u"(<REDACTED-PATH depth=1>"_s;
    QTest::newRow("URL stays") << u"see https://example.com/home/page"_s
                               << u"see https://example.com/home/page"_s;
    QTest::newRow("file URL keeps only the user hidden")
        << u"file:///home/jane/x"_s << u"file:///home/<user>/x"_s;
    QTest::newRow("slashes in prose stay") << u"3 / 4 files, and/or"_s << u"3 / 4 files, and/or"_s;
    // A null string must come back null.
    QTest::newRow("empty") << QString() << QString();
}

void TestRedaction::redacts_text() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(redact_text(text), expected);
}

// Log lines are redacted per value and then as a whole; the second pass must not change the first.
void TestRedaction::redaction_is_stable_when_repeated() {
    // The line mixes an e-mail, a Windows user folder, a label, a token, a POSIX home and a JSON
    // label, so every kind of marker is fed back through the second pass.
    const QString text = u"a@b.example C:\\Users\\jane\\x | profile_name=A B | token=t | /home/jane/y | "
                         uR"("filename": "f")"_s;
    const QString once = redact_text(text);
    QCOMPARE(redact_text(once), once);
    QVERIFY(!once.contains(u"jane"_s));

    // A user folder that only shows once the name before it has been redacted.
    const QString joined = u"|/home/y?token=a/home/jane/x"_s;
    // The same two checks apply here: a second pass must find nothing new, and the user name must
    // already be gone after the first.
    const QString joined_once = redact_text(joined);
    QCOMPARE(redact_text(joined_once), joined_once);
    QVERIFY2(!joined_once.contains(u"jane"_s), qPrintable(joined_once));
}

// The rows show that the summary form trims blanks and keeps the path readable. It swaps only the
// folder after a leading Users or home for <user>.
void TestRedaction::redacts_user_folder_of_summary_path_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("trimmed, user replaced") << u"  C:\\Users\\jane\\AppData\\Local\\Selvane \t"_s
                                            << u"C:\\Users\\<user>\\AppData\\Local\\Selvane"_s;
    QTest::newRow("every occurrence")
        << u"C:\\Users\\jane\\a;D:\\Users\\jane\\b"_s << u"C:\\Users\\<user>\\a;D:\\Users\\<user>\\b"_s;
    // No separator follows the user name here, so nothing is replaced. The same holds when the
    // next separator is a forward slash or when users is lower case.
    QTest::newRow("ends in the user folder") << u"C:\\Users\\jane"_s << u"C:\\Users\\jane"_s;
    QTest::newRow("lower-case users found but not replaced")
        << u"c:\\users\\jane\\x"_s << u"c:\\users\\jane\\x"_s;
    QTest::newRow("forward slashes after the user")
        << u"C:\\Users\\jane/AppData"_s << u"C:\\Users\\jane/AppData"_s;
    QTest::newRow("no user folder") << u"D:\\Data\\Selvane"_s << u"D:\\Data\\Selvane"_s;
    // Blank input yields a null string rather than an empty path.
    QTest::newRow("blank") << u"   "_s << QString();
    QTest::newRow("POSIX home") << u"/home/jane/.local/share/Selvane"_s
                                << u"/home/<user>/.local/share/Selvane"_s;
    QTest::newRow("POSIX home itself") << u"/home/jane"_s << u"/home/<user>"_s;
    QTest::newRow("macOS users") << u"/Users/jane/Library"_s << u"/Users/<user>/Library"_s;
    // home has to start the path; under /srv it is left alone.
    QTest::newRow("home below another folder") << u"/srv/home/jane/x"_s << u"/srv/home/jane/x"_s;
}

void TestRedaction::redacts_user_folder_of_summary_path() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(redact_path_for_summary(path), expected);
}

// Runs the tests without a GUI application object. The moc include supplies the meta-object code
// for the Q_OBJECT class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestRedaction)
#include "test_redaction.moc"
