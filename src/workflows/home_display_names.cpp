/*
 * Turns recent file paths into short display names for the Home page. Paths are split on both
 * slash kinds. The last component that is not a drive becomes the friendly name. home_unique_names
 * then runs separate_repeats twice, first adding the parent folder and then the full path, so
 * names that still clash after the first pass get told apart.
 */
#include "workflows/home_display_names.h"

#include "support/text.h"

#include <QHash>
#include <QSet>

#include <functional>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

bool is_separator(QChar c) {
    return c == u'/' || c == u'\\';
}

// The path's components, empty ones (doubled or trailing separators) dropped.
QStringList components(const QString& path) {
    // A path made only of separators, such as "/", gives an empty list.
    QStringList parts;
    QString current;
    for (const QChar c : path) {
        if (is_separator(c)) {
            if (!current.isEmpty()) {
                parts << current;
            }
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) {
        parts << current;
    }
    return parts;
}

// A drive such as "C:" is the root, not a name.
bool is_drive(const QString& component) {
    return component.size() == 2 && component.at(1) == u':' && component.at(0).isLetter();
}

QString last_name(const QString& path) {
    const QStringList parts = components(path);
    // A bare drive with at most one separator, such as "C:" or "C:\", has no name, and an empty
    // component list covers "" and "/".
    if (parts.isEmpty() || (parts.size() == 1 && is_drive(parts.first()) && path.size() <= 3)) {
        return {};
    }
    return parts.last();
}

// Appends `suffix(i)` to every name that several different paths share, compared case folded. One path
// listed twice is still one path and keeps its plain name.
void separate_repeats(const QStringList& paths, QStringList& names,
                      const std::function<QString(qsizetype)>& suffix) {
    // Distinct paths are collected per folded name, but the paths themselves are compared exactly,
    // so "/A/x.json" and "/a/x.json" count as two paths. Names and paths must be the same length,
    // since index i reads both.
    QHash<QString, QSet<QString>> paths_by_name;
    QStringList keys;
    keys.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        keys << fold_case(names.at(i));
        paths_by_name[keys.last()].insert(paths.at(i));
    }
    QHash<QString, int> counts;
    for (auto it = paths_by_name.cbegin(); it != paths_by_name.cend(); ++it) {
        counts.insert(it.key(), static_cast<int>(it.value().size()));
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (counts.value(keys.at(i)) > 1) {
            names[i] += suffix(i);
        }
    }
}

} // namespace

QString home_friendly_name(const QString& path) {
    const QString name = last_name(path);
    if (name.isEmpty()) {
        return path;
    }
    // The length test keeps a file named just ".json" whole instead of emptying it, while
    // "Report.JSON" becomes "Report".
    if (name.size() > 5 && name.endsWith(u".json"_s, Qt::CaseInsensitive)) {
        return name.left(name.size() - 5);
    }
    return name;
}

QString home_parent_folder_name(const QString& path) {
    QStringList parts = components(path);
    if (parts.size() < 2) {
        return {};
    }
    parts.removeLast();
    // For "C:\a.json" the only component left is the drive, so no parent is reported.
    if (parts.size() == 1 && is_drive(parts.first())) {
        return {};
    }
    return parts.last();
}

QStringList home_unique_names(const QStringList& paths) {
    QStringList names;
    names.reserve(paths.size());
    for (const QString& path : paths) {
        names << home_friendly_name(path);
    }
    separate_repeats(paths, names, [&paths](qsizetype i) {
        const QString parent = home_parent_folder_name(paths.at(i));
        return u" ("_s + (parent.isEmpty() ? paths.at(i) : parent) + u')';
    });
    // This pass folds the names as the first pass left them. For example, "/x/r/a.json" and
    // "/y/r/a.json" both become "a (r)" first, so each then also gains its full path.
    separate_repeats(paths, names, [&paths](qsizetype i) { return u" ("_s + paths.at(i) + u')'; });
    return names;
}

} // namespace norvale
