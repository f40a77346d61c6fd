/*
 * Checks each file's name against a FilenameRuleConfig. validate_filename_rule_config returns the
 * first configuration problem it meets. evaluate runs it first and returns a single profile error
 * when it fails; otherwise it compiles the optional regexes and date pattern, builds the case keys
 * once, and then walks inventory.files. Per file, the prefix, suffix, version and date tests look
 * at the stem, while the prohibited-character, length and name-pattern tests look at the whole
 * name. Each failed test appends its own INVALID_FILENAME finding through one shared lambda.
 */
#include "rules/filename_rule.h"

#include "rules/date_pattern.h"
#include "rules/user_regex.h"
#include "support/text.h"

#include <QChar>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Decimal digits directly at `position`, counted in code points, stopping once `wanted` is reached.
qint64 digits_at(const QString& text, qsizetype position, qint64 wanted) {
    qint64 count = 0;
    while (position < text.size() && count < wanted) {
        // A well-formed surrogate pair is read as one code point and consumes two UTF-16 units; a
        // lone surrogate is tested as itself.
        char32_t point = text.at(position).unicode();
        qsizetype width = 1;
        if (text.at(position).isHighSurrogate() && position + 1 < text.size() &&
            text.at(position + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text.at(position), text.at(position + 1));
            width = 2;
        }
        // The Unicode decimal-digit category also admits non-ASCII digits. Example: text "v12a",
        // position 1, wanted 3 counts 1 and 2, stops at 'a' and returns 2.
        if (QChar::category(point) != QChar::Number_DecimalDigit) {
            break;
        }
        ++count;
        position += width;
    }
    return count;
}

// The version prefix anywhere in the stem, directly followed by at least `min_digits` digits.
// Both sides are compared as case keys, and folding never turns anything into a digit.
bool has_prefixed_version(const QString& stem_key, const QString& prefix_key, qint64 min_digits) {
    // Each retry starts one unit past the previous hit, so every occurrence is tried. Example:
    // stem 'vv2', prefix 'v', min 1: the hit at 0 is followed by 'v' and the hit at 1 by '2', so
    // the result is true.
    for (qsizetype found = stem_key.indexOf(prefix_key); found >= 0;
         found = stem_key.indexOf(prefix_key, found + 1)) {
        // digits_at stops counting at min_digits, so a longer run such as 'v2024' with a minimum
        // of 2 still passes.
        if (digits_at(stem_key, found + prefix_key.size(), min_digits) >= min_digits) {
            return true;
        }
    }
    return false;
}

QStringView stem_of(const FileRecord& file) {
    // QString::endsWith compares case-sensitively here, so when the filename does not literally
    // end with the recorded extension, the whole filename is treated as the stem.
    if (!file.extension.isEmpty() && file.filename.endsWith(file.extension)) {
        return QStringView(file.filename).chopped(file.extension.size());
    }
    return file.filename;
}

// `key` is the rule's case key of the wanted text; the stem is folded only when it is not ASCII.
bool starts_with_key(QStringView text, const QString& key, bool case_sensitive) {
    return case_sensitive ? text.startsWith(key) : starts_with_folded_key(text, key);
}

bool ends_with_key(QStringView text, const QString& key, bool case_sensitive) {
    return case_sensitive ? text.endsWith(key) : ends_with_folded_key(text, key);
}

std::optional<QString> pattern_error(const QString& field, const QString& pattern) {
    // The nested-quantifier check runs before compilation, so a pattern that is both suspicious
    // and invalid gets the backtracking message.
    if (has_nested_quantifiers(pattern)) {
        return field + u" appears to contain nested quantifiers that can cause excessive backtracking."_s;
    }
    if (auto error = regex_compile_error(pattern)) {
        return field + u" is invalid: "_s + *error;
    }
    return std::nullopt;
}

} // namespace

