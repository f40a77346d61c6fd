/*
 * Turns a checksum list, as the common checksum tools write it, into folder-relative paths with
 * lowercase digests. read_checksum_list splits the bytes into lines, skips blank and comment
 * lines, and decodes each line as strict UTF-8. parse_line then recognises the tagged or untagged
 * form, undoes escapes and normalises the path through relative_path_of. The list's algorithm
 * comes from the digests' length and must agree on every line; repeated paths are folded by
 * identity key. The result is finally checked against the chosen algorithm or the file name.
 */
#include "integrity/checksum_list_format.h"

#include "integrity/manifest_model.h"
#include "integrity/record_json.h"
#include "support/text.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// One line as written, before the list as a whole is judged.
struct ParsedLine {
    QString path;
    QString digest;
    std::optional<ChecksumAlgorithm> tag;
    // Set by "digest *path"; it is only tallied in binary_mode_lines.
    bool binary = false;
};

[[noreturn]] void fail_at(int line, const QString& problem) {
    throw ChecksumListError(u"Line %1 of the checksum list %2"_s.arg(line).arg(problem), line);
}

bool is_hex(QStringView text) {
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    // Empty text counts as not hex, so a missing digest is refused.
    return !text.isEmpty();
}

QString unescaped_path(const QString& written, int line) {
    QString path;
    path.reserve(written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (written[i] != u'\\') {
            path += written[i];
            continue;
        }
        const QChar next = i + 1 < written.size() ? written[i + 1] : QChar();
        if (next == u'\\') {
            path += u'\\';
        } else if (next == u'n') {
            path += u'\n';
        } else if (next == u'r') {
            path += u'\r';
        } else {
            fail_at(line, u"has a backslash the checksum tools do not write (only \\\\, \\n and \\r)."_s);
        }
        // Skips the escape's second character. Two written backslashes followed by n therefore
        // give one backslash and a plain n, not a newline.
        ++i;
    }
    return path;
}

bool names_a_drive(const QString& segment) {
    return segment.size() == 2 && segment[1] == u':' && segment[0].isLetter();
}

// The path as it lies beneath the folder, or the reason it does not.
QString relative_path_of(const QString& written, int line) {
    if (written.isEmpty()) {
        fail_at(line, u"names no file."_s);
    }
    if (written == u"-"_s) {
        fail_at(line, u"names standard input (\"-\"), not a file."_s);
    }
    if (written.contains(QChar(u'\0'))) {
        fail_at(line, u"has a null character in its path."_s);
    }
    QString path = written;
    // When backslash counts as a separator, a written "\tmp" is caught as absolute and "a\..\b" as
    // leaving the folder.
    if (RECORD_BACKSLASH == Backslash::Separator) {
        path.replace(u'\\', u'/');
    }
    if (path.startsWith(u'/')) {
        fail_at(line,
                u"names an absolute path ('%1'); only paths inside the folder are read."_s.arg(written));
    }
    QStringList kept;
    // Empty and "." segments are dropped, so "./a//b" is kept as "a/b". A ".." segment is refused
    // anywhere rather than resolved, even in "a/../b".
    for (const QString& segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == u"."_s) {
            continue;
        }
        if (segment == u".."_s) {
            fail_at(line, u"names a path that leaves the folder ('%1'); only paths inside it are read."_s.arg(
                              written));
        }
        if (kept.isEmpty() && names_a_drive(segment)) {
            fail_at(line,
                    u"names a path on a drive ('%1'); only paths inside the folder are read."_s.arg(written));
        }
        kept << segment;
    }
    if (kept.isEmpty()) {
        fail_at(line, u"names the folder itself ('%1'), not a file in it."_s.arg(written));
    }
    return kept.join(u'/');
}

