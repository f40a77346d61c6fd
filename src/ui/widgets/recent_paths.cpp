/*
 * Attaches to a path field a helper object that keeps a completer's string model and a trailing
 * list button in step with one list of the recent history. The helper is parented to the field, so
 * it lives and dies with it. It copies the store's current list into its model when built and
 * again on each recent_lists_changed signal. The button builds a fresh menu from the model's list
 * on each press, and offered_recent_paths finds the helper again by its object name to read that
 * same list.
 */
#include "ui/widgets/recent_paths.h"

#include "ui/theme/theme.h"
#include "workflows/recent_history_store.h"

#include <QAction>
#include <QCompleter>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStringListModel>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// A small chevron pointing down: "there is a list here".
QIcon list_icon() {
    // Drawn on a transparent 16 by 16 pixmap, so only the polyline shows; the points (4, 6.5), (8,
    // 10.5) and (12, 6.5) make a V centred across the square.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen{QColor(THEME.detail_text)};
    pen.setWidthF(1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(QList<QPointF>{{4.0, 6.5}, {8.0, 10.5}, {12.0, 6.5}});
    painter.end();
    return QIcon(pixmap);
}

// The recent paths of one field: its completer's list and the button that lists them.
class RecentPathsOffer final : public QObject {
public:
    // Parenting to the field ties the helper's lifetime to it and makes it a direct child that
    // offered_recent_paths can find; the model is owned by the helper, the completer by the field.
    RecentPathsOffer(QLineEdit* field, RecentHistoryStore& history, RecentPathKind kind)
        : QObject(field)
        , m_field(field)
        , m_history(history)
        , m_kind(kind)
        , m_model(new QStringListModel(this)) {
        setObjectName(u"recentPathsOffer"_s);
        auto* completer = new QCompleter(m_model, field);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        field->setCompleter(completer);

        const bool folders = kind == RecentPathKind::Folders;
        m_button = field->addAction(list_icon(), QLineEdit::TrailingPosition);
        m_button->setObjectName(u"recentPathsAction"_s);
        m_button->setText(folders ? u"Recent folders"_s : u"Recent saved records"_s);
        m_button->setToolTip(folders ? u"Choose one of the recent folders."_s
                                     : u"Choose one of the recent saved records."_s);
        connect(m_button, &QAction::triggered, this, &RecentPathsOffer::show_menu);
        // The history connection uses this helper as receiver, so it ends when the field deletes
        // the helper; the refresh call then makes the model and button match the history from the
        // start.
        connect(&history, &RecentHistoryStore::recent_lists_changed, this, &RecentPathsOffer::refresh);
        refresh();
    }

    QStringList paths() const { return m_model->stringList(); }

private:
    void refresh() {
        const RecentHistory& current = m_history.current();
        const QStringList paths = m_kind == RecentPathKind::Folders ? current.packages : current.manifests;
        // One signal covers both lists, so an update may leave this field's list unchanged; the
        // model is then left alone instead of being reset.
        if (paths != m_model->stringList()) {
            m_model->setStringList(paths);
        }
        // An empty list hides the button; the completer stays set but has nothing to offer.
        m_button->setVisible(!paths.isEmpty());
    }

    void show_menu() {
        // A new menu on each press, deleted on close, so its entries always match the list at the
        // moment of the press.
        auto* menu = new QMenu(m_field);
        menu->setObjectName(u"recentPathsMenu"_s);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const QString& path : paths()) {
            QAction* choice = menu->addAction(path);
            // The path is captured by value so each action writes its own entry; the field as
            // context object ends the connection if the field is deleted.
            connect(choice, &QAction::triggered, m_field, [field = m_field, path] {
                field->setText(path);
                field->setFocus();
            });
        }
        // Pops up under the field's left edge: the point (0, height) in field coordinates mapped
        // to the screen.
        menu->popup(m_field->mapToGlobal(QPoint(0, m_field->height())));
    }

    QLineEdit* m_field;
    RecentHistoryStore& m_history;
    RecentPathKind m_kind;
    QStringListModel* m_model;
    QAction* m_button = nullptr;
};

} // namespace

void offer_recent_paths(QLineEdit* field, RecentHistoryStore& history, RecentPathKind kind) {
    // Not lost: the helper's parent is the field, which deletes it.
    new RecentPathsOffer(field, history, kind);
}

QStringList offered_recent_paths(const QLineEdit* field) {
    // Only this file names an object so.
    const QObject* offer = field->findChild<QObject*>(u"recentPathsOffer"_s, Qt::FindDirectChildrenOnly);
    // The cast holds because that object name belongs to RecentPathsOffer alone; a field without a
    // helper yields an empty list.
    return offer ? static_cast<const RecentPathsOffer*>(offer)->paths() : QStringList();
}

} // namespace norvale
