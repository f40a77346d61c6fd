/*
 * Tests the numbered sequence rule in two layers. validate_sequence_rule_config is checked row by
 * row for the exact first error message. MissingSequenceRule is run over in-memory inventories
 * built from path lists, to check which expected files it reports missing. Every config starts
 * from frames, a root-scoped, case-insensitive frame_N.png sequence, and adjusted tweaks a copy of
 * it for one row. The last two tests compare whole AuditIssue values: one pins the wording of a
 * missing-item finding, the other shows that an invalid config yields a single profile error
 * instead of findings.
 */
#include "fixtures/audit_issue_text.h"
#include "fixtures/inventory_builder.h"
#include "rules/numbered_sequence_rule.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Registers the config type with Qt's meta-type system so it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(norvale::SequenceRuleConfig)

namespace norvale {

namespace {

// Width 0 means numbers are unpadded, and the rows below show that unpadded matching also accepts
// leading zeros, while a positive width needs exactly that many digits.
SequenceRuleConfig frames(qint64 start, qint64 end, qint64 width = 0) {
    return SequenceRuleConfig{
        .prefix = u"frame_"_s,
        .suffix = u".png"_s,
        .start = start,
        .end = end,
        .zero_padding_width = width,
        .scope_relative_dir = std::nullopt,
        .case_sensitive = false,
    };
}

// The config is taken by value, so the caller's config stays unchanged and each row gets its own
// copy.
template <typename Adjust> SequenceRuleConfig adjusted(SequenceRuleConfig config, Adjust adjust) {
    adjust(config);
    return config;
}

// Each path becomes a file in a fresh inventory, so the rule sees only these names and never
// touches the disk.
std::vector<AuditIssue> evaluate(const SequenceRuleConfig& config, const QStringList& paths) {
    test::InventoryBuilder builder;
    for (const QString& path : paths) {
        builder.file(path);
    }
    return MissingSequenceRule(config).evaluate(builder.build());
}

} // namespace

class TestNumberedSequenceRule : public QObject {
    Q_OBJECT

private slots:
    void validation_data();
    void validation();
    void missing_numbers_data();
    void missing_numbers();
    void finding_names_the_expected_file();
    void invalid_configuration_is_the_only_finding();
};

void TestNumberedSequenceRule::validation_data() {
    QTest::addColumn<SequenceRuleConfig>("config");
    QTest::addColumn<QString>("message"); // empty: usable

    // Only the scope differs from a valid 1..3 sequence, so any message in these rows comes from
    // the scope check; it quotes the scope as written and appends the path helper's reason.
    const auto scoped = [](const QString& scope) {
        return adjusted(frames(1, 3), [&](auto& c) { c.scope_relative_dir = scope; });
    };

    // A range of one number is valid: start may equal end, and zero is allowed.
    QTest::newRow("single number") << frames(0, 0) << QString();
    QTest::newRow("negative start") << frames(-1, 3) << u"Sequence start and end must be >= 0."_s;
    // Both end < 0 and start > end hold here; the expected message shows that the sign check runs
    // before the order check.
    QTest::newRow("negative end before order") << frames(5, -1) << u"Sequence start and end must be >= 0."_s;
    // Here start > end and width < 0 both hold; the order message wins, so the order check comes
    // before the width check.
    QTest::newRow("start after end before width")
        << frames(4, 3, -1) << u"Sequence start must be less than or equal to sequence end."_s;
    QTest::newRow("negative width") << frames(1, 3, -1) << u"zero_padding_width must be >= 0."_s;
    // 32 is the widest padding accepted; 33 is the first refused.
    QTest::newRow("widest padding") << frames(1, 3, 32) << QString();
    QTest::newRow("padding too wide") << frames(1, 3, 33) << u"zero_padding_width exceeds safe limit 32."_s;
    // 5 through 1000004 inclusive is 1000004 - 5 + 1 = 1000000 items, exactly the limit; moving
    // the end up by one gives 1000001 items, which is refused.
    QTest::newRow("largest range") << frames(5, 1000004) << QString();
    QTest::newRow("range one too large")
        << frames(5, 1000005) << u"Configured sequence range (1000001 items) exceeds safe limit 1000000."_s;
    // 0 through the qint64 maximum is 2^63 items, one more than a qint64 can hold, so the count in
    // the message must be worked out without signed overflow.
    QTest::newRow("range of every number")
        << frames(0, std::numeric_limits<qint64>::max())
        << u"Configured sequence range (9223372036854775808 items) exceeds safe limit 1000000."_s;
    // A blank scope counts as the root rather than as an error, unlike the single dot below.
    QTest::newRow("blank scope is the root") << scoped(u" "_s) << QString();
    QTest::newRow("scope with dot-slash") << scoped(u"./renders/"_s) << QString();
    QTest::newRow("scope of a single dot")
        << scoped(u"."_s) << u"Invalid sequence scope '.': Path is blank or resolves to current directory."_s;
    QTest::newRow("scope leaving the root")
        << scoped(u"renders/../.."_s)
        << u"Invalid sequence scope 'renders/../..': Parent-directory traversal '..' is not allowed in required paths."_s;
    // A UNC share counts as absolute, not as a relative folder name.
    QTest::newRow("absolute scope")
        << scoped(u"\\\\server\\share"_s)
        << u"Invalid sequence scope '\\\\server\\share': Absolute paths are not allowed; use root-relative paths only."_s;
}

void TestNumberedSequenceRule::validation() {
    QFETCH(SequenceRuleConfig, config);
    QFETCH(QString, message);

    const std::optional<QString> error = validate_sequence_rule_config(config);
    QCOMPARE(error, message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

void TestNumberedSequenceRule::missing_numbers_data() {
    QTest::addColumn<SequenceRuleConfig>("config");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("reported"); // finding paths, in order

    // Scoped to renders with width 3 over 1..3; case_sensitive decides whether the mixed-case
    // folder and file names in render_files still match.
    const auto in_renders = [](bool case_sensitive, const QString& scope = u"renders"_s) {
        return adjusted(frames(1, 3, 3), [&](auto& c) {
            c.scope_relative_dir = scope;
            c.case_sensitive = case_sensitive;
        });
    };
    // Only files directly in the scope folder count: renders/sub/frame_002.png is one level too
    // deep and the root frame_003.png lies outside, so only the first and last entries can supply
    // a number.
    const QStringList render_files = {u"Renders/FRAME_001.PNG"_s, u"renders/sub/frame_002.png"_s,
                                      u"frame_003.png"_s, u"renders/frame_003.png"_s};

    // frame_003.png is read as 3, and the missing name is built unpadded as frame_2.png.
    QTest::newRow("unpadded reads leading zeros")
        << frames(1, 3) << QStringList{u"frame_1.png"_s, u"frame_003.png"_s} << QStringList{u"frame_2.png"_s};
    // frame_3.png has too few digits and frame_0002.png too many for width 3, so only 1 is found
    // and both 2 and 3 are reported.
    QTest::newRow("padded needs exactly the width")
        << frames(1, 3, 3) << QStringList{u"frame_001.png"_s, u"frame_3.png"_s, u"frame_0002.png"_s}
        << QStringList{u"frame_002.png"_s, u"frame_003.png"_s};
    // Case-insensitively, Renders/FRAME_001.PNG supplies 1; the reported path uses the scope and
    // prefix as configured, in lower case.
    QTest::newRow("scope folder in other case")
        << in_renders(false) << render_files << QStringList{u"renders/frame_002.png"_s};
    // With case mattering, the upper-case folder and name no longer match, so 1 is reported as
    // well.
    QTest::newRow("scope folder, case-sensitive")
        << in_renders(true) << render_files
        << QStringList{u"renders/frame_001.png"_s, u"renders/frame_002.png"_s};
    // "./renders//" is normalized to renders before it is used for matching and reporting.
    QTest::newRow("scope written loosely")
        << in_renders(false, u"./renders//"_s) << render_files << QStringList{u"renders/frame_002.png"_s};
    QTest::newRow("root ignores subfolders")
        << frames(1, 1) << QStringList{u"sub/frame_1.png"_s} << QStringList{u"frame_1.png"_s};
    QTest::newRow("single number present") << frames(7, 7) << QStringList{u"frame_7.png"_s} << QStringList{};
    // frame_01.png is a second 1 and frame_9.png lies outside 1..2; neither one produces a
    // finding.
    QTest::newRow("extras and duplicates are ignored")
        << frames(1, 2)
        << QStringList{u"frame_1.png"_s, u"frame_01.png"_s, u"frame_2.png"_s, u"frame_9.png"_s}
        << QStringList{};
    // Parentheses, brackets, dot and plus in the prefix and suffix are matched as plain text, so
    // shot(aXb)2[v].png does not count as 2.
    QTest::newRow("prefix and suffix are literal")
        << adjusted(frames(1, 2),
                    [](auto& c) {
                        c.prefix = u"shot(a.b)+"_s;
                        c.suffix = u"[v].png"_s;
                    })
        << QStringList{u"shot(a.b)+1[v].png"_s, u"shot(aXb)2[v].png"_s}
        << QStringList{u"shot(a.b)+2[v].png"_s};
    // In img125.png the number is the text between prefix and suffix, 12, not the whole digit run
    // 125.
    QTest::newRow("suffix starting with a digit") << adjusted(frames(12, 12), [](auto& c) {
        c.prefix = u"img"_s;
        c.suffix = u"5.png"_s;
    }) << QStringList{u"img125.png"_s} << QStringList{};
    // Case-insensitive matching uses full case folding, under which STRASSE_ and straße_ are
    // equal.
    QTest::newRow("prefix in full case folding")
        << adjusted(frames(1, 1), [](auto& c) { c.prefix = u"STRASSE_"_s; }) << QStringList{u"straße_1.png"_s}
        << QStringList{};
    QTest::newRow("prefix, case-sensitive")
        << adjusted(frames(1, 1), [](auto& c) { c.case_sensitive = true; }) << QStringList{u"Frame_1.png"_s}
        << QStringList{u"frame_1.png"_s};
    // Width 2 is only a minimum for wider numbers: 100 matches at its natural three digits, while
    // 0101 has one digit too many, so 101 is reported.
    QTest::newRow("numbers longer than the padding at their natural width")
        << frames(99, 101, 2) << QStringList{u"frame_99.png"_s, u"frame_100.png"_s, u"frame_0101.png"_s}
        << QStringList{u"frame_101.png"_s};
    // A digit run too long for any integer must neither match nor overflow; the zero-led run reads
    // as 1, so only 2 is missing.
    QTest::newRow("digit runs beyond any number")
        << frames(1, 2)
        << QStringList{u"frame_99999999999999999999999.png"_s, u"frame_000000000000000000000001.png"_s}
        << QStringList{u"frame_2.png"_s};
    // An empty or non-digit number, or a name without the suffix, never counts as 0.
    QTest::newRow("no number between prefix and suffix")
        << frames(0, 0) << QStringList{u"frame_.png"_s, u"frame_x.png"_s, u"frame_png"_s}
        << QStringList{u"frame_0.png"_s};
    // With prefix and suffix empty, a name must be only digits, so 2x does not count as 2.
    QTest::newRow("numbers only") << adjusted(frames(1, 3),
                                              [](auto& c) {
                                                  c.prefix.clear();
                                                  c.suffix.clear();
                                              })
                                  << QStringList{u"1"_s, u"3"_s, u"2x"_s} << QStringList{u"2"_s};
    QTest::newRow("decimal digits of any script")
        << frames(1, 2) << QStringList{u"frame_\u0661.png"_s} << QStringList{u"frame_2.png"_s};
}

void TestNumberedSequenceRule::missing_numbers() {
    QFETCH(SequenceRuleConfig, config);
    QFETCH(QStringList, files);
    QFETCH(QStringList, reported);

    // Every row must be a valid config, so an empty result can never come from a profile error.
    QCOMPARE(validate_sequence_rule_config(config), std::nullopt);
    QStringList paths;
    for (const AuditIssue& issue : evaluate(config, files)) {
        QCOMPARE(issue.issue_code, IssueCode::MISSING_SEQUENCE_ITEM);
        // A finding without a path shows as <absent>, so it fails the list comparison instead of
        // being dropped.
        paths.append(issue.relative_path.value_or(u"<absent>"_s));
    }
    QCOMPARE(paths, reported);
}

void TestNumberedSequenceRule::finding_names_the_expected_file() {
    const SequenceRuleConfig config =
        adjusted(frames(8, 10, 3), [](auto& c) { c.scope_relative_dir = u"Shots\\A"_s; });
    // The finding's path joins the scope, rewritten with a forward slash, to the name built from
    // the configured prefix, suffix and three-digit padding.
    const auto missing = [](const QString& name) {
        return AuditIssue{
            .issue_code = IssueCode::MISSING_SEQUENCE_ITEM,
            .severity = Severity::FAIL,
            .relative_path = u"Shots/A/"_s + name,
            .title = u"Missing sequence item"_s,
            .explanation = u"Expected sequence file '"_s + name + u"' is missing."_s,
            .expected = name,
            .actual = u"Missing"_s,
            .rule_id = u"missing_sequence"_s,
        };
    };
    test::compare_issues(evaluate(config, {u"shots/a/FRAME_009.png"_s}),
                         {missing(u"frame_008.png"_s), missing(u"frame_010.png"_s)});
}

void TestNumberedSequenceRule::invalid_configuration_is_the_only_finding() {
    const AuditIssue expected{
        .issue_code = IssueCode::PROFILE_ERROR,
        .severity = Severity::FAIL,
        .relative_path = std::nullopt,
        .title = u"Invalid rule configuration"_s,
        .explanation = u"Sequence start must be less than or equal to sequence end."_s,
        .expected = u"A valid rule configuration"_s,
        .actual = u"Invalid or ambiguous configuration"_s,
        .rule_id = u"missing_sequence"_s,
    };
    // Start 3 after end 1 fails validation, so evaluate returns one PROFILE_ERROR carrying the
    // validation message and no path, and frame_2.png is never checked.
    test::compare_issues(evaluate(frames(3, 1), {u"frame_2.png"_s}), {expected});
}

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestNumberedSequenceRule)
#include "test_numbered_sequence_rule.moc"
