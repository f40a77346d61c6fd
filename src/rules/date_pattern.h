#pragma once

#include <QString>

#include <variant>
#include <vector>

namespace norvale {

// A date format built from %Y (four digits), %y, %m and %d (two digits each) and literal
// characters, used to look for a real calendar date inside a file name. Always case-sensitive.
class DatePattern {
public:
    // The pattern, or the message saying why the format cannot be used.
    static std::variant<DatePattern, QString> build(const QString& format);

    // True when the first non-overlapping occurrence of the pattern in `text` (left to right)
    // that forms a real date exists. A missing year counts as 1900, a missing month as January,
    // a missing day as the first; %y years map 69-99 to the 1900s and 00-68 to the 2000s.
    bool contains_valid_date(const QString& text) const;

private:
    enum class Field { Literal, Year4, Year2, Month, Day };
    struct Token {
        Field field = Field::Literal;
        char32_t literal = 0; // for Field::Literal
        int digits = 1;       // code points the token covers
    };

    DatePattern() = default;

    std::vector<Token> m_tokens;
    std::size_t m_length = 0; // code points one occurrence covers
};

} // namespace norvale
