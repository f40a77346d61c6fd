/*
 * Tests the profile reader through three entry points: parsing raw JSON bytes, validating an
 * already built JsonValue, and loading a file from disk. Most slots are data-driven: each row
 * pairs one document with the exact ProfileValidationError text expected, and reader_message turns
 * a thrown error into that text, or into an empty string when the document is accepted. Many rows
 * feed two faults at once so that the expected message pins down which check runs first, including
 * unknown keys before type checks, size before syntax, and UTF-8 before size. The
 * anonymous-namespace helpers build the documents from small fragments so each row differs from a
 * valid profile in one place.
 */
#include "fixtures/temp_tree.h"
#include "profiles/profile_format.h"

#include <QTest>

#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

// Declared before the JSON fixtures: moc mis-parses their raw string literals.
class TestProfileReader : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls each slot ending in _data first to fill a row table, then runs the slot of the
    // same name without the suffix once per row, fetching the columns with QFETCH.
    void top_level_messages_data();
    void top_level_messages();
    void rule_messages_data();
    void rule_messages();
    void parse_messages_data();
    void parse_messages();
    void syntax_errors_name_the_problem();
    void accepted_documents_data();
    void accepted_documents();
    void stored_values_and_defaults();
    void null_rules_count_as_absent();
    void disabled_rules_skip_cross_checks();
    void dict_route_validates_the_same();
    void load_reports_file_problems();
    void load_reports_invalid_utf8_data();
    void load_reports_invalid_utf8();
    void load_judges_utf8_before_size();
};

using namespace norvale;

namespace {

// Wraps a rules body in a profile whose other members are valid (version 1, id p1, name Test), so
// a row can only fail inside the rules; an empty argument gives a minimal document the reader
// accepts.
QByteArray with_rules(const QByteArray& rules) {
    return R"({"schema_version": 1, "profile_id": "p1", "name": "Test", "rules": {)" + rules + "}}";
}

// Quotes the key and adds a colon, so with_rule("empty_file", "{}") yields a profile whose rules
// are exactly "empty_file": {}.
QByteArray with_rule(const QByteArray& key, const QByteArray& body) {
    return with_rules('"' + key + R"(": )" + body);
}

// Adds only the braces; the caller supplies every top-level member, which lets rows drop, reorder
// or mistype required fields.
QByteArray with_top(const QByteArray& members) {
    return "{" + members + "}";
}

// A JSON string literal holding `count` copies of `unit` (already JSON-escaped).
QByteArray repeated_literal(const QByteArray& unit, int count) {
    // The count is in copies of the unit, not bytes: a one-byte unit repeated 8193 times gives a
    // string of 8193 characters, one past the 8192-character limit the messages name.
    return '"' + unit.repeated(count) + '"';
}

// A JSON array of `count` different path strings.
QByteArray distinct_paths(int count) {
    // Items are p0, p1, p2 and so on, all different, so a long list trips only the count limit and
    // never the duplicate check.
    QByteArray array = "[";
    for (int i = 0; i < count; ++i) {
        // A comma goes before every item except the first; a count of 3 gives ["p0","p1","p2"].
        array += (i > 0 ? ",\"p" : "\"p") + QByteArray::number(i) + '"';
    }
    // A count of 0 leaves an empty array.
    return array + "]";
}

// Depth 2 gives [[]]. Placed inside with_top, the enclosing object adds one more level, so
// nested_arrays(n) there reaches n + 1 levels.
QByteArray nested_arrays(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Other exception types are not caught and fail the running test. An empty return means
// acceptance, which is what accepted_documents and the cross-check test compare against.
QString reader_message(const QByteArray& json) {
    try {
        // Runs the whole parse and validation; the returned profile is discarded because only the
        // message matters here.
        profile_from_json_bytes(json);
    } catch (const ProfileValidationError& error) {
        return error.message();
    }
    return {};
}

} // namespace

// Rows cover the root shape, unknown top-level keys, schema_version, profile_id, name, the
// optional text fields, the rules member and the two min/max cross-checks.
void TestProfileReader::top_level_messages_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    // Holds the other three required members, so every version row differs from a valid profile
    // only in schema_version.
    const QByteArray tail = R"("profile_id": "p1", "name": "Test", "rules": {})";
    const QString not_integer = u"Field 'schema_version' must be an integer."_s;
    QTest::newRow("root is an array") << QByteArray("[]") << u"Profile JSON root must be an object."_s;
    QTest::newRow("root is a string") << QByteArray(R"("x")") << u"Profile JSON root must be an object."_s;
    // Unknown keys are listed sorted by code point, not by document order: "Alpha" (capital A)
    // sorts before "zeta", and "é" comes last. The known key schema_version is left out.
    QTest::newRow("unknown keys in code-point order")
        << with_top(R"("zeta": 1, "schema_version": 1, "Alpha": 2, "é": 3, )" + tail)
        << u"Unknown field(s) in profile: Alpha, zeta, é"_s;
    // schema_version is the text "1" here, which alone would give the not-integer message; the
    // unknown-key message wins, so that check runs first.
    QTest::newRow("unknown keys before a bad version")
        << with_top(R"("schema_version": "1", "extra": 0, )" + tail)
        << u"Unknown field(s) in profile: extra"_s;
    QTest::newRow("version missing") << with_top(tail) << u"Missing required field 'schema_version'."_s;
    // Both 1.0 and 1e0 have the value one, yet both are rejected, so the reader judges the number
    // as written and not only its value.
    QTest::newRow("version 1.0") << with_top(R"("schema_version": 1.0, )" + tail) << not_integer;
    QTest::newRow("version 1e0") << with_top(R"("schema_version": 1e0, )" + tail) << not_integer;
    QTest::newRow("version true") << with_top(R"("schema_version": true, )" + tail) << not_integer;
    QTest::newRow("version text") << with_top(R"("schema_version": "1", )" + tail) << not_integer;
    QTest::newRow("version null") << with_top(R"("schema_version": null, )" + tail) << not_integer;
    // Twenty digits exceed any 64-bit integer, so this is reported as not an integer rather than
    // as an unsupported version.
    QTest::newRow("version beyond 64 bits")
        << with_top(R"("schema_version": 99999999999999999999, )" + tail) << not_integer;
    // Only versions above 1 are called future; 0 and negatives get the plain unsupported message
    // with the number printed as given.
    QTest::newRow("future version") << with_top(R"("schema_version": 2, )" + tail)
                                    << u"Unsupported future schema_version 2; supported version is 1."_s;
    QTest::newRow("version 0") << with_top(R"("schema_version": 0, )" + tail)
                               << u"Unsupported schema_version 0; supported version is 1."_s;
    QTest::newRow("negative version") << with_top(R"("schema_version": -3, )" + tail)
                                      << u"Unsupported schema_version -3; supported version is 1."_s;

