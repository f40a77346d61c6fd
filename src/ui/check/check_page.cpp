/*
 * Builds the Check page and runs a package check from it. The page is a scrollable column holding
 * a heading, an inputs panel (folder, profile, run/cancel, progress), a result panel, a findings
 * table, and export and navigation cards, all wired to the shared PageContext. Starting a check
 * validates the folder and profile text, hashes the profile file, clears old results and hands an
 * AuditWorker to the background operations. The completion callback copies the worker result into
 * m_state, which then feeds the summary, the findings, the current-package card and the lock rules
 * for the export buttons. Input edits, profile saves, drops and restored setups all pass through
 * shared helpers that drop the HTML-report result and refresh the run button. The layout is
 * refitted after window resizes and on show, switching to a compact form below
 * COMPACT_WORKFLOW_WIDTH.
 */
#include "ui/check/check_page.h"

#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "support/digest.h"
#include "support/path_resolution.h"
#include "support/text.h"
#include "ui/check/check_details_section.h"
#include "ui/check/check_doors_card.h"
#include "ui/check/check_exports.h"
#include "ui/check/check_exports_card.h"
#include "ui/check/check_findings_panel.h"
#include "ui/check/check_heading.h"
#include "ui/check/check_inputs_panel.h"
#include "ui/check/check_profile_chooser.h"
#include "ui/check/check_result_panel.h"
#include "ui/check/findings_table.h"
#include "ui/help/context_help_panel.h"
#include "ui/operations/background_operations.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/guidance_controller.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"
#include "ui/theme/theme.h"
#include "ui/widgets/breakpoints.h"
#include "ui/widgets/recent_paths.h"
#include "ui/widgets/table_actions.h"
#include "ui/widgets/workflow_scroll.h"
#include "workflows/audit_worker.h"
#include "workflows/check_request.h"
#include "workflows/file_kind.h"
#include "workflows/recent_history_store.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// INITIAL_RESULT_MESSAGE is shown at construction and after every clear for a new run.
// PROFILE_CHANGED_MESSAGE replaces it when a profile change throws away a finished result.
const QString INITIAL_RESULT_MESSAGE = u"Choose a profile and folder, then run Check."_s;
const QString PROFILE_CHANGED_MESSAGE = u"Profile changed. Run Check again to calculate results."_s;

} // namespace

// The order of these calls matters. build_ui creates the panels that CheckExports,
// register_controls and the connect_* helpers reach through, so it must run first. The refresh
// calls at the end run after all wiring, so the profile display, package card, run button and
// result message reflect the fields' starting state.
CheckPage::CheckPage(PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"checkPage"_s);
    register_workflow_metatypes();
    build_ui();
    m_exports = new CheckExports(context, *this);
    register_controls();
    connect_panels();
    connect_links();
    install_findings_actions();
    accept_dropped_paths();
    offer_recent_paths(folder_field(), context.history(), RecentPathKind::Folders);
    connect(&context.guidance(), &GuidanceController::guidance_changed, this,
            [this] { update_result_message_visibility(); });
    // The page filters the top-level window's events so that eventFilter sees its resize events
    // and can refit the layout to the window width.
    context.window_widget().installEventFilter(this);

    _update_profile_display();
    m_findings->refresh();
    _update_current_package_card();
    set_result_exports_enabled(false);
    // The run button's lock rule, registered above, keeps it disabled until both fields hold
    // non-blank text.
    m_context.operations()._update_run_enabled();
    update_result_message_visibility();
}

// The window forgets this page as an event filter by itself when the page goes away (which may be while
// the window, and so the context, is being destroyed).
CheckPage::~CheckPage() = default;

// These accessors forward to panels created in build_ui, so they are usable from the constructor
// onward.
const FindingsModel& CheckPage::findings() const {
    return m_findings->model();
}

QLineEdit* CheckPage::folder_field() const {
    return m_inputs->folder_field();
}

QLineEdit* CheckPage::profile_field() const {
    return m_inputs->profile_field();
}

void CheckPage::set_progress_shown(bool shown) {
    m_inputs->set_progress_shown(shown);
}

// ---------------------------------------------------------------------------------------------------------
// Building and wiring

