/*
 * Builds the Settings dialog and dispatches its two action keys. The guidance check box is not
 * handled by the reply callback: it is a DialogPreference whose callback runs inside the dialog as
 * soon as the box changes. Clearing recent activity needs a second, confirming dialog, and history
 * is cleared only when its Danger button is chosen. open_settings_dialog does nothing while
 * background operations are busy.
 */
#include "ui/help/settings_dialog.h"

#include "diagnostics/log.h"
#include "ui/help/action_dialog.h"
#include "ui/operations/background_operations.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/guidance_controller.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"
#include "workflows/recent_history_store.h"

#include <QPointer>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString SHOW_GETTING_STARTED = u"show_getting_started"_s;
const QString CLEAR_RECENT_ACTIVITY = u"clear_recent_activity"_s;
// The confirmation callback compares only against this key, so only the Danger button clears
// anything.
const QString CONFIRM_CLEAR = u"clear_activity"_s;

ActionDialogRequest settings_request(PageContext& context) {
    ActionDialogRequest request;
    request.title = u"Settings"_s;
    request.heading = u"Settings"_s;
    request.body =
        QStringList{
            u"Choose a preference to update."_s,
            QString(),
            u"- Show Getting Started on next launch"_s,
            u"- Show or hide optional guidance throughout the application"_s,
            u"- Clear Recent Activity"_s,
        }
            .join(u'\n');
    request.actions = {
        {SHOW_GETTING_STARTED, u"Show Getting Started on Next Launch"_s, ActionRole::Secondary},
        {CLEAR_RECENT_ACTIVITY, u"Clear Recent Activity"_s, ActionRole::Secondary},
    };
    // The window's guidance behaviour: stored, applied everywhere, or refused with the error dialog.
    request.preference =
        DialogPreference{u"Show guidance text"_s, context.guidance().enabled(),
                         [&context, window = QPointer<QWidget>(&context.window_widget())](bool enabled) {
                             return window && context.guidance().set_enabled(enabled);
                         }};
    return request;
}

// Resets the stored first-run flag and confirms with an information dialog; the home page shown
// now is not touched here.
void show_getting_started_next_launch(PageContext& context) {
    context.history().set_first_run_dismissed(false);
    context.dialogs().show_information(&context.window_widget(),
                                       information_request(u"Settings Updated"_s, u"Settings Updated"_s,
                                                           u"Getting Started will appear on next launch."_s));
}

void confirm_clear_recent_activity(PageContext& context) {
    ActionDialogRequest request;
    request.title = u"Clear Recent Activity"_s;
    request.heading = u"Clear Recent Activity"_s;
    request.body =
        u"Clear recent package, profile, package-record, and recent-check setup history from this device?"_s;
    request.actions = {{CONFIRM_CLEAR, u"Clear Activity"_s, ActionRole::Danger}};
    context.dialogs().open_action(
        &context.window_widget(), request,
        [&context,
         window = QPointer<QWidget>(&context.window_widget())](const std::optional<QString>& choice) {
            // Comparing the optional with a QString treats nullopt (dialog closed) as unequal, so
            // one test covers both closing and any other key.
            if (!window || choice != CONFIRM_CLEAR) {
                return;
            }
            // Clears the store first, then emits recent_activity_cleared so listeners can refresh,
            // sets the status text, and finally confirms with an information dialog. The QPointer
            // passed there was checked to be non-null above.
            context.history().clear_recent_activity();
            emit context.links().recent_activity_cleared();
            context.operations().progress().set_status(u"Recent activity cleared."_s);
            context.dialogs().show_information(window,
                                               information_request(u"Recent Activity"_s, u"Recent Activity"_s,
                                                                   u"Recent activity was cleared."_s));
        });
}

} // namespace

void open_settings_dialog(PageContext& context) {
    // Returns without logging or showing anything while an operation runs.
    if (context.operations().is_busy()) {
        return;
    }
    log_info(u"Settings opened"_s, u"settings_opened"_s);
    // settings_request runs before the dialog opens, so the check box shows the guidance state at
    // this moment.
    context.dialogs().open_action(&context.window_widget(), settings_request(context),
                                  [&context, window = QPointer<QWidget>(&context.window_widget())](
                                      const std::optional<QString>& choice) {
                                      if (!window || !choice) {
                                          return;
                                      }
                                      // Clearing opens a second dialog from inside this callback
                                      // instead of acting at once.
                                      if (*choice == SHOW_GETTING_STARTED) {
                                          show_getting_started_next_launch(context);
                                      } else if (*choice == CLEAR_RECENT_ACTIVITY) {
                                          confirm_clear_recent_activity(context);
                                      }
                                  });
}

} // namespace norvale
