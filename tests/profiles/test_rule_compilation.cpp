/*
 * Checks how a profile's rule settings turn into a compiled rule list and into checklist text.
 * Most tests build ProfileRules, often through all_rules, and wrap them with profile_with. They
 * pass the result to build_rules_from_profile and inspect rule ids, concrete rule types through
 * as<T>, and configs. Other tests give the same settings to profile_rules_checklist and
 * profile_rules_summary and compare exact sentences. Data-driven rows cover the label, quoting and
 * thousands helpers. The checklist is expected to follow the same fixed order as compilation.
 */
#include "integrity/duplicates.h"
#include "profiles/profile_format.h"
#include "profiles/profile_labels.h"
#include "profiles/rule_compiler.h"
#include "rules/content_type_rule.h"
#include "rules/extension_rules.h"
#include "rules/file_count_rules.h"
#include "rules/file_size_rules.h"
#include "rules/filename_rule.h"
#include "rules/numbered_sequence_rule.h"
#include "rules/required_path_rules.h"
#include "support/text.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Each slot is one QTest case. A slot ending in _data supplies rows for the slot of the same name
// without that suffix, and QFETCH in that slot reads one row per run.
class TestRuleCompilation : public QObject {
    Q_OBJECT

private slots:
    void compiles_enabled_rules_in_fixed_order();
    void passes_settings_unchanged();
    void skips_absent_and_disabled_settings();
    void labels_data();
    void labels();
    void quoting_data();
    void quoting();
    void thousands_data();
    void thousands();
    void checklist_sentences_data();
    void checklist_sentences();
    void checklist_follows_compilation_order();
    void compiles_content_types_over_the_builtin_table();
    void summary_lines();
};

using namespace norvale;

// Registers ProfileRules with Qt's meta-type system so checklist_sentences_data can use it as a
// QTest data column.
Q_DECLARE_METATYPE(norvale::ProfileRules)

namespace {

// Fills thirteen settings with distinct values and one shared enabled flag, so a single profile
// exercises every compiled rule type at once. Called with false, it should compile to nothing and
// produce no checklist text. portable_names and content_type are left unset. The required-path
// entries keep a backslash path and a './docs/' path, which shows that compilation passes paths
// through without rewriting them.
ProfileRules all_rules(bool enabled) {
    ProfileRules rules;
    rules.required_files = RequiredPathsProfileRule{enabled, {u"docs\\readme.txt"_s}, true};
    rules.required_folders = RequiredPathsProfileRule{enabled, {u"./docs/"_s}, false};
    rules.min_total_file_count = CountProfileRule{enabled, 2};
    rules.max_total_file_count = CountProfileRule{enabled, 9};
    // '.pdf' and '.PNG' are mixed in case so the test can show that the list is kept exactly as
    // written and is not case-folded.
    rules.allowed_extensions = ExtensionsProfileRule{enabled, {u".pdf"_s, u".PNG"_s}, true};
    rules.forbidden_extensions = ExtensionsProfileRule{enabled, {u".exe"_s}, false};
    rules.required_extensions = ExtensionsProfileRule{enabled, {u".pdf"_s}, true};
    rules.min_file_size = FileSizeProfileRule{enabled, 1};
    rules.max_file_size = FileSizeProfileRule{enabled, 1048576};
    rules.empty_file = EmptyFileProfileRule{enabled};
    FilenameValidationProfileRule filename;
    filename.enabled = enabled;
    filename.required_prefix = u"IMG_"_s;
    filename.require_version = true;
    filename.version_prefix = u"v"_s;
    filename.version_min_digits = 2;
    filename.prohibited_characters = {u"#"_s};
    filename.max_filename_length = 64;
    filename.case_sensitive = true;
    rules.filename_validation = filename;
    SequenceValidationProfileRule sequence;
    sequence.enabled = enabled;
    sequence.prefix = u"frame_"_s;
    sequence.suffix = u".png"_s;
    sequence.start = 1;
    sequence.end = 120;
    sequence.zero_padding_width = 3;
    sequence.scope_relative_dir = u"renders"_s;
    rules.sequence_validation = sequence;
    // 4096 becomes the compiled rule's chunk_size, which is read back at the end of
    // passes_settings_unchanged.
    rules.duplicate_content = DuplicateContentProfileRule{enabled, 4096};
    return rules;
}

// Wraps rules in a PackageProfile with only the id and name set besides the rules.
PackageProfile profile_with(const ProfileRules& rules) {
    PackageProfile profile;
    profile.profile_id = u"p"_s;
    profile.name = u"n"_s;
    profile.rules = rules;
    return profile;
}

// Collects rule_id() in list order, so a comparison checks both which rules were built and the
// order they were built in.
QStringList rule_ids(const RuleList& rules) {
    QStringList ids;
    for (const RulePtr& rule : rules) {
        ids.append(rule->rule_id());
    }
    return ids;
}

// Downcasts a compiled rule to its concrete type. On a mismatch it stops the whole run with qFatal
// and names the rule, rather than dereferencing null. As a result, each positional read in
// passes_settings_unchanged also checks the type at that position.
template <typename T> const T& as(const RulePtr& rule) {
    const auto* typed = dynamic_cast<const T*>(rule.get());
    if (typed == nullptr) {
        qFatal("rule %s has an unexpected type", qPrintable(rule->rule_id()));
    }
    return *typed;
}

} // namespace

