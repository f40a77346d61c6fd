#pragma once

#include <QApplication>

namespace norvale {

// The application object. Its event delivery traps every exception that escapes a handler:
// the error is logged and one generic error dialog is shown at a time.
class SelvaneApplication final : public QApplication {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelvaneApplication)

public:
    SelvaneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    bool error_dialog_showing() const { return m_error_dialog_showing; }

private:
    void report_escaped_exception(QObject* receiver, QEvent* event) noexcept;
    void show_error_dialog();

    bool m_error_dialog_showing = false;
};

} // namespace norvale