    const QByteArray version = R"("schema_version": 1, )";
    // The pattern allows one leading letter or digit and up to 127 more characters, so 128 is the
    // longest accepted id; accepted_documents checks 128 and the 129 row below fails.
    const QString bad_id = u"Field 'profile_id' must match pattern ^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$"_s;
    const auto with_id = [&version](const QByteArray& id) {
        return with_top(version + R"("profile_id": )" + id + R"(, "name": "Test", "rules": {})");
    };
    QTest::newRow("id missing") << with_top(version + R"("name": "Test", "rules": {})")
                                << u"Missing or invalid required string field 'profile_id'."_s;
    QTest::newRow("id number") << with_id("5") << u"Missing or invalid required string field 'profile_id'."_s;
    QTest::newRow("id null") << with_id("null")
                             << u"Missing or invalid required string field 'profile_id'."_s;
    // A tab and spaces give the blank message, not the pattern message, so blankness is judged
    // before the pattern.
    QTest::newRow("id blank") << with_id(R"(" \t ")") << u"Field 'profile_id' must not be blank."_s;
    QTest::newRow("id with NUL") << with_id(R"("a\u0000b")")
                                 << u"Field 'profile_id' must not contain null characters."_s;
    // 8193 characters would also break the 128-character pattern, but the length message wins, as
    // the row name states.
    QTest::newRow("id of 8193 characters, length before pattern")
        << with_id(repeated_literal("a", 8193))
        << u"Field 'profile_id' exceeds maximum supported length (8192 characters)."_s;
    QTest::newRow("id of 129 characters") << with_id(repeated_literal("a", 129)) << bad_id;
    QTest::newRow("id with leading dot") << with_id(R"(".abc")") << bad_id;
    QTest::newRow("id with a blank inside") << with_id(R"("a b")") << bad_id;
    // The line feed sits after an otherwise valid id and still fails the pattern, so the whole
    // string must match.
    QTest::newRow("id with a trailing line feed") << with_id(R"("abc\n")") << bad_id;
    // The pattern's classes are ASCII only, so an accented letter fails.
    QTest::newRow("id with a non-ASCII letter") << with_id(R"("café")") << bad_id;

    const auto with_name = [&version](const QByteArray& name) {
        return with_top(version + R"("profile_id": "p1", "name": )" + name + R"(, "rules": {})");
    };
    QTest::newRow("name missing") << with_top(version + R"("profile_id": "p1", "rules": {})")
                                  << u"Missing or invalid required string field 'name'."_s;
    QTest::newRow("name list") << with_name("[]") << u"Missing or invalid required string field 'name'."_s;
    QTest::newRow("name blank") << with_name(R"("   ")") << u"Field 'name' must not be blank."_s;
    QTest::newRow("name too long") << with_name(repeated_literal("n", 8193))
                                   << u"Field 'name' exceeds maximum supported length (8192 characters)."_s;

    // Ends with a comma and space so rows can append members; chopped(2) below removes exactly
    // those two bytes to close the object without rules.
    const QByteArray head = R"("schema_version": 1, "profile_id": "p1", "name": "Test", )";
    QTest::newRow("description number") << with_top(head + R"("description": 5, "rules": {})")
                                        << u"Field 'description' must be a string or null."_s;
    QTest::newRow("description NUL") << with_top(head + R"("description": "\u0000", "rules": {})")
                                     << u"Field 'description' must not contain null characters."_s;
    QTest::newRow("created_utc object") << with_top(head + R"("created_utc": {}, "rules": {})")
                                        << u"Field 'created_utc' must be a string or null."_s;
    QTest::newRow("modified_utc too long")
        << with_top(head + R"("modified_utc": )" + repeated_literal("1", 8193) + R"(, "rules": {})")
        << u"Field 'modified_utc' exceeds maximum supported length (8192 characters)."_s;
    // created_utc comes first in the document, yet the description error is reported, so the
    // optional texts are checked in a fixed order, not document order.
    QTest::newRow("description checked before created_utc")
        << with_top(head + R"("created_utc": 1, "description": 2, "rules": {})")
        << u"Field 'description' must be a string or null."_s;
    // Missing rules and a rules value that is null or an array give two different messages.
    QTest::newRow("rules missing") << with_top(head.chopped(2)) << u"Missing required field 'rules'."_s;
    QTest::newRow("rules null") << with_top(head + R"("rules": null)")
                                << u"Field 'rules' must be an object."_s;
    QTest::newRow("rules array") << with_top(head + R"("rules": [])")
                                 << u"Field 'rules' must be an object."_s;
    // Rule keys match case-exactly and in full: "Empty_file" and "required_file" are both unknown,
    // and capital E sorts before r.
    QTest::newRow("unknown rule keys") << with_rules(R"("required_file": {}, "Empty_file": null)")
                                       << u"Unknown field(s) in rules: Empty_file, required_file"_s;
    // Min 10 above max 5 with both enabled; disabled_rules_skip_cross_checks shows that the same
    // numbers pass once either rule is disabled.
    QTest::newRow("minimum size above maximum")
        << with_rules(R"("max_file_size": {"size_bytes": 5}, "min_file_size": {"size_bytes": 10})")
        << u"The minimum file size cannot exceed the maximum when both checks are enabled. Adjust one of the "
           u"limits or disable one check."_s;
    // The split literals join into the same sentence as the size message, with "file count" in
    // place of "file size".
    QTest::newRow("minimum count above maximum")
        << with_rules(R"("min_total_file_count": {"value": 3}, "max_total_file_count": {"value": 2})")
        << u"The minimum file count cannot exceed the maximum when both checks are enabled. Adjust one of "
           u"the "
           u"limits or disable one check."_s;
    // Both cross-checks fail here; the size message wins regardless of document order.
    QTest::newRow("size cross-check before count cross-check")
        << with_rules(R"("min_total_file_count": {"value": 3}, "max_total_file_count": {"value": 2},)"
                      R"("min_file_size": {"size_bytes": 10}, "max_file_size": {"size_bytes": 5})")
        << u"The minimum file size cannot exceed the maximum when both checks are enabled. Adjust one of the "
           u"limits or disable one check."_s;
}

