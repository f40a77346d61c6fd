/*
 * Checks that manifest_from_json_text and manifest_from_file_content give the same outcome as the
 * full path, which is parse_strict_json followed by manifest_from_dict. The rows cover the
 * writer's own form and many broken or invalid records. entry and record build JSON text with a
 * fixed field order, and rows alter that text by replacing or cutting substrings. Each outcome is
 * held as either the record or the message of a ManifestValidationError, so that success and
 * failure can be compared alike. Where the strict parser cannot parse the text, the readers need
 * only fail with a "Malformed JSON: " message.
 */
#include "integrity/manifest_format.h"
#include "support/strict_json.h"

#include <QTest>

#include <variant>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// 64 hex characters, the length of a SHA-256 digest written in hex; kDigestB gives a second valid
// digest that differs from the first.
const QString kDigestA = QString(64, u'a');
const QString kDigestB = QString(64, u'b');

// The size goes into the text without quotes, so rows can pass -1, 1.0, null or an over-large
// number as raw JSON.
QString entry(const QString& path, const QString& digest = kDigestA, const QString& size = u"1"_s) {
    return uR"({"relative_path": "%1", "sha256": "%2", "size_bytes": %3})"_s.arg(path, digest, size);
}

// An empty total becomes the entry count, for example 2 for two entries; passing a total lets a
// row make it disagree with the list.
QString record(const QStringList& entries, const QString& total = QString()) {
    return uR"({"files": [%1], "hash_algorithm": "SHA-256", "manifest_version": 1, "package_name": "P", "total_files": %2})"_s
        .arg(entries.join(u", "_s), total.isEmpty() ? QString::number(entries.size()) : total);
}

// The record, or the message of the reader's error.
std::variant<Sha256Manifest, QString> outcome(const std::function<Sha256Manifest()>& read) {
    // Only ManifestValidationError is turned into a message; any other exception escapes and fails
    // the row.
    try {
        return read();
    } catch (const ManifestValidationError& error) {
        return error.message();
    }
}

} // namespace

// Records in the writer's own form are read without building a document; whatever the form, the
// outcome must be that of the full reader working on the parsed document.
class TestRecordReadingPaths : public QObject {
    Q_OBJECT

private slots:
    void same_outcome_as_the_full_reader_data();
    void same_outcome_as_the_full_reader();
};

void TestRecordReadingPaths::same_outcome_as_the_full_reader_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("as written") << record({entry(u"a/b.txt"_s), entry(u"c.txt"_s, kDigestB, u"0"_s)});
    QTest::newRow("empty") << record({});
    QTest::newRow("out of order") << record({entry(u"b.txt"_s), entry(u"A.txt"_s), entry(u"a.txt"_s)});
    QTest::newRow("fields in another order")
        << uR"({"total_files": 1, "package_name": "P", "files": [{"size_bytes": 2, "relative_path": "x", "sha256": "%1"}], "manifest_version": 1, "hash_algorithm": "SHA-256"})"_s
               .arg(kDigestA);
    // The C++ literal holds two backslashes, which the JSON reads as one, so the path is c\d.txt.
    QTest::newRow("paths to normalise") << record({entry(u"./a/b.txt"_s), entry(u"c\\\\d.txt"_s)});
    QTest::newRow("same path twice") << record({entry(u"a.txt"_s), entry(u"a.txt"_s, kDigestB)});
    QTest::newRow("same path after normalising") << record({entry(u"a/b"_s), entry(u"a//b"_s)});
    QTest::newRow("wrong total") << record({entry(u"a.txt"_s)}, u"2"_s);
    QTest::newRow("upper-case digest") << record({entry(u"a.txt"_s, QString(64, u'A'))});
    QTest::newRow("negative size") << record({entry(u"a.txt"_s, kDigestA, u"-1"_s)});
    QTest::newRow("fractional size") << record({entry(u"a.txt"_s, kDigestA, u"1.0"_s)});
    // This is 2^63, one more than the largest qint64.
    QTest::newRow("huge size") << record({entry(u"a.txt"_s, kDigestA, u"9223372036854775808"_s)});
    QTest::newRow("device name") << record({entry(u"con.txt"_s)});
    QTest::newRow("parent segment") << record({entry(u"a/../b"_s)});
    QTest::newRow("blank package name")
        << record({}).replace(uR"("package_name": "P")"_s, uR"("package_name": "  ")"_s);
    QTest::newRow("other version") << record({}).replace(u"\"manifest_version\": 1"_s,
                                                         u"\"manifest_version\": 2"_s);
    QTest::newRow("other algorithm") << record({}).replace(u"SHA-256"_s, u"MD5"_s);
    QTest::newRow("unknown field") << record({entry(u"a"_s).replace(u"}"_s, u", \"x\": 1}"_s)});
    QTest::newRow("missing field") << record({uR"({"relative_path": "a", "sha256": "%1"})"_s.arg(kDigestA)});
    QTest::newRow("duplicate key") << record({entry(u"a"_s).replace(u"}"_s, u", \"size_bytes\": 1}"_s)});
    QTest::newRow("trailing text") << record({entry(u"a"_s)}) + u" x"_s;
    // Cutting the last three characters leaves the text ending in "total_files":, with the value
    // and the closing brace gone.
    QTest::newRow("truncated") << record({entry(u"a"_s)}).chopped(3);
    // The full path strips a UTF-8 byte-order mark before parsing, so the readers must give the
    // same outcome with a leading mark.
    QTest::newRow("byte-order mark") << QChar(0xFEFF) + record({entry(u"a"_s)});
    QTest::newRow("null size") << record({entry(u"a"_s, kDigestA, u"null"_s)});
}

void TestRecordReadingPaths::same_outcome_as_the_full_reader() {
    QFETCH(QString, text);
    const auto full = outcome([&]() -> Sha256Manifest {
        const QByteArray utf8 = text.toUtf8();
        const QByteArray without_mark = utf8.startsWith("\xEF\xBB\xBF") ? utf8.mid(3) : utf8;
        StrictJsonResult parsed = parse_strict_json(without_mark);
        if (!parsed.document) {
            // Every parse failure becomes this one message, since the parser's own wording need
            // not match the readers' messages.
            throw ManifestValidationError(u"unparsable"_s);
        }
        return manifest_from_dict(parsed.document->value);
    });
    const auto read = outcome([&] { return manifest_from_json_text(text); });
    const auto from_file = outcome([&] { return manifest_from_file_content(text.toUtf8(), u"r.json"_s); });
    // Reading from text and from file content must agree exactly, messages included.
    QCOMPARE(read, from_file);
    // When the full path could not parse the text, the readers' exact message cannot be matched
    // against it. Only a failure with the Malformed JSON prefix is required, and from_file is
    // already known to equal read.
    if (const auto* message = std::get_if<QString>(&full); message && *message == u"unparsable"_s) {
        QVERIFY2(std::holds_alternative<QString>(read), "a record that does not parse was read");
        QVERIFY(std::get<QString>(read).startsWith(u"Malformed JSON: "_s));
        return;
    }
    QCOMPARE(read, full);
}

} // namespace norvale

QTEST_APPLESS_MAIN(norvale::TestRecordReadingPaths)
#include "test_record_reading_paths.moc"
