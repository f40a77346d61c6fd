/*
 * Compiles a percent-directive date format into tokens and searches file names for a real calendar
 * date in that shape. build turns each code point into a one-wide literal or a fixed-width digit
 * field and sums the widths. contains_valid_date slides that width over the text's code points,
 * reads the digit fields, and validates the resulting year, month and day. Both work on code
 * points rather than UTF-16 units, so a character outside the basic plane counts as one.
 */
#include "rules/date_pattern.h"

#include <QChar>

#include <optional>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Code points of a text; an unpaired surrogate stands for itself so it never equals a real one.
std::vector<char32_t> code_points(const QString& text) {
    std::vector<char32_t> points;
    points.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // A valid high-low pair becomes one code point: U+D83D followed by U+DE00 gives U+1F600. A
        // lone surrogate keeps its 16-bit value.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

bool is_decimal_digit(char32_t point) {
    // Accepts any Unicode decimal digit, not only ASCII ones; digitValue later gives their numeric
    // value.
    return QChar::category(point) == QChar::Number_DecimalDigit;
}

bool is_leap_year(int year) {
    // 1900 is not a leap year; 2000 and 2024 are.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12. The only caller checks that range first, and the && short-circuits
    // before this call.
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// Repeated directives must agree with each other to describe one date.
bool set_once(std::optional<int>& slot, int value) {
    // A repeated directive must read the same value: "%d-%d" matches "05-05" but not "05-06".
    if (slot && *slot != value) {
        return false;
    }
    slot = value;
    return true;
}

} // namespace

std::variant<DatePattern, QString> DatePattern::build(const QString& format) {
    DatePattern pattern;
    const std::vector<char32_t> points = code_points(format);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Every code point other than '%' is a literal, so "%%" is no escape; its second '%' is
        // rejected as an unsupported directive.
        if (points[i] != U'%') {
            pattern.m_tokens.push_back(Token{Field::Literal, points[i], 1});
            continue;
        }
        if (i + 1 == points.size()) {
            return u"required_date_format ends with incomplete '%' token."_s;
        }
        const char32_t directive = points[++i];
        switch (directive) {
        case U'Y':
            pattern.m_tokens.push_back(Token{Field::Year4, 0, 4});
            break;
        case U'y':
            pattern.m_tokens.push_back(Token{Field::Year2, 0, 2});
            break;
        case U'm':
            pattern.m_tokens.push_back(Token{Field::Month, 0, 2});
            break;
        case U'd':
            pattern.m_tokens.push_back(Token{Field::Day, 0, 2});
            break;
        default:
            return u"required_date_format uses unsupported directive '%"_s +
                   QString::fromUcs4(&directive, 1) + u"'. Supported directives: %Y, %y, %m, %d."_s;
        }
    }
    // The width of one occurrence: "%Y-%m" gives 4 + 1 + 2 = 7.
    for (const Token& token : pattern.m_tokens) {
        pattern.m_length += static_cast<std::size_t>(token.digits);
    }
    return pattern;
}

bool DatePattern::contains_valid_date(const QString& text) const {
    const std::vector<char32_t> points = code_points(text);
    // An empty format has length 0 and never matches.
    if (m_length == 0) {
        return false;
    }
    std::size_t start = 0;
    // Every start that leaves room for a full occurrence is tried. Fields have fixed width, so
    // "2024-1-5" does not match "%Y-%m-%d".
    while (start + m_length <= points.size()) {
        bool matched = true;
        bool consistent = true;
        std::optional<int> year4, year2, month, day;
        std::size_t position = start;
        for (const Token& token : m_tokens) {
            if (token.field == Field::Literal) {
                matched = points[position++] == token.literal;
            } else {
                int value = 0;
                for (int n = 0; n < token.digits && matched; ++n) {
                    const char32_t point = points[position++];
                    matched = is_decimal_digit(point);
                    // On a non-digit the loop stops because matched is false, and the value built
                    // so far is discarded with the candidate.
                    value = value * 10 + QChar::digitValue(point);
                }
                std::optional<int>& slot = token.field == Field::Year4   ? year4
                                           : token.field == Field::Year2 ? year2
                                           : token.field == Field::Month ? month
                                                                         : day;
                consistent = set_once(slot, value) && consistent;
            }
            if (!matched) {
                break;
            }
        }
        if (!matched) {
            ++start;
            continue;
        }
        // Candidates never overlap: the next search starts after this one, valid or not.
        start += m_length;
        // With both %Y and %y, the two-digit year must be the last two digits of the four-digit
        // one: 2024 agrees with 24 but not with 23.
        if (!consistent || (year4 && year2 && *year4 % 100 != *year2)) {
            continue;
        }
        int year = 1900;
        if (year4) {
            year = *year4;
        } else if (year2) {
            // 69 to 99 map to 1969 to 1999, and 00 to 68 map to 2000 to 2068.
            year = *year2 < 69 ? 2000 + *year2 : 1900 + *year2;
        }
        const int m = month.value_or(1);
        const int d = day.value_or(1);
        // Year 0000 names no calendar year.
        if (year >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= days_in_month(year, m)) {
            return true;
        }
    }
    return false;
}

} // namespace norvale
