#pragma once

#include "support/error.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace norvale {

// Raised while evaluating a rule when a profile's regular expression cannot be compiled. The audit
// engine turns it into a "Rule execution error" finding.
class PatternError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("PatternError"); }
};

// The cheap guard against patterns that backtrack catastrophically: an opening parenthesis, a run
// without a closing one that holds a "+" or "*", the closing parenthesis, optional blanks, then
// "+", "*" or "{". Catches (a+)+, (\w*)* and (?:ab+){2,}; misses (a|aa)+ and ((a+))+ on purpose.
bool has_nested_quantifiers(const QString& pattern);

// The engine's error text when the pattern does not compile as written (no options), else absent.
// The text names the position in code points, counted from 0.
std::optional<QString> regex_compile_error(const QString& pattern);

// A profile's regular expression, compiled once for one evaluation. \d, \w, \s and \b follow
// Unicode properties, so \d accepts every decimal digit. Every match is capped at a fixed number
// of backtracking steps; a name that needs more counts as not matching (and is logged), so a
// runaway pattern can neither hang a check nor pass a file.
class UserRegex {
public:
    enum class Scope { Anywhere, WholeText };

    // `field` names the setting in messages ("name_pattern_regex"). Throws PatternError
    // "{field} is invalid: {engine text}" when the pattern does not compile.
    UserRegex(const QString& field, const QString& pattern, bool case_sensitive, Scope scope);

    // True when the pattern is found in `text` (Anywhere) or matches all of it (WholeText).
    bool matches(const QString& text) const;

private:
    QString m_field;
    Scope m_scope;
    QRegularExpression m_regex;
};

} // namespace norvale
