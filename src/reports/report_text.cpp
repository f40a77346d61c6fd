/*
 * Text helpers for the reports: HTML escaping, the last name of a path, and case-insensitive
 * deduplication of a list that keeps its order. Each function works on its argument alone and
 * shares no state.
 */
#include "reports/report_text.h"

#include "support/text.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace norvale {

QString html_escape(const QString& text) {
    const QString shown = show_bidi_controls(text);
    QString escaped;
    // Leaves room for a few references beyond the input; for example, 80 characters reserve 90.
    escaped.reserve(shown.size() + shown.size() / 8);
    for (const QChar c : shown) {
        switch (c.unicode()) {
        case u'&':
            escaped += u"&amp;"_s;
            break;
        case u'<':
            escaped += u"&lt;"_s;
            break;
        case u'>':
            escaped += u"&gt;"_s;
            break;
        case u'"':
            escaped += u"&quot;"_s;
            break;
        case u'\'':
            escaped += u"&#x27;"_s;
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString path_last_component(const QString& path) {
#ifdef Q_OS_WIN
    const QString text = QDir::fromNativeSeparators(path);
#else
    const QString& text = path;
#endif
    // Skipping empty parts drops doubled and trailing separators, so "/a//b/" gives a and b.
    QStringList parts = text.split(u'/', Qt::SkipEmptyParts);
#ifdef Q_OS_WIN
    // The anchor ("C:", or "server" and "share" of "\\server\share") is never a name.
    if (text.startsWith(u"//"_s)) {
        // With "//server/share/x" the parts are server, share and x; dropping the first two leaves
        // x.
        parts = parts.mid(2);
    } else if (!parts.isEmpty() && parts.first().size() >= 2 && parts.first().at(1) == u':') {
        // Strips "C:" from the first part. "C:" alone then disappears, so "C:\" ends empty, while
        // "C:foo" keeps foo.
        parts.first() = parts.first().mid(2);
        if (parts.first().isEmpty()) {
            parts.removeFirst();
        }
    }
#endif
    parts.removeAll(u"."_s);
    return parts.isEmpty() ? QString() : parts.last();
}

QStringList deduplicate_folded(const QStringList& items) {
    QStringList kept;
    QStringList kept_folded;
    for (const QString& item : items) {
        const QString trimmed = item.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        const QString folded = fold_case(trimmed);
        // Items are compared by their folded form, but the first item's trimmed spelling is the
        // one kept: " Foo" followed by "foo" gives Foo.
        if (kept_folded.contains(folded)) {
            continue;
        }
        kept.append(trimmed);
        kept_folded.append(folded);
    }
    return kept;
}

} // namespace norvale