// All thirteen settings enabled give one rule each, in this fixed order. Two rule ids differ from
// their profile keys: required_extensions compiles to required_extension_present, and
// sequence_validation compiles to missing_sequence.
void TestRuleCompilation::compiles_enabled_rules_in_fixed_order() {
    QCOMPARE(
        rule_ids(build_rules_from_profile(profile_with(all_rules(true)))),
        (QStringList{u"required_files"_s, u"required_folders"_s, u"min_total_file_count"_s,
                     u"max_total_file_count"_s, u"allowed_extensions"_s, u"forbidden_extensions"_s,
                     u"required_extension_present"_s, u"min_file_size"_s, u"max_file_size"_s, u"empty_file"_s,
                     u"filename_validation"_s, u"missing_sequence"_s, u"duplicate_content"_s}));
}

// Reads each compiled rule back by position, 0 to 12 in the order above, and checks that its
// configuration equals the setting it came from.
void TestRuleCompilation::passes_settings_unchanged() {
    const ProfileRules settings = all_rules(true);
    const RuleList rules = build_rules_from_profile(profile_with(settings));
    QCOMPARE(rules.size(), std::size_t(13));

    QCOMPARE(as<RequiredFilesRule>(rules[0]).required_paths(), QStringList{u"docs\\readme.txt"_s});
    QCOMPARE(as<RequiredFilesRule>(rules[0]).case_sensitive(), true);
    QCOMPARE(as<RequiredFoldersRule>(rules[1]).required_paths(), QStringList{u"./docs/"_s});
    QCOMPARE(as<RequiredFoldersRule>(rules[1]).case_sensitive(), false);
    QCOMPARE(as<MinTotalFileCountRule>(rules[2]).min_count(), 2);
    QCOMPARE(as<MaxTotalFileCountRule>(rules[3]).max_count(), 9);
    QCOMPARE(as<AllowedExtensionsRule>(rules[4]).allowed_extensions(), (QStringList{u".pdf"_s, u".PNG"_s}));
    QCOMPARE(as<AllowedExtensionsRule>(rules[4]).case_sensitive(), true);
    QCOMPARE(as<ForbiddenExtensionsRule>(rules[5]).forbidden_extensions(), QStringList{u".exe"_s});
    QCOMPARE(as<ForbiddenExtensionsRule>(rules[5]).case_sensitive(), false);
    QCOMPARE(as<RequiredExtensionPresentRule>(rules[6]).required_extensions(), QStringList{u".pdf"_s});
    QCOMPARE(as<RequiredExtensionPresentRule>(rules[6]).case_sensitive(), true);
    // The size rules are read through the RulePtr interface, where the limits come back as
    // optionals holding the setting values 1 and 1048576.
    QCOMPARE(rules[7]->min_size_bytes(), std::optional<qint64>(1));
    QCOMPARE(rules[8]->max_size_bytes(), std::optional<qint64>(1048576));
    // EmptyFileRule carries no settings, so only its type is checked.
    QVERIFY(dynamic_cast<const EmptyFileRule*>(rules[9].get()));

    const FilenameRuleConfig& filename = as<FilenameValidationRule>(rules[10]).config();
    QCOMPARE(filename.required_prefix, std::optional<QString>(u"IMG_"_s));
    // The profile never set a suffix, so the compiled config holds nullopt rather than an empty
    // string.
    QCOMPARE(filename.required_suffix_before_extension, std::nullopt);
    QCOMPARE(filename.require_version, true);
    QCOMPARE(filename.version_prefix, std::optional<QString>(u"v"_s));
    QCOMPARE(filename.version_min_digits, 2);
    QCOMPARE(filename.prohibited_characters, QStringList{u"#"_s});
    QCOMPARE(filename.max_filename_length, std::optional<qint64>(64));
    QCOMPARE(filename.case_sensitive, true);

    const SequenceRuleConfig& sequence = as<MissingSequenceRule>(rules[11]).config();
    QCOMPARE(sequence.prefix, u"frame_"_s);
    QCOMPARE(sequence.suffix, u".png"_s);
    QCOMPARE(sequence.start, 1);
    QCOMPARE(sequence.end, 120);
    QCOMPARE(sequence.zero_padding_width, 3);
    QCOMPARE(sequence.scope_relative_dir, std::optional<QString>(u"renders"_s));
    // The sequence setting never set case_sensitive, and the compiled config holds false.
    QCOMPARE(sequence.case_sensitive, false);

    QCOMPARE(as<DuplicateContentRule>(rules[12]).chunk_size(), 4096);
    // The compiled rule carries no cancellation check, so cancel_check tests false.
    QVERIFY(!as<DuplicateContentRule>(rules[12]).cancel_check());
}

