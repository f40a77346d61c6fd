/*
 * Checks the saved-record JSON format in both directions. manifest_to_json_text must produce exact
 * bytes: sorted keys, two-space indent, minimal escaping and a final newline.
 * manifest_from_json_text and manifest_from_file_content must normalise paths, order entries and
 * refuse bad input with one precise message. save_manifest and load_manifest add file-system rules
 * on top. Records are built in code with record(), or as text with record_text() and
 * file_object(), which splice raw JSON fragments so that wrong types can be injected. message_of
 * reduces a ManifestValidationError to its message, so expected failures compare as strings.
 */
#include "fixtures/temp_tree.h"
#include "integrity/manifest_format.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Two distinct, well-formed lowercase 64-char hex digests. Which content they belong to plays no
// part in these tests.
const QString kDigestA = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
const QString kDigestB = u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s;

Sha256Manifest record(const QString& package_name, std::vector<ManifestEntry> files) {
    Sha256Manifest manifest;
    manifest.package_name = package_name;
    // Read before files is moved below, so the total matches the entry count.
    manifest.total_files = static_cast<qint64>(files.size());
    manifest.files = std::move(files);
    return manifest;
}

// A valid record text with the given file objects, and with `extra` added to the top level.
QString record_text(const QString& files, const QString& extra = {}, const QString& total = u"1"_s) {
    // Keys appear in the sorted order the writer emits. %2 is the raw total text and %3 any extra
    // text, which must begin with a comma because it follows total_files directly.
    return u"{\"files\": [%1], \"hash_algorithm\": \"SHA-256\", \"manifest_version\": 1, "
           u"\"package_name\": \"P\", \"total_files\": %2%3}"_s.arg(files, total, extra);
}

// path and size are raw JSON text, so callers quote paths themselves and may pass 7, true or
// -Infinity to test type checks. An empty digest means kDigestA.
QString file_object(const QString& path, const QString& size = u"3"_s, const QString& digest = {}) {
    return u"{\"relative_path\": %1, \"sha256\": \"%2\", \"size_bytes\": %3}"_s.arg(
        path, digest.isEmpty() ? kDigestA : digest, size);
}

// Any other exception type propagates and fails the test. The sentinel text shows that nothing was
// thrown.
QString message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const ManifestValidationError& error) {
        return error.message();
    }
    return u"(no validation error)"_s;
}

} // namespace

class ManifestFormatTest : public QObject {
    Q_OBJECT

private slots:
    void writes_the_documented_bytes() {
        const QString text =
            manifest_to_json_text(record(u"Delivery"_s, {{u"docs/readme.txt"_s, 12, kDigestA}}));
        // Exact bytes: sorted keys, two-space indent, one space after each colon, and a newline
        // after the closing brace.
        const QString expected = u"{\n"
                                 u"  \"files\": [\n"
                                 u"    {\n"
                                 u"      \"relative_path\": \"docs/readme.txt\",\n"
                                 u"      \"sha256\": \"%1\",\n"
                                 u"      \"size_bytes\": 12\n"
                                 u"    }\n"
                                 u"  ],\n"
                                 u"  \"hash_algorithm\": \"SHA-256\",\n"
                                 u"  \"manifest_version\": 1,\n"
                                 u"  \"package_name\": \"Delivery\",\n"
                                 u"  \"total_files\": 1\n"
                                 u"}\n"_s.arg(kDigestA);
        QCOMPARE(text, expected);
    }

    void writes_several_files_and_escapes_minimally() {
        // Covers each escape class: quote and backslash, the five short escapes, other control
        // characters below 0x20, DEL, and non-ASCII text up to a surrogate pair.
        const QString name = u"Q\"B\\ \b\f\n\r\t\x01\x1f\x7f é 漢 😀"_s;
        const QString text =
            manifest_to_json_text(record(name, {{u"a.txt"_s, 0, kDigestB}, {u"b/ü.txt"_s, 3, kDigestA}}));
        const QString expected =
            u"{\n"
            u"  \"files\": [\n"
            u"    {\n"
            u"      \"relative_path\": \"a.txt\",\n"
            u"      \"sha256\": \"%1\",\n"
            u"      \"size_bytes\": 0\n"
            u"    },\n"
            u"    {\n"
            u"      \"relative_path\": \"b/ü.txt\",\n"
            u"      \"sha256\": \"%2\",\n"
            u"      \"size_bytes\": 3\n"
            u"    }\n"
            u"  ],\n"
            u"  \"hash_algorithm\": \"SHA-256\",\n"
            u"  \"manifest_version\": 1,\n"
            u"  \"package_name\": \"Q\\\"B\\\\ \\b\\f\\n\\r\\t\\u0001\\u001f\x7f é 漢 😀\",\n"
            u"  \"total_files\": 2\n"
            u"}\n"_s.arg(kDigestB, kDigestA);
        QCOMPARE(text, expected);
    }