void TestProfileReader::top_level_messages() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QCOMPARE(reader_message(json), message);
}

// Rows cover rule shape and unknown keys, then each rule family in turn, with many rows pairing
// two faults to show the order in which a rule's fields are read.
void TestProfileReader::rule_messages_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    QTest::newRow("rule is an array")
        << with_rule("required_files", "[]") << u"rules.required_files must be an object."_s;
    QTest::newRow("rule is false") << with_rule("empty_file", "false")
                                   << u"rules.empty_file must be an object."_s;
    // "enabled" is a string here, which would fail, but the unknown keys are reported first,
    // sorted with "Beta" before "size".
    QTest::newRow("unknown key inside a rule")
        << with_rule("empty_file", R"({"enabled": "x", "size": 1, "Beta": 2})")
        << u"Unknown field(s) in rules.empty_file: Beta, size"_s;
    QTest::newRow("enabled not a boolean")
        << with_rule("empty_file", R"({"enabled": 1})") << u"Field 'enabled' must be a boolean."_s;
    // A null enabled is rejected rather than treated as the default.
    QTest::newRow("enabled null") << with_rule("empty_file", R"({"enabled": null})")
                                  << u"Field 'enabled' must be a boolean."_s;
    // duplicate_content comes first in the document with a bad chunk_size, but the
    // required_folders error is reported, so rules are validated in a fixed order that puts
    // required_folders first.
    QTest::newRow("first failing rule in fixed order wins")
        << with_rules(R"("duplicate_content": {"chunk_size": 0}, "required_folders": {"paths": 1})")
        << u"rules.required_folders.paths must be an array of strings."_s;

    // Required paths.
    QTest::newRow("paths missing") << with_rule("required_files", R"({"enabled": true})")
                                   << u"rules.required_files.paths must be an array of strings."_s;
    // A single string where an array is expected gets the "array of strings" message; an array
    // holding a non-string gets the different "only strings" message.
    QTest::newRow("paths text") << with_rule("required_files", R"({"paths": "a.txt"})")
                                << u"rules.required_files.paths must be an array of strings."_s;
    QTest::newRow("paths with a number") << with_rule("required_folders", R"({"paths": ["a", 1]})")
                                         << u"rules.required_folders.paths must contain only strings."_s;
    // Errors on list items use the field name with [] appended instead of an index.
    QTest::newRow("path with NUL")
        << with_rule("required_files", R"({"paths": ["a\u0000"]})")
        << u"Field 'rules.required_files.paths[]' must not contain null characters."_s;
    QTest::newRow("path too long")
        << with_rule("required_files", R"({"paths": [)" + repeated_literal("p", 8193) + "]}")
        << u"Field 'rules.required_files.paths[]' exceeds maximum supported length (8192 characters)."_s;
    // 50000 copies of "a" plus "b" make 50001 items, one over the limit; the many duplicates are
    // not reported, so the count is checked first. The accepted row with exactly 50000 items
    // bounds the limit from below.
    QTest::newRow("too many paths")
        << with_rule("required_files", R"({"paths": [)" + QByteArray(R"("a",)").repeated(50000) + R"("b"]})")
        << u"rules.required_files.paths exceeds maximum supported length (50000)."_s;
    // The first path is fine; the message quotes the offending path and gives the reason.
    QTest::newRow("parent traversal") << with_rule("required_folders", R"({"paths": ["ok", "../x"]})")
                                      << u"rules.required_folders.paths contains invalid path '../x': "
                                         u"Parent-directory traversal '..' is not "
                                         u"allowed in required paths."_s;
    // The JSON escape yields one backslash, so the message shows C:\x; a drive path is rejected on
    // every platform.
    QTest::newRow("drive path as written")
        << with_rule("required_files", R"({"paths": ["C:\\x"]})")
        << u"rules.required_files.paths contains invalid path 'C:\\x': Absolute Windows drive paths are not "
           u"allowed; use root-relative paths only."_s;
    // JSON turns "docs\\a.txt" into docs\a.txt, which matches DOCS/A.TXT once slashes are unified
    // and case is folded; the later entry is named as written.
    QTest::newRow("duplicates by slash form and folding")
        << with_rule("required_files", R"({"paths": ["docs\\a.txt", "b", "DOCS/A.TXT"]})")
        << u"rules.required_files.paths contains duplicate entries: DOCS/A.TXT"_s;
    // case_sensitive does not change duplicate detection for paths: a.txt and A.TXT still collide.
    QTest::newRow("duplicates are folded even when case-sensitive")
        << with_rule("required_files", R"({"paths": ["a.txt", "A.TXT"], "case_sensitive": true})")
        << u"rules.required_files.paths contains duplicate entries: A.TXT"_s;
    // zed repeats Zed twice but is listed once; B repeats b; STRASSE folds to the same form as
    // straße. The list is sorted by folded form (b, strasse, zed) and shows each spelling as
    // written.
    QTest::newRow("later duplicates each once, in folded order")
        << with_rule("required_files", R"({"paths": ["Zed", "b", "zed", "B", "zed", "straße", "STRASSE"]})")
        << u"rules.required_files.paths contains duplicate entries: B, STRASSE, zed"_s;
    QTest::newRow("dot-slash forms are not duplicates")
        << with_rule("required_files", R"({"paths": ["./a", "a"], "x": 0})")
        << u"Unknown field(s) in rules.required_files: x"_s;
    // Both case_sensitive and the path are bad; the path error wins, so paths are read before
    // case_sensitive here, the reverse of the extension rules below.
    QTest::newRow("paths checked before case_sensitive")
        << with_rule("required_files", R"({"case_sensitive": 1, "paths": ["/abs"]})")
        << u"rules.required_files.paths contains invalid path '/abs': Absolute paths are not allowed; use "
           u"root-relative paths only."_s;
    // An empty paths array passes every path check, letting the case_sensitive type error surface.
    QTest::newRow("case_sensitive not a boolean")
        << with_rule("required_folders", R"({"case_sensitive": "no", "paths": []})")
        << u"Field 'case_sensitive' must be a boolean."_s;

    // Counts and sizes.
    QTest::newRow("count missing") << with_rule("min_total_file_count", "{}")
                                   << u"rules.min_total_file_count.value must be an integer."_s;
    // A boolean is not accepted as an integer, and neither is 2.5 in the next row.
    QTest::newRow("count boolean") << with_rule("min_total_file_count", R"({"value": true})")
                                   << u"rules.min_total_file_count.value must be an integer."_s;
    QTest::newRow("count fraction") << with_rule("max_total_file_count", R"({"value": 2.5})")
                                    << u"rules.max_total_file_count.value must be an integer."_s;
    QTest::newRow("count negative") << with_rule("max_total_file_count", R"({"value": -1})")
                                    << u"rules.max_total_file_count.value must be >= 0."_s;
    // -1 alone would fail the >= 0 check, but the enabled type error wins, so enabled is read
    // before value.
    QTest::newRow("count enabled read first")
        << with_rule("max_total_file_count", R"({"value": -1, "enabled": 0})")
        << u"Field 'enabled' must be a boolean."_s;
    QTest::newRow("size text") << with_rule("min_file_size", R"({"size_bytes": "10"})")
                               << u"rules.min_file_size.size_bytes must be an integer."_s;
    // This value fits an unsigned 64-bit integer but not a signed one, and is reported as not an
    // integer rather than out of range.
    QTest::newRow("size beyond 64 bits")
        << with_rule("max_file_size", R"({"size_bytes": 18446744073709551615})")
        << u"rules.max_file_size.size_bytes must be an integer."_s;
    QTest::newRow("size negative") << with_rule("min_file_size", R"({"size_bytes": -5})")
                                   << u"rules.min_file_size.size_bytes must be >= 0."_s;

    // Extensions.
    QTest::newRow("extensions missing")
        << with_rule("allowed_extensions", "{}")
        << u"rules.allowed_extensions.extensions must be an array of strings."_s;
    // Both fields are bad; the case_sensitive error wins, so extension rules read case_sensitive
    // before the list.
    QTest::newRow("case_sensitive read before extensions")
        << with_rule("forbidden_extensions", R"({"extensions": 5, "case_sensitive": 1})")
        << u"Field 'case_sensitive' must be a boolean."_s;
    QTest::newRow("extension null item")
        << with_rule("required_extensions", R"({"extensions": [null]})")
        << u"rules.required_extensions.extensions must contain only strings."_s;
    // An entry of spaces counts as blank, so entries are trimmed before this check.
    QTest::newRow("blank extension")
        << with_rule("allowed_extensions", R"({"extensions": ["pdf", "  "]})")
        << u"rules.allowed_extensions.extensions contains a blank extension entry."_s;
    // " . " trims to a lone dot, which is invalid; the message quotes the entry untrimmed.
    QTest::newRow("lone dot") << with_rule("allowed_extensions", R"({"extensions": [" . "]})")
                              << u"rules.allowed_extensions.extensions contains invalid extension ' . '."_s;
    QTest::newRow("double dot")
        << with_rule("forbidden_extensions", R"({"extensions": [".."]})")
        << u"rules.forbidden_extensions.extensions contains invalid extension '..'."_s;
    QTest::newRow("slash") << with_rule("required_extensions", R"({"extensions": ["tar/gz"]})")
                           << u"rules.required_extensions.extensions contains invalid extension 'tar/gz'."_s;
    QTest::newRow("backslash")
        << with_rule("required_extensions", R"({"extensions": [".a\\b"]})")
        << u"rules.required_extensions.extensions contains invalid extension '.a\\b'."_s;
    // pdf and .PDF both become .pdf once a dot is added and case is folded; the later entry is
    // named.
    QTest::newRow("duplicates folded")
        << with_rule("forbidden_extensions", R"({"extensions": ["pdf", ".PDF", "doc"]})")
        << u"rules.forbidden_extensions.extensions contains duplicate entries: .PDF"_s;
    // With case_sensitive true, .PDF no longer collides, but " .pdf" trims to the same .pdf as
    // "pdf" does, and the message names that normalised form.
    QTest::newRow("duplicates exact when case-sensitive")
        << with_rule("allowed_extensions",
                     R"({"extensions": ["pdf", ".PDF", " .pdf"], "case_sensitive": true})")
        << u"rules.allowed_extensions.extensions contains duplicate entries: .pdf"_s;

    // Filename validation.
    QTest::newRow("prohibited_characters read right after enabled")
        << with_rule("filename_validation", R"({"required_prefix": 3, "prohibited_characters": {}})")
        << u"rules.filename_validation.prohibited_characters must be an array of strings."_s;
    QTest::newRow("prohibited_characters null")
        << with_rule("filename_validation", R"({"prohibited_characters": null})")
        << u"rules.filename_validation.prohibited_characters must be an array of strings."_s;
    QTest::newRow("prohibited item NUL")
        << with_rule("filename_validation", R"({"prohibited_characters": ["\u0000"]})")
        << u"Field 'rules.filename_validation.prohibited_characters[]' must not contain null characters."_s;
    // Optional texts in this rule accept a string or null; the accepted row with a null
    // required_prefix covers the null case.
    QTest::newRow("prefix not text") << with_rule("filename_validation", R"({"required_prefix": 3})")
                                     << u"Field 'required_prefix' must be a string or null."_s;
    QTest::newRow("prefix too long")
        << with_rule("filename_validation", R"({"required_prefix": )" + repeated_literal("x", 8193) + "}")
        << u"Field 'required_prefix' exceeds maximum supported length (8192 characters)."_s;
    QTest::newRow("require_version text") << with_rule("filename_validation", R"({"require_version": "yes"})")
                                          << u"Field 'require_version' must be a boolean."_s;
    // version_min_digits must be an integer and null is refused, unlike max_filename_length, whose
    // message allows null.
    QTest::newRow("min digits null") << with_rule("filename_validation", R"({"version_min_digits": null})")
                                     << u"Field 'version_min_digits' must be an integer."_s;
    QTest::newRow("max length text") << with_rule("filename_validation", R"({"max_filename_length": "9"})")
                                     << u"Field 'max_filename_length' must be an integer or null."_s;
    QTest::newRow("date format number") << with_rule("filename_validation", R"({"required_date_format": 1})")
                                        << u"Field 'required_date_format' must be a string or null."_s;
    // case_sensitive and name_pattern_regex are mistyped too, yet version_regex is reported, so it
    // is read before both.
    QTest::newRow("keys read in order")
        << with_rule("filename_validation",
                     R"({"case_sensitive": 0, "name_pattern_regex": 1, "version_regex": 2})")
        << u"Field 'version_regex' must be a string or null."_s;
    // Once every field has the right type, a second validation step runs, and its messages carry
    // the "is invalid:" prefix.
    QTest::newRow("empty prefix")
        << with_rule("filename_validation", R"({"required_prefix": ""})")
        << u"rules.filename_validation is invalid: required_prefix must not be empty when provided."_s;
    QTest::newRow("version without regex or prefix")
        << with_rule("filename_validation", R"({"require_version": true})")
        << u"rules.filename_validation is invalid: Version requirement enabled, but no version_regex or "
           u"version_prefix is configured."_s;
    // enabled false does not skip this validation, in contrast to the min/max cross-checks.
    QTest::newRow("invalid while disabled")
        << with_rule("filename_validation", R"({"enabled": false, "max_filename_length": -1})")
        << u"rules.filename_validation is invalid: max_filename_length must be >= 0."_s;

    // Numbered sequence.
    const QByteArray sequence = R"({"prefix": "f_", "suffix": ".png", "start": 1, "end": 3)";
    // prefix and suffix are required strings with no null allowed, unlike the optional texts
    // elsewhere.
    QTest::newRow("sequence prefix missing")
        << with_rule("sequence_validation", R"({"suffix": "", "start": 0})")
        << u"rules.sequence_validation.prefix must be a string."_s;
    QTest::newRow("sequence suffix null")
        << with_rule("sequence_validation", R"({"prefix": "", "suffix": null})")
        << u"rules.sequence_validation.suffix must be a string."_s;
    QTest::newRow("sequence prefix NUL")
        << with_rule("sequence_validation", R"({"prefix": "\u0000", "suffix": ""})")
        << u"Field 'rules.sequence_validation.prefix' must not contain null characters."_s;
    // start and end are required integers; a text start or a missing end each fails on its own.
    QTest::newRow("sequence start text")
        << with_rule("sequence_validation", R"({"prefix": "", "suffix": "", "start": "1", "end": 2})")
        << u"rules.sequence_validation.start must be an integer."_s;
    QTest::newRow("sequence end missing")
        << with_rule("sequence_validation", R"({"prefix": "", "suffix": "", "start": 1})")
        << u"rules.sequence_validation.end must be an integer."_s;
    // The shared sequence fragment has no closing brace, so each row appends one more member and
    // the brace.
    QTest::newRow("padding null") << with_rule("sequence_validation",
                                               sequence + R"(, "zero_padding_width": null})")
                                  << u"Field 'zero_padding_width' must be an integer."_s;
    QTest::newRow("scope number") << with_rule("sequence_validation",
                                               sequence + R"(, "scope_relative_dir": 1})")
                                  << u"Field 'scope_relative_dir' must be a string or null."_s;
    QTest::newRow("sequence case flag")
        << with_rule("sequence_validation", sequence + R"(, "case_sensitive": 1})")
        << u"Field 'case_sensitive' must be a boolean."_s;
    // Start 5 above end 4 fails; equal values are accepted, as the 0-to-0 sequence in
    // stored_values_and_defaults shows.
    QTest::newRow("start after end")
        << with_rule("sequence_validation", R"({"prefix": "", "suffix": "", "start": 5, "end": 4})")
        << u"rules.sequence_validation is invalid: Sequence start must be less than or equal to sequence end."_s;
    // A scope of "." resolves to the current folder and is refused.
    QTest::newRow("scope of a single dot")
        << with_rule("sequence_validation", sequence + R"(, "scope_relative_dir": "."})")
        << u"rules.sequence_validation is invalid: Invalid sequence scope '.': Path is blank or resolves to "
           u"current directory."_s;

    // Duplicate content.
    QTest::newRow("chunk size zero") << with_rule("duplicate_content", R"({"chunk_size": 0})")
                                     << u"rules.duplicate_content.chunk_size must be > 0."_s;
    // Zero and negative chunk sizes share one message, so the bound is strictly positive.
    QTest::newRow("chunk size negative") << with_rule("duplicate_content", R"({"chunk_size": -1})")
                                         << u"rules.duplicate_content.chunk_size must be > 0."_s;
    // A text chunk size gets the generic integer message, not the range message.
    QTest::newRow("chunk size text") << with_rule("duplicate_content", R"({"chunk_size": "1"})")
                                     << u"Field 'chunk_size' must be an integer."_s;

    // Portable names.
    QTest::newRow("unknown target")
        << with_rule("portable_names", R"({"targets": ["windows", "amiga"]})")
        << u"rules.portable_names.targets has unknown target 'amiga'; use windows, "
           u"macos, linux or removable_media."_s;
    // An empty target list is refused separately from an unknown name.
    QTest::newRow("no target") << with_rule("portable_names", R"({"targets": []})")
                               << u"rules.portable_names.targets must name at least one target system."_s;
    QTest::newRow("target twice") << with_rule("portable_names", R"({"targets": ["linux", "linux"]})")
                                  << u"rules.portable_names.targets names 'linux' twice."_s;
    // The only text accepted for targets is "all"; any other word gets the shape message.
    QTest::newRow("targets some other word")
        << with_rule("portable_names", R"({"targets": "most"})")
        << u"rules.portable_names.targets must be \"all\" or an array of "
           u"target systems."_s;
    // The message gives the accepted range for the path length as 1 to 32767.
    QTest::newRow("path limit zero")
        << with_rule("portable_names", R"({"max_path_length": 0})")
        << u"rules.portable_names.max_path_length must be between 1 and 32767."_s;
    // The expected text is built from duplicate_content's unknown-key message with the rule name
    // swapped, so both rules must report unknown keys the same way. reader_message runs here,
    // while rows are built.
    QTest::newRow("portable unknown key")
        << with_rule("portable_names", R"({"nfc": true})")
        << reader_message(with_rule("duplicate_content", R"({"nfc": true})"))
               .replace(u"duplicate_content"_s, u"portable_names"_s);

    // Content types.
    QTest::newRow("types as a list") << with_rule("content_type", R"({"types": ["image/png"]})")
                                     << u"rules.content_type.types must be an object of extensions and their "
                                        u"media types."_s;
    // Map keys are validated as extensions, so a bare dot fails as it does in the extension lists.
    QTest::newRow("types for a bare dot") << with_rule("content_type", R"({"types": {".": ["image/png"]}})")
                                          << u"rules.content_type.types contains invalid extension '.'."_s;
    // .pdf and PDF normalise to the same extension; the message names the normalised form.
    QTest::newRow("extension twice once normalised")
        << with_rule("content_type",
                     R"({"types": {".pdf": ["application/pdf"], "PDF": ["application/pdf"]}})")
        << u"rules.content_type.types names '.pdf' twice."_s;
    QTest::newRow("no media type")
        << with_rule("content_type", R"({"types": {".pdf": []}})")
        << u"rules.content_type.types['.pdf'] must be a non-empty array of media types."_s;
    QTest::newRow("media type not a text")
        << with_rule("content_type", R"({"types": {".pdf": [1]}})")
        << u"rules.content_type.types['.pdf'] must contain only strings."_s;
    QTest::newRow("not a media type")
        << with_rule("content_type", R"({"types": {".pdf": ["pdf"]}})")
        << u"rules.content_type.types['.pdf'] has 'pdf', which is not a media type such as \"image/png\" or "
           u"\"image/*\"."_s;
    // Media types are compared lower-cased, so the second entry repeats the first.
    QTest::newRow("media type twice once lower-cased")
        << with_rule("content_type", R"({"types": {".pdf": ["application/pdf", "Application/PDF"]}})")
        << u"rules.content_type.types['.pdf'] names 'application/pdf' twice."_s;
    // With builtin_types false and no types map, the rule would have nothing to check and is
    // refused.
    QTest::newRow("nothing left to check")
        << with_rule("content_type", R"({"builtin_types": false})")
        << u"rules.content_type.types must name at least one extension when "
           u"builtin_types is false."_s;
    QTest::newRow("flag executables text") << with_rule("content_type", R"({"flag_executables": "yes"})")
                                           << u"Field 'flag_executables' must be a boolean."_s;
    // Same construction as the portable_names row: unknown keys here must be reported the way
    // duplicate_content reports them.
    QTest::newRow("content type unknown key")
        << with_rule("content_type", R"({"type": {}})")
        << reader_message(with_rule("duplicate_content", R"({"type": {}})"))
               .replace(u"duplicate_content"_s, u"content_type"_s);
}