// Checks run in a fixed order and return at the first problem, so a configuration with several
// problems reports only one. Prefix and suffix need only be non-empty, while the regexes and date
// format must be non-blank after trimming.
std::optional<QString> validate_filename_rule_config(const FilenameRuleConfig& config) {
    if (config.required_prefix && config.required_prefix->isEmpty()) {
        return u"required_prefix must not be empty when provided."_s;
    }
    if (config.required_suffix_before_extension && config.required_suffix_before_extension->isEmpty()) {
        return u"required_suffix_before_extension must not be empty when provided."_s;
    }
    if (config.max_filename_length && *config.max_filename_length < 0) {
        return u"max_filename_length must be >= 0."_s;
    }
    for (const QString& entry : config.prohibited_characters) {
        if (entry.isEmpty()) {
            return u"prohibited_characters cannot contain empty entries."_s;
        }
    }
    if (config.name_pattern_regex) {
        if (config.name_pattern_regex->trimmed().isEmpty()) {
            return u"name_pattern_regex must not be blank when provided."_s;
        }
        if (auto error = pattern_error(u"name_pattern_regex"_s, *config.name_pattern_regex)) {
            return error;
        }
    }
    // The version settings are checked only while require_version is set.
    if (config.require_version) {
        if (!config.version_regex && !config.version_prefix) {
            return u"Version requirement enabled, but no version_regex or version_prefix is configured."_s;
        }
        if (config.version_regex) {
            if (config.version_regex->trimmed().isEmpty()) {
                return u"version_regex must not be blank when provided."_s;
            }
            if (auto error = pattern_error(u"version_regex"_s, *config.version_regex)) {
                return error;
            }
        }
        if (config.version_prefix && config.version_prefix->isEmpty()) {
            return u"version_prefix must not be empty when provided."_s;
        }
        // At least one digit must follow version_prefix, so a bare prefix never satisfies the
        // version test.
        if (config.version_min_digits < 1) {
            return u"version_min_digits must be >= 1."_s;
        }
    }
    if (config.required_date_format) {
        if (config.required_date_format->trimmed().isEmpty()) {
            return u"required_date_format must not be blank when provided."_s;
        }
        // DatePattern::build yields either a DatePattern or an error message; only the message
        // case matters here.
        auto built = DatePattern::build(*config.required_date_format);
        if (auto* error = std::get_if<QString>(&built)) {
            return *error;
        }
    }
    return std::nullopt;
}

FilenameValidationRule::FilenameValidationRule(FilenameRuleConfig config)
    : m_config(std::move(config)) {}

QString FilenameValidationRule::rule_id() const {
    return u"filename_validation"_s;
}