    void an_empty_record_round_trips() {
        const Sha256Manifest empty = record(u"Empty"_s, {});
        const QString text = manifest_to_json_text(empty);
        // An empty files array is written on one line as [].
        QVERIFY(text.contains(u"\n  \"files\": [],\n"_s));
        // Reading back must give a record equal to the one written.
        QCOMPARE(manifest_from_json_text(text), empty);
    }

    void reading_normalises_and_orders_entries() {
        // The first path decodes to ./docs, a backslash, then b.txt. Reading drops the leading ./
        // segment.
        const QString text = record_text(file_object(u"\"./docs\\\\b.txt\""_s) + u", "_s +
                                             file_object(u"\"Docs/a.txt\""_s, u"0"_s, kDigestB),
                                         {}, u"2"_s);
        const Sha256Manifest manifest = manifest_from_json_text(text);
#ifdef Q_OS_WIN
        // Only on Windows is the backslash read as a separator.
        const QString backslash_path = u"docs/b.txt"_s;
#else // a backslash is part of a name there
        const QString backslash_path = u"docs\\b.txt"_s;
#endif
        // Entries come back sorted by path, so Docs/a.txt, given second, comes first.
        QCOMPARE(manifest.files,
                 (std::vector<ManifestEntry>{{u"Docs/a.txt"_s, 0, kDigestB}, {backslash_path, 3, kDigestA}}));
        // A normalised record round-trips unchanged.
        QCOMPARE(manifest_from_json_text(manifest_to_json_text(manifest)), manifest);
    }

    void path_identity_key() {
#ifdef Q_OS_WIN
        const QString expected = u"docs/a.txt"_s;
#else
        const QString expected = u"Docs/A.txt"_s;
#endif
        // Outer blanks, ./ segments, doubled slashes and a trailing slash are removed. Case is
        // folded only on Windows.
        QCOMPARE(manifest_path_identity_key(u" ./Docs//./A.txt/ "_s), expected);
        // Two paths that differ only in case: one identity on Windows, two elsewhere.
        const QString text = record_text(
            file_object(u"\"Docs/A.txt\""_s) + u", "_s + file_object(u"\"docs/a.TXT\""_s), {}, u"2"_s);
#ifdef Q_OS_WIN
        // The message names the later of the two entries.
        QCOMPARE(message_of([&] { manifest_from_json_text(text); }),
                 u"Duplicate saved record relative_path 'docs/a.TXT' is not allowed."_s);
#else
        QCOMPARE(manifest_from_json_text(text).files.size(), std::size_t(2));
#endif
    }