void TestProfileReader::rule_messages() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QCOMPARE(reader_message(json), message);
}

// These faults are caught while parsing, before any schema check, and all carry the "Malformed
// JSON: " prefix except the depth and size limits.
void TestProfileReader::parse_messages_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    // enabled appears three times and b twice; each duplicate key is named once, sorted, so the
    // list is "b, enabled".
    QTest::newRow("duplicate keys inside a rule, sorted, each once")
        << with_rule("empty_file", R"({"enabled": true, "enabled": false, "b": 1, "b": 2, "enabled": true})")
        << u"Malformed JSON: duplicate key(s): b, enabled"_s;
    // Duplicates are reported even for unknown keys, and before the unknown-key check.
    QTest::newRow("duplicate unknown key at the top")
        << QByteArray(R"({"x": 1, "x": 2, "schema_version": 1})") << u"Malformed JSON: duplicate key(s): x"_s;
    QTest::newRow("duplicate schema_version") << QByteArray(R"({"schema_version": 1, "schema_version": 1})")
                                              << u"Malformed JSON: duplicate key(s): schema_version"_s;
    QTest::newRow("NaN") << with_rule("min_file_size", R"({"size_bytes": NaN})")
                         << u"Malformed JSON: non-finite numeric literal 'NaN' is not allowed"_s;
    QTest::newRow("Infinity") << with_rule("min_file_size", R"({"size_bytes": Infinity})")
                              << u"Malformed JSON: non-finite numeric literal 'Infinity' is not allowed"_s;
    // Even with an array root, the non-finite literal is reported before the root-object check.
    QTest::newRow("-Infinity") << QByteArray(R"([-Infinity])")
                               << u"Malformed JSON: non-finite numeric literal '-Infinity' is not allowed"_s;
    // 64 arrays inside the top object make 65 levels, one over the limit, and the depth check
    // fires before the unknown key is seen; the next row's 63 arrays make 64 levels and reach the
    // schema checks.
    QTest::newRow("depth 65 before schema checks")
        << with_top(R"("unknown": )" + nested_arrays(64))
        << u"Profile JSON nesting exceeds maximum supported depth (64)."_s;
    QTest::newRow("depth 64 reaches the schema checks")
        << with_top(R"("unknown": )" + nested_arrays(63)) << u"Unknown field(s) in profile: unknown"_s;
    // 5000 levels exceed the parser's own limit, which gives a different message from the depth
    // check.
    QTest::newRow("deeper than the parser follows")
        << nested_arrays(5000) << u"Malformed JSON: payload nesting is too deep."_s;

    // The size limit counts UTF-8 bytes, a leading byte-order mark included.
    const QByteArray valid = with_rules({});
    // Pads a valid document with spaces to exactly one byte over MAX_PROFILE_JSON_BYTES, so only
    // the size can fail.
    const QByteArray padded = valid + QByteArray(MAX_PROFILE_JSON_BYTES - valid.size() + 1, ' ');
    // The expected text states the limit as 4194304 bytes.
    const QString too_large = u"Profile JSON exceeds maximum supported size (4194304 bytes)."_s;
    QTest::newRow("one byte over the limit") << padded << too_large;
    // The three byte-order-mark bytes replace the last three spaces, keeping the total at limit +
    // 1; the error shows the mark is counted rather than stripped first.
    QTest::newRow("byte-order mark counts") << "\xEF\xBB\xBF" + padded.chopped(3) << too_large;
    // Limit + 1 opening braces would also be malformed, but the size message wins, so size is
    // judged before parsing.
    QTest::newRow("oversize garbage is judged by size first")
        << QByteArray(MAX_PROFILE_JSON_BYTES + 1, '{') << too_large;
}

