/*
 * Keeps track of the profile editor dialogs opened from the Profiles page and of one-off profile
 * tests. `open` numbers each editor, builds a plain or guided dialog, wires its signals and shows
 * it window-modally. When the dialog finishes, `dispose` clears the active reference and schedules
 * deletion. Before the next editor is built, deletions still pending are flushed.
 * `m_active_editor`, `m_active_number` and `m_edit_in_progress` are shared by `open`, `dispose`
 * and the destroyed handler, and are cleared only while the finished or destroyed dialog is still
 * the active one. Tests run in a nested modal loop and are refused while background work runs.
 */
#include "ui/profiles/profile_editor_sessions.h"

#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "ui/operations/background_operations.h"
#include "ui/profiles/editor/guided_profile_dialog.h"
#include "ui/shell/guidance_controller.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"

#include <QCoreApplication>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Indexed by the enum's value, so the names must stay in the order of `Mode` (Edit, Copy,
// GuidedCreation, GuidedCustomize), with one name for each mode.
QString mode_text(ProfileEditorSessions::Mode mode) {
    static const QString names[] = {u"edit"_s, u"copy"_s, u"guided_creation"_s, u"guided_customize"_s};
    return names[static_cast<int>(mode)];
}

// Runs the objects already queued by `deleteLater`, such as the previous editor that `dispose`
// scheduled, so their deletion happens before a new dialog is built. It does nothing when no
// application object exists.
void flush_deferred_deletes() {
    log_info(u"Deferred deletions flush started"_s, u"profile_editor_deferred_delete_flush_started"_s);
    if (QCoreApplication::instance() == nullptr) {
        log_info(u"Deferred deletions flush skipped"_s, u"profile_editor_deferred_delete_flush_skipped"_s);
        return;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    log_info(u"Deferred deletions flushed"_s, u"profile_editor_deferred_delete_flush_completed"_s);
}

} // namespace

// The Check page's folder is kept trimmed here, so a test without a sample folder can start there
// without asking the page.
ProfileEditorSessions::ProfileEditorSessions(PageContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context) {
    connect(&context.links(), &PageLinks::check_folder_changed, this,
            [this](const QString& folder) { m_check_folder = folder.trimmed(); });
}

// The QPointer is null once the dialog has been destroyed, so only a live editor is deleted and a
// second delete cannot happen.
ProfileEditorSessions::~ProfileEditorSessions() {
    if (m_active_editor) {
        delete m_active_editor.data();
    }
}

// A number is only reported while the dialog still exists; after destruction the QPointer is null
// even before the destroyed handler resets the number.
std::optional<int> ProfileEditorSessions::active_editor_number() const {
    return m_active_editor ? m_active_number : std::nullopt;
}

// Edit and Copy get the plain editor. Both guided modes get the guided dialog, which takes over
// the profile and also receives the templates, the start template, the step and the dialog number.
// Both kinds are parented to the main window widget.
ProfileEditorDialog* ProfileEditorSessions::construct(Mode mode, ProfileEditorOptions options,
                                                      const std::vector<StarterProfileTemplate>& templates,
                                                      const GuidedStart& guided) {
    if (mode != Mode::GuidedCreation && mode != Mode::GuidedCustomize) {
        return new ProfileEditorDialog(std::move(options), &m_context.window_widget());
    }
    GuidedProfileOptions start;
    start.templates = templates;
    start.profile = std::move(options.profile);
    start.template_id = guided.template_id;
    start.origin_label = options.origin_label;
    start.initial_step = guided.step;
    start.dialog_number = options.dialog_number;
    return new GuidedProfileDialog(std::move(start), &m_context.window_widget());
}

