#include "support/text.h"

#include <QStringDecoder>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <stdexcept>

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

} // namespace norvale