// Disabled settings produce no rules, and neither do settings that are absent. The JSON case shows
// that an empty rules object, read through profile_from_json_text, compiles to an empty list.
void TestRuleCompilation::skips_absent_and_disabled_settings() {
    QVERIFY(build_rules_from_profile(profile_with(all_rules(false))).empty());
    QVERIFY(build_rules_from_profile(
                profile_from_json_text(
                    uR"({"schema_version": 1, "profile_id": "p", "name": "n", "rules": {}})"_s))
                .empty());

    // Enablement is judged per setting. Only the enabled maximum of 5 compiles. The disabled
    // minimum of 10, although it is larger than the maximum, plays no part.
    ProfileRules sizes;
    sizes.min_file_size = FileSizeProfileRule{false, 10};
    sizes.max_file_size = FileSizeProfileRule{true, 5};
    QCOMPARE(rule_ids(build_rules_from_profile(profile_with(sizes))), QStringList{u"max_file_size"_s});

    // No second validation: a setting the reader would refuse still compiles, and the rule reports it.
    ProfileRules unusable;
    // A default FilenameValidationProfileRule counts as enabled, because it compiles to a rule.
    // require_version is set with no version prefix or pattern, and the rule is still built.
    FilenameValidationProfileRule filename;
    filename.require_version = true;
    unusable.filename_validation = filename;
    QCOMPARE(rule_ids(build_rules_from_profile(profile_with(unusable))),
             QStringList{u"filename_validation"_s});
}

