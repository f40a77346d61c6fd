/*
 * Turns a profile's rule settings into the plain-language checklist shown to users, and quotes
 * configured texts so that invisible or ambiguous characters can be seen. profile_rules_checklist
 * walks the optional rules in a fixed order, uses enabled() to skip absent or switched-off ones,
 * and asks a per-rule sentence builder for each remaining rule's text. Every configured string
 * reaches a sentence through quoted_checklist_value or quoted_checklist_list.
 * profile_rules_summary turns that checklist into "- " lines, and profile_rule_label maps a rule
 * id to its short label.
 */
#include "profiles/profile_labels.h"

#include "profiles/rule_kinds.h"
#include "rules/numbered_sequence_rule.h"
#include "rules/portable_names_rule.h"
#include "support/text.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Plain space is accepted first because its category is Separator_Space, which the switch rejects;
// other space separators and the line and paragraph separators are escaped so they cannot pass for
// ordinary spacing.
bool is_printable(char32_t code_point) {
    if (code_point == U' ') {
        return true;
    }
    switch (QChar::category(code_point)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

QString hex_escape(char32_t code_point) {
    if (code_point < 0x100) {
        return u"\\x"_s + QString::number(code_point, 16).rightJustified(2, u'0');
    }
    if (code_point < 0x10000) {
        return u"\\u"_s + QString::number(code_point, 16).rightJustified(4, u'0');
    }
    return u"\\U"_s + QString::number(code_point, 16).rightJustified(8, u'0');
}

QString case_word(bool case_sensitive) {
    return case_sensitive ? u"case-sensitive"_s : u"case-insensitive"_s;
}

// An unset optional and an empty string are treated alike, so an empty setting never adds a
// condition to a sentence.
bool has_text(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// The plural and singular words let one builder serve both required files and required folders. An
// enabled rule with an empty list still gets a sentence, so the user can see that the check does
// nothing.
QString required_paths_sentence(const RequiredPathsProfileRule& rule, const QString& kind_plural,
                                const QString& kind_single) {
    if (rule.paths.isEmpty()) {
        return u"The required-"_s + kind_single + u" check is enabled, but no "_s + kind_single +
               u" paths are listed."_s;
    }
    return u"Required "_s + kind_plural + u" must be present: "_s + quoted_checklist_list(rule.paths) +
           u" ("_s + case_word(rule.case_sensitive) + u" path matching)."_s;
}

QString empty_extensions_sentence(const QString& kind) {
    return u"The "_s + kind + u"-extension check is enabled, but no extensions are listed."_s;
}

QString extension_matching(const ExtensionsProfileRule& rule) {
    return quoted_checklist_list(rule.extensions) + u" ("_s + case_word(rule.case_sensitive) +
           u" extension matching)"_s;
}

// Each configured condition adds one clause, and the clauses are joined with "; ". When no clause
// is added, a fixed sentence says that the check is enabled but empty.
QString filename_sentence(const FilenameValidationProfileRule& rule) {
    QStringList conditions;
    if (has_text(rule.required_prefix)) {
        conditions.append(u"filename stem starts with "_s + quoted_checklist_value(*rule.required_prefix));
    }
    if (has_text(rule.required_suffix_before_extension)) {
        conditions.append(u"filename stem ends with "_s +
                          quoted_checklist_value(*rule.required_suffix_before_extension));
    }
    // version_regex takes precedence over version_prefix. With require_version on and neither text
    // set, no version clause appears.
    if (rule.require_version) {
        if (has_text(rule.version_regex)) {
            conditions.append(u"filename stem contains version matching "_s +
                              quoted_checklist_value(*rule.version_regex));
        } else if (has_text(rule.version_prefix)) {
            conditions.append(u"filename stem contains "_s + quoted_checklist_value(*rule.version_prefix) +
                              u" followed by at least "_s + QString::number(rule.version_min_digits) +
                              u" digit(s)"_s);
        }
    }
    if (has_text(rule.required_date_format)) {
        conditions.append(u"filename stem contains a valid date in "_s +
                          quoted_checklist_value(*rule.required_date_format) + u" format"_s);
    }
    if (!rule.prohibited_characters.isEmpty()) {
        conditions.append(u"filename excludes "_s + quoted_checklist_list(rule.prohibited_characters));
    }
    if (rule.max_filename_length) {
        conditions.append(u"full filename is at most "_s + QString::number(*rule.max_filename_length) +
                          u" characters"_s);
    }
    if (has_text(rule.name_pattern_regex)) {
        conditions.append(u"full filename matches "_s + quoted_checklist_value(*rule.name_pattern_regex));
    }
    if (conditions.isEmpty()) {
        return u"Filename checks are enabled, but no filename conditions are configured."_s;
    }
    return u"Filename requirements: "_s + conditions.join(u"; "_s) + u" ("_s +
           case_word(rule.case_sensitive) + u" matching where applicable)."_s;
}

// Both ends of the range are formatted with the same prefix, padding width and suffix, so the
// sentence shows the first and last expected names as whole file names.
QString sequence_sentence(const SequenceValidationProfileRule& rule) {
    const QString first =
        rule.prefix + format_sequence_number(rule.start, rule.zero_padding_width) + rule.suffix;
    const QString last =
        rule.prefix + format_sequence_number(rule.end, rule.zero_padding_width) + rule.suffix;
    // A scope that is blank after trimming means the checked folder itself. A non-blank scope is
    // quoted untrimmed, exactly as configured.
    const QString scope = rule.scope_relative_dir && !rule.scope_relative_dir->trimmed().isEmpty()
                              ? u" directly inside "_s + quoted_checklist_value(*rule.scope_relative_dir)
                              : u" directly inside the checked folder"_s;
    return u"Every numbered file from "_s + first + u" through "_s + last + u" must be present"_s + scope +
           u" ("_s + case_word(rule.case_sensitive) + u" matching)."_s;
}

// "a", "a and b", "a, b and c".
QString spoken_list(const QStringList& items) {
    // Fewer than two items need no separator: an empty list gives an empty string, and one item is
    // returned as it is.
    if (items.size() < 2) {
        return items.join(QString());
    }
    // For three items, mid(0, 2) joins the first two as "a, b", and " and c" is appended.
    return items.mid(0, items.size() - 1).join(u", "_s) + u" and "_s + items.back();
}

QString portable_names_sentence(const PortableNamesProfileRule& rule) {
    QStringList systems;
    bool windows = false;
    // Target ids that parse_portable_target does not recognise are skipped, so they produce no
    // system name. The path-length clause depends only on Windows being among the recognised
    // targets.
    for (const QString& id : rule.targets) {
        if (const auto target = parse_portable_target(id)) {
            systems << portable_target_label(*target);
            windows = windows || *target == PortableTarget::Windows;
        }
    }
    QString sentence = u"File and folder names must work on "_s + spoken_list(systems) +
                       u": names those systems refuse, change or take for one another are reported"_s;
    if (windows) {
        sentence +=
            u", and so are paths longer than "_s + format_thousands(rule.max_path_length) + u" characters"_s;
    }
    if (rule.require_nfc) {
        sentence += u"; names must be in composed form (NFC)"_s;
    }
    return sentence + u"."_s;
}

// "'.dng' as 'image/tiff' or 'image/x-adobe-dng'; '.raw' as ...".
QString content_types_list(const QMap<QString, QStringList>& types) {
    QStringList entries;
    // QMap iterates in key order, so extensions are listed sorted and the text is the same for
    // equal maps.
    for (auto it = types.begin(); it != types.end(); ++it) {
        QStringList quoted;
        for (const QString& type : it.value()) {
            quoted << quoted_checklist_value(type);
        }
        entries << quoted_checklist_value(it.key()) + u" as "_s + quoted.join(u" or "_s);
    }
    return entries.join(u"; "_s);
}

QString content_type_sentence(const ContentTypeProfileRule& rule) {
    QString sentence = u"Each file's content must agree with its extension"_s;
    // With the built-in table on, the profile's own entries are listed only when there are any.
    // With it off, the profile's entries are the whole list.
    if (rule.builtin_types) {
        sentence += u", for the common document, image, audio, video, archive and text formats"_s;
        if (!rule.types.isEmpty()) {
            sentence += u", with these set by the profile: "_s + content_types_list(rule.types);
        }
    } else {
        sentence += u": "_s + content_types_list(rule.types);
    }
    return sentence + u". Files of other extensions are listed as not examined."_s;
}

// Returns a pointer into the optional, or null when the rule is absent or disabled. The pointer is
// valid only while the ProfileRules object it came from is alive.
template <typename T> const T* enabled(const std::optional<T>& rule) {
    return rule && rule->enabled ? &*rule : nullptr;
}

} // namespace

// The id is trimmed and folded before both look-ups. "scanner" has its own label because it is
// checked only after the rule-kind table fails to match; any other unknown id gets "Profile
// check".
QString profile_rule_label(const QString& rule_id) {
    const QString key = fold_case(rule_id.trimmed());
    if (const RuleKind* kind = find_rule_kind(key)) {
        return kind->profile_label;
    }
    return key == u"scanner"_s ? u"Folder scan"_s : u"Profile check"_s;
}

QString quoted_checklist_value(const QString& text) {
    // Double quotes are used only when they avoid escaping: it's becomes "it's". Text that holds
    // both quote kinds is wrapped in single quotes, and each single quote inside is written as \'.
    const QChar quote = text.contains(u'\'') && !text.contains(u'"') ? u'"' : u'\'';
    QString result = quote;
    const auto units = QStringView(text);
    for (qsizetype i = 0; i < units.size();) {
        char32_t code_point = units.at(i).unicode();
        qsizetype length = 1;
        // A valid surrogate pair is combined so that a supplementary character is classified and
        // copied as one code point. An unpaired surrogate stays a single unit; its category is
        // Other_Surrogate, so it is hex-escaped.
        if (units.at(i).isHighSurrogate() && i + 1 < units.size() && units.at(i + 1).isLowSurrogate()) {
            code_point = QChar::surrogateToUcs4(units.at(i), units.at(i + 1));
            length = 2;
        }
        // Every literal backslash is doubled, so a backslash standing alone in the output always
        // starts an escape this function wrote.
        if (code_point == U'\\') {
            result += u"\\\\"_s;
        } else if (code_point == quote.unicode()) {
            result += u'\\';
            result += quote;
        } else if (code_point == U'\t') {
            result += u"\\t"_s;
        } else if (code_point == U'\n') {
            result += u"\\n"_s;
        } else if (code_point == U'\r') {
            result += u"\\r"_s;
        } else if (!is_printable(code_point)) {
            result += hex_escape(code_point);
        } else {
            // Copies the original one or two UTF-16 units unchanged.
            result += units.mid(i, length);
        }
        i += length;
    }
    result += quote;
    return result;
}

QString quoted_checklist_list(const QStringList& items) {
    QStringList quoted;
    quoted.reserve(items.size());
    for (const QString& item : items) {
        quoted.append(quoted_checklist_value(item));
    }
    return quoted.join(u", "_s);
}

// Sentences follow the same rule order as the ProfileRules members. Rules that are absent or
// disabled contribute nothing.
QStringList profile_rules_checklist(const ProfileRules& rules) {
    QStringList sentences;
    if (const auto* rule = enabled(rules.required_files)) {
        sentences.append(required_paths_sentence(*rule, u"files"_s, u"file"_s));
    }
    if (const auto* rule = enabled(rules.required_folders)) {
        sentences.append(required_paths_sentence(*rule, u"folders"_s, u"folder"_s));
    }
    if (const auto* rule = enabled(rules.min_total_file_count)) {
        sentences.append(u"The total inventoried file count, including nested folders, must be at least "_s +
                         QString::number(rule->value) + u"."_s);
    }
    if (const auto* rule = enabled(rules.max_total_file_count)) {
        sentences.append(
            u"The total inventoried file count, including nested folders, must be no more than "_s +
            QString::number(rule->value) + u"."_s);
    }
    // An empty allowed list gets its own wording because it rejects every file, while empty
    // blocked or required lists check nothing.
    if (const auto* rule = enabled(rules.allowed_extensions)) {
        sentences.append(rule->extensions.isEmpty()
                             ? u"The allowed-extension check is enabled with no extensions listed; every "
                               u"inventoried file will be reported as not allowed."_s
                             : u"Every inventoried file must use an allowed extension: "_s +
                                   extension_matching(*rule) + u"."_s);
    }
    if (const auto* rule = enabled(rules.forbidden_extensions)) {
        sentences.append(rule->extensions.isEmpty()
                             ? empty_extensions_sentence(u"blocked"_s)
                             : u"Files using blocked extensions are reported as findings: "_s +
                                   extension_matching(*rule) +
                                   u". This does not block files from opening or running."_s);
    }
    if (const auto* rule = enabled(rules.required_extensions)) {
        sentences.append(rule->extensions.isEmpty()
                             ? empty_extensions_sentence(u"required"_s)
                             : u"At least one file for each required extension must be present: "_s +
                                   extension_matching(*rule) + u"."_s);
    }
    if (const auto* rule = enabled(rules.min_file_size)) {
        sentences.append(u"Each file must be at least "_s + format_thousands(rule->size_bytes) +
                         u" bytes."_s);
    }
    if (const auto* rule = enabled(rules.max_file_size)) {
        sentences.append(u"Each file must be no more than "_s + format_thousands(rule->size_bytes) +
                         u" bytes."_s);
    }
    if (enabled(rules.empty_file)) {
        sentences.append(u"Zero-byte files are reported."_s);
    }
    if (const auto* rule = enabled(rules.filename_validation)) {
        sentences.append(filename_sentence(*rule));
    }
    if (const auto* rule = enabled(rules.sequence_validation)) {
        sentences.append(sequence_sentence(*rule));
    }
    if (enabled(rules.duplicate_content)) {
        sentences.append(
            u"Files with identical contents are reported as duplicates; names and sizes alone do not "
            u"establish a match."_s);
    }
    if (const auto* rule = enabled(rules.portable_names)) {
        sentences.append(portable_names_sentence(*rule));
    }
    if (const auto* rule = enabled(rules.content_type)) {
        sentences.append(content_type_sentence(*rule));
        // The executables sentence is added only inside an enabled content-type rule, so
        // flag_executables on a disabled rule shows nothing.
        if (rule->flag_executables) {
            sentences.append(
                u"Programs (Windows, Linux or macOS executables) are reported under any file name."_s);
        }
    }
    return sentences;
}

// Each sentence becomes a "- " line. An empty checklist gives the single fixed text instead of an
// empty string.
QString profile_rules_summary(const ProfileRules& rules) {
    const QStringList sentences = profile_rules_checklist(rules);
    if (sentences.isEmpty()) {
        return u"No checks enabled."_s;
    }
    QStringList lines;
    lines.reserve(sentences.size());
    for (const QString& sentence : sentences) {
        lines.append(u"- "_s + sentence);
    }
    return lines.join(u'\n');
}

} // namespace norvale