void TestProfileReader::parse_messages() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QCOMPARE(reader_message(json), message);
}

// Covers a trailing comma, an unclosed object, trailing text, a doubled byte-order mark and an
// empty document; the exact parser wording is not pinned.
void TestProfileReader::syntax_errors_name_the_problem() {
    const QList<QByteArray> broken{
        R"({"schema_version": 1,})",
        R"({"schema_version": 1)",
        R"({"schema_version": 1} trailing)",
        "\xEF\xBB\xBF\xEF\xBB\xBF{}",
        "",
    };
    for (const QByteArray& json : broken) {
        const QString message = reader_message(json);
        // The prefix "Malformed JSON: " is 16 characters, so a length above 20 requires a few
        // characters of detail after it.
        QVERIFY2(message.startsWith(u"Malformed JSON: "_s) && message.size() > 20, qPrintable(message));
    }
}

// Each row must parse and validate without error.
void TestProfileReader::accepted_documents_data() {
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("empty rules") << with_rules({});
    QTest::newRow("leading byte-order mark") << "\xEF\xBB\xBF" + with_rules({});
    // Pads with newlines to exactly MAX_PROFILE_JSON_BYTES, the largest size accepted.
    QTest::newRow("exactly at the size limit")
        << with_rules({}) + QByteArray(MAX_PROFILE_JSON_BYTES - with_rules({}).size(), '\n');
    QTest::newRow("id of 128 characters")
        << with_top(R"("schema_version": 1, "profile_id": )" + repeated_literal("a", 128) +
                    R"(, "name": "n", "rules": {})");
    QTest::newRow("id with dots, underscores and hyphens")
        << with_top(R"("schema_version": 1, "profile_id": "9a._-b", "name": "n", "rules": {})");
    QTest::newRow("name of 8192 characters")
        << with_top(R"("schema_version": 1, "profile_id": "p", "name": )" + repeated_literal("n", 8192) +
                    R"(, "rules": {})");
    // Each unit is one character beyond U+FFFF: four UTF-8 bytes and two UTF-16 units. 8192 of
    // them are accepted, so the 8192 limit counts characters, not UTF-16 units or bytes.
    QTest::newRow("8192 characters beyond U+FFFF")
        << with_top(R"("schema_version": 1, "profile_id": "p", "name": )" +
                    repeated_literal("\xF0\x9F\x98\x80", 8192) + R"(, "rules": {})");
    // Exactly at the 50000-item limit, with distinct items so no duplicate is found.
    QTest::newRow("50000 list items")
        << with_rule("required_files", R"({"paths": )" + distinct_paths(50000) + "}");
    // null is accepted for description, both timestamps, required_prefix and max_filename_length.
    QTest::newRow("nulls for optional texts")
        << with_top(R"("schema_version": 1, "profile_id": "p", "name": "n", "description": null,)"
                    R"( "created_utc": null, "modified_utc": null, "rules": {"filename_validation":)"
                    R"( {"required_prefix": null, "max_filename_length": null}})");
}

