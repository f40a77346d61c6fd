/*
 * Tests the path helpers that handle user-written root-relative paths. normalize_relative_path
 * rewrites a path into slash-separated form, and validate_root_relative_path returns the first
 * reason a path is refused, or nothing. normalize_extension gives a dot-led extension, and the
 * reserved-name functions report Windows device names. The validate rows also pin the order of the
 * checks, since a path that breaks several rules must always give one fixed message.
 */
#include "rules/path_helpers.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

class TestPathHelpers : public QObject {
    Q_OBJECT

private slots:
    void normalize_relative_path_forms_data();
    void normalize_relative_path_forms();
    void validate_root_relative_path_messages_data();
    void validate_root_relative_path_messages();
    void normalize_extension_forms_data();
    void normalize_extension_forms();
    void reserved_names();
};

void TestPathHelpers::normalize_relative_path_forms_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("normalized");
    // Outer blanks are trimmed and empty or "." segments dropped, while blanks inside a segment
    // are kept, as the later rows show.
    QTest::newRow("dot-slash, doubled slash, trailing blank")
        << u"./docs//readme.txt "_s << u"docs/readme.txt"_s;
    QTest::newRow("backslashes") << u".\\docs\\\\readme.txt"_s << u"docs/readme.txt"_s;
    QTest::newRow("repeated leading dot-slash") << u"././a/b"_s << u"a/b"_s;
    QTest::newRow("outer slashes") << u"  /a/b/ "_s << u"a/b"_s;
    QTest::newRow("inner dot segments") << u"a/./b/."_s << u"a/b"_s;
    // ".." segments are left in place and not resolved against earlier segments; refusing them is
    // the job of validation.
    QTest::newRow("parent segments stay") << u"./../x/../y"_s << u"../x/../y"_s;
    // These rows pin that "." and "/./" normalize to "." while "./" alone normalizes to an empty
    // string, and both outcomes are expected exactly as they stand.
    QTest::newRow("single dot stays") << u"."_s << u"."_s;
    QTest::newRow("only dots and slashes") << u"/./"_s << u"."_s;
    QTest::newRow("dot-slash alone") << u"./"_s << QString();
    QTest::newRow("blank") << u" \t "_s << QString();
    QTest::newRow("inner blanks kept") << u"my docs /a b.txt"_s << u"my docs /a b.txt"_s;
    // Only segments that are exactly "." are dropped; names that merely start with a dot stay.
    QTest::newRow("dot-prefixed names kept") << u".git/.env"_s << u".git/.env"_s;
}

void TestPathHelpers::normalize_relative_path_forms() {
    QFETCH(QString, raw);
    QFETCH(QString, normalized);
    QCOMPARE(normalize_relative_path(raw), normalized);
}

