/*
 * Turns drags of local files into calls on a page's callbacks. dropped_local_paths converts mime
 * URLs into absolute native paths. PathDropTarget filters drag-enter, drag-move and drop events on
 * the page and its fields. A drag without URLs passes through; an unusable or unwanted one is
 * ignored and consumed; an accepted one becomes a copy, and only the drop itself calls the
 * callback.
 */
#include "ui/widgets/path_drop.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace norvale {

bool DroppedPath::is_json_file() const {
    return !folder && path.endsWith(u".json"_s, Qt::CaseInsensitive);
}

std::vector<DroppedPath> dropped_local_paths(const QMimeData* mime) {
    std::vector<DroppedPath> paths;
    if (mime == nullptr || !mime->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) {
            // A single remote URL or a missing path empties the whole result.
            return {};
        }
        const QFileInfo info(url.toLocalFile());
        if (!info.exists()) {
            return {};
        }
        paths.push_back({QDir::toNativeSeparators(info.absoluteFilePath()), info.isDir()});
    }
    return paths;
}

PathDropTarget::PathDropTarget(QWidget* page, const QList<QWidget*>& fields, Accepts accepts, Drop drop)
    : QObject(page)
    , m_page(page)
    , m_fields(fields)
    , m_accepts(std::move(accepts))
    , m_drop(std::move(drop)) {
    page->setAcceptDrops(true);
    page->installEventFilter(this);
    for (QWidget* field : m_fields) {
        field->setAcceptDrops(true);
        field->installEventFilter(this);
    }
}

bool PathDropTarget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QObject::eventFilter(watched, event);
    }
    // All three filtered event types are QDropEvent or its subclasses, so the cast holds.
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasUrls()) {
        return QObject::eventFilter(watched, event); // text keeps its usual meaning
    }
    const std::vector<DroppedPath> paths = dropped_local_paths(drop->mimeData());
    if (paths.empty() || !m_accepts(paths)) {
        drop->ignore();
        // Consuming the refused event stops a field's own drop handling from inserting the paths
        // as text.
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* over = widget;
        if (widget == m_page) {
            // For a drop on the page itself, this reports the child under the pointer and falls
            // back to the page when there is none.
            if (QWidget* child = m_page->childAt(drop->position().toPoint())) {
                over = child;
            }
        }
        m_drop(paths, over);
    }
    return true;
}

} // namespace norvale
