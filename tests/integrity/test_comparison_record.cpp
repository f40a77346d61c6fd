/*
 * Tests the JSON record of a manifest comparison. comparison_to_json_text writes a
 * ManifestComparisonResult as indented JSON with sorted keys. comparison_from_json_text reads such
 * text back and validates it, throwing ComparisonValidationError, whose message the tests match
 * exactly. The helpers build small manifests, a sample comparison from compare_manifests, and a
 * record text whose fields rows can replace or drop. Further tests cover reading raw bytes (byte
 * order mark, UTF-8, size limit), the checks made before writing, and saving and loading files.
 * Those file operations raise ComparisonIOError for protected destinations and unreadable files.
 */
#include "fixtures/temp_tree.h"
#include "integrity/comparison_record.h"
#include "integrity/manifest_comparison.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {
namespace {

// 64 copies of one letter, shaped like a SHA-256 hex digest. Letters a–e give valid lower-case
// digests; 'A' gives an upper-case one that the reader refuses.
QString digest(char letter) {
    return QString(64, QLatin1Char(letter));
}

// total_files is taken from the entry count before the vector is moved in, so the two always
// agree.
Sha256Manifest record(const QString& name, std::vector<ManifestEntry> files) {
    Sha256Manifest manifest;
    manifest.package_name = name;
    manifest.total_files = static_cast<qint64>(files.size());
    manifest.files = std::move(files);
    return manifest;
}

// old: a.txt (x), keep.txt (k), mod.txt (m); new: b.txt (x), keep.txt (k), mod.txt (n), new.txt (z)
ManifestComparisonResult sample() {
    // a.txt and b.txt share a digest, so the expected record lists them as removed, added and
    // likely renamed at once.
    return compare_manifests(record(u"Old"_s, {{u"a.txt"_s, 1, digest('a')},
                                               {u"keep.txt"_s, 2, digest('b')},
                                               {u"mod.txt"_s, 3, digest('c')}}),
                             record(u"New"_s, {{u"b.txt"_s, 1, digest('a')},
                                               {u"keep.txt"_s, 2, digest('b')},
                                               {u"mod.txt"_s, 4, digest('d')},
                                               {u"new.txt"_s, 5, digest('e')}}));
}

// The path is inserted without JSON escaping, so only plain names are passed in.
QString file_json(const QString& path, qint64 size, char letter) {
    return u"{\"relative_path\": \"%1\", \"sha256\": \"%2\", \"size_bytes\": %3}"_s.arg(
        path, digest(letter), QString::number(size));
}

// A record text whose parts can be swapped: every key of the table gets its default unless given.
QString record_text(const QMap<QString, QString>& overrides) {
    // The defaults form a valid IDENTICAL record: one unchanged file, both totals 1 and every
    // other list empty. A QMap keeps the members sorted by key.
    QMap<QString, QString> fields = {
        {u"added_files"_s, u"[]"_s},
        {u"comparison_version"_s, u"1"_s},
        {u"likely_renamed_files"_s, u"[]"_s},
        {u"modified_files"_s, u"[]"_s},
        {u"new_package_name"_s, u"\"N\""_s},
        {u"new_total_files"_s, u"1"_s},
        {u"old_package_name"_s, u"\"O\""_s},
        {u"old_total_files"_s, u"1"_s},
        {u"removed_files"_s, u"[]"_s},
        {u"status"_s, u"\"IDENTICAL\""_s},
        {u"unchanged_files"_s, u"[%1]"_s.arg(file_json(u"u.txt"_s, 1, 'a'))},
    };
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        // A null QString removes the key, which lets rows test missing fields. Any other value
        // replaces the default or adds a new key.
        if (it.value().isNull()) {
            fields.remove(it.key());
        } else {
            fields[it.key()] = it.value();
        }
    }
    QStringList members;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // Values go in as raw JSON text, so a row can supply any JSON, including nesting, numbers
        // or malformed tokens.
        members.append(u"\"%1\": %2"_s.arg(it.key(), it.value()));
    }
    return u"{"_s + members.join(u", "_s) + u"}"_s;
}

