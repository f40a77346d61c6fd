/*
 * Implements the Help support actions. Each desktop-service call is wrapped in try/catch, so a
 * returned failure text and a thrown exception take the same route to the window's error dialog;
 * most paths also log it. Creating a bundle leads to offer_bundle, whose dialog keeps the bundle
 * path and hands it to the show and copy actions. Emailing support and showing the bundle each
 * have a fallback: copying the support address and opening the logs folder.
 */
#include "ui/help/support_actions.h"

#include "diagnostics/diagnostic_bundle.h"
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/exception_description.h"
#include "diagnostics/log.h"
#include "diagnostics/support_email_link.h"
#include "diagnostics/version.h"
#include "ui/help/action_dialog.h"
#include "ui/operations/background_operations.h"
#include "ui/shell/desktop_services.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/page_context.h"
#include "workflows/user_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Action keys of the bundle dialog built in offer_bundle; they must match the comparisons in its
// callback.
const QString EMAIL_SUPPORT = u"email_support"_s;
const QString SHOW_BUNDLE = u"show_diagnostic_bundle"_s;
const QString COPY_BUNDLE_PATH = u"copy_bundle_path"_s;

// The wait cursor while the GUI thread writes the bundle.
class BusyCursor {
public:
    // The constructor pushes the wait cursor onto the application's override stack and the
    // destructor pops it, so the cursor returns on an exception as well as on a normal return.
    // Copying is deleted so one push can never be popped twice.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Meant for catch handlers, where std::current_exception() refers to the exception being handled.
QString current_error_text() {
    return diagnostics::describe_exception(std::current_exception()).message;
}

void offer_bundle(PageContext& context, const QString& bundle_path) {
    ActionDialogRequest request;
    request.title = u"Diagnostic Bundle Created"_s;
    request.heading = u"Diagnostic Bundle Created"_s;
    // toNativeSeparators shows the path in the platform's form, e.g. "C:/logs/b.zip" reads
    // "C:\logs\b.zip" on Windows.
    request.body =
        QStringList{
            u"Your Norvale diagnostic bundle is ready:"_s,
            QDir::toNativeSeparators(bundle_path),
            QString(),
            u"It does not include your package files or document contents."_s,
            QString(),
            u"You can email it to "_s + load_support_email() + u'.',
        }
            .join(u'\n');
    request.actions = {
        {EMAIL_SUPPORT, u"Email Support"_s, ActionRole::Primary},
        {SHOW_BUNDLE, u"Show Diagnostic Bundle"_s, ActionRole::Secondary},
        {COPY_BUNDLE_PATH, u"Copy Bundle Path"_s, ActionRole::Secondary},
    };
    // bundle_path is captured by value, so the callback keeps its own copy after offer_bundle
    // returns. A destroyed window or a plain close ends the callback without action.
    context.dialogs().open_action(&context.window_widget(), request,
                                  [&context, window = QPointer<QWidget>(&context.window_widget()),
                                   bundle_path](const std::optional<QString>& choice) {
                                      if (!window || !choice) {
                                          return;
                                      }
                                      if (*choice == EMAIL_SUPPORT) {
                                          email_support_action(context);
                                      } else if (*choice == SHOW_BUNDLE) {
                                          show_diagnostic_bundle_action(context, bundle_path);
                                      } else if (*choice == COPY_BUNDLE_PATH) {
                                          copy_bundle_path_action(context, bundle_path);
                                      }
                                  });
}

} // namespace

// open_logs_folder returns a failure text, or nullopt on success; a thrown exception's message
// joins the same path. Success only sets the status text, with no dialog.
void open_logs_folder_action(PageContext& context) {
    std::optional<QString> failure;
    try {
        failure = context.desktop().open_logs_folder();
    } catch (...) {
        failure = current_error_text();
    }
    if (failure) {
        context.show_error(u"Unable to open logs folder: "_s + *failure);
        return;
    }
    context.operations().progress().set_status(u"Opened diagnostics logs folder."_s);
}

// copied stays false when the call throws, so a throw and a false return end in the same error
// dialog; only the throw is logged.
void copy_diagnostic_info_action(PageContext& context) {
    bool copied = false;
    try {
        copied = context.desktop().copy_to_clipboard(support_summary());
    } catch (...) {
        log_exception(u"Copying diagnostic info failed"_s, u"diagnostics_copy_info_failed"_s);
    }
    if (!copied) {
        context.show_error(u"Unable to copy diagnostic info to clipboard."_s);
        return;
    }
    context.dialogs().show_information(
        &context.window_widget(), information_request(u"Diagnostic Info"_s, u"Diagnostic Info Copied"_s,
                                                      u"A support-safe diagnostic summary was copied to your "
                                                      u"clipboard."_s));
}

