#pragma once

#include <QTabWidget>

class QTimer;

namespace norvale {

// A tab widget that is always exactly as tall as its current page needs at the current width, so the
// page below it never jumps and no inner scroll bar appears. Tab changes and resizes refit it on the next
// turn of the event loop, once every child has its new geometry.
class CompareModeTabs final : public QTabWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompareModeTabs)

public:
    explicit CompareModeTabs(QWidget* parent = nullptr);

    // Runs the fit now.
    void fit_to_current_page();
    // Queues a fit for the next turn of the event loop (repeated requests run one fit).
    void schedule_fit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTimer* m_fit_timer;
};

} // namespace norvale
