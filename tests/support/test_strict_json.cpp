/*
 * Checks parse_strict_json, which either yields a document or reports one problem: duplicate keys,
 * a non-finite literal, excess nesting, or a syntax error with line and column. The first_problem
 * table fixes which problem wins when several occur, mostly by which object closes first. Further
 * tests cover the document's max_depth, its list of integers too large for 64 bits, key order and
 * describe_json_problem's texts. They also cover two writers: write_canonical_json, with sorted
 * keys and fixed escapes, whose output parses back to the same value, and write_ordered_json.
 */
#include "support/strict_json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// One line summary of a parse outcome, so that a table row states the whole expectation.
QString outcome(const StrictJsonResult& result) {
    // A document means there is no problem, so ok is the whole summary.
    if (result.document) {
        return u"ok"_s;
    }
    struct Show {
        QString operator()(const JsonDuplicateKeys& d) const { return u"duplicate: "_s + d.keys.join(u'|'); }
        QString operator()(const JsonNonFiniteLiteral& n) const { return u"non-finite: "_s + n.token; }
        QString operator()(const JsonTooDeep&) const { return u"too deep"_s; }
        QString operator()(const JsonSyntaxError& s) const { return u"syntax: "_s + s.description; }
    };
    // problem holds one of four problem types and each gets its own label, so a row compares kind
    // and detail at once.
    return std::visit(Show{}, *result.problem);
}