void CheckPage::build_ui() {
    GuidanceController& guidance = m_context.guidance();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // With widgetResizable set, the content widget is resized to the viewport, so layouts reflow
    // to the width and scrolling is effectively vertical only.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"checkScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(m_scroll);
    content->setObjectName(u"checkScrollContent"_s);
    m_content_layout = new QVBoxLayout(content);
    // These margins and this spacing are the wide values; _fit_check_page_layout swaps them for
    // 12/10/12/12 and 8 in the compact layout and back again.
    m_content_layout->setContentsMargins(20, 16, 20, 20);
    m_content_layout->setSpacing(12);

    m_heading = new CheckHeading(this);
    // Registering these labels with the guidance controller lets its toggle show or hide the
    // optional explanatory text.
    guidance.register_optional_guidance(m_heading->description());
    guidance.register_toggle(m_heading->guidance_toggle());
    m_content_layout->addWidget(m_heading);
    m_content_layout->addWidget(m_heading->help()->label());
    // The inputs panel gets a factory rather than a finished panel, so the shared progress service
    // builds the progress panel under CHECK_PROGRESS_OWNER inside whatever host widget the inputs
    // panel supplies.
    m_inputs = new CheckInputsPanel(
        [this](QWidget* host) {
            return m_context.operations().progress().build_panel(CHECK_PROGRESS_OWNER, host);
        },
        this);
    m_content_layout->addWidget(m_inputs);
    m_result = new CheckResultPanel(INITIAL_RESULT_MESSAGE, this);
    m_content_layout->addWidget(m_result);
    m_findings = new CheckFindingsPanel(this);
    m_content_layout->addWidget(m_findings);

    // The cards sit a little apart from the findings, except in the compact layout.
    auto* report_cards = new QWidget(content);
    // m_cards_gap is kept as a member because _fit_check_page_layout changes its top margin
    // between 8 and 0.
    m_cards_gap = new QVBoxLayout(report_cards);
    m_cards_gap->setContentsMargins(0, 8, 0, 0);
    m_cards_gap->setSpacing(12);
    m_exports_card = new CheckExportsCard(this);
    guidance.register_optional_guidance(m_exports_card->intro());
    m_cards_gap->addWidget(m_exports_card);
    m_doors = new CheckDoorsCard(this);
    guidance.register_optional_guidance(m_doors->intro());
    m_cards_gap->addWidget(m_doors);
    m_content_layout->addWidget(report_cards);
    // The trailing stretch keeps the content top-aligned when it is shorter than the viewport.
    m_content_layout->addStretch(1);

    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
    configure_workflow_scroll(m_scroll);
}

// Each control is handed to BackgroundOperations with a rule, so enabling and disabling during
// runs is decided there rather than by scattered setEnabled calls.
void CheckPage::register_controls() {
    BackgroundOperations& ops = m_context.operations();
    // The run condition uses trimmed text, so a folder field holding only spaces counts as empty
    // and keeps Run disabled.
    ops.register_control(m_inputs->run_button(), LockRule::start_button([this] {
                             return !folder_field()->text().trimmed().isEmpty() &&
                                    !profile_field()->text().trimmed().isEmpty();
                         }));
    std::vector<QWidget*> inputs = m_inputs->input_controls();
    // The compare button is grouped with the inputs so it locks the same way while an operation
    // runs.
    inputs.push_back(m_doors->compare_button());
    for (QWidget* input : inputs) {
        ops.register_control(input, LockRule::input());
    }
    for (QAction* action : m_inputs->input_actions()) {
        ops.register_control(action, LockRule::input());
    }
    // valid_profile reads the flag that _update_profile_display sets only after load_profile
    // succeeds, so the details controls follow the last profile refresh.
    const auto valid_profile = [this] {
        return m_page_state.profile.valid;
    };
    ops.register_control(m_inputs->profile_details_button(), LockRule::input(valid_profile));
    ops.register_control(m_inputs->profile_details_action(), LockRule::input(valid_profile));
    // CSV, PDF, record and verify are gated on has_completed_check, which _on_audit_completed
    // sets.
    const auto completed = [this] {
        return m_state.has_completed_check;
    };
    for (QPushButton* button : {m_exports_card->csv_button(), m_exports_card->pdf_button(),
                                m_exports_card->record_button(), m_doors->verify_button()}) {
        ops.register_control(button, LockRule::result_export(completed));
    }
    // The HTML export gets a stricter condition than the other exports: the stored result must
    // still match the current fields, as checked by check_html_result_is_current.
    ops.register_control(m_exports_card->html_button(),
                         LockRule::check_lock_only([this] { return check_html_result_is_current(); }));
    for (QAction* action : {m_exports_card->inventory_action(), m_exports_card->checksums_action()}) {
        ops.register_control(action, LockRule{true, true, {}, RunRefresh::DisabledWhileBusy});
    }
    // One cancel button is registered for both Check and RecordExport, so it cancels whichever of
    // the two is running.
    ops.register_cancel_control(OperationKind::Check, m_inputs->cancel_button());
    ops.register_cancel_control(OperationKind::RecordExport, m_inputs->cancel_button());
}

