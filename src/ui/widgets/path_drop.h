#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QMimeData;
class QWidget;

namespace norvale {

// A local file or folder dragged onto the window.
struct DroppedPath {
    QString path; // absolute, in the platform's separators
    bool folder = false;

    // A file named "*.json": a saved record or a profile.
    bool is_json_file() const;
};

// The local files and folders a drag carries, in its order; nothing when it carries anything else as well
// (a web address, a path that no longer exists), so a drop is used whole or not at all.
std::vector<DroppedPath> dropped_local_paths(const QMimeData* mime);

// Lets a page take files and folders dragged onto it or onto its path fields. A drag is accepted when
// `accepts` agrees to its paths; a drop hands them to `drop` with the widget under the pointer (the field
// itself for a drop onto a field). Text dragged onto a field keeps its usual meaning; a drag of files a page
// does not want is refused there too, so a field never receives a file's address as text.
class PathDropTarget final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PathDropTarget)

public:
    using Accepts = std::function<bool(const std::vector<DroppedPath>& paths)>;
    using Drop = std::function<void(const std::vector<DroppedPath>& paths, QWidget* over)>;

    // Becomes a child of `page` and takes the drops of it and of `fields`.
    PathDropTarget(QWidget* page, const QList<QWidget*>& fields, Accepts accepts, Drop drop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_page;
    QList<QWidget*> m_fields;
    Accepts m_accepts;
    Drop m_drop;
};

} // namespace norvale