// The rows show that label lookup trims surrounding whitespace and ignores case. It knows the
// scanner id as well as the thirteen rule ids. Anything else gets 'Profile check', including
// profile keys that are not rule ids and an empty id.
void TestRuleCompilation::labels_data() {
    QTest::addColumn<QString>("rule_id");
    QTest::addColumn<QString>("label");
    QTest::newRow("required_files") << u"required_files"_s << u"Required files"_s;
    QTest::newRow("required_folders") << u"required_folders"_s << u"Required folders"_s;
    QTest::newRow("min count") << u"min_total_file_count"_s << u"Minimum file count"_s;
    QTest::newRow("max count") << u"max_total_file_count"_s << u"Maximum file count"_s;
    QTest::newRow("allowed") << u"allowed_extensions"_s << u"Allowed extensions"_s;
    QTest::newRow("forbidden") << u"forbidden_extensions"_s << u"Blocked extensions"_s;
    QTest::newRow("required extension") << u"required_extension_present"_s << u"Required extensions"_s;
    QTest::newRow("min size") << u"min_file_size"_s << u"Minimum file size"_s;
    QTest::newRow("max size") << u"max_file_size"_s << u"Maximum file size"_s;
    QTest::newRow("empty") << u"empty_file"_s << u"Empty-file check"_s;
    QTest::newRow("filename") << u"filename_validation"_s << u"Filename rules"_s;
    QTest::newRow("sequence") << u"missing_sequence"_s << u"Numbered sequence"_s;
    QTest::newRow("duplicates") << u"duplicate_content"_s << u"Duplicate-content check"_s;
    QTest::newRow("scanner") << u"scanner"_s << u"Folder scan"_s;
    QTest::newRow("trimmed and folded") << u" \tMissing_Sequence  "_s << u"Numbered sequence"_s;
    QTest::newRow("upper case") << u"SCANNER"_s << u"Folder scan"_s;
    QTest::newRow("profile key is no rule id") << u"required_extensions"_s << u"Profile check"_s;
    QTest::newRow("unknown") << u"sequence_validation"_s << u"Profile check"_s;
    QTest::newRow("empty id") << QString() << u"Profile check"_s;
}

void TestRuleCompilation::labels() {
    QFETCH(QString, rule_id);
    QFETCH(QString, label);
    QCOMPARE(profile_rule_label(rule_id), label);
}

void TestRuleCompilation::quoting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << u"docs/readme.txt"_s << u"'docs/readme.txt'"_s;
    QTest::newRow("empty") << QString() << u"''"_s;
    QTest::newRow("apostrophe") << u"it's.txt"_s << u"\"it's.txt\""_s;
    QTest::newRow("double quotes only") << u"say \"hi\""_s << u"'say \"hi\"'"_s;
    // a'b"c has both quote kinds, so it becomes 'a\'b"c'.
    QTest::newRow("both quotes") << u"a'b\"c"_s << u"'a\\'b\"c'"_s;
    QTest::newRow("backslash") << u"C:\\x"_s << u"'C:\\\\x'"_s;
    QTest::newRow("backslash inside double quotes") << u"it's\\"_s << u"\"it's\\\\\""_s;
    QTest::newRow("tab, line feed, return") << u"a\tb\nc\rd"_s << u"'a\\tb\\nc\\rd'"_s;
    QTest::newRow("other controls") << u"\u0001\u001b\u007f"_s << u"'\\x01\\x1b\\x7f'"_s;
    // Whitespace other than the plain space is escaped too.
    QTest::newRow("no-break space") << u"a\u00a0b"_s << u"'a\\xa0b'"_s;
    QTest::newRow("format and separators") << u"\u200b\u2028\u3000"_s << u"'\\u200b\\u2028\\u3000'"_s;
    QTest::newRow("private use beyond U+FFFF") << QString::fromUcs4(U"\U000F0000") << u"'\\U000f0000'"_s;
    QTest::newRow("printable non-ASCII") << u"é ß 😀 日本"_s << u"'é ß 😀 日本'"_s;
    // An unpaired surrogate has no code point to combine into, so it is escaped as its own 16-bit
    // value.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << u"'\\ud800'"_s;
}

void TestRuleCompilation::quoting() {
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(quoted_checklist_value(text), quoted);
}

// Digits are grouped in threes with commas, and the sign stays outside the groups. The smallest
// qint64 has no positive counterpart, and it must still come out exactly.
void TestRuleCompilation::thousands_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"0"_s;
    QTest::newRow("three digits") << qint64(999) << u"999"_s;
    QTest::newRow("four digits") << qint64(1000) << u"1,000"_s;
    QTest::newRow("one mebibyte") << qint64(1048576) << u"1,048,576"_s;
    QTest::newRow("six digits") << qint64(123456) << u"123,456"_s;
    QTest::newRow("negative") << qint64(-1234567) << u"-1,234,567"_s;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << u"9,223,372,036,854,775,807"_s;
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << u"-9,223,372,036,854,775,808"_s;
}

