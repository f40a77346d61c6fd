/*
 * Cleans and checks root-relative paths taken from configuration. normalize_relative_path turns
 * raw text into forward-slash form, with leading "./", outer slashes and "." segments removed.
 * validate_root_relative_path refuses blank, absolute, drive, ".." and Windows-unsafe paths, and
 * it normalizes the path before checking each segment. is_plain_relative_path is a quick
 * single-pass test for a path that is already in final form. Reserved device names come from one
 * static list built on first use and are compared case-folded on the text before the first dot.
 */
#include "rules/path_helpers.h"

#include "support/text.h"

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Trims surrounding whitespace first, then turns backslashes into slashes only when they count as
// separators: "a\b" becomes "a/b" under Separator but stays one name under NameCharacter.
QString trimmed_forward_slashes(const QString& raw, Backslash backslash) {
    QString text = raw.trimmed();
    if (backslash == Backslash::Separator) {
        text.replace(u'\\', u'/');
    }
    return text;
}

bool is_ascii_letter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// "C:" and "C:x" both name a drive: the second is relative to that drive's current folder and
// would escape the root when joined to it on Windows.
bool names_a_drive(const QString& first_segment) {
    // Any first segment ending in a colon counts, whatever comes before it, so "data:" is refused
    // as well as "C:".
    if (first_segment.endsWith(u':')) {
        return true;
    }
    return first_segment.size() >= 2 && is_ascii_letter(first_segment.at(0)) && first_segment.at(1) == u':';
}

} // namespace

// Example: " ./docs//a/./b/ " trims to "./docs//a/./b/" and loses its "./" prefix and trailing
// slash. Splitting with empty parts skipped and "." dropped then gives "docs/a/b".
QString normalize_relative_path(const QString& raw, Backslash backslash) {
    QString text = trimmed_forward_slashes(raw, backslash);
    // Repeated so that "././x" loses every prefix; a "." segment further in is dropped by the
    // split below.
    while (text.startsWith(u"./"_s)) {
        text.remove(0, 2);
    }
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u'/') {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == u'/') {
        --end;
    }
    text = text.mid(begin, end - begin);
    // Reached for "/" or "./", which hold only slashes and prefixes; "./." instead keeps "." and
    // returns it from the join below.
    if (text.isEmpty()) {
        return {};
    }
    QStringList kept;
    for (const QString& segment : text.split(u'/', Qt::SkipEmptyParts)) {
        if (segment != u"."_s) {
            kept.append(segment);
        }
    }
    // Only dots and slashes were left: the path names the root itself.
    return kept.isEmpty() ? u"."_s : kept.join(u'/');
}

// Checks run in order and the first failure's message is returned. The absolute and drive tests
// look at the text before normalization, because normalization strips the leading slash that marks
// an absolute path.
std::optional<QString> validate_root_relative_path(const QString& raw, Backslash backslash) {
    if (raw.trimmed().isEmpty()) {
        return u"Path is blank."_s;
    }
    const QString text = trimmed_forward_slashes(raw, backslash);
    if (text.startsWith(u'/')) {
        return u"Absolute paths are not allowed; use root-relative paths only."_s;
    }
    // Only the first segment is tested, so "C:/x" and "C:x" are refused, while "a/C:" gets past
    // this test.
    if (names_a_drive(text.section(u'/', 0, 0))) {
        return u"Absolute Windows drive paths are not allowed; use root-relative paths only."_s;
    }
    const QString normalized = normalize_relative_path(raw, backslash);
    // "./" normalizes to empty and "./." to "."; both name the root, which this refuses.
    if (normalized.isEmpty() || normalized == u"."_s) {
        return u"Path is blank or resolves to current directory."_s;
    }
    const QStringList segments = normalized.split(u'/');
    if (segments.contains(u".."_s)) {
        return u"Parent-directory traversal '..' is not allowed in required paths."_s;
    }
    for (const QString& segment : segments) {
        if (segment.contains(QChar(u'\0'))) {
            return u"Path contains a null character, which is not allowed."_s;
        }
        if (segment.endsWith(u' ') || segment.endsWith(u'.')) {
            return u"Path segments cannot end with a space or dot on Windows."_s;
        }
        if (is_windows_reserved_name(segment)) {
            return u"Path segment '%1' is a Windows reserved name and is not allowed."_s.arg(segment);
        }
    }
    return std::nullopt;
}

// Makes one pass and allocates only for a possible reserved-name lookup. The loop runs one step
// past the end, treating i == size as a closing separator so the last segment is checked like the
// others. An empty segment here means a leading, trailing or doubled slash.
bool is_plain_relative_path(QStringView path) {
    if (path.isEmpty() || path.front().isSpace() || path.back().isSpace()) {
        return false;
    }
    qsizetype segment_start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size()) {
            const char16_t unit = path[i].unicode();
            // Separators and drive marks other than '/' are left to the full test.
            if (unit == u'\\' || unit == u':' || unit == 0) {
                return false;
            }
            if (unit != u'/') {
                continue;
            }
        }
        const QStringView segment = path.sliced(segment_start, i - segment_start);
        if (segment.isEmpty() || segment == u"." || segment == u".." || segment.back() == u' ' ||
            segment.back() == u'.') {
            return false;
        }
        // Reserved device names are three or four letters before the first dot.
        const qsizetype dot = segment.indexOf(u'.');
        const qsizetype base_length = dot < 0 ? segment.size() : dot;
        // The length filter avoids the toString copy for most segments: "readme.txt" has a base of
        // 6 and is never looked up, while "con.txt" has a base of 3, is looked up and is refused.
        if ((base_length == 3 || base_length == 4) && is_windows_reserved_name(segment.toString())) {
            return false;
        }
        segment_start = i + 1;
    }
    return true;
}

QString normalize_extension(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    // ".txt" stays as it is, and "txt" becomes ".txt".
    return text.startsWith(u'.') ? text : u"."_s + text;
}

const QStringList& windows_reserved_names() {
    // Built once on the first call: four three-letter names plus com1–com9 and lpt1–lpt9, 22 names
    // in all.
    static const QStringList names = [] {
        QStringList result = {u"aux"_s, u"con"_s, u"nul"_s, u"prn"_s};
        for (int digit = 1; digit <= 9; ++digit) {
            result.append(u"com%1"_s.arg(digit));
            result.append(u"lpt%1"_s.arg(digit));
        }
        return result;
    }();
    return names;
}

bool is_windows_reserved_name(const QString& segment) {
    // Compares only the part before the first dot, case-folded, so "NUL.txt" and "Con" match but
    // "console" does not.
    return windows_reserved_names().contains(fold_case(segment.section(u'.', 0, 0)));
}

} // namespace norvale