void TestProfileReader::accepted_documents() {
    QFETCH(QByteArray, json);
    QCOMPARE(reader_message(json), QString());
}

// Shows what the reader stores: values as written where the schema keeps them, and defaults for
// omitted fields.
void TestProfileReader::stored_values_and_defaults() {
    const PackageProfile profile = profile_from_json_bytes(with_rules(
        R"("required_files": {"paths": ["docs\\a.txt", "./b//c.txt "]},)"
        R"("allowed_extensions": {"extensions": ["pdf", " .TXT ", "tar.gz"]},)"
        R"("filename_validation": {}, "sequence_validation": {"prefix": "", "suffix": "", "start": 0, "end": 0},)"
        R"("duplicate_content": {}, "empty_file": {})"));

    QCOMPARE(profile.schema_version, 1);
    QCOMPARE(profile.description, std::nullopt);
    QVERIFY(profile.rules.required_files);
    // Paths keep their backslash, "./", doubled slash and trailing space; the slash and case
    // normalisation is used only for checking.
    QCOMPARE(profile.rules.required_files->paths, (QStringList{u"docs\\a.txt"_s, u"./b//c.txt "_s}));
    QCOMPARE(profile.rules.required_files->enabled, true);
    QCOMPARE(profile.rules.required_files->case_sensitive, false);
    // Extensions are stored trimmed with a leading dot added and case kept: " .TXT " becomes .TXT
    // and tar.gz becomes .tar.gz.
    QCOMPARE(profile.rules.allowed_extensions->extensions, (QStringList{u".pdf"_s, u".TXT"_s, u".tar.gz"_s}));
    // An empty rule object equals a default-constructed rule, so every omitted field takes its
    // default.
    QCOMPARE(*profile.rules.filename_validation, FilenameValidationProfileRule{});
    QCOMPARE(profile.rules.filename_validation->version_min_digits, 1);
    // The sequence fields given here (empty prefix and suffix, start 0, end 0) compare equal to a
    // default-constructed rule.
    QCOMPARE(*profile.rules.sequence_validation, SequenceValidationProfileRule{});
    // An omitted chunk_size defaults to 1048576.
    QCOMPARE(profile.rules.duplicate_content->chunk_size, 1048576);
    // A rule given as an empty object is present and enabled by default; rules not named stay
    // empty optionals.
    QVERIFY(profile.rules.empty_file);
    QVERIFY(!profile.rules.required_folders);
    QVERIFY(!profile.rules.min_file_size);
}