void TestRuleCompilation::thousands() {
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(format_thousands(value), text);
}

// Each row pairs one ProfileRules with the exact sentences expected, one per enabled setting.
// rules is reset with {} between groups so earlier settings don't leak into later rows. The
// filename and sequence groups replace only the setting under test, because nothing else is set at
// that point.
void TestRuleCompilation::checklist_sentences_data() {
    QTest::addColumn<ProfileRules>("rules");
    QTest::addColumn<QStringList>("sentences");

    ProfileRules rules;
    // The path containing an apostrophe is double-quoted. Because case_sensitive is false, the
    // sentence says case-insensitive.
    rules.required_files =
        RequiredPathsProfileRule{true, {u"docs/readme.txt"_s, u"client's notes.txt"_s}, false};
    QTest::newRow("required files") << rules
                                    << QStringList{
                                           u"Required files must be present: 'docs/readme.txt', \"client's "
                                           u"notes.txt\" (case-insensitive path matching)."_s};
    rules = {};
    // An enabled check with an empty path list gives a warning sentence instead of an empty
    // listing.
    rules.required_files = RequiredPathsProfileRule{true, {}, true};
    rules.required_folders = RequiredPathsProfileRule{true, {}, true};
    QTest::newRow("no paths")
        << rules
        << QStringList{u"The required-file check is enabled, but no file paths are listed."_s,
                       u"The required-folder check is enabled, but no folder paths are listed."_s};
    rules = {};
    // The single backslash in a\b appears doubled, because quoting escapes it.
    rules.required_folders = RequiredPathsProfileRule{true, {u"a\\b"_s}, true};
    QTest::newRow("required folders")
        << rules
        << QStringList{u"Required folders must be present: 'a\\\\b' (case-sensitive path matching)."_s};

    rules = {};
    // File counts are printed without separators (1000, 25000), unlike the byte sizes further
    // down, which are grouped.
    rules.min_total_file_count = CountProfileRule{true, 1000};
    rules.max_total_file_count = CountProfileRule{true, 25000};
    QTest::newRow("counts without separators")
        << rules
        << QStringList{
               u"The total inventoried file count, including nested folders, must be at least 1000."_s,
               u"The total inventoried file count, including nested folders, must be no more than 25000."_s};

    rules = {};
    rules.allowed_extensions = ExtensionsProfileRule{true, {u".pdf"_s, u".PDF"_s}, true};
    rules.forbidden_extensions = ExtensionsProfileRule{true, {u".exe"_s, u".bat"_s}, false};
    rules.required_extensions = ExtensionsProfileRule{true, {u".pdf"_s}, false};
    QTest::newRow("extensions")
        << rules
        << QStringList{
               u"Every inventoried file must use an allowed extension: '.pdf', '.PDF' (case-sensitive "
               u"extension matching)."_s,
               u"Files using blocked extensions are reported as findings: '.exe', '.bat' (case-insensitive "
               u"extension matching). This does not block files from opening or running."_s,
               u"At least one file for each required extension must be present: '.pdf' (case-insensitive "
               u"extension matching)."_s};
    rules = {};
    // An empty allowed list is the only empty list warned as harmful, since every file would be
    // reported as not allowed. Empty blocked and required lists only note that nothing is listed.
    rules.allowed_extensions = ExtensionsProfileRule{true, {}, false};
    rules.forbidden_extensions = ExtensionsProfileRule{true, {}, false};
    rules.required_extensions = ExtensionsProfileRule{true, {}, false};
    QTest::newRow("empty extension lists")
        << rules
        << QStringList{
               u"The allowed-extension check is enabled with no extensions listed; every inventoried file "
               u"will be reported as not allowed."_s,
               u"The blocked-extension check is enabled, but no extensions are listed."_s,
               u"The required-extension check is enabled, but no extensions are listed."_s};

    rules = {};
    // 999 has three digits and stays ungrouped, while 1048576 becomes 1,048,576.
    // EmptyFileProfileRule{} and DuplicateContentProfileRule{} are default-constructed and still
    // produce sentences, so their defaults count as enabled.
    rules.min_file_size = FileSizeProfileRule{true, 999};
    rules.max_file_size = FileSizeProfileRule{true, 1048576};
    rules.empty_file = EmptyFileProfileRule{};
    rules.duplicate_content = DuplicateContentProfileRule{};
    QTest::newRow("sizes, empty files, duplicates")
        << rules
        << QStringList{
               u"Each file must be at least 999 bytes."_s,
               u"Each file must be no more than 1,048,576 bytes."_s, u"Zero-byte files are reported."_s,
               u"Files with identical contents are reported as duplicates; names and sizes alone do not "
               u"establish a match."_s};

    // Every filename condition is set at once, and the expected clauses come in a fixed order:
    // prefix, suffix, version, date, excluded characters, length, pattern. version_regex wins over
    // version_prefix, so 'ignored' never appears. A maximum length of 0 is still listed. The regex
    // backslash appears doubled. case_sensitive is left at its default, which reads as
    // case-insensitive.
    FilenameValidationProfileRule filename;
    filename.required_prefix = u"IMG_"_s;
    filename.required_suffix_before_extension = u"_final"_s;
    filename.require_version = true;
    filename.version_regex = u"v\\d+"_s;
    filename.version_prefix = u"ignored"_s;
    filename.required_date_format = u"%Y-%m-%d"_s;
    // The apostrophe among the prohibited characters is shown double-quoted, following the quoting
    // rules.
    filename.prohibited_characters = {u"#"_s, u"'"_s};
    filename.max_filename_length = 0;
    filename.name_pattern_regex = u"^[A-Z].*$"_s;
    rules = {};
    rules.filename_validation = filename;
    QTest::newRow("every filename condition")
        << rules
        << QStringList{
               u"Filename requirements: filename stem starts with 'IMG_'; filename stem ends with '_final'; "
               u"filename stem contains version matching 'v\\\\d+'; filename stem contains a valid date in "
               u"'%Y-%m-%d' format; filename excludes '#', \"'\"; full filename is at most 0 characters; "
               u"full filename matches '^[A-Z].*$' (case-insensitive matching where applicable)."_s};

    filename = {};
    // An empty required_prefix is skipped rather than described as starting with ''. With no regex
    // set, the prefix 'v' and a minimum of 3 digits form the 'followed by at least 3 digit(s)'
    // clause.
    filename.required_prefix = QString();
    filename.require_version = true;
    filename.version_prefix = u"v"_s;
    filename.version_min_digits = 3;
    filename.case_sensitive = true;
    rules.filename_validation = filename;
    QTest::newRow("version prefix; empty prefix skipped")
        << rules
        << QStringList{u"Filename requirements: filename stem contains 'v' followed by at least 3 digit(s) "
                       u"(case-sensitive matching where applicable)."_s};

    filename = {};
    // require_version with neither a regex nor a prefix, plus an empty name pattern, leaves
    // nothing to describe. The checklist then gives the single 'no filename conditions' sentence.
    filename.require_version = true;
    filename.name_pattern_regex = QString();
    rules.filename_validation = filename;
    QTest::newRow("no filename condition")
        << rules << QStringList{u"Filename checks are enabled, but no filename conditions are configured."_s};

    filename = {};
    // A version_prefix counts for nothing while require_version is false.
    filename.version_prefix = u"v"_s;
    rules.filename_validation = filename;
    QTest::newRow("version settings without requirement")
        << rules << QStringList{u"Filename checks are enabled, but no filename conditions are configured."_s};

    // Sequence endpoints are shown as full file names: the prefix, then the number padded to
    // zero_padding_width, then the suffix. So 1 with width 3 gives frame_001.png. With no scope,
    // the folder is called 'the checked folder'.
    SequenceValidationProfileRule sequence;
    sequence.prefix = u"frame_"_s;
    sequence.suffix = u".png"_s;
    sequence.start = 1;
    sequence.end = 120;
    sequence.zero_padding_width = 3;
    rules = {};
    rules.sequence_validation = sequence;
    QTest::newRow("sequence in the root")
        << rules
        << QStringList{
               u"Every numbered file from frame_001.png through frame_120.png must be present directly "
               u"inside the checked folder (case-insensitive matching)."_s};
    // Width 0 means no padding, giving 7 and 1234. The scope is quoted, here with double quotes
    // because of its apostrophe. The file names themselves are not quoted.
    sequence.prefix = u"it's "_s;
    sequence.suffix = QString();
    sequence.zero_padding_width = 0;
    sequence.start = 7;
    sequence.end = 1234;
    sequence.scope_relative_dir = u"scans/it's"_s;
    sequence.case_sensitive = true;
    rules.sequence_validation = sequence;
    QTest::newRow("sequence in a scope, unpadded")
        << rules
        << QStringList{u"Every numbered file from it's 7 through it's 1234 must be present directly inside "
                       u"\"scans/it's\" (case-sensitive matching)."_s};
    // A scope of only spaces is treated as no scope. Width 2 pads 7 to 07 and leaves 1234, which
    // is longer than the width, unchanged.
    sequence.scope_relative_dir = u"  "_s;
    sequence.zero_padding_width = 2;
    rules.sequence_validation = sequence;
    QTest::newRow("blank scope, number longer than the padding")
        << rules
        << QStringList{
               u"Every numbered file from it's 07 through it's 1234 must be present directly inside the "
               u"checked folder (case-sensitive matching)."_s};

    // A default PortableNamesProfileRule names every system and adds the 260-character path
    // clause. The expected sentence for targets macos and linux has no path clause and no
    // removable media. require_nfc adds the composed-form clause.
    ProfileRules portable;
    portable.portable_names = PortableNamesProfileRule{};
    QTest::newRow("portable names, every system")
        << portable
        << QStringList{
               u"File and folder names must work on Windows, macOS, Linux and removable media (FAT32, "_s
               u"exFAT): names those systems refuse, change or take for one another are reported, and so "_s
               u"are paths longer than 260 characters."_s};
    portable.portable_names->targets = {u"macos"_s, u"linux"_s};
    portable.portable_names->require_nfc = true;
    QTest::newRow("portable names without Windows, composed")
        << portable
        << QStringList{
               u"File and folder names must work on macOS and Linux: names those systems refuse, change "_s
               u"or take for one another are reported; names must be in composed form (NFC)."_s};

    // With the built-in table on, the sentence names the table's format families and then appends
    // the profile's own entries. With builtin_types false, only the profile's entries are
    // described. flag_executables adds a separate sentence about programs. Every variant ends with
    // the note about other extensions.
    ProfileRules content;
    content.content_type = ContentTypeProfileRule{};
    const QString other_extensions = u" Files of other extensions are listed as not examined."_s;
    QTest::newRow("content types, built-in table")
        << content
        << QStringList{
               u"Each file's content must agree with its extension, for the common document, image, "_s
               u"audio, video, archive and text formats."_s +
               other_extensions};
    content.content_type->types = {{u".dng"_s, {u"image/x-adobe-dng"_s, u"image/tiff"_s}}};
    content.content_type->flag_executables = true;
    QTest::newRow("content types, profile's own beside the table, programs")
        << content
        << QStringList{
               u"Each file's content must agree with its extension, for the common document, image, "_s
               u"audio, video, archive and text formats, with these set by the profile: '.dng' as "_s
               u"'image/x-adobe-dng' or 'image/tiff'."_s +
                   other_extensions,
               u"Programs (Windows, Linux or macOS executables) are reported under any file name."_s};
    content.content_type->builtin_types = false;
    content.content_type->flag_executables = false;
    QTest::newRow("content types, profile's own only")
        << content
        << QStringList{
               u"Each file's content must agree with its extension: '.dng' as 'image/x-adobe-dng' or "_s
               u"'image/tiff'."_s +
               other_extensions};

    // all_rules(false) yields no sentences at all.
    QTest::newRow("all disabled") << all_rules(false) << QStringList();
}

