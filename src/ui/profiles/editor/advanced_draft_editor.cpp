/*
 * Opens the full profile editor on a copy of a guided draft with its test and save buttons hidden.
 * The close button is rewired into "Use these values", which validates and accepts, and a separate
 * Cancel rejects. Closing with unsaved edits asks before the changes are discarded.
 */
#include "ui/profiles/editor/advanced_draft_editor.h"

#include "profiles/profile_errors.h"
#include "ui/shell/dialog_responder.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Packs the draft and its origin label into the options the base dialog is constructed from.
ProfileEditorOptions draft_options(const PackageProfile& draft, const QString& origin_label) {
    ProfileEditorOptions options;
    options.profile = draft;
    options.origin_label = origin_label;
    return options;
}

} // namespace

AdvancedDraftEditor::AdvancedDraftEditor(const PackageProfile& draft, const QString& origin_label,
                                         QWidget* parent)
    : ProfileEditorDialog(draft_options(draft, origin_label), parent) {
    m_test_button->hide();
    m_save_button->hide();
    m_save_as_button->hide();
    // Clearing default keeps Enter from pressing the hidden save button.
    m_save_button->setDefault(false);

    // The editor's close button becomes the return action.
    disconnect(m_cancel_button, &QPushButton::clicked, this, nullptr);
    m_cancel_button->setText(u"Use these values"_s);
    m_cancel_button->setAccessibleName(u"Return advanced values to the guided draft"_s);
    m_cancel_button->setToolTip(QString());
    m_cancel_button->setProperty("role", u"primary"_s);
    connect(m_cancel_button, &QPushButton::clicked, this, &AdvancedDraftEditor::use_values);

    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"advancedCancelButton"_s);
    cancel->setProperty("role", u"secondary"_s);
    // Keeps Enter from pressing Cancel.
    cancel->setAutoDefault(false);
    m_action_row->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &AdvancedDraftEditor::reject);
}

void AdvancedDraftEditor::use_values() {
    try {
        // On a ProfileError the message is shown, m_result stays as it was and the dialog stays
        // open. The qualified QDialog::accept skips any accept override in the editor classes.
        m_result = _build_validated_profile();
    } catch (const ProfileError& error) {
        _show_error(error.message());
        return;
    }
    QDialog::accept();
}

bool AdvancedDraftEditor::_confirm_close() {
    if (!is_dirty()) {
        return true;
    }
    ActionDialogRequest request;
    request.title = u"Discard Advanced Changes?"_s;
    request.heading = u"Discard Advanced Changes?"_s;
    request.body = u"Discard changes made in Advanced Editor and keep the guided draft unchanged?"_s;
    request.actions = {{u"discard"_s, u"Discard"_s, ActionRole::Danger}};
    request.close_label = u"Cancel"_s;
    // Only the "discard" answer closes; closing the question dialog or picking Cancel keeps the
    // editor open.
    return _dialogs().ask_action(this, request) == u"discard"_s;
}

} // namespace norvale