// The BusyCursor lives inside the try block, so stack unwinding restores the cursor before the
// catch handler shows the error dialog.
void create_diagnostic_bundle_action(PageContext& context) {
    QString bundle_path;
    try {
        const BusyCursor busy;
        bundle_path = create_diagnostic_bundle();
    } catch (...) {
        // The exception is taken once so the log entry and the error dialog both get the same one.
        const std::exception_ptr error = std::current_exception();
        log_exception(u"Diagnostic bundle creation failed"_s, u"diagnostics_bundle_failed"_s,
                      {{u"error"_s, current_error_text()}}, error);
        context.show_error(u"Unable to create diagnostic bundle. You can open logs from Help."_s, error);
        return;
    }
    offer_bundle(context, bundle_path);
}

// The address is loaded before the try block so the fallback below can still copy it when opening
// the mail link throws.
void email_support_action(PageContext& context) {
    const QString address = load_support_email();
    std::optional<QString> failure;
    // error stays null when the failure is a returned text rather than an exception; log_exception
    // and show_error get it either way.
    std::exception_ptr error;
    try {
        failure = context.desktop().open_mail_link(
            support_email_link(address, application_version(), runtime_session_id()));
    } catch (...) {
        error = std::current_exception();
        failure = current_error_text();
    }
    // On success the user sees only the mail app; nothing is shown here.
    if (!failure) {
        log_info(u"Support email compose opened"_s, u"diagnostics_email_support_opened"_s);
        return;
    }
    log_exception(u"Failed to open support email compose"_s, u"diagnostics_email_support_failed"_s,
                  {{u"error"_s, *failure}}, error);
    // Fallback: puts the support address on the clipboard. A throw here is only logged and does
    // not stop the error dialog below.
    try {
        context.desktop().copy_to_clipboard(address);
    } catch (...) {
        log_exception(u"Copying the support address failed"_s, u"diagnostics_copy_address_failed"_s);
    }
    context.show_error(
        u"Unable to open your email app. The support address was copied to clipboard, and you can "
        u"use Show Diagnostic Bundle to locate the ZIP."_s,
        error);
}

void show_diagnostic_bundle_action(PageContext& context, const QString& bundle_path) {
    // A missing file skips both the reveal and the logs-folder fallback.
    if (!QFileInfo(bundle_path).isFile()) {
        context.show_error(
            u"The diagnostic bundle file was not found. Open Logs Folder from Help to locate recent bundles."_s);
        return;
    }
    std::optional<QString> failure;
    std::exception_ptr error;
    try {
        failure = context.desktop().reveal_file(bundle_path);
    } catch (...) {
        error = std::current_exception();
        failure = current_error_text();
    }
    if (!failure) {
        log_info(u"Diagnostic bundle revealed in file explorer"_s, u"diagnostics_bundle_revealed"_s);
        return;
    }
    log_exception(u"Failed to reveal diagnostic bundle"_s, u"diagnostics_bundle_reveal_failed"_s,
                  {{u"error"_s, *failure}}, error);
    // The logs folder holds the bundle, so opening it is the next best thing.
    std::optional<QString> fallback_failure;
    try {
        fallback_failure = context.desktop().open_logs_folder();
    } catch (...) {
        fallback_failure = current_error_text();
    }
    // When the fallback succeeds no dialog is shown; the reveal failure is only logged above.
    if (fallback_failure) {
        context.show_error(u"Unable to show diagnostic bundle location: "_s + *fallback_failure);
    }
}

// Follows the same pattern as copy_diagnostic_info_action: a throw and a false return both end in
// the error dialog.
void copy_bundle_path_action(PageContext& context, const QString& bundle_path) {
    bool copied = false;
    try {
        copied = context.desktop().copy_to_clipboard(bundle_path);
    } catch (...) {
        log_exception(u"Copying the bundle path failed"_s, u"diagnostics_copy_bundle_path_failed"_s);
    }
    if (!copied) {
        context.show_error(u"Unable to copy bundle path to clipboard."_s);
        return;
    }
    context.dialogs().show_information(&context.window_widget(),
                                       information_request(u"Diagnostic Bundle"_s, u"Bundle Path Copied"_s,
                                                           u"The diagnostic bundle path was copied to your "
                                                           u"clipboard."_s));
}

} // namespace norvale
