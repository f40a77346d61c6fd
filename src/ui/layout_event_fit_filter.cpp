/*
 * Installs itself on the list and on its viewport, and turns resize, layout, font and style events
 * into one deferred call of the fit function. m_pending absorbs repeated events until the queued
 * call runs. Because the list is held through a QPointer, the fit stops once the list is
 * destroyed.
 */
#include "ui/layout_event_fit_filter.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QTimer>

namespace norvale {

LayoutEventFitFilter::LayoutEventFitFilter(QAbstractScrollArea* list, std::function<void()> fit,
                                           QByteArray sizing_key_property, QObject* parent)
    : QObject(parent)
    , m_list(list)
    , m_fit(std::move(fit))
    , m_sizing_key_property(std::move(sizing_key_property)) {
    if (list != nullptr) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
}

bool LayoutEventFitFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        if (m_list != nullptr) {
            // Setting an invalid QVariant removes the dynamic property.
            m_list->setProperty(m_sizing_key_property.constData(), QVariant());
        }
        [[fallthrough]];
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        if (!m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, &LayoutEventFitFilter::run_fit);
        }
        break;
    default:
        break;
    }
    // Events are only observed, never consumed.
    return QObject::eventFilter(watched, event);
}

void LayoutEventFitFilter::run_fit() {
    // The flag is cleared before the fit runs, so any event raised during the fit queues another
    // one.
    m_pending = false;
    if (m_list != nullptr && m_fit) {
        m_fit();
    }
}

} // namespace norvale