// The profile's entries take the place of the table's for their extension and add the rest;
// without the table only they remain.
void TestRuleCompilation::compiles_content_types_over_the_builtin_table() {
    // .docx and .dng must end up with exactly the profile's types. .pdf is not set by the profile,
    // so it comes from the table. Exactly one rule is compiled because no other setting is
    // present.
    ContentTypeProfileRule setting;
    setting.types = {{u".docx"_s, {u"application/zip"_s}}, {u".dng"_s, {u"image/tiff"_s}}};
    setting.flag_executables = true;
    ProfileRules rules;
    rules.content_type = setting;
    const RuleList with_table = build_rules_from_profile(profile_with(rules));
    QCOMPARE(with_table.size(), std::size_t(1));
    const auto* rule = dynamic_cast<const ContentTypeRule*>(with_table.front().get());
    QVERIFY(rule != nullptr);
    const ContentTypeConfig& config = rule->config();
    QCOMPARE(config.types.at(u".docx"_s), QStringList{u"application/zip"_s});
    QCOMPARE(config.types.at(u".dng"_s), QStringList{u"image/tiff"_s});
    QCOMPARE(config.types.at(u".pdf"_s), QStringList{u"application/pdf"_s});
    QVERIFY(config.flag_executables);

    // With builtin_types off, the map holds exactly the profile's two entries and nothing from the
    // table.
    rules.content_type->builtin_types = false;
    const RuleList alone = build_rules_from_profile(profile_with(rules));
    const auto* own = dynamic_cast<const ContentTypeRule*>(alone.front().get());
    QVERIFY(own != nullptr);
    QCOMPARE(own->config().types, (std::map<QString, QStringList>{{u".docx"_s, {u"application/zip"_s}},
                                                                  {u".dng"_s, {u"image/tiff"_s}}}));
}

