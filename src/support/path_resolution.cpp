/*
 * Turns paths as users type them into absolute paths with links resolved, split into components.
 * expand_home replaces a leading tilde. resolved_path_components does the platform work: on
 * Windows it cleans the path by text and canonicalises the longest prefix that exists, and
 * elsewhere it walks the path name by name, following symbolic links the way the kernel does.
 * resolved_absolute_path joins the components back together with native separators, and
 * resolved_user_path chains the two steps.
 */
#include "support/path_resolution.h"

#include "support/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <deque>
#include <optional>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace norvale {

QString expand_home(const QString& path) {
    if (path == u"~"_s || path.startsWith(u"~/"_s) || path.startsWith(u"~\\"_s)) {
        // mid(1) keeps the separator: "~/docs" with home "/home/u" gives "/home/u/docs". "~user"
        // does not match and is returned unchanged.
        return platform::home_dir() + path.mid(1);
    }
    return path;
}

#ifdef Q_OS_WIN

namespace {

// Clean by text, then the canonical form of the longest existing prefix with the rest appended.
QString resolve_windows(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    // canonicalFilePath is empty when the path does not exist, so the parent is resolved instead.
    if (!canonical.isEmpty()) {
        return canonical;
    }
    const qsizetype slash = absolute.lastIndexOf(u'/');
    // Stops at the root: no slash left, or a drive root such as "C:/missing", where the slash is
    // at index 2 after "C:".
    if (slash <= 0 || (slash == 2 && absolute.left(slash).endsWith(u':'))) {
        return absolute;
    }
    // Example: for "C:/a/missing/x", "C:/a/missing" does not exist, so "C:/a" is canonicalised and
    // then "missing" and "x" are appended back in turn.
    const QString parent = resolve_windows(absolute.left(slash));
    return QDir::cleanPath(QDir::fromNativeSeparators(parent) + u'/' + absolute.mid(slash + 1));
}

} // namespace

QStringList resolved_path_components(const QString& path) {
    const QString resolved = QDir::fromNativeSeparators(resolve_windows(path));
    QStringList components;
    QString rest;
    // UNC path: "//server/share/dir" gives the anchor "\\server\share" followed by "dir".
    if (resolved.startsWith(u"//"_s)) {
        const QStringList parts = resolved.mid(2).split(u'/', Qt::SkipEmptyParts);
        QString anchor = u"\\\\"_s + parts.value(0);
        if (parts.size() > 1) {
            anchor += u'\\' + parts.at(1);
        }
        components.append(anchor);
        rest = parts.mid(2).join(u'/');
    } else {
        // Drive path: "C:/a/b" gives "C:", "a", "b".
        const qsizetype slash = resolved.indexOf(u'/');
        components.append(slash < 0 ? resolved : resolved.left(slash));
        rest = slash < 0 ? QString() : resolved.mid(slash + 1);
    }
    components.append(rest.split(u'/', Qt::SkipEmptyParts));
    return components;
}

#else

namespace {

// The target of a symbolic link, or absent when it cannot be read.
std::optional<QString> link_target(const QByteArray& native, qint64 size_hint) {
    // Starts with at least 256 bytes, because st_size may be 0 for some links. readlink does not
    // terminate the text, and a result that fills the buffer may be cut off, so the buffer
    // doubles, up to four tries.
    QByteArray buffer(qMax<qint64>(size_hint, 255) + 1, Qt::Uninitialized);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t length =
            ::readlink(native.constData(), buffer.data(), static_cast<size_t>(buffer.size()));
        // An error or an empty target makes the link count as unreadable.
        if (length <= 0) {
            return std::nullopt;
        }
        if (length < buffer.size()) {
            return QFile::decodeName(buffer.left(length));
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
}

} // namespace

// Walks the path the way the kernel does: ".." leaves the folder that a link led to, not the
// folder the link sits in, so "/outside/link-into-root/../x" is resolved into the root.
QStringList resolved_path_components(const QString& path) {
    // A relative path is made absolute against the working directory by text alone.
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    std::deque<QString> pending;
    for (const QString& name : absolute.split(u'/', Qt::SkipEmptyParts)) {
        pending.push_back(name);
    }
    QStringList resolved;         // names below "/", free of links as far as they exist
    qsizetype existing_depth = 0; // leading names of `resolved` known to exist
    // Once this reaches 0, later links are kept as plain names instead of being followed.
    int links_left = 40;          // the kernel's own limit on links in one lookup
    while (!pending.empty()) {
        const QString name = pending.front();
        pending.pop_front();
        if (name == u"."_s) {
            continue;
        }
        if (name == u".."_s) {
            if (!resolved.isEmpty()) {
                resolved.removeLast();
            }
            // After "..", the known-existing depth can't exceed what remains.
            existing_depth = qMin(existing_depth, resolved.size());
            continue;
        }
        // The disk is only checked when every earlier name exists; after a missing name, the rest
        // are appended by text.
        const bool parent_exists = existing_depth == resolved.size();
        resolved.append(name);
        if (!parent_exists) {
            continue;
        }
        const QByteArray native = QFile::encodeName(u'/' + resolved.join(u'/'));
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0) {
            // A name that can't be checked is kept, and existing_depth does not advance, so the
            // rest are taken by text.
            continue;
        }
        if (!S_ISLNK(st.st_mode) || links_left == 0) {
            existing_depth = resolved.size();
            continue;
        }
        const std::optional<QString> target = link_target(native, st.st_size);
        if (!target) {
            existing_depth = resolved.size();
            continue;
        }
        --links_left;
        // The link's name is replaced by its target's names, pushed in reverse so they come out in
        // order. A relative target continues from the link's folder; an absolute one restarts at
        // "/". Example: "/a/l/../x" with /a/l → /r/s yields "/r/x".
        resolved.removeLast();
        if (target->startsWith(u'/')) {
            resolved.clear();
            existing_depth = 0;
        }
        const QStringList target_names = target->split(u'/', Qt::SkipEmptyParts);
        for (auto it = target_names.crbegin(); it != target_names.crend(); ++it) {
            pending.push_front(*it);
        }
    }
    // The root anchor is always the first component here.
    resolved.prepend(u"/"_s);
    return resolved;
}

#endif

QString resolved_absolute_path(const QString& path) {
    const QStringList components = resolved_path_components(path);
    if (components.isEmpty()) {
        // Without components, Qt's textual cleaning against the working directory is used.
        return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    }
    QString anchor = QDir::fromNativeSeparators(components.first());
    // "/" already ends in a slash, while "C:" becomes "C:/" and "\\server\share" becomes
    // "//server/share/", so the remaining names join on directly.
    if (!anchor.endsWith(u'/')) {
        anchor += u'/';
    }
    return QDir::toNativeSeparators(anchor + components.mid(1).join(u'/'));
}

QString resolved_user_path(const QString& path) {
    return resolved_absolute_path(expand_home(path));
}

} // namespace norvale
