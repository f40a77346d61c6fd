#include "diagnostics/redaction.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

constexpr auto kInsensitive =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
constexpr auto kSensitive = QRegularExpression::UseUnicodePropertiesOption;

QRegularExpression compiled(const QString& pattern, QRegularExpression::PatternOptions options) {
    QRegularExpression expression(pattern, options);
    expression.optimize();
    return expression;
}

// Keys whose values name customers, packages or files.
const QString kLabelKeys =
    u"package_name|profile_name|manifest_reference|remembered_basename|windows_username|"
    u"filename|file_name|customer_name|project_name|saved_record_name|"
    u"package_or_folder_name|customer_or_project_name|saved_record_path|"
    u"full_filesystem_path|document_contents|network_host"_s;

const QRegularExpression& email_pattern() {
    static const QRegularExpression pattern =
        compiled(uR"(\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}\b)"_s, kInsensitive);
    return pattern;
}

const QRegularExpression& windows_user_folder_pattern() {
    static const QRegularExpression pattern = compiled(uR"(([A-Za-z]:\\Users\\)[^\\\s]+)"_s, kInsensitive);
    return pattern;
}

// "/home/NAME" and "/Users/NAME", unless the slash continues a word or a URL host ("https://x/home/...").
const QRegularExpression& posix_user_folder_pattern() {
    static const QRegularExpression pattern =
        compiled(uR"((?<![\w.~-])(/(?:home|Users)/)[^/\s]+)"_s, kInsensitive);
    return pattern;
}

const QRegularExpression& windows_absolute_path_pattern() {
    static const QRegularExpression pattern = compiled(uR"(\b[A-Za-z]:\\[^\r\n|"]*)"_s, kSensitive);
    return pattern;
}

// A slash that starts the text or follows a blank, "=", "(" or a quote, then a name: "a/b" and
// "https://x" stay as written.
const QRegularExpression& posix_absolute_path_pattern() {
    static const QRegularExpression pattern = compiled(uR"((?<![^\s=("'])/[^\s/][^\r\n|"]*)"_s, kSensitive);
    return pattern;
}

const QRegularExpression& label_pattern() {
    static const QRegularExpression pattern =
        compiled(uR"(\b()"_s + kLabelKeys + uR"()\s*=\s*[^|\r\n]+)"_s, kInsensitive);
    return pattern;
}

const QRegularExpression& json_label_pattern() {
    static const QRegularExpression pattern =
        compiled(uR"(("(?:)"_s + kLabelKeys + uR"re(|machine_identifier|ip_network)"\s*:\s*")[^"]*")re"_s,
                 kInsensitive);
    return pattern;
}

const std::array<QRegularExpression, 7>& credential_patterns() {
    static const std::array<QRegularExpression, 7> patterns = {
        compiled(uR"((token=)[^&\s"']+)"_s, kInsensitive),
        compiled(uR"((apikey=)[^&\s"']+)"_s, kInsensitive),
        compiled(uR"((api_key=)[^&\s"']+)"_s, kInsensitive),
        compiled(uR"((secret=)[^&\s"']+)"_s, kInsensitive),
        compiled(uR"((password=)[^&\s"']+)"_s, kInsensitive),
        compiled(uR"((ip(?:_address|_network)?=)[^&\s"']+)"_s, kInsensitive),
        compiled(uR"((authorization:\s*bearer\s+)[^\s"']+)"_s, kInsensitive),
    };
    return patterns;
}

// Replaces every match with a depth marker; `drive_levels` pieces of the match do not count.
QString replace_paths(const QString& text, const QRegularExpression& pattern, QChar separator,
                      int drive_levels) {
    QString result;
    qsizetype copied = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype levels = match.captured().split(separator, Qt::SkipEmptyParts).size() - drive_levels;
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += u"<REDACTED-PATH depth="_s + QString::number(std::max<qsizetype>(levels, 1)) + u'>';
        copied = match.capturedEnd();
    }
    if (copied == 0) {
        return text;
    }
    result += QStringView(text).mid(copied);
    return result;
}

// The home folder of a POSIX system, when the path starts there.
QString redact_posix_home(const QString& path) {
    static const QRegularExpression pattern = compiled(uR"(^(/(?:home|Users)/)[^/]+(?=/|$))"_s, kSensitive);
    return QString(path).replace(pattern, u"\\1<user>"_s);
}

} // namespace

namespace {

QString redact_once(const QString& text) {
    QString result = text;
    result.replace(email_pattern(), u"<REDACTED-EMAIL>"_s);
    result.replace(windows_user_folder_pattern(), u"\\1<user>"_s);
    result.replace(posix_user_folder_pattern(), u"\\1<user>"_s);
    result = replace_paths(result, windows_absolute_path_pattern(), u'\\', 1);
    result = replace_paths(result, posix_absolute_path_pattern(), u'/', 0);
    result.replace(label_pattern(), u"\\1=<REDACTED-LABEL>"_s);
    result.replace(json_label_pattern(), u"\\1<REDACTED-LABEL>\""_s);
    for (const QRegularExpression& pattern : credential_patterns()) {
        result.replace(pattern, u"\\1<REDACTED>"_s);
    }
    return result;
}

} // namespace

QString redact_text(const QString& text) {
    try {
        // A replacement can bring pieces together that the patterns then see afresh ("a/home/x" after
        // the name before it was redacted): passes repeat until nothing changes.
        constexpr int kMaxPasses = 4;
        QString result = text;
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            QString again = redact_once(result);
            if (again == result) {
                return result;
            }
            result = std::move(again);
        }
        // Still changing: hide everything rather than pass on what may be left.
        return u"<REDACTED>"_s;
    } catch (...) {
        // Only memory exhaustion gets here; hide everything rather than pass the text on.
        return u"<REDACTED>"_s;
    }
}

QString redact_path_for_summary(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) {
        return trimmed;
    }

    // A case-insensitive search keeps positions aligned with the original text, which a full case
    // folding (it may change the length) would not.
    const QString slashed = QString(trimmed).replace(u'/', u'\\');
    const QString users_marker = u"\\users\\"_s;
    const qsizetype found = slashed.indexOf(users_marker, 0, Qt::CaseInsensitive);
    if (found >= 0) {
        const QString after = trimmed.mid(found + users_marker.size());
        const qsizetype end = after.indexOf(u'\\');
        if (end <= 0) {
            // Also "/Users/NAME/..." of a POSIX system, which the search above finds as well.
            return redact_posix_home(trimmed);
        }
        const QString user = after.left(end);
        return QString(trimmed).replace(u"Users\\"_s + user, u"Users\\<user>"_s);
    }

    return redact_posix_home(trimmed);
}

} // namespace norvale