// Input-panel signals go to page methods that check busy state and update m_state. Export-card
// signals go straight to CheckExports slots, so the page does not handle them itself.
void CheckPage::connect_panels() {
    connect(m_inputs, &CheckInputsPanel::folder_edited, this, [this] { on_folder_edited(); });
    connect(m_inputs, &CheckInputsPanel::browse_requested, this, [this] { browse_folder(); });
    connect(m_inputs, &CheckInputsPanel::profile_edited, this, [this] { on_profile_edited(); });
    connect(m_inputs, &CheckInputsPanel::choose_profile_requested, this, [this] { choose_profile(); });
    connect(m_inputs, &CheckInputsPanel::manage_profiles_requested, this, [this] { open_profiles(false); });
    connect(m_inputs, &CheckInputsPanel::new_profile_requested, this, [this] { open_profiles(true); });
    connect(m_inputs, &CheckInputsPanel::run_requested, this, [this] { _start_audit(); });

    connect(m_exports_card, &CheckExportsCard::save_csv_requested, m_exports, &CheckExports::save_csv_report);
    connect(m_exports_card, &CheckExportsCard::save_pdf_requested, m_exports,
            &CheckExports::save_pdf_receipt);
    connect(m_exports_card, &CheckExportsCard::save_record_requested, m_exports, &CheckExports::save_record);
    connect(m_exports_card, &CheckExportsCard::save_html_requested, m_exports,
            &CheckExports::save_html_report);
    connect(m_exports_card, &CheckExportsCard::save_inventory_requested, m_exports,
            &CheckExports::save_record_inventory_csv);
    connect(m_exports_card, &CheckExportsCard::save_checksums_requested, m_exports,
            &CheckExports::save_sha256_checksums);

    connect(m_doors, &CheckDoorsCard::verify_requested, this, [this] { open_verify(); });
    connect(m_doors, &CheckDoorsCard::compare_requested, this, [this] { open_compare(); });
}

void CheckPage::connect_links() {
    PageLinks& links = m_context.links();
    // The field is rewritten only when not busy and when it is empty or names a different file by
    // normalized key. Two spellings of the same resolved path therefore leave the user's text
    // alone.
    connect(&links, &PageLinks::profile_saved, this, [this](const QString& path) {
        // The saved profile may be the one the result was made with: the HTML report no longer stands.
        m_state.check_html_result.reset();
        // A saved or imported profile becomes the one to check with.
        if (!path.trimmed().isEmpty() && !m_context.operations().is_busy() &&
            (profile_field()->text().trimmed().isEmpty() ||
             normalized_path_key(profile_field()->text()) != normalized_path_key(path))) {
            profile_field()->setText(path.trimmed());
        }
        // These refreshes run even when the field was not rewritten, because the saved file's
        // contents, and so its name and validity, may have changed.
        _update_profile_display();
        m_context.operations()._update_run_enabled();
    });
    // This relies on profile_saved having already run for the same path, which refreshed
    // m_page_state.profile.name used in the notice.
    connect(&links, &PageLinks::profile_created, this, [this](const QString& path) {
        // `profile_saved` has put the new profile into the field unless the window was busy.
        if (!path.trimmed().isEmpty() &&
            normalized_path_key(profile_field()->text()) == normalized_path_key(path)) {
            m_inputs->show_profile_notice(u"Profile \"%1\" created."_s.arg(m_page_state.profile.name));
        }
    });
    // Navigation happens only when the selection succeeded; a busy window or an unreadable or
    // invalid profile keeps the current page.
    connect(&links, &PageLinks::use_profile_for_check, this, [this](const QString& path) {
        if (_select_profile_file_for_check(path)) {
            m_context.navigate_to(PageContext::CheckPage);
        }
    });
    // Offered inputs fill only the non-empty values and leave existing results in place. The offer
    // is ignored while an operation is busy.
    connect(&links, &PageLinks::check_inputs_offered, this,
            [this](const QString& folder, const QString& profile) {
                if (m_context.operations().is_busy()) {
                    return;
                }
                if (!folder.isEmpty()) {
                    folder_field()->setText(folder);
                }
                if (!profile.isEmpty()) {
                    profile_field()->setText(profile);
                }
            });
    // Unlike offered inputs, a restored setup overwrites both fields even with empty strings, then
    // clears results and scrolls to the top before showing the page.
    connect(&links, &PageLinks::recent_check_setup_restored, this,
            [this](const QString& folder, const QString& profile) {
                if (m_context.operations().is_busy()) {
                    return;
                }
                folder_field()->setText(folder);
                profile_field()->setText(profile);
                // The restored setup starts afresh: old results never stand beside it.
                _clear_results_for_new_audit();
                m_scroll->verticalScrollBar()->setValue(0);
                m_context.navigate_to(PageContext::CheckPage);
            });
}

void CheckPage::install_findings_actions() {
    // examined_root is empty until a check has completed, so the row actions below resolve no
    // files before that.
    const auto examined_root = [this] {
        return m_state.has_completed_check ? m_state.last_package_root : QString();
    };
    new TableActions(
        m_context, m_findings->table(),
        TableActionsOptions{u"check_findings.csv"_s,
                            [this, examined_root](int row) -> std::optional<RowFile> {
                                const QString root = examined_root();
                                const auto& path = m_findings->model().finding_at(row).relative_path;
                                if (root.isEmpty() || !path) {
                                    return std::nullopt;
                                }
                                return RowFile{root, *path};
                            },
                            [examined_root] {
                                const QString root = examined_root();
                                return root.isEmpty() ? std::vector<QString>{} : std::vector<QString>{root};
                            }});
}