ProfileEditorDialog* ProfileEditorSessions::open(Mode mode, ProfileEditorOptions options,
                                                 const QString& name_override,
                                                 const std::vector<StarterProfileTemplate>& templates,
                                                 const GuidedStart& guided) {
    // The counter is raised before the try block, so an editor that fails to open still uses up
    // its number; numbers are never reused.
    update_current_operation(u"Profile Editor"_s);
    const int number = ++m_counter;
    ProfileEditorDialog* dialog = nullptr;
    try {
        flush_deferred_deletes();
        options.dialog_number = number;
        // Copied before `options` is moved into `construct`, because the label is applied again
        // after construction.
        const QString origin = options.origin_label;
        dialog = construct(mode, std::move(options), templates, guided);
        const LogFields id{{u"dialog_id"_s, number}};
        log_info(u"Profile editor dialog created"_s, u"profile_editor_dialog_created"_s, id);
        // An origin label is only applied when one was given. An empty `name_override` leaves the
        // loaded name unchanged, and an edit field that is not found is skipped.
        dialog->set_dialog_responder(&m_context.dialogs());
        dialog->set_show_guidance(m_context.guidance().enabled());
        if (!origin.isEmpty()) {
            dialog->set_origin_label(origin);
        }
        if (!name_override.isEmpty()) {
            // The copy starts with a new name, so it starts with unsaved changes.
            if (auto* name_edit = dialog->findChild<QLineEdit*>(u"profileNameEdit"_s)) {
                name_edit->setText(name_override);
            }
        }
        // The editor's save signals are forwarded unchanged. A test request also carries the
        // dialog, so the outcome can be recorded on the editor that asked.
        connect(dialog, &ProfileEditorDialog::profile_saved, this, &ProfileEditorSessions::profile_saved);
        connect(dialog, &ProfileEditorDialog::profile_created, this, &ProfileEditorSessions::profile_created);
        connect(dialog, &ProfileEditorDialog::profile_test_requested, this,
                [this, dialog](const PackageProfile& profile) { on_test_requested(dialog, profile); });
        connect(dialog, &QDialog::finished, this, [number](int result) {
            log_info(u"Profile editor dialog finished"_s, u"profile_editor_dialog_finished"_s,
                     {{u"dialog_id"_s, number}, {u"result_code"_s, result}});
        });
        connect(dialog, &QDialog::accepted, this, [number] {
            log_info(u"Profile editor dialog accepted"_s, u"profile_editor_dialog_accepted"_s,
                     {{u"dialog_id"_s, number}});
        });
        connect(dialog, &QDialog::rejected, this, [number] {
            log_info(u"Profile editor dialog rejected"_s, u"profile_editor_dialog_rejected"_s,
                     {{u"dialog_id"_s, number}});
        });
        // Covers a dialog destroyed without passing through `dispose`. The QPointer in
        // `m_active_editor` already nulls itself, so only the number needs resetting, and only
        // while this dialog is still the active one.
        connect(dialog, &QObject::destroyed, this, [this, number] {
            log_info(u"Profile editor destroyed"_s, u"profile_editor_destroyed_signal_received"_s,
                     {{u"dialog_id"_s, number}});
            if (m_active_number == number) {
                m_active_number.reset();
                log_info(u"Profile editor reference cleared"_s, u"profile_editor_dialog_reference_cleared"_s,
                         {{u"dialog_id"_s, number}});
            }
        });
        // The newest editor becomes the active one even if an earlier one is still open; the older
        // one then no longer clears the active reference when it finishes.
        m_active_editor = dialog;
        m_active_number = number;
        log_info(u"Profile editor opened"_s, u"profile_editor_opened"_s, {{u"mode"_s, mode_text(mode)}});
        // Modal to the window, but through the window's own event loop rather than a nested one; the rest of
        // the lifecycle runs when it finishes.
        connect(dialog, &QDialog::finished, this, [this, dialog, number](int result) {
            log_info(u"Profile editor returned"_s, u"profile_editor_dialog_exec_returned"_s,
                     {{u"dialog_id"_s, number}, {u"result_code"_s, result}});
            dispose(dialog, number);
        });
        log_info(u"Profile editor shown"_s, u"profile_editor_dialog_exec_entered"_s, id);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    } catch (...) {
        if (dialog != nullptr) {
            dispose(dialog, number);
        }
        update_current_operation(u"None"_s);
        throw;
    }
    update_current_operation(u"None"_s);
    emit editor_opened(dialog);
    return dialog;
}

