#pragma once

#include "profiles/starter_templates.h"
#include "ui/profiles/editor/profile_editor_dialog.h"
#include "ui/profiles/editor/profile_test_dialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace norvale {

class PageContext;

// Where a guided creation dialog starts: the starter template chosen before opening (empty for none), the
// step.
struct GuidedStart {
    QString template_id;
    int step = 0;
};

// The profile editors opened from the Profiles page and the one-time profile tests. An editor is numbered
// for the log, window-modal without a nested event loop, and deleted on the turn after it finishes; the
// latest one is the active editor. A test runs modally and is refused while background work runs.
class ProfileEditorSessions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileEditorSessions)

public:
    enum class Mode { Edit, Copy, GuidedCreation, GuidedCustomize };

    explicit ProfileEditorSessions(PageContext& context, QObject* parent = nullptr);
    // Deletes the active editor.
    ~ProfileEditorSessions() override;

    // Opens and shows an editor; `templates` are the guided dialog's starting points. What construction
    // throws is rethrown after the half-made editor is disposed of.
    ProfileEditorDialog* open(Mode mode, ProfileEditorOptions options, const QString& name_override,
                              const std::vector<StarterProfileTemplate>& templates,
                              const GuidedStart& guided = {});
    // Refused while busy (nothing when refused), else whether the dialog ended with a completed result.
    std::optional<bool> run_profile_test(const PackageProfile& profile, const QString& start_folder,
                                         QWidget* parent);

    ProfileEditorDialog* active_editor() const { return m_active_editor.data(); }
    std::optional<int> active_editor_number() const;
    // The Edit flow counts as running from its request until its editor is disposed of, or until it fails
    // to open one.
    bool edit_in_progress() const { return m_edit_in_progress; }
    void set_edit_in_progress(bool running) { m_edit_in_progress = running; }

signals:
    void editor_opened(norvale::ProfileEditorDialog* editor);
    void test_dialog_opened(norvale::ProfileTestDialog* dialog);
    // An editor saved its profile at `path`.
    void profile_saved(const QString& path);
    // An editor saved a new profile file at `path` (after `profile_saved`).
    void profile_created(const QString& path);

private:
    ProfileEditorDialog* construct(Mode mode, ProfileEditorOptions options,
                                   const std::vector<StarterProfileTemplate>& templates,
                                   const GuidedStart& guided);
    void dispose(ProfileEditorDialog* dialog, int number);
    void on_test_requested(ProfileEditorDialog* editor, const PackageProfile& profile);

    PageContext& m_context;
    int m_counter = 0;
    QPointer<ProfileEditorDialog> m_active_editor;
    std::optional<int> m_active_number;
    bool m_edit_in_progress = false;
    // The Check page's folder, where a profile test without a sample folder starts.
    QString m_check_folder;
};

} // namespace norvale
