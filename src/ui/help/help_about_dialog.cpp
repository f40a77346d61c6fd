/*
 * Opens the Help / About dialog through the window's dialog responder and routes the chosen action
 * key to its handler. The four key strings tie each DialogAction to a branch of the reply
 * callback. The callback gets nullopt when the dialog was closed without an action. The support
 * handlers come from support_actions.
 */
#include "ui/help/help_about_dialog.h"

#include "diagnostics/log.h"
#include "diagnostics/version.h"
#include "ui/help/action_dialog.h"
#include "ui/help/support_actions.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"

#include <QPointer>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Each key must match both an entry in request.actions and a comparison in the reply callback; the
// callback ignores a key with no matching branch.
const QString OPEN_GETTING_STARTED = u"open_getting_started"_s;
const QString OPEN_LOGS_FOLDER = u"open_logs_folder"_s;
const QString COPY_DIAGNOSTIC_INFO = u"copy_diagnostic_info"_s;
const QString CREATE_DIAGNOSTIC_BUNDLE = u"create_diagnostic_bundle"_s;

// Switches to the home page, then emits getting_started_requested through the page links so a
// listener can open the guidance there.
void open_getting_started(PageContext& context) {
    context.navigate_to(PageContext::HomePage);
    emit context.links().getting_started_requested();
}

} // namespace

// The lines are joined with '\n', so each empty QString() entry becomes a blank line between
// sections.
QString help_about_body() {
    return QStringList{
        u"Norvale is a local, deterministic folder readiness and verification tool."_s,
        QString(),
        u"What it does:"_s,
        u"- Check Folder: Run your selected profile checks for a folder before you send, save, archive, or "
        u"hand it off."_s,
        u"- Verify Existing Folder: Confirm a folder still matches an earlier saved record from a previous "
        u"check."_s,
        u"- Verify After Copy/Delivery: Guided destination verification against a saved record after "
        u"transfer."_s,
        u"- Compare Saved Versions: Compare two saved records."_s,
        u"- Compare Two Live Folders: Compare Folder A and Folder B directly using current folder contents."_s,
        u"- Repeat Recent Check: Restore a previous Folder + Profile setup, then run a new check with "
        u"current "
        u"contents."_s,
        QString(),
        u"How it runs:"_s,
        u"- Local processing only"_s,
        u"- Read-only during checks"_s,
    }
        .join(u'\n');
}

void open_help_about_dialog(PageContext& context) {
    log_info(u"Help dialog opened"_s, u"help_opened"_s);
    ActionDialogRequest request;
    request.title = u"Help / About"_s;
    // The application name and version are joined by a single space.
    request.heading = application_name() + u' ' + application_version();
    request.body = help_about_body();
    // All four actions are Secondary, so none is styled as the page's main action.
    request.actions = {
        {OPEN_GETTING_STARTED, u"Open Getting Started"_s, ActionRole::Secondary},
        {OPEN_LOGS_FOLDER, u"Open Logs Folder"_s, ActionRole::Secondary},
        {COPY_DIAGNOSTIC_INFO, u"Copy Diagnostic Info"_s, ActionRole::Secondary},
        {CREATE_DIAGNOSTIC_BUNDLE, u"Create Diagnostic Bundle"_s, ActionRole::Secondary},
    };
    // context is captured by reference, so it must still exist when the reply arrives. The window
    // is held in a QPointer, which turns null if the window widget is destroyed first; the
    // callback then does nothing, as it does on a plain close.
    context.dialogs().open_action(&context.window_widget(), request,
                                  [&context, window = QPointer<QWidget>(&context.window_widget())](
                                      const std::optional<QString>& choice) {
                                      if (!window || !choice) {
                                          return;
                                      }
                                      if (*choice == OPEN_GETTING_STARTED) {
                                          open_getting_started(context);
                                      } else if (*choice == OPEN_LOGS_FOLDER) {
                                          open_logs_folder_action(context);
                                      } else if (*choice == COPY_DIAGNOSTIC_INFO) {
                                          copy_diagnostic_info_action(context);
                                      } else if (*choice == CREATE_DIAGNOSTIC_BUNDLE) {
                                          create_diagnostic_bundle_action(context);
                                      }
                                  });
}

} // namespace norvale