// The active reference is cleared only when `number` is still the active editor's number, so
// disposing an older editor keeps the newer one active.
void ProfileEditorSessions::dispose(ProfileEditorDialog* dialog, int number) {
    if (m_active_number == number) {
        m_active_editor = nullptr;
        m_active_number.reset();
        log_info(u"Profile editor reference cleared"_s, u"profile_editor_dialog_reference_cleared"_s,
                 {{u"dialog_id"_s, number}});
    }
    log_info(u"Profile editor dispose started"_s, u"profile_editor_dispose_started"_s,
             {{u"dialog_id"_s, number}});
    // `dialog` may already be destroyed when it comes from the catch path or a late finish; the
    // QPointer guards every use that follows.
    QPointer<ProfileEditorDialog> alive(dialog);
    log_info(u"Profile editor validity checked"_s, u"profile_editor_dispose_validity_checked"_s,
             {{u"dialog_id"_s, number}, {u"dialog_alive"_s, !alive.isNull()}});
    if (alive) {
        // Removes every connection from the dialog to this object, including the destroyed
        // handler, so nothing of this session runs during the queued deletion.
        alive->disconnect(this);
        log_info(u"Profile editor deletion scheduled"_s, u"profile_editor_delete_later_started"_s,
                 {{u"dialog_id"_s, number}});
        alive->deleteLater();
        log_info(u"Profile editor deletion requested"_s, u"profile_editor_delete_later_completed"_s,
                 {{u"dialog_id"_s, number}});
        // Deleted at the next turn of the event loop: this runs inside the dialog's own finished signal.
    }
    log_info(u"Profile editor references"_s, u"profile_editor_dispose_reference_state"_s,
             {{u"dialog_id"_s, number}, {u"active_dialog_id"_s, m_active_number.value_or(-1)}});
    // Cleared for every disposal, so the Edit flow ends whenever any editor is disposed of.
    m_edit_in_progress = false;
}

std::optional<bool> ProfileEditorSessions::run_profile_test(const PackageProfile& profile,
                                                            const QString& start_folder, QWidget* parent) {
    // The refusal shows an error and gives no value. Callers that use `value_or(false)` therefore
    // treat a refused test as not completed.
    if (m_context.operations().is_busy()) {
        m_context.show_error(u"Wait for the current operation to finish before testing a profile."_s);
        return std::nullopt;
    }
    QPointer<ProfileTestDialog> dialog =
        new ProfileTestDialog(profile, start_folder, m_context.dialogs(), parent);
    emit test_dialog_opened(dialog);
    // Nested modal loop: the parent, for example the editor, can be deleted meanwhile and take the
    // dialog with it. The QPointer then reads null, so the result counts as false and the delete
    // below does nothing.
    dialog->exec();
    // The parent may have gone away while the dialog ran; then no result is available.
    const bool completed = dialog && dialog->has_completed_result();
    delete dialog.data();
    return completed;
}

void ProfileEditorSessions::on_test_requested(ProfileEditorDialog* editor, const PackageProfile& profile) {
    QPointer<ProfileEditorDialog> alive(editor);
    // The guided creation dialog carries a sample folder; the plain editor has none and wants the outcome.
    // Without a sample the test starts from the folder the Check page names, if any.
    const auto* sample = editor->findChild<QLineEdit*>(u"guidedProfileSampleFolder"_s);
    const bool plain_editor = sample == nullptr;
    const QString sample_folder = plain_editor ? QString() : sample->text().trimmed();
    const QString start = sample_folder.isEmpty() ? m_check_folder : sample_folder;
    const bool completed = run_profile_test(profile, start, editor).value_or(false);
    // Only the plain editor records the outcome, and only if it still exists after the nested test
    // loop.
    if (alive && plain_editor) {
        alive->record_profile_test_result(completed);
    }
}

} // namespace norvale