std::vector<AuditIssue> FilenameValidationRule::evaluate(const ScanInventory& inventory) const {
    const FilenameRuleConfig& config = m_config;
    // An unusable configuration produces that one finding and no per-file checks.
    if (auto error = validate_filename_rule_config(config)) {
        return {profile_error_issue(rule_id(), *error)};
    }

    const bool case_sensitive = config.case_sensitive;
    std::optional<UserRegex> name_pattern;
    if (config.name_pattern_regex) {
        name_pattern.emplace(u"name_pattern_regex"_s, *config.name_pattern_regex, case_sensitive,
                             UserRegex::Scope::WholeText);
    }
    // Compiled even while the version test is off, so a broken pattern never hides in a profile.
    std::optional<UserRegex> version_regex;
    if (config.version_regex) {
        version_regex.emplace(u"version_regex"_s, *config.version_regex, case_sensitive,
                              UserRegex::Scope::Anywhere);
    }
    std::optional<DatePattern> date_pattern;
    if (config.required_date_format && !config.required_date_format->isEmpty()) {
        // std::get relies on the validation above, which has already returned for any format whose
        // build yields a message.
        date_pattern = std::get<DatePattern>(DatePattern::build(*config.required_date_format));
    }

    // Keys are built once before the loop; for an absent setting the key is never consulted, since
    // each test checks the optional first.
    const QString prefix_key = rule_case_key(config.required_prefix.value_or(QString()), case_sensitive);
    const QString suffix_key =
        rule_case_key(config.required_suffix_before_extension.value_or(QString()), case_sensitive);
    const QString version_prefix_key =
        rule_case_key(config.version_prefix.value_or(QString()), case_sensitive);
    // Mirrors the choice made at the version test: the regex wins when both are set. Example:
    // prefix 'v' and 2 digits give "Prefix 'v' followed by at least 2 digit(s)".
    QString version_expected;
    if (config.version_regex) {
        version_expected = u"Version regex: "_s + *config.version_regex;
    } else {
        version_expected = u"Prefix '"_s + config.version_prefix.value_or(QString()) +
                           u"' followed by at least "_s + QString::number(config.version_min_digits) +
                           u" digit(s)"_s;
    }

    std::vector<AuditIssue> issues;
    for (const FileRecord& file : inventory.files) {
        const QString& name = file.filename;
        // A view into file.filename, so the prefix and suffix tests need no copy.
        const QStringView stem_view = stem_of(file);
        // Built only for the tests that need the stem as text of its own, or for a finding.
        std::optional<QString> stem_copy;
        // Copies the stem at most once per file, on first use by the version, date or reporting
        // code.
        const auto stem = [&]() -> const QString& {
            if (!stem_copy) {
                stem_copy = stem_view.toString();
            }
            return *stem_copy;
        };
        const auto stem_text = [&] {
            return u"Stem: "_s + stem();
        };
        // Every finding from this rule shares code INVALID_FILENAME, severity FAIL and the file's
        // relative path; only the texts differ.
        const auto report = [&](QString title, QString explanation, QString expected, QString actual) {
            issues.push_back(AuditIssue{
                .issue_code = IssueCode::INVALID_FILENAME,
                .severity = Severity::FAIL,
                .relative_path = file.relative_path,
                .title = std::move(title),
                .explanation = std::move(explanation),
                .expected = std::move(expected),
                .actual = std::move(actual),
                .rule_id = rule_id(),
            });
        };

        // Matched against the stem, not the whole name. Example, case-insensitive with prefix
        // 'img_': 'IMG_01.png' passes and 'a_img_01.png' is reported.
        if (config.required_prefix && !starts_with_key(stem_view, prefix_key, case_sensitive)) {
            report(u"Filename prefix requirement not met"_s,
                   name + u" does not start with required prefix '"_s + *config.required_prefix +
                       u"' before the extension."_s,
                   u"Prefix: "_s + *config.required_prefix, stem_text());
        }
        if (config.required_suffix_before_extension &&
            !ends_with_key(stem_view, suffix_key, case_sensitive)) {
            report(u"Filename suffix requirement not met"_s,
                   name + u" does not end with required suffix '"_s +
                       *config.required_suffix_before_extension + u"' before the extension."_s,
                   u"Suffix before extension: "_s + *config.required_suffix_before_extension, stem_text());
        }
        if (config.require_version) {
            // The prefix search folds the stem only in case-insensitive mode. Example: prefix 'v',
            // 2 digits, case-insensitive: stem 'report_V03' has 'v' followed by '03' and passes.
            const bool found = version_regex
                                   ? version_regex->matches(stem())
                                   : has_prefixed_version(rule_case_key(stem(), case_sensitive),
                                                          version_prefix_key, config.version_min_digits);
            if (!found) {
                report(u"Version indicator missing"_s,
                       name + u" does not contain a valid configured version indicator."_s, version_expected,
                       stem_text());
            }
        }
        // Runs only when a date format is configured, and on the stem rather than the whole name.
        if (date_pattern && !date_pattern->contains_valid_date(stem())) {
            report(u"Date requirement not met"_s,
                   name + u" does not contain a valid date matching configured format '"_s +
                       *config.required_date_format + u"'."_s,
                   u"Date format: "_s + *config.required_date_format, stem_text());
        }
        QStringList found_entries;
        for (const QString& entry : config.prohibited_characters) {
            // Always case-sensitive, whatever case_sensitive says, and tested against the whole
            // name including the extension.
            if (name.contains(entry, Qt::CaseSensitive)) {
                found_entries.append(entry);
            }
        }
        // All hits combine into one finding. Example: entries '#' and '&' on 'a#b&.txt' give
        // "Found: #, &".
        if (!found_entries.isEmpty()) {
            const QString entries = found_entries.join(u", "_s);
            report(u"Prohibited character detected"_s,
                   name + u" contains prohibited character(s): "_s + entries + u"."_s,
                   u"No prohibited characters"_s, u"Found: "_s + entries);
        }
        if (config.max_filename_length) {
            const qsizetype length = code_point_count(name);
            // Strictly greater: with a maximum of 10, a length of 10 passes and 11 is reported.
            if (length > *config.max_filename_length) {
                const QString max = QString::number(*config.max_filename_length);
                report(u"Filename length exceeded"_s,
                       name + u" length is "_s + QString::number(length) + u", which exceeds maximum "_s +
                           max + u"."_s,
                       u"Length <= "_s + max, u"Length = "_s + QString::number(length));
            }
        }
        // Tested against the full name, extension included, and reported last for each file.
        if (name_pattern && !name_pattern->matches(name)) {
            report(u"Filename pattern requirement not met"_s,
                   name + u" does not match the required naming format "_s + *config.name_pattern_regex +
                       u"."_s,
                   u"Regex: "_s + *config.name_pattern_regex, name);
        }
    }
    // Findings are grouped by file in inventory order, and within a file they follow the test
    // order above.
    return issues;
}

} // namespace norvale
