#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;

namespace norvale {

// Watches a list (and its viewport) and queues one fit of its item heights for the next turn of the event
// loop whenever its size, font, style or layout changes; a burst of such events produces one fit. On a
// font or style change it first clears the list's cached sizing key, so the fit recomputes every item.
class LayoutEventFitFilter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LayoutEventFitFilter)

public:
    LayoutEventFitFilter(QAbstractScrollArea* list, std::function<void()> fit,
                         QByteArray sizing_key_property = QByteArrayLiteral("profileItemSizingKey"),
                         QObject* parent = nullptr);

    bool pending() const { return m_pending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run_fit();

    QPointer<QAbstractScrollArea> m_list;
    std::function<void()> m_fit;
    QByteArray m_sizing_key_property;
    bool m_pending = false;
};

} // namespace norvale
