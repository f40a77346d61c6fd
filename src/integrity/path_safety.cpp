#include "integrity/path_safety.h"

#include "support/text.h"

#include <QDir>
#include <QFile>

#include <deque>

#ifdef Q_OS_WIN
#include "core/directory_listing.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace norvale {

QString to_string(ContainmentRelation relation) {
    switch (relation) {
    case ContainmentRelation::Outside:
        return u"outside"_s;
    case ContainmentRelation::Equal:
        return u"equal"_s;
    case ContainmentRelation::Inside:
        return u"inside"_s;
    }
    return u"outside"_s;
}

std::optional<ContainmentRelation> parse_containment_relation(const QString& text) {
    for (const auto relation :
         {ContainmentRelation::Outside, ContainmentRelation::Equal, ContainmentRelation::Inside}) {
        if (to_string(relation) == text) {
            return relation;
        }
    }
    return std::nullopt;
}

#ifdef Q_OS_WIN

// Windows removes "." and ".." by text before it looks at the disk, so the resolver of the scanner
// (clean, then canonical form of the longest existing prefix) matches what a write would reach.
QStringList resolved_path_components(const QString& path) {
    const QString resolved = QDir::fromNativeSeparators(detail::resolve_absolute_path(path));
    QStringList components;
    QString rest;
    if (resolved.startsWith(u"//"_s)) {
        const QStringList parts = resolved.mid(2).split(u'/', Qt::SkipEmptyParts);
        QString anchor = u"\\\\"_s + parts.value(0);
        if (parts.size() > 1) {
            anchor += u'\\' + parts.at(1);
        }
        components.append(anchor);
        rest = parts.mid(2).join(u'/');
    } else {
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
    QByteArray buffer(qMax<qint64>(size_hint, 255) + 1, Qt::Uninitialized);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t length =
            ::readlink(native.constData(), buffer.data(), static_cast<size_t>(buffer.size()));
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
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    std::deque<QString> pending;
    for (const QString& name : absolute.split(u'/', Qt::SkipEmptyParts)) {
        pending.push_back(name);
    }
    QStringList resolved;         // names below "/", free of links as far as they exist
    qsizetype existing_depth = 0; // leading names of `resolved` known to exist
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
            existing_depth = qMin(existing_depth, resolved.size());
            continue;
        }
        const bool parent_exists = existing_depth == resolved.size();
        resolved.append(name);
        if (!parent_exists) {
            continue;
        }
        const QByteArray native = QFile::encodeName(u'/' + resolved.join(u'/'));
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0) {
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
    resolved.prepend(u"/"_s);
    return resolved;
}

#endif

ContainmentRelation classify_path_containment(const QString& candidate, const QString& root) {
    QStringList candidate_parts = resolved_path_components(candidate);
    QStringList root_parts = resolved_path_components(root);
    for (QString& part : candidate_parts) {
        part = fold_case(part);
    }
    for (QString& part : root_parts) {
        part = fold_case(part);
    }
    if (candidate_parts == root_parts) {
        return ContainmentRelation::Equal;
    }
    if (candidate_parts.size() > root_parts.size() &&
        std::equal(root_parts.cbegin(), root_parts.cend(), candidate_parts.cbegin())) {
        return ContainmentRelation::Inside;
    }
    return ContainmentRelation::Outside;
}

} // namespace norvale
