#pragma once

#include <QObject>

#include <functional>
#include <vector>

namespace norvale {

// Re-fits the pages after the main window changed size. Fits that need every widget's new geometry run
// on the next turn of the event loop, the ones that must not lag run at once, and the header fit runs
// after all of them. A burst of resizes within one turn runs the deferred fits once.
class ResizeFitDispatcher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResizeFitDispatcher)

public:
    using Fit = std::function<void()>;

    explicit ResizeFitDispatcher(QObject* parent = nullptr);

    // Next turn of the event loop, in the order added.
    void add_deferred(Fit fit);
    // At once, during dispatch().
    void add_immediate(Fit fit);
    // Next turn of the event loop, after every deferred fit.
    void add_last(Fit fit);

    // Call after the window has handled its resize event.
    void dispatch();

    bool pending() const { return m_pending; }

private:
    void run_deferred();

    std::vector<Fit> m_deferred;
    std::vector<Fit> m_immediate;
    std::vector<Fit> m_last;
    bool m_pending = false;
};

} // namespace norvale
