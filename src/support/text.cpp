#include "support/text.h"

#include <QStringDecoder>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

static_assert(sizeof(UChar) == sizeof(char16_t), "ICU UChar must be a UTF-16 unit");

const UChar* as_uchars(const QString& text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

// Next code point at `index`, advancing it; an unpaired surrogate stands for itself.
char32_t next_code_point(const QString& text, qsizetype& index) {
    const char16_t unit = text.at(index).unicode();
    ++index;
    if (QChar::isHighSurrogate(unit) && index < text.size()) {
        const char16_t low = text.at(index).unicode();
        if (QChar::isLowSurrogate(low)) {
            ++index;
            return QChar::surrogateToUcs4(unit, low);
        }
    }
    return unit;
}

} // namespace

QString to_nfc(const QString& text) {
    // Text below U+0300 (the first combining mark) is its own normal form.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; });
    if (plain) {
        return text;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) {
        throw std::runtime_error("ICU normalisation data is unavailable");
    }
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    if (unorm2_isNormalized(nfc, source, length, &status) && U_SUCCESS(status)) {
        return text;
    }
    status = U_ZERO_ERROR;
    // Composition never more than triples a text's length.
    QString normalized(text.size() * 3 + 1, Qt::Uninitialized);
    const int32_t written = unorm2_normalize(nfc, source, length, reinterpret_cast<UChar*>(normalized.data()),
                                             static_cast<int32_t>(normalized.size()), &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error("ICU could not normalise a text");
    }
    normalized.truncate(written);
    return normalized;
}

QString fold_case(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    // Most names are plain ASCII, where full folding is just A-Z -> a-z; skip ICU for them.
    bool ascii = true;
    bool has_upper = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        has_upper = has_upper || (u >= u'A' && u <= u'Z');
    }
    if (ascii) {
        if (!has_upper) {
            return text;
        }
        QString lowered = text;
        for (QChar& c : lowered) {
            const char16_t u = c.unicode();
            if (u >= u'A' && u <= u'Z') {
                c = QChar(char16_t(u + (u'a' - u'A')));
            }
        }
        return lowered;
    }
    const auto length = static_cast<int32_t>(text.size());
    // Full folding can expand ("ß" -> "ss", "ΐ" -> three units); start with some room and
    // retry with the exact size ICU asks for.
    QString folded(text.size() + text.size() / 4 + 4, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t needed =
            u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                          as_uchars(text), length, U_FOLD_CASE_DEFAULT, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            folded.resize(needed);
            continue;
        }
        if (U_FAILURE(status)) {
            throw std::runtime_error(u_errorName(status));
        }
        folded.resize(needed);
        return folded;
    }
    throw std::runtime_error("case folding did not converge");
}

std::optional<QString> decode_utf8_strict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