void TestRuleCompilation::checklist_sentences() {
    QFETCH(ProfileRules, rules);
    QFETCH(QStringList, sentences);
    QCOMPARE(profile_rules_checklist(rules), sentences);
}

// The checklist for all_rules(true) must have one sentence per compiled rule, in the order checked
// by compiles_enabled_rules_in_fixed_order. Most entries compare only the start of a sentence. The
// filename and sequence sentences are given in full. '1 bytes' shows that no singular form is
// used.
void TestRuleCompilation::checklist_follows_compilation_order() {
    const QStringList sentences = profile_rules_checklist(all_rules(true));
    const QStringList starts{
        u"Required files "_s,
        u"Required folders "_s,
        u"The total inventoried file count, including nested folders, must be at least"_s,
        u"The total inventoried file count, including nested folders, must be no more"_s,
        u"Every inventoried file "_s,
        u"Files using blocked "_s,
        u"At least one file "_s,
        u"Each file must be at least 1 bytes."_s,
        u"Each file must be no more than 1,048,576 bytes."_s,
        u"Zero-byte files "_s,
        u"Filename requirements: filename stem starts with 'IMG_'; filename stem contains 'v' "
        u"followed by at least 2 digit(s); filename excludes '#'; full filename is at most 64 "
        u"characters (case-sensitive matching where applicable)."_s,
        u"Every numbered file from frame_001.png through frame_120.png must be present directly "
        u"inside 'renders' (case-insensitive matching)."_s,
        u"Files with identical contents "_s};
    QCOMPARE(sentences.size(), starts.size());
    for (qsizetype i = 0; i < starts.size(); ++i) {
        // QVERIFY2 prints the actual sentence when the prefix does not match.
        QVERIFY2(sentences.at(i).startsWith(starts.at(i)), qPrintable(sentences.at(i)));
    }
}

// The summary turns each checklist sentence into a '- ' line, joined by newlines in checklist
// order, so the size line comes before the zero-byte line. When nothing is enabled, it reads 'No
// checks enabled.', whether the settings are absent or disabled.
void TestRuleCompilation::summary_lines() {
    QCOMPARE(profile_rules_summary(ProfileRules{}), u"No checks enabled."_s);
    QCOMPARE(profile_rules_summary(all_rules(false)), u"No checks enabled."_s);
    ProfileRules rules;
    rules.empty_file = EmptyFileProfileRule{};
    rules.max_file_size = FileSizeProfileRule{true, 4096};
    QCOMPARE(profile_rules_summary(rules),
             u"- Each file must be no more than 4,096 bytes.\n- Zero-byte files are reported."_s);
}

// Runs the tests without a GUI application. The .moc include supplies the meta-object code for the
// Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestRuleCompilation)
#include "test_rule_compilation.moc"
