/*
 * Connects the window's desktop requests to the real desktop. Each opener hands its target to a
 * platform helper or to QDesktopServices and returns error text on failure, or no value on
 * success. The clipboard copy reports a bool instead, after checking that a GUI application is
 * running.
 */
#include "ui/shell/desktop_services.h"

#include "diagnostics/diagnostics_runtime.h"
#include "support/platform.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace norvale {

std::optional<QString> SystemDesktopServices::open_logs_folder() {
    // The qualified name picks the namespace-level function; the unqualified name would find this
    // member and call itself.
    return ::norvale::open_logs_folder();
}

std::optional<QString> SystemDesktopServices::reveal_file(const QString& path) {
    return platform::reveal_in_file_manager(path);
}

std::optional<QString> SystemDesktopServices::open_file(const QString& path) {
    // openUrl only reports whether some handler accepted the URL, so one fixed message stands for
    // every cause of failure.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        return u"No program is set up to open this kind of file."_s;
    }
    return std::nullopt;
}

std::optional<QString> SystemDesktopServices::open_mail_link(const QString& link) {
    // The link is percent-encoded already; parsing it as encoded keeps every escape as it is.
    const QUrl url = QUrl::fromEncoded(link.toUtf8(), QUrl::StrictMode);
    // With StrictMode a malformed escape makes the URL invalid, and its own error text is returned
    // as the failure.
    if (!url.isValid()) {
        return url.errorString();
    }
    if (!QDesktopServices::openUrl(url)) {
        return u"No default mail client is configured."_s;
    }
    return std::nullopt;
}

bool SystemDesktopServices::copy_to_clipboard(const QString& text) {
    // clipboard() needs a QGuiApplication; under a plain QCoreApplication, or none, the cast
    // yields null and the copy reports false.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->setText(text);
    return true;
}

} // namespace norvale
