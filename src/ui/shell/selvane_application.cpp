/*
 * Sets the application's names and interface font, then installs the theme. Every event delivery
 * is wrapped so that an escaping exception is logged and answered with a non-blocking error box.
 * m_error_dialog_showing stops a second box from opening while the first is up.
 */
#include "ui/shell/selvane_application.h"

#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "ui/theme/application_theme.h"
#include "ui/theme/theme.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace norvale {

SelvaneApplication::SelvaneApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    setApplicationName(u"Norvale"_s);
    setApplicationDisplayName(u"Norvale"_s);
    // Parentless dialogs get the interface font too, not only the styled window.
    setFont(interface_font());
    apply_application_theme(*this);
}

bool SelvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_escaped_exception(receiver, event);
        // Returning false reports the event as unhandled, and delivery goes on with the next
        // event.
        return false;
    }
}

void SelvaneApplication::report_escaped_exception(QObject* receiver, QEvent* event) noexcept {
    // The receiver's class name and the numeric event type are logged. "None" stands in for a null
    // receiver or event.
    log_exception(u"Unhandled GUI callback exception"_s, u"gui_unhandled_exception"_s,
                  {{u"receiver_type"_s,
                    receiver ? QString::fromLatin1(receiver->metaObject()->className()) : u"None"_s},
                   {u"qt_event_type"_s, event ? QString::number(int(event->type())) : u"None"_s}});
    try {
        if (!m_error_dialog_showing) {
            show_error_dialog();
        }
    } catch (...) {
        // If the box could not be built or opened, the flag is cleared so that a later exception
        // can try again.
        m_error_dialog_showing = false;
    }
}

void SelvaneApplication::show_error_dialog() {
    // The flag is set first, so a nested exception raised while the box is built does not open a
    // second one.
    m_error_dialog_showing = true;
    // Shown without a nested event loop: the flag clears when the box closes.
    auto* box =
        new QMessageBox(QMessageBox::Critical, u"Norvale"_s, safe_customer_message(), QMessageBox::Ok);
    box->setObjectName(u"unexpectedErrorDialog"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // WA_DeleteOnClose destroys the box when it closes, and this connection turns that destruction
    // into clearing the flag.
    connect(box, &QObject::destroyed, this, [this] { m_error_dialog_showing = false; });
    box->open();
}

} // namespace norvale
