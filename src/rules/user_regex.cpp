#include "rules/user_regex.h"

#include "diagnostics/log.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Far above what any sensible pattern needs on a file name, far below the engine's default of ten
// million, so one pathological pattern costs milliseconds per name rather than tens of them.
const QString MATCH_STEP_LIMIT = u"(*LIMIT_MATCH=1000000)"_s;

QString describe_compile_error(const QRegularExpression& regex) {
    const qsizetype offset = std::max<qsizetype>(0, regex.patternErrorOffset());
    const QStringView before = QStringView(regex.pattern()).left(offset);
    return regex.errorString() + u" at position "_s + QString::number(before.toUcs4().size());
}

const QString START_OPTION_VERBS = u"UTF UCP NOTEMPTY NOTEMPTY_ATSTART NO_AUTO_POSSESS NO_DOTSTAR_ANCHOR "
                                   u"NO_JIT NO_START_OPT LIMIT_DEPTH LIMIT_HEAP LIMIT_MATCH LIMIT_RECURSION "
                                   u"CR LF CRLF ANYCRLF ANY NUL BSR_ANYCRLF BSR_UNICODE"_s;

// Option verbs such as (*UCP) or (*LIMIT_MATCH=n) are only accepted at the very start of a
// pattern, so they must stay in front of the anchors added around it.
qsizetype leading_option_verbs_length(const QString& pattern) {
    static const QStringList names = START_OPTION_VERBS.split(u' ');
    qsizetype position = 0;
    while (QStringView(pattern).mid(position).startsWith(u"(*")) {
        const qsizetype close = pattern.indexOf(u')', position);
        if (close < 0) {
            break;
        }
        const QString verb = pattern.mid(position + 2, close - position - 2).section(u'=', 0, 0);
        if (!names.contains(verb)) {
            break;
        }
        position = close + 1;
    }
    return position;
}

} // namespace

bool has_nested_quantifiers(const QString& pattern) {
    // Linear scan: the run may not hold a ")" so its closing parenthesis is always the first one
    // after the opening; the earliest "(" since the last ")" gives the longest run to look at.
    qsizetype open = -1;
    bool quantified = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'(') {
            if (open < 0) {
                open = i;
                quantified = false;
            }
        } else if (c == u'+' || c == u'*') {
            quantified = quantified || open >= 0;
        } else if (c == u')') {
            if (open >= 0 && quantified) {
                qsizetype next = i + 1;
                while (next < pattern.size() && pattern.at(next).isSpace()) {
                    ++next;
                }
                if (next < pattern.size()) {
                    const QChar after = pattern.at(next);
                    if (after == u'+' || after == u'*' || after == u'{') {
                        return true;
                    }
                }
            }
            open = -1;
            quantified = false;
        }
    }
    return false;
}

std::optional<QString> regex_compile_error(const QString& pattern) {
    const QRegularExpression regex(pattern);
    if (regex.isValid()) {
        return std::nullopt;
    }
    return describe_compile_error(regex);
}

UserRegex::UserRegex(const QString& field, const QString& pattern, bool case_sensitive, Scope scope)
    : m_field(field)
    , m_scope(scope) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!case_sensitive) {
        options |= QRegularExpression::CaseInsensitiveOption;
    }
    const QRegularExpression as_written(pattern, options);
    if (!as_written.isValid()) {
        throw PatternError(field + u" is invalid: "_s + describe_compile_error(as_written));
    }

    const qsizetype verbs = leading_option_verbs_length(pattern);
    const QString head = pattern.left(verbs) + MATCH_STEP_LIMIT;
    const QString body = pattern.mid(verbs);
    if (scope == Scope::Anywhere) {
        m_regex = QRegularExpression(head + body, options);
    } else {
        // The group keeps the pattern's own alternation and inline options inside the anchors; \E
        // ends an unterminated \Q. When that still fails, the pattern ends inside an extended-mode
        // comment, which only a line break closes.
        m_regex = QRegularExpression(head + u"\\A(?:"_s + body + u"\\E)\\z"_s, options);
        if (!m_regex.isValid()) {
            m_regex = QRegularExpression(head + u"\\A(?:"_s + body + u"\\E\n)\\z"_s, options);
        }
    }
    if (!m_regex.isValid()) {
        throw PatternError(field + u" is invalid: "_s + describe_compile_error(m_regex));
    }
}

bool UserRegex::matches(const QString& text) const {
    const QRegularExpressionMatch match = m_regex.match(text);
    if (!match.isValid()) {
        // The step cap stopped a runaway backtrack: count it as no match, so the file is reported
        // rather than passed, and leave a trace (without the name) for support.
        log_warning(u"Regular expression match limit reached; treated as no match"_s,
                    u"regex_match_limit_reached"_s, {{u"setting"_s, m_field}});
        return false;
    }
    if (!match.hasMatch()) {
        return false;
    }
    // (*ACCEPT) can end a match early, before the closing anchor was reached.
    return m_scope == Scope::Anywhere || match.capturedEnd(0) == text.size();
}

} // namespace norvale