ParsedLine parse_line(QString text, int line) {
    // The tools let blanks precede the digest; the escape mark comes right after them.
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u' ' || text[start] == u'\t')) {
        ++start;
    }
    text = text.mid(start);
    const bool escaped = text.startsWith(u'\\');
    if (escaped) {
        text = text.mid(1);
    }
    // The greedy path group runs to the last ") =" before the digest, so "SHA256 (a) = b) = d"
    // names the path "a) = b". The digest group takes any letters, so a non-hex digest gets the
    // hex error below instead of a form error.
    static const QRegularExpression tagged(uR"(^([A-Za-z0-9-]+) ?\((.*)\) ?= ?([0-9A-Za-z]+)$)"_s,
                                           QRegularExpression::DotMatchesEverythingOption);
    ParsedLine parsed;
    QString written_path;
    // A digest is all hex digits and every tag has a letter beyond them, so "digest (name) = x" in the
    // reversed form is not taken for a tag.
    const QRegularExpressionMatch match = tagged.match(text);
    if (match.hasMatch() && !is_hex(match.captured(1))) {
        parsed.tag = algorithm_from_tag(match.captured(1));
        if (!parsed.tag) {
            fail_at(
                line,
                u"uses the algorithm '%1', which Norvale does not read (it reads MD5, SHA1, SHA256 and SHA512)."_s
                    .arg(match.captured(1)));
        }
        parsed.digest = match.captured(3);
        written_path = match.captured(2);
    } else {
        const qsizetype space = text.indexOf(u' ');
        // A missing space, an empty digest or nothing after the space is not a line of any form.
        if (space <= 0 || space + 1 >= text.size()) {
            fail_at(line, u"is not a checksum line (\"digest  path\" or \"SHA256 (path) = digest\")."_s);
        }
        parsed.digest = text.left(space);
        const QChar mode = text[space + 1];
        // "digest  path" and "digest *path"; with anything else after the one space, the reversed
        // BSD form "digest path".
        if ((mode == u' ' || mode == u'*') && space + 2 < text.size()) {
            parsed.binary = mode == u'*';
            written_path = text.mid(space + 2);
        } else {
            written_path = text.mid(space + 1);
        }
    }
    if (!is_hex(parsed.digest)) {
        fail_at(line, u"has a digest that is not hexadecimal ('%1')."_s.arg(parsed.digest));
    }
    // Lowercased only after the hex check, so uppercase and lowercase lists give equal digests.
    parsed.digest = parsed.digest.toLower();
    // Escapes are undone before the path checks, so the checks see the real characters.
    parsed.path = relative_path_of(escaped ? unescaped_path(written_path, line) : written_path, line);
    return parsed;
}

QString choices_text(ChecksumAlgorithm a, ChecksumAlgorithm b) {
    return u"%1 or %2"_s.arg(algorithm_option_name(a), algorithm_option_name(b));
}

} // namespace

ChecksumListError::ChecksumListError(QString message, int line)
    : Error(std::move(message))
    , m_line(line) {}