// Returns the validation message, or a fixed marker when the action throws none. Other exception
// types pass through to the test.
QString message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const ComparisonValidationError& error) {
        return error.message();
    }
    return u"(no validation error)"_s;
}

} // namespace

class ComparisonRecordTest : public QObject {
    Q_OBJECT

private slots:
    // Two-space indentation, keys sorted at every level, and a trailing newline. %1 to %5 are the
    // digests for letters a to e.
    void writes_the_record_format() {
        const QString expected = uR"({
  "added_files": [
    {
      "relative_path": "b.txt",
      "sha256": "%1",
      "size_bytes": 1
    },
    {
      "relative_path": "new.txt",
      "sha256": "%5",
      "size_bytes": 5
    }
  ],
  "comparison_version": 1,
  "likely_renamed_files": [
    {
      "new_relative_path": "b.txt",
      "old_relative_path": "a.txt",
      "sha256": "%1",
      "size_bytes": 1
    }
  ],
  "modified_files": [
    {
      "new_sha256": "%4",
      "new_size_bytes": 4,
      "old_sha256": "%3",
      "old_size_bytes": 3,
      "relative_path": "mod.txt"
    }
  ],
  "new_package_name": "New",
  "new_total_files": 4,
  "old_package_name": "Old",
  "old_total_files": 3,
  "removed_files": [
    {
      "relative_path": "a.txt",
      "sha256": "%1",
      "size_bytes": 1
    }
  ],
  "status": "CHANGED",
  "unchanged_files": [
    {
      "relative_path": "keep.txt",
      "sha256": "%2",
      "size_bytes": 2
    }
  ]
}
)"_s.arg(digest('a'), digest('b'), digest('c'), digest('d'), digest('e'));
        const ManifestComparisonResult result = sample();
        // Round trip both ways: writing the sample gives exactly this text, and reading the text
        // gives back a result equal to the sample.
        QCOMPARE(comparison_to_json_text(result), expected);
        QCOMPARE(comparison_from_json_text(expected), result);
    }

    void reader_refuses_bad_records_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const auto with = [](QMap<QString, QString> overrides) {
            return record_text(overrides);
        };
        QTest::newRow("valid") << with({}) << u"(no validation error)"_s;
        // Duplicate keys are caught while parsing, before any field checks.
        QTest::newRow("duplicate key") << u"{\"status\": 1, \"status\": 2}"_s
                                       << u"Malformed JSON: Duplicate JSON key 'status' is not allowed."_s;
        QTest::newRow("Infinity") << with({{u"old_total_files"_s, u"Infinity"_s}})
                                  << u"Malformed JSON: Non-finite numeric value 'Infinity' is not allowed."_s;
        // 65 nested arrays under the unknown key "x". The depth message is expected rather than
        // the unknown-field one, so depth is checked first.
        QTest::newRow("depth 65") << with({{u"x"_s, QString(65, u'[') + QString(65, u']')}})
                                  << u"Comparison JSON exceeds maximum nesting depth (64)."_s;
        QTest::newRow("root") << u"\"text\""_s << u"Comparison JSON root must be an object."_s;
        // Both unknown keys are reported together in one message.
        QTest::newRow("unknown") << with({{u"b"_s, u"1"_s}, {u"A"_s, u"1"_s}})
                                 << u"Unknown field(s) in comparison: A, b"_s;
        // Both missing keys are reported together in one message.
        QTest::newRow("missing") << with({{u"status"_s, QString()}, {u"added_files"_s, QString()}})
                                 << u"Missing required field(s): added_files, status"_s;
        // 1.0 equals 1 but is refused, because the value must be written as an integer.
        QTest::newRow("version 1.0") << with({{u"comparison_version"_s, u"1.0"_s}})
                                     << u"Field 'comparison_version' must be an integer."_s;
        QTest::newRow("version 3") << with({{u"comparison_version"_s, u"3"_s}})
                                   << u"Unsupported comparison_version 3; supported version is 1."_s;
        QTest::newRow("status") << with({{u"status"_s, u"\"identical\""_s}})
                                << u"Field 'status' must be IDENTICAL or CHANGED."_s;
        // A name of only spaces counts as blank.
        QTest::newRow("old name") << with({{u"old_package_name"_s, u"\"  \""_s}})
                                  << u"Field 'old_package_name' must be a non-blank string."_s;
        QTest::newRow("new total") << with({{u"new_total_files"_s, u"-2"_s}})
                                   << u"Field 'new_total_files' must be an integer >= 0."_s;
        QTest::newRow("list kind") << with({{u"removed_files"_s, u"{}"_s}})
                                   << u"Field 'removed_files' must be an array."_s;
        QTest::newRow("element kind")
            << with({{u"added_files"_s, u"[1]"_s}}) << u"added_files[0] must be an object."_s;
        QTest::newRow("element key") << with(
                                            {{u"added_files"_s, u"[{\"relative_path\": \"a\", \"x\": 1}]"_s}})
                                     << u"Unknown field(s) in added_files[0]: x"_s;
        // The entry lacks old_size_bytes, new_size_bytes and new_sha256. Only old_size_bytes is
        // named, so required fields are checked one at a time in a fixed order.
        QTest::newRow("modified required order")
            << with({{u"modified_files"_s, u"[{\"relative_path\": \"a\", \"old_sha256\": \"x\"}]"_s}})
            << u"modified_files[0] missing required field 'old_size_bytes'."_s;
        QTest::newRow("traversal")
            << with({{u"unchanged_files"_s, u"[%1]"_s.arg(file_json(u"../u.txt"_s, 1, 'a'))}})
            << u"unchanged_files[0].relative_path is invalid: Parent-directory traversal '..' "
               u"is not allowed in required paths."_s;
        // The letter 'A' gives a digest that is hex but upper-case, which the reader refuses.
        QTest::newRow("upper-case digest")
            << with({{u"unchanged_files"_s, u"[%1]"_s.arg(file_json(u"u.txt"_s, 1, 'A'))}})
            << u"unchanged_files[0].sha256 must be a lowercase 64-char hex digest."_s;
        // The message calls the field "new.size_bytes", not its JSON key "new_size_bytes".
        QTest::newRow("modified new size")
            << with({{u"modified_files"_s, u"[{\"relative_path\": \"m\", \"old_size_bytes\": 1, "
                                           u"\"new_size_bytes\": -1, \"old_sha256\": "
                                           u"\"%1\", \"new_sha256\": \"%1\"}]"_s.arg(digest('a'))}})
            << u"modified_files[0].new.size_bytes must be an integer >= 0."_s;
        // Same size and same digest on both sides means nothing changed, so the row cannot be a
        // modification.
        QTest::newRow("modified but identical")
            << with({{u"modified_files"_s, u"[{\"relative_path\": \"m\", \"old_size_bytes\": 1, "
                                           u"\"new_size_bytes\": 1, \"old_sha256\": "
                                           u"\"%1\", \"new_sha256\": \"%1\"}]"_s.arg(digest('a'))}})
            << u"modified_files[0] must represent a changed file; old and new values are identical."_s;
        // "./r" and "r" have the same path identity, so the rename points at itself.
        QTest::newRow("rename to itself")
            << with({{u"likely_renamed_files"_s, u"[{\"old_relative_path\": \"r\", \"new_relative_path\": "
                                                 u"\"./r\", \"size_bytes\": 1, \"sha256\": "
                                                 u"\"%1\"}]"_s.arg(digest('a'))}})
            << u"likely_renamed_files[0] old/new paths must differ under current path identity policy."_s;
        QTest::newRow("rename new path absolute")
            << with({{u"likely_renamed_files"_s, u"[{\"old_relative_path\": \"r\", \"new_relative_path\": "
                                                 u"\"/r\", \"size_bytes\": 1, \"sha256\": "
                                                 u"\"%1\"}]"_s.arg(digest('a'))}})
            << u"likely_renamed_files[0].new.relative_path is invalid: Absolute paths are not allowed; use "
               u"root-relative paths only."_s;
        // 500000 "0," items plus a final 0 make 500001 elements, one over the limit. The count is
        // refused before the elements are checked, even though they are numbers, not objects.
        QTest::newRow("too many entries")
            << with({{u"added_files"_s, u"["_s + QString(u"0,"_s).repeated(500000) + u"0]"_s}})
            << u"Field 'added_files' exceeds safe entry limit (500000)."_s;
        // The default record has one unchanged file and nothing removed or modified, so an old
        // total of 2 breaks the sum.
        QTest::newRow("old total off")
            << with({{u"old_total_files"_s, u"2"_s}})
            << u"old_total_files must equal removed + modified + unchanged counts (legacy "
               u"support also accepts + likely_renamed)."_s;
        // "u" and "./u" have one identity. Both totals are raised to 2 so that only the duplicate
        // rule can fail.
        QTest::newRow("duplicate in a list")
            << with({{u"unchanged_files"_s,
                      u"[%1, %2]"_s.arg(file_json(u"u"_s, 1, 'a'), file_json(u"./u"_s, 1, 'a'))},
                     {u"old_total_files"_s, u"2"_s},
                     {u"new_total_files"_s, u"2"_s}})
            << u"Duplicate path in unchanged_files under current path policy."_s;
        // The old total of 2 matches 1 removed plus 1 unchanged, and the status is CHANGED, so
        // only the category conflict remains.
        QTest::newRow("removed and unchanged")
            << with({{u"removed_files"_s, u"[%1]"_s.arg(file_json(u"u.txt"_s, 1, 'a'))},
                     {u"old_total_files"_s, u"2"_s},
                     {u"status"_s, u"\"CHANGED\""_s}})
            << u"Conflicting categories for path identity 'u.txt': REMOVED vs UNCHANGED."_s;
        // CHANGED with only unchanged files: the status must agree with the lists.
        QTest::newRow("status without changes")
            << with({{u"status"_s, u"\"CHANGED\""_s}}) << u"status does not match comparison categories."_s;
        // The rename's new path "s" is among the added files, but its old path "r" is not among
        // the removed files. The totals are consistent, so only that rule fails.
        QTest::newRow("rename not among removed")
            << with({{u"likely_renamed_files"_s, u"[{\"old_relative_path\": \"r\", \"new_relative_path\": "
                                                 u"\"s\", \"size_bytes\": 1, \"sha256\": "
                                                 u"\"%1\"}]"_s.arg(digest('a'))},
                     {u"added_files"_s, u"[%1]"_s.arg(file_json(u"s"_s, 1, 'a'))},
                     {u"new_total_files"_s, u"2"_s},
                     {u"status"_s, u"\"CHANGED\""_s}})
            << u"likely_renamed_files old paths must also appear in removed_files under current path policy."_s;
        // A rename with no matching removed or added entries is accepted once each total counts
        // it: old 2 = 1 unchanged + 1 renamed, and new 2 likewise.
        QTest::newRow("legacy partition")
            << with({{u"likely_renamed_files"_s, u"[{\"old_relative_path\": \"r\", \"new_relative_path\": "
                                                 u"\"s\", \"size_bytes\": 1, \"sha256\": "
                                                 u"\"%1\"}]"_s.arg(digest('a'))},
                     {u"old_total_files"_s, u"2"_s},
                     {u"new_total_files"_s, u"2"_s},
                     {u"status"_s, u"\"CHANGED\""_s}})
            << u"(no validation error)"_s;
    }

    void reader_refuses_bad_records() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(message_of([&] { comparison_from_json_text(text); }), message);
    }

    void byte_order_mark_and_size_limit() {
        // comparison_from_file_content reads raw bytes. A UTF-8 byte order mark is skipped, while
        // a leading 0xFF byte is invalid UTF-8 and the message names the given file.
        const QByteArray text = record_text({}).toUtf8();
        QCOMPARE(message_of([&] { comparison_from_file_content("\xEF\xBB\xBF" + text, u"c.json"_s); }),
                 u"(no validation error)"_s);
        QCOMPARE(message_of([&] { comparison_from_file_content("\xFF" + text, u"c.json"_s); }),
                 u"Comparison 'c.json' is not valid UTF-8 text."_s);
        // Padding with spaces keeps the JSON valid but one byte over COMPARISON_MAX_JSON_BYTES, so
        // only the size limit can refuse it.
        const QByteArray padded = text + QByteArray(COMPARISON_MAX_JSON_BYTES - text.size() + 1, ' ');
        QCOMPARE(message_of([&] { comparison_from_file_content(padded, u"c.json"_s); }),
                 u"Comparison JSON exceeds maximum supported size (12582912 bytes)."_s);
    }

    // Writing validates too. Each case breaks one rule of an otherwise valid sample: the status
    // contradicts the lists, a modified row is made equal to its old values, or keep.txt appears
    // as both unchanged and added. The new total is raised so only the conflict fails.
    void result_check_on_written_results() {
        ManifestComparisonResult result = sample();
        result.status = ComparisonStatus::IDENTICAL;
        QCOMPARE(message_of([&] { comparison_to_json_text(result); }),
                 u"status does not match comparison categories."_s);
        result = sample();
        result.modified_files.front().new_size_bytes = 3;
        result.modified_files.front().new_sha256 = result.modified_files.front().old_sha256;
        // comparison_to_dict applies the same check, with its own message for a modified row whose
        // values did not change.
        QCOMPARE(message_of([&] { comparison_to_dict(result); }),
                 u"modified_files contains an unchanged row."_s);
        result = sample();
        result.added_files.push_back({u"keep.txt"_s, 2, digest('b')});
        result.new_total_files += 1;
        QCOMPARE(message_of([&] { comparison_to_json_text(result); }),
                 u"Conflicting categories for path identity 'keep.txt': UNCHANGED vs ADDED."_s);
    }

    void save_and_load() {
        TempTree tree;
        tree.make_dir(u"old"_s);
        tree.make_dir(u"new"_s);
        const ManifestComparisonResult result = sample();
        const std::vector<QString> roots = {tree.path(u"old"_s), tree.path(u"new"_s)};
        const QString destination = tree.path(u"comparison.json"_s);
        // The saved file must hold exactly the text comparison_to_json_text gives and must load
        // back equal.
        save_comparison(result, destination, false, roots);
        QCOMPARE(load_comparison(destination), result);
        QCOMPARE(QString::fromUtf8(tree.read_file(u"comparison.json"_s)), comparison_to_json_text(result));

        const auto io_message = [&](const QString& path) {
            try {
                save_comparison(result, path, true, roots);
            } catch (const ComparisonIOError& error) {
                return error.message();
            }
            return QString();
        };
        // With roots passed, a destination equal to one root, or lying inside one, is refused with
        // an IO error.
        QCOMPARE(io_message(tree.path(u"new"_s)),
                 u"Comparison destination cannot be a protected source root path."_s);
        QCOMPARE(io_message(tree.path(u"new/c.json"_s)),
                 u"Comparison destination cannot be inside a protected source root path."_s);
        // A package name of COMPARISON_MAX_JSON_BYTES characters pushes the text over the limit.
        // This is a validation error, and no file is left behind.
        ManifestComparisonResult huge = result;
        huge.old_package_name = QString(COMPARISON_MAX_JSON_BYTES, u'n');
        QCOMPARE(message_of([&] { save_comparison(huge, tree.path(u"huge.json"_s)); }),
                 u"Comparison JSON exceeds maximum supported size (12582912 bytes)."_s);
        QVERIFY(!tree.exists(u"huge.json"_s));
        try {
            load_comparison(tree.path(u"nothing.json"_s));
            QFAIL("loaded a missing file");
        } catch (const ComparisonIOError& error) {
            // The read error names the path and includes the system's text for ENOENT.
            QCOMPARE(error.message(), u"Unable to read comparison '%1': %2"_s.arg(
                                          tree.path(u"nothing.json"_s), os_error_text(ENOENT)));
        }
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::ComparisonRecordTest)
#include "test_comparison_record.moc"