// A folder dropped onto the page is the folder to check, a ".json" file the profile.
void CheckPage::accept_dropped_paths() {
    new PathDropTarget(
        this, {folder_field(), profile_field()},
        [this](const std::vector<DroppedPath>& paths) {
            // All drops are refused while busy. Otherwise a drop is accepted if at least one item
            // is a folder or a JSON file; other items are ignored.
            return !m_context.operations().is_busy() &&
                   std::any_of(paths.begin(), paths.end(),
                               [](const DroppedPath& path) { return path.folder || path.is_json_file(); });
        },
        [this](const std::vector<DroppedPath>& paths, QWidget*) { take_dropped_paths(paths); });
}

// Only the first folder and the first JSON file in the drop are used. For example, dropping
// folders A and B plus p.json sets the folder to A and selects p.json. The folder is also offered
// to the verify page and remembered as a picker location.
void CheckPage::take_dropped_paths(const std::vector<DroppedPath>& paths) {
    const auto folder =
        std::find_if(paths.begin(), paths.end(), [](const DroppedPath& path) { return path.folder; });
    if (folder != paths.end()) {
        folder_field()->setText(folder->path);
        emit m_context.links().verify_folder_offered(folder->path);
        m_context.history().remember_picker_location(PickerCategory::CheckPackageFolder, folder->path,
                                                     /*treat_as_file=*/false);
    }
    const auto profile =
        std::find_if(paths.begin(), paths.end(), [](const DroppedPath& path) { return path.is_json_file(); });
    if (profile != paths.end()) {
        // The profile goes through _select_profile_file_for_check, so an invalid or unreadable
        // file shows an error and leaves the field unchanged.
        _select_profile_file_for_check(profile->path);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Small helpers

QString CheckPage::_overall_to_display(OverallResult result) {
    return display_text(result);
}

QString CheckPage::_compact_path_for_label(const QString& path, int limit) {
    return compact_path_for_label(path, limit);
}

QString CheckPage::translate_stage_message(const QString& message) {
    // The message is case-folded, then the first table entry whose marker it contains wins, so
    // table order decides overlaps. For example, "Summary of duplicate scan" contains "scan" first
    // and becomes "Scanning package...". Messages with no marker pass through unchanged.
    const QString folded = fold_case(message);
    static const std::array<std::pair<QString, QString>, 6> markers{{
        {u"scan"_s, u"Scanning package..."_s},
        {u"filename"_s, u"Checking filenames..."_s},
        {u"sequence"_s, u"Checking sequences..."_s},
        {u"duplicate"_s, u"Checking duplicate content..."_s},
        {u"summary"_s, u"Preparing results..."_s},
        {u"result"_s, u"Preparing results..."_s},
    }};
    for (const auto& [marker, text] : markers) {
        if (folded.contains(marker)) {
            return text;
        }
    }
    return message;
}

QString CheckPage::metric_value_color(const QString& title, const QString& value) {
    return norvale::metric_value_color(title, value);
}

QString CheckPage::normalized_path_key(const QString& path) {
    // Paths are compared by this key, computed from the trimmed, resolved absolute path, rather
    // than by raw field text.
    return path_identity_key(resolved_absolute_path(path.trimmed()));
}

bool CheckPage::check_html_result_is_current() const {
    // The stored HTML result must be the very pointer held as the last worker result, with an
    // unchanged summary and a completed check; an equal but separate result does not count.
    const AuditWorkerResultPtr& result = m_state.check_html_result;
    if (!result || result != m_state.last_worker_result || !m_state.last_summary ||
        result->summary != *m_state.last_summary || !m_state.has_completed_check) {
        return false;
    }
    // While any operation is busy, or a cancel of the check is pending, the shown result may be
    // replaced, so the HTML export is withheld.
    if (m_context.operations().is_busy() ||
        m_context.operations().slot(OperationKind::Check).cancel_requested()) {
        return false;
    }
    if (m_state.last_package_root.isEmpty() || m_state.last_profile_path.isEmpty()) {
        return false;
    }
    const QString folder = folder_field()->text().trimmed();
    const QString profile = profile_field()->text().trimmed();
    if (folder.isEmpty() || profile.isEmpty()) {
        return false;
    }
    // All three must agree: the folder field, the stored package root and the result's own root,
    // plus the profile field against the profile path the run used.
    const QString result_root = normalized_path_key(result->package_root);
    return normalized_path_key(folder) == result_root &&
           normalized_path_key(profile) == normalized_path_key(m_state.last_profile_path) &&
           normalized_path_key(m_state.last_package_root) == result_root;
}

// ---------------------------------------------------------------------------------------------------------
// Inputs

void CheckPage::on_folder_edited() {
    // Any folder edit drops the HTML-report result. Editing the text back does not restore it;
    // only a new run does.
    emit m_context.links().check_folder_changed(folder_field()->text());
    m_state.check_html_result.reset();
    m_context.operations()._update_run_enabled();
    _update_current_package_card();
    mark_result_inputs();
}

void CheckPage::on_profile_edited() {
    // The profile notice describes earlier text, such as a "created" message, so it is cleared on
    // any edit.
    m_inputs->show_profile_notice({});
    m_state.check_html_result.reset();
    m_context.operations()._update_run_enabled();
    _update_profile_display();
    mark_result_inputs();
}

// The list is empty when there is no completed result or both inputs still match it. Otherwise it
// names what the shown result was made from. For example, after checking folder A with profile P,
// changing the folder gives A in native separators plus "profile P". An empty stored profile path
// counts as matching.
QStringList CheckPage::previous_result_inputs() const {
    if (!m_state.has_completed_check || m_state.last_package_root.isEmpty()) {
        return {};
    }
    const QString folder = folder_field()->text().trimmed();
    const QString profile = profile_field()->text().trimmed();
    const bool same_folder =
        !folder.isEmpty() && normalized_path_key(folder) == normalized_path_key(m_state.last_package_root);
    const bool same_profile = m_state.last_profile_path.isEmpty() ||
                              (!profile.isEmpty() && normalized_path_key(profile) ==
                                                         normalized_path_key(m_state.last_profile_path));
    if (same_folder && same_profile) {
        return {};
    }
    QStringList inputs{QDir::toNativeSeparators(m_state.last_package_root)};
    if (!m_state.last_profile_name.isEmpty()) {
        inputs << u"profile "_s + m_state.last_profile_name;
    }
    return inputs;
}

void CheckPage::mark_result_inputs() {
    m_result->mark_previous_inputs(previous_result_inputs());
}

void CheckPage::browse_folder() {
    if (m_context.operations().is_busy()) {
        return;
    }
    RecentHistoryStore& history = m_context.history();
    // The picker starts from history for this category, falling back to the current field text and
    // then to the last checked root.
    const QString start = history.package_picker_start_dir(
        PickerCategory::CheckPackageFolder, folder_field()->text().trimmed(), {},
        PackagePickerFallbacks{folder_field()->text().trimmed(), {}, m_state.last_package_root});
    const QString chosen =
        m_context.dialogs().choose_folder(this, FileDialogRequest{u"Choose Folder"_s, start, {}});
    // A cancelled dialog returns an empty string and leaves the field, links and history
    // untouched.
    if (chosen.isEmpty()) {
        return;
    }
    folder_field()->setText(chosen);
    emit m_context.links().verify_folder_offered(chosen);
    history.remember_picker_location(PickerCategory::CheckPackageFolder, chosen, /*treat_as_file=*/false);
}

void CheckPage::choose_profile() {
    open_check_profile_chooser(m_context, profile_field()->text().trimmed(),
                               [this](const QString& path) { _select_profile_file_for_check(path); });
}

void CheckPage::open_profiles(bool new_profile) {
    if (m_context.operations().is_busy()) {
        return;
    }
    // Either request is announced on the shared links before navigating, so the profiles page
    // receives it as it is shown.
    if (new_profile) {
        emit m_context.links().new_profile_requested();
    } else {
        emit m_context.links().edit_profile_requested(profile_field()->text().trimmed());
    }
    m_context.navigate_to(PageContext::ProfilesPage);
}

// The file must load as a profile (otherwise ProfileError is thrown) and its contents must hash.
// Either failure shows an error and returns false before the field or any state changes.
bool CheckPage::_select_profile_file_for_check(const QString& path) {
    if (m_context.operations().is_busy()) {
        return false;
    }
    const QString trimmed = path.trimmed();
    QString hash;
    try {
        load_profile_file(trimmed);
        QString read_error;
        hash = sha256_of_file(trimmed, &read_error).value_or(QString());
        if (hash.isEmpty()) {
            m_context.show_error(u"Unable to read this profile file: "_s + read_error);
            return false;
        }
    } catch (const ProfileError& error) {
        m_context.show_error(u"Unable to use this profile: "_s + error.message(), std::current_exception());
        return false;
    }
    // A completed result is thrown away if the path differs or if the same file's contents no
    // longer hash the same. Reselecting an edited profile therefore also invalidates the shown
    // result.
    if (m_state.has_completed_check &&
        (m_state.last_profile_path.isEmpty() ||
         normalized_path_key(m_state.last_profile_path) != normalized_path_key(trimmed) ||
         m_state.last_profile_content_hash != hash)) {
        _invalidate_check_result_for_profile_change();
    }
    RecentHistoryStore& history = m_context.history();
    // If setText changes nothing, no edit notification can be expected from the field. In that
    // case the display and run state are refreshed here directly.
    const bool same_text = profile_field()->text() == trimmed;
    profile_field()->setText(trimmed);
    history.remember_profile_path(trimmed);
    history.remember_picker_location(PickerCategory::ProfilesProfileFile, trimmed, /*treat_as_file=*/true);
    if (same_text) {
        _update_profile_display();
        m_context.operations()._update_run_enabled();
    }
    return true;
}

void CheckPage::_update_profile_display() {
    const QString path = profile_field()->text().trimmed();
    CheckProfileSelection profile;
    QString details_note;
    // With an empty path the default selection stays in place, invalid, and the details note
    // explains why.
    if (path.isEmpty()) {
        details_note = u"Unavailable until a valid profile is selected."_s;
    } else {
        try {
            profile.name = load_profile(path).name;
            profile.valid = true;
            details_note =
                u"Show profile metadata and the full saved location. The location can be selected and copied."_s;
        } catch (const ProfileError& error) {
            // On a load failure the name falls back to the file's complete base name, e.g.
            // "site.rules.json" shows as "site.rules", and valid stays false.
            profile.name = QFileInfo(path).completeBaseName();
            details_note = u"Profile details are unavailable because this profile could not be loaded. "_s +
                           error.message();
        }
    }
    m_page_state.profile = profile;
    m_inputs->show_profile(path, profile, details_note, m_context.operations().is_busy());
    _update_current_package_card();
    // check_profile_changed is emitted on every refresh, even when the path text is the same as
    // before.
    emit m_context.links().check_profile_changed(path);
}

void CheckPage::_update_current_package_card() {
    // Values from the last run take precedence over the fields. While m_state holds a run's root
    // and profile name, the card shows what was checked rather than what is typed.
    const QString folder =
        !m_state.last_package_root.isEmpty() ? m_state.last_package_root : folder_field()->text().trimmed();
    const QString profile =
        !m_state.last_profile_name.isEmpty() ? m_state.last_profile_name : m_page_state.profile.name;
    // The selector's prompt is not a profile name either.
    const bool no_profile =
        profile.isEmpty() || profile.contains(u"No profile"_s) || profile == CheckProfileSelection{}.name;
    CurrentPackage package{folder, no_profile ? QString() : profile, std::nullopt, m_state.last_checked_at};
    // The summary is attached only after a completed check with a stored summary; otherwise the
    // card shows paths and time only.
    if (m_state.has_completed_check && m_state.last_summary) {
        package.summary = m_state.last_summary;
    }
    m_result->details()->show_current_package(package);
}

// ---------------------------------------------------------------------------------------------------------
// Running a check

void CheckPage::_start_audit() {
    BackgroundOperations& ops = m_context.operations();
    // A check never starts while another operation is busy or when the operations service refuses
    // this kind.
    if (ops.is_busy() || !ops.can_start(OperationKind::Check)) {
        return;
    }
    ops.progress().set_owner(CHECK_PROGRESS_OWNER);
    log_info(u"Check Package requested"_s, u"check_requested"_s);

    const CheckRequestValidation validation =
        validate_check_request(folder_field()->text(), profile_field()->text());
    // A failed validation shows its message, or an empty one if none is given, and leaves results
    // and history untouched.
    if (!validation.request) {
        m_context.show_error(validation.message.value_or(QString()));
        return;
    }
    const CheckRequest request = *validation.request;
    QString read_error;
    // The profile is hashed before the run so its content can later be compared in
    // _select_profile_file_for_check. A read failure aborts before any history or result changes.
    const QString profile_hash = sha256_of_file(request.profile_path, &read_error).value_or(QString());
    if (profile_hash.isEmpty()) {
        m_context.show_error(u"Unable to read the selected profile before Check: "_s + read_error);
        return;
    }

    RecentHistoryStore& history = m_context.history();
    history.remember_package_path(request.package_path);
    history.remember_profile_path(request.profile_path);
    history.remember_picker_location(PickerCategory::CheckPackageFolder, request.package_path, false);
    history.remember_picker_location(PickerCategory::ProfilesProfileFile, request.profile_path, true);

    update_current_operation(u"Check Package"_s);
    log_info(u"Check Package started"_s, u"check_started"_s,
             {{u"package_name"_s, last_path_component(request.package_path)}});

    // Old results are cleared before check_started is emitted and before the worker starts, so no
    // stale result sits beside a running check.
    _clear_results_for_new_audit();
    emit m_context.links().check_started();
    // The run's profile path and hash are held apart and copied into the last_profile_* fields
    // only in _on_audit_completed.
    m_state.active_run_profile_path = resolved_absolute_path(request.profile_path.trimmed());
    m_state.active_run_profile_content_hash = profile_hash;

    ops.prepare_start(OperationKind::Check);
    OperationCallbacks<AuditWorkerResultPtr> callbacks;
    callbacks.started = [this] {
        m_context.operations().progress().set_status(u"Scanning package..."_s);
    };
    callbacks.stage_changed = [this](const QString& message) {
        m_context.operations().progress().set_status(translate_stage_message(message));
    };
    callbacks.progress_changed = [this](const WorkflowProgress& payload) {
        m_context.operations().progress().apply(payload);
    };
    callbacks.completed = [this](const AuditWorkerResultPtr& result) {
        // The run id is read from m_page_state when the completion arrives, which by then holds
        // the id returned by ops.start below; 0 is used if none is set.
        _on_audit_completed(result, m_page_state.run_id.value_or(0));
    };
    callbacks.cancelled = [this] {
        on_audit_cancelled();
    };
    callbacks.failed = [this](const QString& message) {
        on_audit_failed(message);
    };
    m_page_state.run_id = ops.start(OperationKind::Check,
                                    std::make_unique<AuditWorker>(request.package_path, request.profile_path),
                                    std::move(callbacks));
}

void CheckPage::clear_result_widgets(const QString& message) {
    m_findings->reset();
    m_result->reset(message);
    update_result_message_visibility();
    _update_current_package_card();
}

// Preparing for a new run shows the progress panel, disables all result exports and re-enables
// compare.
void CheckPage::_clear_results_for_new_audit() {
    m_state.clear_result();
    m_inputs->set_progress_shown(true);
    set_result_exports_enabled(false);
    m_doors->compare_button()->setEnabled(true);
    clear_result_widgets(INITIAL_RESULT_MESSAGE);
}

// A profile change, unlike a new run, hides progress, shows PROFILE_CHANGED_MESSAGE and drops the
// running state.
void CheckPage::_invalidate_check_result_for_profile_change() {
    m_state.clear_result();
    m_inputs->set_progress_shown(false);
    clear_result_widgets(PROFILE_CHANGED_MESSAGE);
    m_context.operations()._set_running_state(false);
}

void CheckPage::set_result_exports_enabled(bool enabled) {
    // This list includes the HTML button as well, though its lock rule differs from the others.
    for (QPushButton* button :
         {m_exports_card->csv_button(), m_exports_card->pdf_button(), m_exports_card->record_button(),
          m_exports_card->html_button(), m_doors->verify_button()}) {
        button->setEnabled(enabled);
    }
}

void CheckPage::_on_audit_completed(const AuditWorkerResultPtr& result, quint64 run_id) {
    // A null result is handled as a failure, so the state is cleared and an error is shown.
    if (!result) {
        on_audit_failed(u"The check returned no result."_s);
        return;
    }
    m_state.last_worker_result = result;
    m_state.check_html_result = result;
    m_state.last_package_root = result->package_root;
    m_state.last_profile_name = result->profile_name;
    m_state.last_profile_id = result->profile_id;
    m_state.last_summary = result->summary;
    m_state.last_profile_path = m_state.active_run_profile_path;
    m_state.last_profile_content_hash = m_state.active_run_profile_content_hash;
    m_state.active_run_profile_path.clear();
    m_state.active_run_profile_content_hash.clear();
    // Any saved record belonged to the previous result, so its path and snapshot are dropped.
    m_state.last_saved_record_path.clear();
    m_state.last_saved_record_snapshot.reset();
    m_state.has_completed_check = true;

    // One clock reading yields both the stored completion timestamp and a minute-precision display
    // string.
    const QDateTime now = QDateTime::currentDateTime();
    m_state.last_check_completed_utc = recent_check_timestamp(now);
    m_state.last_checked_at = now.toString(u"yyyy-MM-dd HH:mm"_s);

    const QString outcome = _overall_to_display(result->summary.overall_result);
    m_state.recent_package_outcomes[result->package_root] = outcome;
    // The recent setup is written once per run id, and only when the run's profile path is known,
    // so a repeated completion for the same run adds no second entry.
    if (m_state.recorded_recent_check_run_id != run_id && !m_state.last_profile_path.isEmpty()) {
        m_context.history().remember_recent_check_setup(result->package_root, m_state.last_profile_path,
                                                        m_state.last_check_completed_utc, outcome);
        m_state.recorded_recent_check_run_id = run_id;
    }

    m_result->show_summary(result->summary);
    update_result_message_visibility();
    m_exports_card->csv_button()->setEnabled(true);
    m_result->details()->show_coverage(result->coverage_ledger);
    m_context.operations().progress().set_status(u"Audit complete."_s);
    log_info(u"Check Package completed"_s, u"check_completed"_s,
             {{u"overall_result"_s, outcome}, {u"issue_count"_s, result->summary.total_issue_count}});

    // The aliasing shared_ptr shares ownership of the whole result while pointing at its issues,
    // so the findings panel keeps the result alive without copying the issue list.
    m_findings->show_findings(std::shared_ptr<const std::vector<AuditIssue>>(result, &result->issues));
    _update_current_package_card();
    m_context.navigate_to(PageContext::CheckPage);
    // The running state is dropped and progress marked complete only after the result is shown and
    // the page navigated to.
    m_context.operations()._set_running_state(false);
    m_context.operations().progress().mark_complete();
    m_inputs->set_progress_shown(false);
    // Listeners get the profile path from m_state, resolved when the run started, not the current
    // field text.
    emit m_context.links().check_completed(result->package_root, m_state.last_profile_path, outcome);
}

void CheckPage::on_audit_cancelled() {
    m_state.clear_result();
    m_result->details()->reset_coverage();
    m_context.operations().progress().set_status(u"Audit cancelled."_s);
    log_info(u"Check Package cancelled"_s, u"check_cancelled"_s);
    // The cancelled outcome uses the detail text color and a dash marker; exports are disabled and
    // findings cleared, so nothing from the aborted run remains.
    show_outcome({u"CANCELLED"_s, u"Check was cancelled before completion; no result is available."_s,
                  THEME.detail_text, u"cancelled"_s, u"\u2013"_s});
    set_result_exports_enabled(false);
    m_context.operations()._set_running_state(false);
    m_context.operations().progress().reset();
    m_inputs->set_progress_shown(false);
    m_findings->clear_findings();
    _update_current_package_card();
}

void CheckPage::on_audit_failed(const QString& message) {
    m_state.clear_result();
    m_result->details()->reset_coverage();
    m_context.operations()._set_running_state(false);
    m_context.operations().progress().reset();
    // A failure shows the error outcome, clears findings and coverage, logs the message and shows
    // it to the user before setting the final status.
    show_outcome({u"FAILED"_s, u"Check could not complete. No result is available."_s,
                  THEME.check_error_outcome, u"error"_s, u"!"_s});
    set_result_exports_enabled(false);
    m_inputs->set_progress_shown(false);
    m_findings->clear_findings();
    _update_current_package_card();
    log_exception(u"Check Package failed"_s, u"check_failed"_s, {{u"error"_s, message}}, nullptr);
    m_context.show_error(u"Audit failed: "_s + message);
    m_context.operations().progress().set_status(u"Audit failed."_s);
}

void CheckPage::show_outcome(const CheckOutcome& outcome) {
    m_result->show_outcome(outcome);
    update_result_message_visibility();
}

void CheckPage::update_result_message_visibility() {
    // The result message shows only in the wide layout and only while guidance is enabled; this is
    // re-evaluated on guidance changes, refits and result updates.
    m_result->set_message_shown(m_context.window_widget().width() >= COMPACT_WORKFLOW_WIDTH &&
                                m_context.guidance().enabled());
}

// ---------------------------------------------------------------------------------------------------------
// Doors to the other workflows

void CheckPage::open_verify() {
    if (m_context.operations().is_busy()) {
        return;
    }
    // Verify prefers the root that was actually checked, falling back to the field text, and
    // passes the last saved record path, which _on_audit_completed clears on each new result.
    QString folder = m_state.last_package_root;
    if (folder.isEmpty()) {
        folder = folder_field()->text().trimmed();
    }
    emit m_context.links().verify_setup_requested(folder, m_state.last_saved_record_path);
    m_context.navigate_to(PageContext::VerifyPage);
}

void CheckPage::open_compare() {
    if (m_context.operations().is_busy()) {
        return;
    }
    // Compare is opened in saved-record mode before navigating, so the page arrives in that mode.
    m_context.select_compare_mode(PageContext::CompareMode::SavedRecord);
    m_context.navigate_to(PageContext::ComparePage);
}

// ---------------------------------------------------------------------------------------------------------
// Fitting the page to the window

bool CheckPage::eventFilter(QObject* watched, QEvent* event) {
    // The refit is deferred with a zero-delay timer, so it runs from the event loop after the
    // resize has been delivered. The base implementation is still called, so the event is not
    // consumed here.
    if (watched == &m_context.window_widget() && event->type() == QEvent::Resize) {
        QTimer::singleShot(0, this, [this] { _fit_check_page_layout(); });
    }
    return QWidget::eventFilter(watched, event);
}

void CheckPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the page schedules the same deferred refit, since the window width may have changed
    // while it was hidden.
    QTimer::singleShot(0, this, [this] { _fit_check_page_layout(); });
}

void CheckPage::_fit_check_page_layout() {
    const bool compact = m_context.window_widget().width() < COMPACT_WORKFLOW_WIDTH;
    // Margins and spacing change only when the compact flag flips. For example, narrowing below
    // COMPACT_WORKFLOW_WIDTH sets margins to 12/10/12/12, spacing to 8 and the cards' top gap to
    // 0.
    if (compact != m_page_state.compact) {
        m_page_state.compact = compact;
        m_heading->set_compact(compact);
        m_inputs->set_compact(compact);
        m_content_layout->setContentsMargins(compact ? 12 : 20, compact ? 10 : 16, compact ? 12 : 20,
                                             compact ? 12 : 20);
        m_content_layout->setSpacing(compact ? 8 : 12);
        m_cards_gap->setContentsMargins(0, compact ? 0 : 8, 0, 0);
    }
    // The profile menu, name fitting, message visibility and table height are refreshed on every
    // refit, because they depend on the width even without a compact change.
    m_inputs->sync_profile_menu();
    m_inputs->fit_profile_name();
    update_result_message_visibility();
    m_findings->table()->update_height();
}

} // namespace norvale
