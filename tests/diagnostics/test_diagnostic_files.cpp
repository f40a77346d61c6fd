// The file writers underneath the diagnostics runtime: JSON bytes and the size-rotated log file.
#include "diagnostics/diagnostic_json.h"
#include "diagnostics/rotating_log_file.h"
#include "support/error.h"
#include "support/strict_json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace norvale;
using namespace norvale::diagnostics;

namespace {

// Returns an empty array when the file cannot be opened, so a missing backup compares equal to
// empty content instead of failing the open.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Tests the JSON serialiser, the object-only JSON reader and the size-rotated log file directly,
// without the diagnostics runtime around them.
class TestDiagnosticFiles : public QObject {
    Q_OBJECT

private slots:
    void writes_json_in_insertion_order_with_ascii_escapes();
    void reads_only_json_objects_data();
    void reads_only_json_objects();
    void rotates_when_the_record_would_reach_the_limit();
    void write_failure_is_reported();
};

void TestDiagnosticFiles::writes_json_in_insertion_order_with_ascii_escapes() {
    // ordered_json keeps insertion order, so "zeta" must come out before "alpha" even though a
    // sorted map would reverse them.
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["zeta"] = 1;
    value["alpha"] = "Prüfung \xF0\x9F\x98\x80 \x7F \"q\" \\u007f";
    value["events"] = nlohmann::ordered_json::array();
    value["flags"] = {true, nullptr};

    QByteArray expected = "{\n"
                          "  \"zeta\": 1,\n"
                          "  \"alpha\": \"Pr\\u00fcfung \\ud83d\\ude00 \x7F \\\"q\\\" \\\\u007f\",\n"
                          "  \"events\": [],\n"
                          "  \"flags\": [\n"
                          "    true,\n"
                          "    null\n"
                          "  ]\n"
                          "}";
#ifdef Q_OS_WIN
    // On Windows the serialiser writes CRLF line ends, so the expected text is converted to match.
    expected.replace("\n", "\r\n");
#endif
    QCOMPARE(diagnostic_json_bytes(value), expected);
}

void TestDiagnosticFiles::reads_only_json_objects_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("is_empty");

    QTest::newRow("object") << QByteArray(R"({"a": 1, "b": [2]})") << false;
    QTest::newRow("array") << QByteArray("[1, 2]") << true;
    QTest::newRow("text") << QByteArray(R"("x")") << true;
    QTest::newRow("invalid") << QByteArray(R"({"a": )") << true;
    QTest::newRow("not UTF-8") << QByteArray("{\"a\": \"\xFF\"}") << true;
    QTest::newRow("empty file") << QByteArray() << true;
    // Builds an object whose "a" value is the given number of nested empty arrays, so the total
    // depth is that number plus one for the enclosing object.
    const auto nested = [](int arrays) {
        return QByteArray(R"({"a": )") + QByteArray(arrays, '[') + QByteArray(arrays, ']') + QByteArray("}");
    };
    // kParserNestingLimit - 1 arrays plus the outer object reach exactly the limit and are
    // accepted, while one more array goes one level past it and the reader yields an empty object.
    QTest::newRow("nested as deeply as followed") << nested(kParserNestingLimit - 1) << false;
    QTest::newRow("nested one level deeper") << nested(kParserNestingLimit) << true;
}

void TestDiagnosticFiles::reads_only_json_objects() {
    QFETCH(QByteArray, content);
    QFETCH(bool, is_empty);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"state.json"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // The reader never throws on these inputs: an array, a bare string, truncated JSON, invalid
    // UTF-8 and an empty file all give an empty object, so callers can always treat the result as
    // an object.
    const nlohmann::ordered_json value = read_json_object_or_empty(path);
    QVERIFY(value.is_object());
    QCOMPARE(value.empty(), is_empty);
    // A path that does not exist gives an empty object as well.
    QVERIFY(read_json_object_or_empty(dir.filePath(u"missing.json"_s)).empty());
}

void TestDiagnosticFiles::rotates_when_the_record_would_reach_the_limit() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"app.log"_s);
    // Constructed with a 100-byte size limit and two backups, ".1" being the newest.
    RotatingLogFile log(path, 100, 2);

    // A record larger than the limit still lands in an empty file.
    log.write(QByteArray(120, 'a'));
    // The rule traced below: a record rotates the current file first when the file is non-empty
    // and its size plus the record would be 100 or more.
    QCOMPARE(read_all(path), QByteArray(120, 'a'));
    // Non-empty file: rotated before the next record.
    log.write(QByteArray(60, 'b'));
    QCOMPARE(read_all(path + u".1"_s), QByteArray(120, 'a'));
    // 60 + 39 stays below 100: appended.
    log.write(QByteArray(39, 'c'));
    QCOMPARE(read_all(path), QByteArray(60, 'b') + QByteArray(39, 'c'));
    // 99 + 1 reaches 100: rotated; the oldest backup moves to ".2".
    log.write(QByteArray(1, 'd'));
    QCOMPARE(read_all(path), QByteArray(1, 'd'));
    QCOMPARE(read_all(path + u".1"_s), QByteArray(60, 'b') + QByteArray(39, 'c'));
    QCOMPARE(read_all(path + u".2"_s), QByteArray(120, 'a'));
    // Two backups kept: the oldest one is dropped.
    log.write(QByteArray(99, 'e'));
    QCOMPARE(read_all(path), QByteArray(99, 'e'));
    QCOMPARE(read_all(path + u".1"_s), QByteArray(1, 'd'));
    QCOMPARE(read_all(path + u".2"_s), QByteArray(60, 'b') + QByteArray(39, 'c'));
    // With two backups, a third rotation deletes the oldest backup instead of shifting it on to
    // ".3".
    QVERIFY(!QFile::exists(path + u".3"_s));
}

void TestDiagnosticFiles::write_failure_is_reported() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"app.log"_s);
    // Making the log path a directory means the file cannot be opened for appending.
    QVERIFY(QDir().mkpath(path));
    RotatingLogFile log(path, 100, 2);
    // Open or write errors surface as FileSystemError rather than being swallowed, which leaves
    // the runtime above free to decide how to handle them.
    QVERIFY_THROWS_EXCEPTION(FileSystemError, log.write("x"));
}

QTEST_GUILESS_MAIN(TestDiagnosticFiles)
#include "test_diagnostic_files.moc"