QByteArray nested_arrays(int depth) {
    // Depth n gives n opening brackets and then n closing ones, nesting n arrays.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

class TestStrictJson : public QObject {
    Q_OBJECT

private slots:
    void first_problem_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("allow_bom");
        QTest::addColumn<QString>("expected");

        QTest::newRow("valid") << QByteArray(R"({"a": [1, "x", null, true]})") << false << u"ok"_s;
        // z repeats first (third key) and a next (fourth key), so z is listed before a, and the
        // third z adds nothing.
        QTest::newRow("duplicate at top, each once, second occurrence order")
            << QByteArray(R"({"a":1,"z":1,"z":2,"a":2,"z":3})") << false << u"duplicate: z|a"_s;
        // The inner object closes before the outer one, so only its duplicate k is reported, not
        // outer.
        QTest::newRow("inner object closes first")
            << QByteArray(R"({"outer":1,"outer":2,"inner":{"k":1,"k":2}})") << false << u"duplicate: k"_s;
        // The first array element closes first, so q, though also duplicated, is not reported.
        QTest::newRow("earlier sibling object wins")
            << QByteArray(R"([{"p":1,"p":2},{"q":1,"q":1}])") << false << u"duplicate: p"_s;
        QByteArray wide = "{";
        for (int i = 0; i < 20; ++i) {
            wide += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        }
        // k3 repeats before k1 does, so the order is k3 then k1, even among twenty other keys.
        QTest::newRow("duplicates in a wide object")
            << wide + R"("k3":1,"k1":1,"k3":2})" << false << u"duplicate: k3|k1"_s;
        QTest::newRow("same key in different objects is fine")
            << QByteArray(R"({"a":{"a":1},"b":{"a":2}})") << false << u"ok"_s;
        // The object holding the duplicate has not closed when NaN is read, so NaN is what gets
        // reported.
        QTest::newRow("NaN before the duplicate's object closes")
            << QByteArray(R"({"a":1,"a":2,"b":NaN})") << false << u"non-finite: NaN"_s;
        QTest::newRow("closed duplicate before later NaN")
            << QByteArray(R"([{"a":1,"a":2}, NaN])") << false << u"duplicate: a"_s;
        // The input is 13 characters long, so the end of input is at column 14.
        QTest::newRow("syntax error before the object closes")
            << QByteArray(R"({"a":1,"a":2,)") << false
            << u"syntax: unexpected end of input, expected a quoted key at line 1, column 14"_s;
        QTest::newRow("NaN in array") << QByteArray("[1, NaN]") << false << u"non-finite: NaN"_s;
        QTest::newRow("-Infinity in array")
            << QByteArray("[1,-Infinity]") << false << u"non-finite: -Infinity"_s;
        QTest::newRow("Infinity nested")
            << QByteArray(R"({"v": [[Infinity]]})") << false << u"non-finite: Infinity"_s;
        QTest::newRow("NaN at top") << QByteArray("NaN") << false << u"non-finite: NaN"_s;
        // A '-' must be followed by a digit, and N sits at column 3.
        QTest::newRow("-NaN is no literal")
            << QByteArray("[-NaN]") << false
            << u"syntax: invalid number; expected digit after '-' at line 1, column 3"_s;
        QTest::newRow("NaN as key is a syntax error")
            << QByteArray("{NaN: 1}") << false
            << u"syntax: invalid literal, expected a quoted key at line 1, column 2"_s;
        QTest::newRow("NaN without comma")
            << QByteArray("[1 NaN]") << false
            << u"syntax: invalid literal, expected ',' or ']' at line 1, column 4"_s;
        QTest::newRow("NaN after the value")
            << QByteArray("[] NaN") << false
            << u"syntax: extra data after the JSON value at line 1, column 4"_s;
        // Exactly kParserNestingLimit nested arrays pass; one more is too deep.
        QTest::newRow("deepest accepted") << nested_arrays(kParserNestingLimit) << false << u"ok"_s;
        QTest::newRow("too deep") << nested_arrays(kParserNestingLimit + 1) << false << u"too deep"_s;
        // Openers alone report too deep rather than running out of input, so depth is checked as
        // each level opens.
        QTest::newRow("too deep before truncation")
            << QByteArray(kParserNestingLimit + 1, '[') << false << u"too deep"_s;
        QTest::newRow("truncated")
            << QByteArray(R"({"a": [1, 2)") << false
            << u"syntax: unexpected end of input, expected ',' or ']' at line 1, column 12"_s;
        QTest::newRow("empty") << QByteArray() << false
                               << u"syntax: unexpected end of input, expected a value at line 1, column 1"_s;
        QTest::newRow("trailing garbage") << QByteArray("{\"a\":1}\n  x") << false
                                          << u"syntax: extra data after the JSON value at line 2, column 3"_s;
        // Only one top-level value is allowed; the second one opens at column 4.
        QTest::newRow("second value") << QByteArray("{} {}") << false
                                      << u"syntax: extra data after the JSON value at line 1, column 4"_s;
        QTest::newRow("bad literal on line 3")
            << QByteArray("[\n  1,\n  nul\n]") << false << u"syntax: invalid literal at line 3, column 6"_s;
        // The column points at the opening quote of the stray string.
        QTest::newRow("unexpected string points at its start")
            << QByteArray(R"({"a":1 "bc":2})") << false
            << u"syntax: unexpected string, expected ',' or '}' at line 1, column 8"_s;
        QTest::newRow("trailing comma") << QByteArray("[1,]") << false
                                        << u"syntax: unexpected ']', expected a value at line 1, column 4"_s;
        // Columns count characters, not bytes: each of the two multi-byte characters counts once,
        // so x is at column 8 though it is the tenth byte.
        QTest::newRow("column counts characters") << QByteArray("[\"\xC3\xA9\xC3\xA9\", x]") << false
                                                  << u"syntax: invalid literal at line 1, column 8"_s;
        QTest::newRow("bom refused") << QByteArray("\xEF\xBB\xBF{}") << false
                                     << u"syntax: unexpected byte-order mark at line 1, column 1"_s;
        QTest::newRow("bom allowed") << QByteArray("\xEF\xBB\xBF{}") << true << u"ok"_s;
        // Only one mark is skipped; the second is refused, and its column is 1 because the skipped
        // mark is not counted.
        QTest::newRow("second bom refused") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF{}") << true
                                            << u"syntax: unexpected byte-order mark at line 1, column 1"_s;
        QTest::newRow("invalid UTF-8 in string")
            << QByteArray("[\"a\xFF\"]") << false
            << u"syntax: invalid string: ill-formed UTF-8 byte at line 1, column 4"_s;
        // An encoded surrogate is refused as ill-formed, just like a stray 0xFF byte.
        QTest::newRow("encoded surrogate in string")
            << QByteArray("[\"\xED\xA0\x80\"]") << false
            << u"syntax: invalid string: ill-formed UTF-8 byte at line 1, column 4"_s;
        QTest::newRow("raw control character")
            << QByteArray("[\"a\tb\"]") << false
            << uR"(syntax: invalid string: control character U+0009 (HT) must be escaped to \u0009 or \t at line 1, column 4)"_s;
        // 1e400 is past the largest double, so it is a syntax error at its first character, column
        // 5.
        QTest::newRow("number beyond double")
            << QByteArray("[1, 1e400]") << false << u"syntax: number out of range at line 1, column 5"_s;
    }
    void first_problem() {
        QFETCH(QByteArray, input);
        QFETCH(bool, allow_bom);
        QFETCH(QString, expected);
        const StrictJsonResult result = parse_strict_json(input, allow_bom);
        QCOMPARE(outcome(result), expected);
        // Exactly one of document and problem is set in every row.
        QCOMPARE(result.document.has_value(), !result.problem.has_value());
    }

    void syntax_error_offset_counts_input_bytes() {
        // The skipped mark still counts: the offset indexes the bytes the caller holds.
        const StrictJsonResult result = parse_strict_json(QByteArray("\xEF\xBB\xBF[1,]"), true);
        QVERIFY(result.problem);
        const auto* syntax = std::get_if<JsonSyntaxError>(&*result.problem);
        QVERIFY(syntax);
        // Offset 6 counts the three-byte mark plus '[1,', while the column, 4, counts from after
        // the mark.
        QCOMPARE(syntax->byte_offset, 6);
        QCOMPARE(syntax->description, u"unexpected ']', expected a value at line 1, column 4"_s);
    }

    void max_depth_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("depth");
        QTest::newRow("scalar") << QByteArray("5") << 1;
        QTest::newRow("empty array") << QByteArray("[]") << 1;
        // The scalar inside counts as a level: array, array and number give 3.
        QTest::newRow("scalar in array in array") << QByteArray("[[1]]") << 3;
        QTest::newRow("deepest branch counts") << QByteArray(R"({"a":1,"b":{"c":[]},"d":[2]})") << 3;
        // Object, files array, object and number give 4 levels.
        QTest::newRow("record shape") << QByteArray(R"({"files":[{"size_bytes":1}]})") << 4;
    }
    void max_depth() {
        QFETCH(QByteArray, input);
        QFETCH(int, depth);
        const StrictJsonResult result = parse_strict_json(input);
        QVERIFY(result.document);
        QCOMPARE(result.document->max_depth, depth);
    }

    void oversized_integers_are_listed_and_never_integers() {
        // Both 64-bit limits stay integers; values one past either limit, and the 30-digit number,
        // become doubles and are listed.
        const QByteArray input = R"({"a": [1, 123456789012345678901234567890, -9223372036854775809,
            9223372036854775808, 9223372036854775807, -9223372036854775808, 1.5, 2e3],
            "b~/c": 99999999999999999999})";
        const StrictJsonResult result = parse_strict_json(input);
        QVERIFY(result.document);
        // Entries are JSON Pointers; in the key b~/c, ~ becomes ~0 and / becomes ~1.
        QCOMPARE(result.document->oversized_integers,
                 (QStringList{u"/a/1"_s, u"/a/2"_s, u"/a/3"_s, u"/b~0~1c"_s}));
        const JsonValue& a = result.document->value["a"];
        for (int i : {1, 2, 3}) {
            QVERIFY2(!a[i].is_number_integer(), qPrintable(QString::number(i)));
            QVERIFY(a[i].is_number_float());
        }
        QVERIFY(a[4].is_number_integer());
        QCOMPARE(a[4].get<qint64>(), std::numeric_limits<qint64>::max());
        QCOMPARE(a[5].get<qint64>(), std::numeric_limits<qint64>::min());
        // An oversized integer keeps the nearest double value rather than failing.
        QCOMPARE(a[1].get<double>(), 123456789012345678901234567890.0);
    }

    void values_keep_document_order() {
        const StrictJsonResult result =
            parse_strict_json(R"({"b": {"z": 1, "a": [true, null]}, "a": "\u00e9\ud83d\ude00"})");
        QVERIFY(result.document);
        const JsonValue& value = result.document->value;
        // Keys stay in document order (z before a) and escapes come back decoded.
        QCOMPARE(value.dump(), std::string(R"({"b":{"z":1,"a":[true,null]},"a":"é😀"})"));
        QCOMPARE(from_json_string(value["a"].get<std::string>()), u"é😀"_s);
    }

    void describe_json_problem_texts() {
        // Keys are sorted by code point, so U+FFFD comes before U+1F600, although UTF-16 code
        // units would order them the other way.
        QCOMPARE(describe_json_problem(JsonDuplicateKeys{{u"z"_s, u"\U0001F600"_s, u"\uFFFD"_s, u"a"_s}}),
                 u"duplicate key(s): a, z, \uFFFD, \U0001F600"_s);
        QCOMPARE(describe_json_problem(JsonNonFiniteLiteral{u"-Infinity"_s}),
                 u"non-finite numeric literal '-Infinity' is not allowed"_s);
        // Only the too-deep text ends with a full stop.
        QCOMPARE(describe_json_problem(JsonTooDeep{}), u"payload nesting is too deep."_s);
    }

    void canonical_bytes_of_a_record() {
        nlohmann::json record;
        record["total_files"] = 1;
        record["package_name"] = "Delivery";
        record["manifest_version"] = 1;
        record["hash_algorithm"] = "SHA-256";
        record["files"] = {{{"size_bytes", 12}, {"sha256", "ab"}, {"relative_path", "docs/readme.txt"}}};
        // Keys are sorted, with a two-space indent, ': ' between key and value, and a closing
        // newline.
        const QByteArray expected = "{\n"
                                    "  \"files\": [\n"
                                    "    {\n"
                                    "      \"relative_path\": \"docs/readme.txt\",\n"
                                    "      \"sha256\": \"ab\",\n"
                                    "      \"size_bytes\": 12\n"
                                    "    }\n"
                                    "  ],\n"
                                    "  \"hash_algorithm\": \"SHA-256\",\n"
                                    "  \"manifest_version\": 1,\n"
                                    "  \"package_name\": \"Delivery\",\n"
                                    "  \"total_files\": 1\n"
                                    "}\n";
        QCOMPARE(write_canonical_json(record), expected);
    }

    void canonical_bytes_order_escapes_and_empties() {
        // Built as an ordered value on purpose: the writer must sort, by code point.
        JsonValue value = JsonValue::object();
        value[to_json_string(u"\U0001F600"_s)] = 1;
        value[to_json_string(u"\uFFFD"_s)] = 2;
        value["a"] = JsonValue::array();
        value["Z"] = JsonValue::object();
        value[to_json_string(u"é"_s)] = to_json_string(u"q\"b\\ \b\f\n\r\t\u0001\u001f\u007f é☃😀"_s);
        value["n"] = {-5, true, nullptr};
        const QByteArray expected = "{\n"
                                    "  \"Z\": {},\n"
                                    "  \"a\": [],\n"
                                    "  \"n\": [\n"
                                    "    -5,\n"
                                    "    true,\n"
                                    "    null\n"
                                    "  ],\n"
                                    "  \"\xC3\xA9\": \"q\\\"b\\\\ \\b\\f\\n\\r\\t\\u0001\\u001f\x7F "
                                    "\xC3\xA9\xE2\x98\x83\xF0\x9F\x98\x80\",\n"
                                    "  \"\xEF\xBF\xBD\": 2,\n"
                                    "  \"\xF0\x9F\x98\x80\": 1\n"
                                    "}\n";
        QCOMPARE(write_canonical_json(nlohmann::json(value)), expected);
    }

    void ordered_bytes_keep_order_and_escape_on_request() {
        JsonValue value = JsonValue::object();
        value["z"] = to_json_string(u"é\U0001F600\u007f"_s);
        value["a"] = JsonValue::array();
        QCOMPARE(write_ordered_json(value, true, false),
                 QByteArray("{\n  \"z\": \"\\u00e9\\ud83d\\ude00\\u007f\",\n  \"a\": []\n}"));
        QCOMPARE(write_ordered_json(value, false, true),
                 QByteArray("{\n  \"z\": \"\xC3\xA9\xF0\x9F\x98\x80\x7F\",\n  \"a\": []\n}\n"));
    }

    void written_bytes_read_back() {
        nlohmann::json value = {{"k", "é\n\"x\""}, {"n", {1, 2, {{"d", nullptr}}}}};
        // Canonical bytes parse back to a value equal to the one written.
        const StrictJsonResult result = parse_strict_json(write_canonical_json(value));
        QVERIFY(result.document);
        QVERIFY(nlohmann::json(result.document->value) == value);
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestStrictJson)
#include "test_strict_json.moc"