namespace {

// Length of the well-formed UTF-8 sequence that starts at `i`, or 0 (the table of well-formed byte
// sequences in the Unicode standard: no overlong forms, no surrogates, nothing above U+10FFFF).
qsizetype utf8_sequence_length(const QByteArray& bytes, qsizetype i) {
    const auto at = [&bytes](qsizetype index) {
        return static_cast<unsigned char>(bytes.at(index));
    };
    const unsigned char lead = at(i);
    if (lead < 0x80) {
        return 1;
    }
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) {
        return 0;
    }
    const unsigned char second = at(i + 1);
    if (second < low || second > high) {
        return 0;
    }
    for (qsizetype k = 2; k < length; ++k) {
        const unsigned char next = at(i + k);
        if (next < 0x80 || next > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace

QString decode_utf8_dropping_invalid(const QByteArray& bytes) {
    QByteArray valid;
    valid.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        // A continuation byte never starts a sequence, so dropping one byte at a time leaves out
        // exactly the ill-formed parts.
        const qsizetype length = utf8_sequence_length(bytes, i);
        if (length == 0) {
            ++i;
            continue;
        }
        valid.append(bytes.constData() + i, length);
        i += length;
    }
    return QString::fromUtf8(valid);
}

bool equals_folded(const QString& a, const QString& b) {
    return a == b || fold_case(a) == fold_case(b);
}

int compare_code_points(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char16_t ua = a.at(i).unicode();
        const char16_t ub = b.at(j).unicode();
        // Below the surrogate range UTF-16 order is code-point order; decode only when needed.
        if (ua == ub && !QChar::isSurrogate(ua)) {
            ++i;
            ++j;
            continue;
        }
        const char32_t ca = next_code_point(a, i);
        const char32_t cb = next_code_point(b, j);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    const bool a_done = i >= a.size();
    const bool b_done = j >= b.size();
    if (a_done && b_done) {
        return 0;
    }
    return a_done ? -1 : 1;
}

int compare_folded_keys(const FoldedSortKey& a, const FoldedSortKey& b) {
    const int by_folded = compare_code_points(a.folded, b.folded);
    return by_folded != 0 ? by_folded : compare_code_points(a.exact, b.exact);
}

namespace {

constexpr bool is_ascii_unit(char16_t unit) {
    return unit < 0x80;
}

constexpr char16_t ascii_folded(char16_t unit) {
    return (unit >= u'A' && unit <= u'Z') ? char16_t(unit + (u'a' - u'A')) : unit;
}

// Folding maps each code point on its own, and an ASCII one to one unit, so wherever the units
// compared so far are ASCII the folded text holds their folded forms at the same positions.
QString folded_copy(QStringView text) {
    return fold_case(text.toString());
}

} // namespace

bool equals_folded_key(QStringView text, QStringView folded_key) {
    // Folding never shortens a text, so a longer one can be ruled out without reading it.
    if (text.size() > folded_key.size()) {
        return false;
    }
    // Texts of one tree mostly differ at their ends: an ASCII last unit settles most cases at once.
    if (!text.isEmpty() && !folded_key.isEmpty()) {
        const char16_t last = text.back().unicode();
        if (is_ascii_unit(last) && ascii_folded(last) != folded_key.back().unicode()) {
            return false;
        }
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (!is_ascii_unit(unit)) {
            return folded_copy(text) == folded_key;
        }
        if (i >= folded_key.size() || ascii_folded(unit) != folded_key[i].unicode()) {
            return false;
        }
    }
    return text.size() == folded_key.size();
}

bool starts_with_folded_key(QStringView text, QStringView folded_key) {
    for (qsizetype i = 0; i < folded_key.size(); ++i) {
        if (i >= text.size()) {
            return false;
        }
        const char16_t unit = text[i].unicode();
        if (!is_ascii_unit(unit)) {
            return QStringView(folded_copy(text)).startsWith(folded_key);
        }
        if (ascii_folded(unit) != folded_key[i].unicode()) {
            return false;
        }
    }
    return true;
}

bool ends_with_folded_key(QStringView text, QStringView folded_key) {
    for (qsizetype j = 1; j <= folded_key.size(); ++j) {
        if (j > text.size()) {
            return false;
        }
        const char16_t unit = text[text.size() - j].unicode();
        if (!is_ascii_unit(unit)) {
            return QStringView(folded_copy(text)).endsWith(folded_key);
        }
        if (ascii_folded(unit) != folded_key[folded_key.size() - j].unicode()) {
            return false;
        }
    }
    return true;
}

int compare_folded(QStringView a, QStringView b) {
    const qsizetype common = std::min(a.size(), b.size());
    // Identical units fold identically: skip the shared beginning (sibling paths share most of it),
    // stepping back to a code point boundary.
    qsizetype start = std::mismatch(a.begin(), a.begin() + common, b.begin()).first - a.begin();
    if (start > 0 && a[start - 1].isHighSurrogate()) {
        --start;
    }
    for (qsizetype i = start; i < common; ++i) {
        const char16_t ua = a[i].unicode();
        const char16_t ub = b[i].unicode();
        if (!is_ascii_unit(ua) || !is_ascii_unit(ub)) {
            return compare_code_points(folded_copy(a), folded_copy(b));
        }
        const char16_t fa = ascii_folded(ua);
        const char16_t fb = ascii_folded(ub);
        if (fa != fb) {
            return fa < fb ? -1 : 1;
        }
    }
    // A code point never folds to nothing, so the longer text stays longer.
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

int compare_folded_then_exact(QStringView a, QStringView b) {
    const int by_folded = compare_folded(a, b);
    if (by_folded != 0) {
        return by_folded;
    }
    // Rare: texts that fold alike. The exact comparison needs whole strings.
    return compare_code_points(a.toString(), b.toString());
}

QString format_thousands(qint64 value) {
    const QString digits =
        QString::number(value < 0 ? -static_cast<quint64>(value) : static_cast<quint64>(value));
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += u',';
        }
        grouped += digits.at(i);
    }
    return value < 0 ? u"-"_s + grouped : grouped;
}

namespace {

constexpr bool is_bidi_control(char16_t unit) {
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E) ||
           (unit >= 0x2066 && unit <= 0x2069);
}

// A '<' that begins what a marker begins with.
bool starts_like_marker(const QString& text, qsizetype i) {
    return text.at(i) == u'<' && i + 2 < text.size() && (text.at(i + 1) == u'U' || text.at(i + 1) == u'u') &&
           text.at(i + 2) == u'+';
}

bool needs_marker(const QString& text, qsizetype i) {
    return is_bidi_control(text.at(i).unicode()) || starts_like_marker(text, i);
}

} // namespace

QString show_bidi_controls(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && !needs_marker(text, first)) {
        ++first;
    }
    if (first == text.size()) {
        return text;
    }
    QString shown = text.left(first);
    shown.reserve(text.size() + 16);
    for (qsizetype i = first; i < text.size(); ++i) {
        if (needs_marker(text, i)) {
            shown +=
                u"<U+"_s + QString::number(text.at(i).unicode(), 16).toUpper().rightJustified(4, u'0') + u'>';
        } else {
            shown += text.at(i);
        }
    }
    return shown;
}

qsizetype code_point_count(const QString& text) {
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

} // namespace norvale