ChecksumList read_checksum_list(const QByteArray& bytes, const QString& file_name,
                                std::optional<ChecksumAlgorithm> chosen) {
    ChecksumList list;
    std::optional<ChecksumAlgorithm> content_algorithm;
    int content_line = 0;
    QHash<QString, qsizetype> entry_of_key;
    // Splitting on newline and chopping one carriage return accepts both LF and CRLF lists. The
    // empty piece after a final newline is skipped as blank.
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int line = static_cast<int>(index + 1);
        QByteArray raw = lines[index];
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        // Skipped before decoding, so a comment may hold bytes that are not UTF-8. Only a "#" in
        // the first column marks a comment.
        if (raw.trimmed().isEmpty() || raw.startsWith('#')) {
            continue;
        }
        const std::optional<QString> text = decode_utf8_strict(raw);
        if (!text) {
            fail_at(line, u"is not UTF-8 text; its file name cannot be read."_s);
        }
        ParsedLine parsed = parse_line(*text, line);
        // The digest's length alone fixes the algorithm; a tag only has to agree with it. For
        // example, "MD5 (f) = " followed by 64 digits is refused.
        const std::optional<ChecksumAlgorithm> by_length = algorithm_from_digest_length(parsed.digest.size());
        if (!by_length) {
            fail_at(
                line,
                u"has a digest of %1 hex digits, which no supported algorithm makes (MD5 32, SHA-1 40, SHA-256 64, SHA-512 128)."_s
                    .arg(parsed.digest.size()));
        }
        if (parsed.tag && *parsed.tag != *by_length) {
            fail_at(line, u"is tagged %1 but holds a %2 digest."_s.arg(algorithm_display_name(*parsed.tag),
                                                                       algorithm_display_name(*by_length)));
        }
        if (content_algorithm && *content_algorithm != *by_length) {
            fail_at(line,
                    u"holds a %1 digest, but line %2 holds a %3 digest; a list must use one algorithm."_s
                        .arg(algorithm_display_name(*by_length))
                        .arg(content_line)
                        .arg(algorithm_display_name(*content_algorithm)));
        }
        if (!content_algorithm) {
            content_algorithm = by_length;
            content_line = line;
        }
        // Tallied before the repeat check, so a repeated tagged line counts in tagged_lines as
        // well as in repeated_lines.
        list.tagged_lines += parsed.tag ? 1 : 0;
        list.binary_mode_lines += parsed.binary ? 1 : 0;
        // Paths that give the same identity key are one file. The first occurrence keeps its
        // spelling and line, and a repeat must carry the same digest.
        const QString key = manifest_path_identity_key(parsed.path);
        if (const auto seen = entry_of_key.constFind(key); seen != entry_of_key.cend()) {
            const ChecksumListEntry& first = list.entries[static_cast<size_t>(*seen)];
            if (first.digest != parsed.digest) {
                fail_at(line,
                        u"names '%1' again with a different digest (first on line %2)."_s.arg(parsed.path)
                            .arg(first.line));
            }
            ++list.repeated_lines;
            continue;
        }
        entry_of_key.insert(key, static_cast<qsizetype>(list.entries.size()));
        list.entries.push_back({parsed.path, parsed.digest, line});
    }
    // Also reached when every line was blank or a comment. content_algorithm is then unset, so
    // this check must come before it is dereferenced.
    if (list.entries.empty()) {
        throw ChecksumListError(u"The checksum list names no files."_s);
    }
    const ChecksumAlgorithm found = *content_algorithm;
    // A chosen algorithm overrides the file name, which is consulted only when nothing was chosen.
    // For example, "SHA256SUMS" holding 32-digit digests is refused with "Choose the algorithm:
    // sha256 or md5."
    if (chosen) {
        if (*chosen != found) {
            throw ChecksumListError(u"The checksum list holds %1 digests, not %2."_s.arg(
                algorithm_display_name(found), algorithm_display_name(*chosen)));
        }
    } else if (const auto named = algorithm_from_file_name(file_name); named && *named != found) {
        throw ChecksumListError(
            u"The checksum list is ambiguous: its name says %1, but its digests are %2. Choose the algorithm: %3."_s
                .arg(algorithm_display_name(*named), algorithm_display_name(found),
                     choices_text(*named, found)));
    }
    list.algorithm = found;
    return list;
}

ChecksumList load_checksum_list(const QString& path, std::optional<ChecksumAlgorithm> chosen) {
    const record_json::FileBytes file = record_json::read_file_bytes(path, CHECKSUM_LIST_MAX_BYTES);
    // A read error is reported before size. The path is also the name that algorithm detection
    // looks at.
    if (!file.error.isEmpty()) {
        throw ChecksumListError(u"Unable to read the checksum list '%1': %2"_s.arg(path, file.error));
    }
    if (file.too_large) {
        throw ChecksumListError(u"The checksum list '%1' is larger than Norvale reads (512 MB)."_s.arg(path));
    }
    return read_checksum_list(file.bytes, path, chosen);
}

} // namespace norvale