// A null rule is the same as an absent one: the rules equal the defaults, and writing the profile
// back omits the key.
void TestProfileReader::null_rules_count_as_absent() {
    const PackageProfile profile =
        profile_from_json_bytes(with_rules(R"("required_files": null, "duplicate_content": null)"));
    QCOMPARE(profile.rules, ProfileRules{});
    QVERIFY(!profile_to_json_text(profile).contains(u"required_files"_s));
}

// Each document breaks a min/max pair, but one side is disabled, so the cross-check is skipped and
// the document is accepted.
void TestProfileReader::disabled_rules_skip_cross_checks() {
    for (
        const QByteArray& rules :
        {QByteArray(
             R"("min_file_size": {"size_bytes": 10, "enabled": false}, "max_file_size": {"size_bytes": 5})"),
         QByteArray(
             R"("min_file_size": {"size_bytes": 10}, "max_file_size": {"size_bytes": 5, "enabled": false})"),
         QByteArray(
             R"("min_total_file_count": {"value": 9}, "max_total_file_count": {"value": 1, "enabled": false})")}) {
        QCOMPARE(reader_message(with_rules(rules)), QString());
    }
}

// profile_from_dict applies the same validation to a parsed JsonValue as the byte route does.
void TestProfileReader::dict_route_validates_the_same() {
    JsonValue value = JsonValue::parse(with_rule("max_file_size", R"({"size_bytes": 5})").toStdString());
    QCOMPARE(profile_from_dict(value).rules.max_file_size->size_bytes, 5);

    // Values built in memory may hold numbers no document can: an unsigned above the signed range.
    for (const JsonValue& size : {JsonValue(std::numeric_limits<std::uint64_t>::max()), JsonValue(5.0)}) {
        // The same value is reused; each pass replaces size_bytes in place before validating
        // again.
        value["rules"]["max_file_size"]["size_bytes"] = size;
        try {
            profile_from_dict(value);
            QFAIL("a value that is no 64-bit integer was accepted");
        } catch (const ProfileValidationError& error) {
            QCOMPARE(error.message(), u"rules.max_file_size.size_bytes must be an integer."_s);
        }
    }
}

