/*
 * Turns free text into a file-name stem and finds an unused .json name for it in a folder.
 * safe_file_stem filters and collapses characters, then trims the edges. free_json_file_name takes
 * such a stem and probes the plain name first, then numbered names in order. Any existing entry
 * counts as taken, a dangling link included.
 */
#include "profiles/profile_file_names.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

constexpr qsizetype kMaxStemChars = 96;
constexpr int kLastCopyNumber = 9999;

bool is_stem_char(QChar c) {
    const char16_t unit = c.unicode();
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
           (unit >= u'0' && unit <= u'9') || unit == u'.' || unit == u'_' || unit == u'-';
}

bool is_trimmed_edge(QChar c) {
    return c == u'-' || c == u'.' || c == u'_';
}

// Any entry counts as taken, a dangling link included, so that a save never lands on it.
bool entry_exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString safe_file_stem(const QString& text, const QString& fallback) {
    QString stem;
    bool in_run = false;
    // Example: "  My Profile!!" is trimmed to "My Profile!!" and becomes "My-Profile-", since the
    // two "!" collapse into one "-"; the trailing "-" is then cut, giving "My-Profile". A blank
    // resets in_run, so "a !b" gives "a--b".
    for (const QChar c : text.trimmed()) {
        if (c.isSpace()) {
            stem += u'-';
            in_run = false;
        } else if (is_stem_char(c)) {
            stem += c;
            in_run = false;
        } else if (!in_run) {
            stem += u'-';
            in_run = true;
        }
    }
    qsizetype first = 0;
    qsizetype last = stem.size();
    while (first < last && is_trimmed_edge(stem.at(first))) {
        ++first;
    }
    while (last > first && is_trimmed_edge(stem.at(last - 1))) {
        --last;
    }
    // Edges are trimmed before the stem is cut to 96 characters.
    stem = stem.mid(first, last - first).left(kMaxStemChars);
    return stem.isEmpty() ? fallback : stem;
}

std::optional<QString> free_json_file_name(const QString& folder, const QString& stem) {
    const QDir dir(folder);
    const QString plain = stem + u".json"_s;
    if (!entry_exists(dir.filePath(plain))) {
        return plain;
    }
    // Numbering starts at 2, so the plain name counts as the first copy. If "a.json" and
    // "a-2.json" exist, the result is "a-3.json".
    for (int n = 2; n <= kLastCopyNumber; ++n) {
        const QString numbered = stem + u"-"_s + QString::number(n) + u".json"_s;
        if (!entry_exists(dir.filePath(numbered))) {
            return numbered;
        }
    }
    return std::nullopt;
}

} // namespace norvale
