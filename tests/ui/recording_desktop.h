#pragma once

#include "ui/shell/desktop_services.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace norvale::test {

// Records what the window asks of the desktop instead of starting programs; `failure` answers every
// request that can fail.
class RecordingDesktop final : public DesktopServices {
public:
    std::optional<QString> failure;

    QStringList revealed;
    QStringList opened;
    QStringList clipboard;

    std::optional<QString> open_logs_folder() override { return failure; }
    std::optional<QString> reveal_file(const QString& path) override {
        revealed << path;
        return failure;
    }
    std::optional<QString> open_file(const QString& path) override {
        opened << path;
        return failure;
    }
    std::optional<QString> open_mail_link(const QString&) override { return failure; }
    bool copy_to_clipboard(const QString& text) override {
        clipboard << text;
        return true;
    }
};

// Sends a drag of the local paths onto `target` at `position` and drops it there, as the platform does for
// the widget under the pointer; whether the drop was taken.
inline bool drop_paths(QWidget* target, const QStringList& paths, QPoint position = QPoint(5, 5)) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    mime.setUrls(urls);
    QDragEnterEvent enter(position, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(position), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace norvale::test