// File problems raise ProfileIOError, distinct from the ProfileValidationError used for content.
void TestProfileReader::load_reports_file_problems() {
    test::TempTree tree;
    const QString missing = tree.path(u"missing.json"_s);
    try {
        load_profile(missing);
        QFAIL("a missing file loaded");
    } catch (const ProfileIOError& error) {
        QVERIFY2(error.message().startsWith(u"Unable to read profile file '"_s + missing + u"': "_s),
                 qPrintable(error.message()));
        // The fixed text around the path, "Unable to read profile file '" and "': ", is 32
        // characters, so a longer message must carry at least some reason.
        QVERIFY(error.message().size() > missing.size() + 32);
    }
    // A folder whose name ends in .json cannot be read as a file and fails the same way.
    const QString folder = tree.make_dir(u"folder.json"_s);
    QVERIFY_THROWS_EXCEPTION(ProfileIOError, load_profile(folder));

    // A file starting with a byte-order mark loads like the byte route's accepted row.
    const QString path = tree.write_file(u"p.json"_s, "\xEF\xBB\xBF" + with_rule("empty_file", "{}"));
    QVERIFY(load_profile(path).rules.empty_file);
}

// Each row holds one malformed sequence of the kind its name says. The {"name": ...} rows are not
// valid profiles, so the UTF-8 message shows the encoding is checked before JSON.
void TestProfileReader::load_reports_invalid_utf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray valid = with_rules({});
    QTest::newRow("stray continuation byte") << valid.left(10) + "\x80" + valid.mid(10);
    QTest::newRow("overlong slash") << QByteArray(R"({"name": ")") + "\xC0\xAF" + "\"}";
    QTest::newRow("encoded surrogate") << QByteArray(R"({"name": ")") + "\xED\xA0\x80" + "\"}";
    QTest::newRow("above U+10FFFF") << QByteArray(R"({"name": ")") + "\xF4\x90\x80\x80" + "\"}";
    QTest::newRow("truncated at the end") << valid + "\xE2\x82";
    // A single accented byte as an older single-byte encoding would write it.
    QTest::newRow("Latin-1 text") << QByteArray(R"({"name": "caf)") + "\xE9" + "\"}";
}

void TestProfileReader::load_reports_invalid_utf8() {
    QFETCH(QByteArray, bytes);
    test::TempTree tree;
    const QString path = tree.write_file(u"p.json"_s, bytes);
    try {
        load_profile(path);
        QFAIL("invalid UTF-8 loaded");
    } catch (const ProfileValidationError& error) {
        // The message names the file path, unlike the byte route's messages.
        QCOMPARE(error.message(), u"Profile file '"_s + path + u"' is not valid UTF-8 text."_s);
    }
}

// Shows that a file is decoded in full before the size limit applies.
void TestProfileReader::load_judges_utf8_before_size() {
    test::TempTree tree;
    // Two 1048576-byte blocks past the limit, all spaces, so it is valid UTF-8 and only the size
    // can fail.
    const QByteArray big(MAX_PROFILE_JSON_BYTES + 2 * 1048576, ' ');
    const QString oversize = tree.write_file(u"big.json"_s, big);
    try {
        load_profile(oversize);
        QFAIL("an oversize file loaded");
    } catch (const ProfileValidationError& error) {
        // An oversize file gets the same size message as oversize bytes.
        QCOMPARE(error.message(), u"Profile JSON exceeds maximum supported size (4194304 bytes)."_s);
    }
    // A bad byte past the limit is still found: the whole file is decoded first.
    const QString both = tree.write_file(u"both.json"_s, big + "\xFF");
    try {
        load_profile(both);
        QFAIL("an oversize file loaded");
    } catch (const ProfileValidationError& error) {
        QCOMPARE(error.message(), u"Profile file '"_s + both + u"' is not valid UTF-8 text."_s);
    }
}

// Supplies a main that runs the suite without a GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestProfileReader)
#include "test_profile_reader.moc"
