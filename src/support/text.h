#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace norvale {

// Full Unicode case folding (ICU default folding): "Straße" -> "strasse".
QString fold_case(const QString& text);

// The text in Unicode normalisation form C (composed accents), as Windows and most keyboards write
// names; a name made on a Mac is often in form D (decomposed) and looks the same.
QString to_nfc(const QString& text);

// Decodes strict UTF-8 (no overlong forms, no encoded surrogates, no truncated sequences); absent
// when the bytes are not valid UTF-8. A byte-order mark is kept as U+FEFF.
std::optional<QString> decode_utf8_strict(const QByteArray& bytes);

// Decodes UTF-8, leaving out every byte that is not part of a well-formed sequence (instead of
// putting U+FFFD in its place).
QString decode_utf8_dropping_invalid(const QByteArray& bytes);

// True when both texts are equal after full case folding.
bool equals_folded(const QString& a, const QString& b);

// Three-way comparison by Unicode code points (not UTF-16 units): a character above
// U+FFFF sorts after U+E000..U+FFFF. Unpaired surrogates compare as their unit value.
int compare_code_points(const QString& a, const QString& b);

// Code points, not UTF-16 units: a character above U+FFFF counts once.
qsizetype code_point_count(const QString& text);

inline bool less_code_points(const QString& a, const QString& b) {
    return compare_code_points(a, b) < 0;
}

// Sort key "folded text, then exact text", both compared by code points.
struct FoldedSortKey {
    QString folded;
    QString exact;

    explicit FoldedSortKey(const QString& text)
        : folded(fold_case(text))
        , exact(text) {}
};

int compare_folded_keys(const FoldedSortKey& a, const FoldedSortKey& b);

// Tests against an already folded key, without folding `text` into a new string when it is plain
// ASCII (the usual case for names): the same answers as fold_case(text) == key, .startsWith(key)
// and .endsWith(key).
bool equals_folded_key(QStringView text, QStringView folded_key);
bool starts_with_folded_key(QStringView text, QStringView folded_key);
bool ends_with_folded_key(QStringView text, QStringView folded_key);

// compare_code_points(fold_case(a), fold_case(b)), folding only when a non-ASCII unit is reached.
int compare_folded(QStringView a, QStringView b);

// The order of FoldedSortKey (folded text, then exact text) without building the keys.
int compare_folded_then_exact(QStringView a, QStringView b);

// A whole number with a comma between each group of three digits: 1048576 -> "1,048,576".
QString format_thousands(qint64 value);

// Bidirectional formatting characters (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069)
// reorder the text around them when it is shown, so a name holding one can be made to look like
// another. Reports for people show each as "<U+XXXX>" (four upper-case hexadecimal digits). '<'
// cannot be part of a Windows name; where it can, a "<U+" or "<u+" already in the text has its '<'
// shown as "<U+003C>", so every "<U+" in the result starts a marker that stands for one character
// and no name can pass for a marked one. Text without either comes back as it is.
QString show_bidi_controls(const QString& text);

// Whether stable_sort_by_folded_text would leave the items as they are; checks in one pass,
// folding only non-ASCII texts, so sorting what is most often sorted already can be skipped.
template <typename T, typename TextOf>
bool is_sorted_by_folded_text(const std::vector<T>& items, TextOf text_of) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (compare_folded_then_exact(std::invoke(text_of, items[i]), std::invoke(text_of, items[i - 1])) <
            0) {
            return false;
        }
    }
    return true;
}

// Stable sort of items by the folded text that `text_of` returns, the exact text as tie-break.
// Folds every key once.
template <typename T, typename TextOf>
void stable_sort_by_folded_text(std::vector<T>& items, TextOf text_of) {
    std::vector<std::pair<FoldedSortKey, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        keys.emplace_back(FoldedSortKey(std::invoke(text_of, items[i])), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return compare_folded_keys(a.first, b.first) < 0; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& entry : keys) {
        sorted.push_back(std::move(items[entry.second]));
    }
    items = std::move(sorted);
}

} // namespace norvale