void TestPathHelpers::validate_root_relative_path_messages_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("message"); // empty: accepted

    const QString blank = u"Path is blank."_s;
    const QString absolute = u"Absolute paths are not allowed; use root-relative paths only."_s;
    const QString drive = u"Absolute Windows drive paths are not allowed; use root-relative paths only."_s;
    const QString current = u"Path is blank or resolves to current directory."_s;
    const QString traversal = u"Parent-directory traversal '..' is not allowed in required paths."_s;
    const QString nul = u"Path contains a null character, which is not allowed."_s;
    const QString trailing = u"Path segments cannot end with a space or dot on Windows."_s;

    QTest::newRow("plain") << u"docs/readme.txt"_s << QString();
    // Outer blanks, a leading ./, backslashes, a doubled separator and a trailing slash are all
    // tolerated rather than refused.
    QTest::newRow("messy but fine") << u" ./docs\\\\readme.txt/ "_s << QString();
    // Only a name that equals a reserved name, with or without an extension, counts; com0 and
    // console do not.
    QTest::newRow("com0 is not reserved") << u"com0/lpt0.txt"_s << QString();
    QTest::newRow("reserved name inside a longer name") << u"console/connect.txt"_s << QString();
    QTest::newRow("empty") << QString() << blank;
    QTest::newRow("blanks") << u"   "_s << blank;
    QTest::newRow("posix absolute") << u"/x"_s << absolute;
    QTest::newRow("unc") << u"\\\\server\\share\\x"_s << absolute;
    // This path is absolute, holds ".." and ends in a reserved name, yet gets the absolute
    // message, so the absolute check runs first.
    QTest::newRow("absolute wins over traversal") << u"/../con"_s << absolute;
    QTest::newRow("drive with backslash") << u"C:\\x"_s << drive;
    QTest::newRow("bare drive") << u"c:"_s << drive;
    // A letter and colon at the start count as a drive even with no separator after them; a colon
    // later in the path, as in the next row, is not refused.
    QTest::newRow("drive-relative") << u"D:x\\y"_s << drive;
    QTest::newRow("colon later in the name") << u"notes/10:30.txt"_s << QString();
    QTest::newRow("single dot") << u"."_s << current;
    // A run of dots and slashes reduces to the current directory and gets the same message as ".".
    QTest::newRow("dots and slashes") << u"./././"_s << current;
    QTest::newRow("leading parent") << u"../x"_s << traversal;
    QTest::newRow("inner parent") << u"a/../b"_s << traversal;
    // The ".." message beats the reserved name in the earlier segment, so traversal is checked
    // across the whole path before segments are judged one by one.
    QTest::newRow("parent wins over reserved") << u"con/.."_s << traversal;
    // A NUL inside a segment gets its own message rather than being treated as an ordinary
    // character.
    QTest::newRow("nul") << u"a/b\u0000c"_s << nul;
    QTest::newRow("trailing dot") << u"a/b."_s << trailing;
    // The blank before the slash ends segment "a ", so inner segments are checked too, not only
    // the last one.
    QTest::newRow("inner segment ends in a blank") << u"a /b"_s << trailing;
    // The message quotes the whole segment as written, keeping its extension and original case.
    QTest::newRow("reserved with extension")
        << u"docs/con.txt"_s << u"Path segment 'con.txt' is a Windows reserved name and is not allowed."_s;
    QTest::newRow("reserved folded")
        << u"LPT9.tar.gz"_s << u"Path segment 'LPT9.tar.gz' is a Windows reserved name and is not allowed."_s;
    // When two segments fail different checks, the problem in the earlier segment is the one
    // reported.
    QTest::newRow("segment order: trailing dot first") << u"a./con"_s << trailing;
    QTest::newRow("segment order: reserved first")
        << u"Nul/a."_s << u"Path segment 'Nul' is a Windows reserved name and is not allowed."_s;
}

void TestPathHelpers::validate_root_relative_path_messages() {
    QFETCH(QString, raw);
    QFETCH(QString, message);
    const std::optional<QString> result = validate_root_relative_path(raw);
    // An empty message column means the path must be accepted.
    if (message.isEmpty()) {
        QCOMPARE(result, std::nullopt);
    } else {
        QCOMPARE(result, std::optional<QString>(message));
    }
}

void TestPathHelpers::normalize_extension_forms_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("dot added") << u"pdf"_s << u".pdf"_s;
    QTest::newRow("trimmed, case kept") << u"  .PDF "_s << u".PDF"_s;
    // Only one leading dot is added; the inner dot of a compound extension stays.
    QTest::newRow("compound kept") << u"tar.gz"_s << u".tar.gz"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blank") << u" \t"_s << QString();
}

void TestPathHelpers::normalize_extension_forms() {
    QFETCH(QString, raw);
    QFETCH(QString, normalized);
    QCOMPARE(normalize_extension(raw), normalized);
}

void TestPathHelpers::reserved_names() {
    // The count of 22 pins the size of the list, which the portable-names test also walks through.
    QCOMPARE(windows_reserved_names().size(), 22);
    QVERIFY(is_windows_reserved_name(u"PRN"_s));
    // Matching ignores case and any extension after the first dot.
    QVERIFY(is_windows_reserved_name(u"Com7.log"_s));
    QVERIFY(!is_windows_reserved_name(u"com10"_s));
    // com10 is not a device name, and ".aux" has nothing before its dot, so neither is reserved.
    QVERIFY(!is_windows_reserved_name(u".aux"_s));
}

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestPathHelpers)
#include "test_path_helpers.moc"