    // Rows whose message ends in ": " are matched as prefixes, since the parser's text after it is
    // not fixed.
    void reader_refuses_bad_records_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString one = file_object(u"\"a.txt\""_s);
        QTest::newRow("not JSON") << u"{\"files\": ["_s << u"Malformed JSON: "_s;
        // Duplicate keys are refused while parsing, before any field is checked.
        QTest::newRow("duplicate key in a file object")
            << record_text(
                   u"{\"relative_path\": \"a\", \"sha256\": \"x\", \"size_bytes\": 1, \"sha256\": \"y\"}"_s)
            << u"Malformed JSON: Duplicate JSON key 'sha256' is not allowed."_s;
        // Non-finite numbers are refused as malformed even under an unknown key, so this check
        // comes before the unknown-field check.
        QTest::newRow("NaN") << record_text(one, u", \"x\": NaN"_s)
                             << u"Malformed JSON: Non-finite numeric value 'NaN' is not allowed."_s;
        QTest::newRow("-Infinity")
            << record_text(file_object(u"\"a.txt\""_s, u"-Infinity"_s))
            << u"Malformed JSON: Non-finite numeric value '-Infinity' is not allowed."_s;
        // 1001 levels trip the parser's own limit. The record's limit of 64 is tested separately
        // by the next two rows.
        QTest::newRow("beyond the parser")
            << QString(1001, u'[') + QString(1001, u']') << u"Malformed JSON: payload nesting is too deep."_s;
        QTest::newRow("depth 65") << record_text(one,
                                                 u", \"deep\": "_s + QString(65, u'[') + QString(65, u']'))
                                  << u"Saved record JSON exceeds maximum nesting depth (64)."_s;
        // 64 nested arrays pass the depth check, so the next check, for unknown fields, reports
        // deep. One more level fails.
        QTest::newRow("depth 64 passes the depth test")
            << record_text(one, u", \"deep\": "_s + QString(64, u'[') + QString(64, u']'))
            << u"Unknown field(s) in saved record: deep"_s;
        QTest::newRow("root not an object") << u"[]"_s << u"Saved record JSON root must be an object."_s;
        // Unknown keys are listed in case-folded order, putting Beta between alpha and zeta, where
        // code-point order would put it first.
        QTest::newRow("unknown keys, folded order")
            << record_text(one, u", \"zeta\": 1, \"Beta\": 2, \"alpha\": 3"_s)
            << u"Unknown field(s) in saved record: alpha, Beta, zeta"_s;
        // All missing keys are reported together, not only the first one.
        QTest::newRow("missing keys, code-point order")
            << u"{\"total_files\": 0, \"files\": []}"_s
            << u"Missing required field(s): hash_algorithm, manifest_version, package_name"_s;
        // 1.0 and true are refused even though both equal 1 under loose typing. The value must be
        // a JSON integer.
        QTest::newRow("version 1.0")
            << QString(record_text(one)).replace(u"\"manifest_version\": 1"_s, u"\"manifest_version\": 1.0"_s)
            << u"Field 'manifest_version' must be an integer."_s;
        QTest::newRow("version true")
            << QString(record_text(one))
                   .replace(u"\"manifest_version\": 1"_s, u"\"manifest_version\": true"_s)
            << u"Field 'manifest_version' must be an integer."_s;
        // A well-typed integer other than 1 gets its own message.
        QTest::newRow("version 2")
            << QString(record_text(one)).replace(u"\"manifest_version\": 1"_s, u"\"manifest_version\": 2"_s)
            << u"Unsupported manifest_version 2; supported version is 1."_s;
        // The algorithm name must match in case as well.
        QTest::newRow("algorithm")
            << QString(record_text(one)).replace(u"SHA-256"_s, u"sha-256"_s)
            << u"Unsupported hash_algorithm 'sha-256'; supported value is 'SHA-256'."_s;
        // A space and a tab count as blank.
        QTest::newRow("blank package name") << QString(record_text(one)).replace(u"\"P\""_s, u"\" \\t\""_s)
                                            << u"Field 'package_name' must be a non-blank string."_s;
        QTest::newRow("negative total")
            << record_text(one, {}, u"-1"_s) << u"Field 'total_files' must be an integer >= 0."_s;
        // Replaces the files array with an empty object.
        QTest::newRow("files not an array") << QString(record_text(one)).replace(u"[%1]"_s.arg(one), u"{}"_s)
                                            << u"Field 'files' must be an array."_s;
        // files becomes [[]]. Element indexes count from 0.
        QTest::newRow("element not an object") << record_text(u"[]"_s) << u"files[0] must be an object."_s;
        // The element lacks sha256 and size_bytes, yet its unknown key is reported first.
        QTest::newRow("element with an unknown key")
            << record_text(one + u", {\"path\": 1, \"relative_path\": \"b\"}"_s, {}, u"2"_s)
            << u"Unknown field(s) in files[1]: path"_s;
        // Both size_bytes and sha256 are missing. size_bytes is reported, although sha256 sorts
        // first.
        QTest::newRow("element missing size before digest")
            << record_text(u"{\"relative_path\": \"a\"}"_s)
            << u"files[0] missing required field 'size_bytes'."_s;
        // Empty and non-string paths share one message.
        QTest::newRow("empty path") << record_text(file_object(u"\"\""_s))
                                    << u"files[0].relative_path must be a non-empty string."_s;
        QTest::newRow("path not a string")
            << record_text(file_object(u"7"_s)) << u"files[0].relative_path must be a non-empty string."_s;
        // Outer whitespace is refused, not trimmed, even though the identity key trims it.
        QTest::newRow("path with outer blank")
            << record_text(file_object(u"\"a.txt \""_s))
            << u"files[0].relative_path 'a.txt ' must not contain leading or trailing "
               u"whitespace."_s;
        QTest::newRow("traversal")
            << record_text(file_object(u"\"../x\""_s))
            << u"files[0].relative_path is invalid: Parent-directory traversal '..' is not "
               u"allowed in required paths."_s;
        // '..' is refused anywhere in the path, not only at its start.
        QTest::newRow("traversal inside")
            << record_text(file_object(u"\"a/../../x\""_s))
            << u"files[0].relative_path is invalid: Parent-directory traversal '..' "
               u"is not allowed in required paths."_s;
        QTest::newRow("absolute")
            << record_text(file_object(u"\"/etc/passwd\""_s))
            << u"files[0].relative_path is invalid: Absolute paths are not allowed; use "
               u"root-relative paths only."_s;
        // Drive forms are refused on every platform, with or without a separator after the colon.
        QTest::newRow("drive letter")
            << record_text(file_object(u"\"C:\\\\x\""_s))
            << u"files[0].relative_path is invalid: Absolute Windows drive paths are not "
               u"allowed; use root-relative paths only."_s;
        QTest::newRow("drive-relative")
            << record_text(file_object(u"\"C:x\""_s))
            << u"files[0].relative_path is invalid: Absolute Windows drive paths are "
               u"not allowed; use root-relative paths only."_s;
        // A path that normalises to the root itself is refused.
        QTest::newRow("the root itself")
            << record_text(file_object(u"\"./\""_s))
            << u"files[0].relative_path is invalid: Path is blank or resolves to "
               u"current directory."_s;
        // The second entry also has size -1, yet the duplicate is reported, so a path is checked
        // before its size. The message quotes the path as written.
        QTest::newRow("duplicate after normalising")
            << record_text(one + u", "_s + file_object(u"\"./a.txt\""_s, u"-1"_s), {}, u"2"_s)
            << u"Duplicate saved record relative_path './a.txt' is not allowed."_s;
        QTest::newRow("size true") << record_text(file_object(u"\"a\""_s, u"true"_s))
                                   << u"files[0].size_bytes must be an integer >= 0."_s;
        QTest::newRow("size 1.5") << record_text(file_object(u"\"a\""_s, u"1.5"_s))
                                  << u"files[0].size_bytes must be an integer >= 0."_s;
        // One past the largest qint64, so it cannot be held as a signed 64-bit size.
        QTest::newRow("size beyond 64 bits") << record_text(file_object(u"\"a\""_s, u"9223372036854775808"_s))
                                             << u"files[0].size_bytes must be an integer >= 0."_s;
        QTest::newRow("upper-case digest") << record_text(file_object(u"\"a\""_s, u"1"_s, kDigestA.toUpper()))
                                           << u"files[0].sha256 must be a lowercase 64-char hex digest."_s;
        QTest::newRow("short digest") << record_text(file_object(u"\"a\""_s, u"1"_s, u"abc"_s))
                                      << u"files[0].sha256 must be a lowercase 64-char hex digest."_s;
        // Two valid entries with a total of 3: the count is compared only after every entry has
        // passed.
        QTest::newRow("total does not match, checked last")
            << record_text(one + u", "_s + file_object(u"\"b\""_s), {}, u"3"_s)
            << u"total_files must match the number of file entries."_s;
        // not_recorded is optional, but must be an array when present.
        QTest::newRow("gaps not an array")
            << record_text(one, u", \"not_recorded\": {}"_s) << u"Field 'not_recorded' must be an array."_s;
        QTest::newRow("gap without a path")
            << record_text(one, u", \"not_recorded\": [{\"reason\": \"DIRECTORY_ENUMERATION_FAILED\"}]"_s)
            << u"not_recorded[0] missing required field 'relative_path'."_s;
        // A reason must come from a fixed set, which the message lists in sorted order.
        QTest::newRow("gap with an unknown reason")
            << record_text(one, u", \"not_recorded\": [{\"reason\": \"LOST\", \"relative_path\": \"x\"}]"_s)
            << u"not_recorded[0].reason must be one of: DIRECTORY_ENUMERATION_FAILED, "
               u"DIRECTORY_LINK_REPARSE_SKIPPED, FILE_METADATA_READ_FAILED, ROOT_NOT_DIRECTORY, "
               u"ROOT_NOT_FOUND, "
               u"ROOT_TYPE_UNCONFIRMED, ROOT_UNAVAILABLE, SCANNER_ERROR_GENERIC."_s;
    }

    // U+FEFF at the start of a name is part of it, in the record file as in the folder.
    void a_name_starting_with_u_feff_survives_the_file() {
        const Sha256Manifest manifest =
            record(u"\uFEFFP"_s, {{u"a.txt"_s, 3, kDigestB}, {u"\uFEFFa.txt"_s, 3, kDigestA}});
        QCOMPARE(manifest_from_json_text(manifest_to_json_text(manifest)), manifest);
    }

    // A record that could not read everything names the parts in its file, between the version and
    // the package name, and reads back the same; a complete record never has the field.
    void gaps_are_written_and_read_back() {
        Sha256Manifest manifest = record(u"P"_s, {{u"a.txt"_s, 3, kDigestA}});
        manifest.not_recorded = {{u"locked"_s, u"DIRECTORY_ENUMERATION_FAILED"_s},
                                 {u"locked/x"_s, u"FILE_METADATA_READ_FAILED"_s}};
        const QString text = manifest_to_json_text(manifest);
        // The field sits in its alphabetical key position. Its entries keep their given order,
        // with reason written before relative_path.
        QVERIFY2(text.contains(u"  \"manifest_version\": 1,\n"
                               u"  \"not_recorded\": [\n"
                               u"    {\n"
                               u"      \"reason\": \"DIRECTORY_ENUMERATION_FAILED\",\n"
                               u"      \"relative_path\": \"locked\"\n"
                               u"    },\n"
                               u"    {\n"
                               u"      \"reason\": \"FILE_METADATA_READ_FAILED\",\n"
                               u"      \"relative_path\": \"locked/x\"\n"
                               u"    }\n"
                               u"  ],\n"
                               u"  \"package_name\": \"P\",\n"_s),
                 qPrintable(text));
        QCOMPARE(manifest_from_json_text(text), manifest);
        manifest.not_recorded.clear();
        // An empty list omits the key entirely.
        QVERIFY(!manifest_to_json_text(manifest).contains(u"not_recorded"_s));
    }

    void reader_refuses_bad_records() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QString actual = message_of([&] { manifest_from_json_text(text); });
        // Prefix match for messages ending in ": ", exact match for all others.
        if (message.endsWith(u": "_s)) {
            QVERIFY2(actual.startsWith(message), qPrintable(actual));
        } else {
            QCOMPARE(actual, message);
        }
    }

    void entry_count_limit_comes_before_the_elements() {
        // Builds 500001 bare numbers, one over the limit. None is an object, so the count error
        // shows the limit is checked before any element.
        QString files = u"0"_s;
        // Two characters per element, a comma and a digit.
        files.reserve(2 * 500001);
        for (int i = 1; i < 500001; ++i) {
            files += u",0"_s;
        }
        QCOMPARE(message_of([&] { manifest_from_json_text(record_text(files)); }),
                 u"Saved record files entry count exceeds safe limit (500000)."_s);
    }

    void size_limit() {
        QString text = record_text(file_object(u"\"a\""_s));
        // Pads with spaces to exactly MANIFEST_MAX_JSON_BYTES. The text is ASCII, so characters
        // equal bytes, and a record at the limit itself is accepted.
        text += QString(MANIFEST_MAX_JSON_BYTES - text.size(), u' ');
        QCOMPARE(manifest_from_json_text(text).files.size(), std::size_t(1));
        // One byte over the limit is refused.
        text += u' ';
        QCOMPARE(message_of([&] { manifest_from_json_text(text); }),
                 u"Saved record JSON exceeds maximum supported size (67108864 bytes)."_s);
    }

    void file_content_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // empty: loads
        const QByteArray valid = record_text(file_object(u"\"a\""_s)).toUtf8();
        // One leading UTF-8 byte-order mark is skipped.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + valid << QString();
        // CR LF and a lone CR both act as JSON whitespace.
        QTest::newRow("CR LF and CR line ends")
            << QByteArray(valid).replace(", ", ",\r\n").replace(": ", ":\r") << QString();
        // Only one mark is skipped, so the second one reaches the parser.
        QTest::newRow("two byte-order marks")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + valid << u"Malformed JSON: "_s;
        // 0xC3 must be followed by a continuation byte and 0x28 is not one, so decoding fails. The
        // message names the path given to manifest_from_file_content.
        QTest::newRow("invalid UTF-8") << QByteArray(valid).replace("\"P\"", "\"\xC3\x28\"")
                                       << u"Saved record '/records/r.json' is not valid UTF-8 text."_s;
        // Half the text, and no bytes at all, both fail in the parser.
        QTest::newRow("truncated") << valid.left(valid.size() / 2) << u"Malformed JSON: "_s;
        QTest::newRow("empty") << QByteArray() << u"Malformed JSON: "_s;
    }

    void file_content() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // The path is used only in messages; no file is read.
        const QString actual = message_of([&] { manifest_from_file_content(bytes, u"/records/r.json"_s); });
        if (message.isEmpty()) {
            QCOMPARE(actual, u"(no validation error)"_s);
        } else if (message.endsWith(u": "_s)) {
            QVERIFY2(actual.startsWith(message), qPrintable(actual));
        } else {
            QCOMPARE(actual, message);
        }
    }

    // Writer-side checks apply the reader's rules to an in-memory record, with messages worded for
    // that case.
    void record_check_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("version") << u"version"_s
                                 << u"Unsupported manifest_version 2; supported version is 1."_s;
        QTest::newRow("algorithm") << u"algorithm"_s
                                   << u"Unsupported hash_algorithm 'MD5'; supported value is 'SHA-256'."_s;
        QTest::newRow("blank name") << u"name"_s << u"package_name must not be blank."_s;
        QTest::newRow("total") << u"total"_s << u"total_files must match the number of file entries."_s;
        QTest::newRow("empty path") << u"empty path"_s
                                    << u"Saved record file relative_path must not be empty."_s;
        QTest::newRow("outer blank")
            << u"outer blank"_s
            << u"Saved record file relative_path ' a' must not contain leading or trailing whitespace."_s;
        QTest::newRow("invalid path")
            << u"invalid path"_s
            << u"Saved record file relative_path 'a/../b' is invalid: Parent-directory "
               u"traversal '..' is not allowed in required paths."_s;
        // a//x normalises to a/x, so the added entry duplicates the first. The message quotes it
        // as written.
        QTest::newRow("duplicate") << u"duplicate"_s
                                   << u"Duplicate saved record relative_path 'a//x' is not allowed."_s;
        QTest::newRow("size") << u"size"_s << u"Saved record file size_bytes must be >= 0."_s;
        QTest::newRow("digest") << u"digest"_s
                                << u"Saved record file sha256 must be a lowercase 64-char hex digest."_s;
    }

    void record_check() {
        QFETCH(QString, what);
        QFETCH(QString, message);
        // Starts from one valid entry, and each branch below breaks exactly one rule.
        Sha256Manifest manifest = record(u"P"_s, {{u"a/x"_s, 1, kDigestA}});
        ManifestEntry& entry = manifest.files.front();
        if (what == u"version") {
            manifest.manifest_version = 2;
        } else if (what == u"algorithm") {
            manifest.hash_algorithm = u"MD5"_s;
        } else if (what == u"name") {
            manifest.package_name = u"  "_s;
        } else if (what == u"total") {
            manifest.total_files = 2;
        } else if (what == u"empty path") {
            entry.relative_path.clear();
        } else if (what == u"outer blank") {
            entry.relative_path = u" a"_s;
        } else if (what == u"invalid path") {
            entry.relative_path = u"a/../b"_s;
        } else if (what == u"duplicate") {
            manifest.files.push_back({u"a//x"_s, 1, kDigestA});
            // Raised so that the count check does not fire before the duplicate check.
            manifest.total_files = 2;
        } else if (what == u"size") {
            entry.size_bytes = -1;
        } else if (what == u"digest") {
            entry.sha256 = kDigestA.toUpper();
        }
        // All three writers share one check and one message. save_manifest must fail before it
        // creates the destination.
        QCOMPARE(message_of([&] { manifest_to_json_text(manifest); }), message);
        QCOMPARE(message_of([&] { manifest_to_dict(manifest); }), message);
        TempTree tree;
        QCOMPARE(message_of([&] { save_manifest(manifest, tree.path(u"r.json"_s)); }), message);
        QVERIFY(!tree.exists(u"r.json"_s));
    }

    void save_and_load() {
        TempTree tree;
        tree.make_dir(u"pkg"_s);
        const Sha256Manifest manifest = record(u"pkg"_s, {{u"a.txt"_s, 3, kDigestA}});
        const QString destination = tree.path(u"records/pkg.json"_s);
        tree.make_dir(u"records"_s);
        // The arguments after the destination turn overwrite off and give the audited root, which
        // the destination must lie outside.
        save_manifest(manifest, destination, false, tree.path(u"pkg"_s));
        // The file holds exactly the text form of the record.
        QCOMPARE(QString::fromUtf8(tree.read_file(u"records/pkg.json"_s)), manifest_to_json_text(manifest));
        QCOMPARE(load_manifest(destination), manifest);

        const auto io_message = [&](const QString& path, bool overwrite) {
            try {
                save_manifest(manifest, path, overwrite, tree.path(u"pkg"_s));
            } catch (const ManifestIOError& error) {
                return error.message();
            }
            return QString();
        };
        // Refused even with overwrite on, because pkg/r.json lies inside the root.
        QCOMPARE(io_message(tree.path(u"pkg/r.json"_s), true),
                 u"Saved record destination cannot be inside the audited root path."_s);
        // An existing destination with overwrite off is refused, and the message quotes the path.
        QCOMPARE(
            io_message(destination, false),
            u"Saved record destination '%1' already exists and overwrite is disabled."_s.arg(destination));
        // The same destination with overwrite on succeeds.
        QVERIFY(io_message(destination, true).isEmpty());
        // The refused save created nothing inside the root.
        QCOMPARE(tree.exists(u"pkg/r.json"_s), false);
    }

    void records_the_reader_would_refuse_are_not_written() {
        TempTree tree;
        std::vector<ManifestEntry> files;
        // One entry past MANIFEST_MAX_FILE_ENTRIES, because the loop runs while i <= that limit.
        files.reserve(MANIFEST_MAX_FILE_ENTRIES + 1);
        for (qint64 i = 0; i <= MANIFEST_MAX_FILE_ENTRIES; ++i) {
            files.push_back({u"f"_s + QString::number(i), 0, kDigestA});
        }
        const Sha256Manifest too_many = record(u"P"_s, std::move(files));
        // The writer refuses what the reader would, with the reader's message.
        QCOMPARE(message_of([&] { save_manifest(too_many, tree.path(u"r.json"_s)); }),
                 u"Saved record files entry count exceeds safe limit (500000)."_s);
        // Long paths reach the size limit with far fewer entries.
        std::vector<ManifestEntry> long_paths;
        for (int i = 0; i < 300; ++i) {
            // 300 paths of over 240000 characters each, about 72 million characters in all, which
            // is beyond the size limit.
            long_paths.push_back({QString::number(i) + u'/' + QString(240000, u'x'), 0, kDigestA});
        }
        QCOMPARE(
            message_of([&] { save_manifest(record(u"P"_s, std::move(long_paths)), tree.path(u"r.json"_s)); }),
            u"Saved record JSON exceeds maximum supported size (67108864 bytes)."_s);
        // Neither the record nor a .tmp sibling is left behind.
        QVERIFY(!tree.exists(u"r.json"_s));
        QVERIFY(!tree.exists(u"r.json.tmp"_s));
    }

    void load_failures() {
        TempTree tree;
        const QString missing = tree.path(u"missing.json"_s);
        try {
            // A missing file raises ManifestIOError, whose text ends with the system's text for
            // ENOENT.
            load_manifest(missing);
            QFAIL("loaded a missing file");
        } catch (const ManifestIOError& error) {
            QCOMPARE(error.message(),
                     u"Unable to read saved record '%1': %2"_s.arg(missing, os_error_text(ENOENT)));
        }
        // A huge file is refused without being read whole.
        const QString huge = tree.write_file(u"huge.json"_s);
        // The file is grown to three times the limit without any content being written, so only
        // its size can trigger the refusal.
        QVERIFY(QFile::resize(huge, 3 * MANIFEST_MAX_JSON_BYTES));
        QCOMPARE(message_of([&] { load_manifest(huge); }),
                 u"Saved record JSON exceeds maximum supported size (67108864 bytes)."_s);
    }
};

} // namespace norvale

// GUI-less test main. The moc include is needed for the Q_OBJECT class in this file.
QTEST_GUILESS_MAIN(norvale::ManifestFormatTest)
#include "test_manifest_format.moc"
