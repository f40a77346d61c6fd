/*
 * Runs the Compare page: it builds the heading, the mode tabs holding the live-folder and
 * saved-record forms, the shared progress row, the result panel, the changes table and the reports
 * panel, then wires them to the window through PageContext. m_selected_mode is kept in step with
 * the tabs and with the window's compare mode. A run starts a worker through BackgroundOperations;
 * its callbacks post status text, and its finish callback stores the result in m_state and fills
 * the panels. Whether the stored result is still current (same mode, same inputs, nothing running)
 * gates the exports, the details dialog and the "previous inputs" marking, while every layout fit
 * reruns on show, resize, mode and guidance changes.
 */
#include "ui/compare/compare_page.h"

#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "ui/compare/compare_exports.h"
#include "ui/compare/compare_heading.h"
#include "ui/compare/compare_mode_tabs.h"
#include "ui/compare/compare_path_picker.h"
#include "ui/compare/compare_result.h"
#include "ui/compare/compare_run_log.h"
#include "ui/compare/compare_widgets.h"
#include "ui/compare/comparison_changes_table.h"
#include "ui/compare/comparison_reports_panel.h"
#include "ui/compare/comparison_result_panel.h"
#include "ui/compare/comparison_results_dialog.h"
#include "ui/compare/comparison_table_model.h"
#include "ui/compare/live_folder_inputs.h"
#include "ui/compare/saved_record_inputs.h"
#include "ui/operations/background_operations.h"
#include "ui/operations/workflow_progress_panel.h"
#include "ui/shell/guidance_controller.h"
#include "ui/shell/page_links.h"
#include "ui/theme/style_property.h"
#include "ui/widgets/breakpoints.h"
#include "ui/widgets/table_actions.h"
#include "ui/widgets/workflow_scroll.h"
#include "workflows/compare_service.h"
#include "workflows/live_folder_compare_worker.h"
#include "workflows/manifest_compare_worker.h"
#include "workflows/recent_history_store.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
// The order matters: build_ui creates every widget that the registration, connection, table-action
// and drop set-up calls use. apply_mode_change(true) then selects the tab, clears any result and
// writes the mode's idle status. m_selected_mode is read from the window first, so the first tab
// shown matches it.
ComparePage::ComparePage(PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_selected_mode(context.compare_mode()) {
    setObjectName(u"comparePage"_s);
    register_compare_worker_metatypes();
    build_ui();
    register_controls();
    connect_window();
    install_changes_actions();
    accept_dropped_paths();
    apply_mode_change(/*reset=*/true);
    // Start-up shows "Idle" until a mode change or a run replaces it.
    if (QLabel* status = m_context.operations().progress().status_label(COMPARE_PROGRESS_OWNER)) {
        status->setText(u"Idle"_s);
    }
}

ComparePage::~ComparePage() = default;

const std::vector<CheckCoverageDetailRow>& ComparePage::coverage_detail_rows() const {
    return m_reports->coverage_rows();
}

bool ComparePage::path_columns_resized_by_user() const {
    return m_changes->path_columns_resized_by_user();
}

QList<TinyMetricCard*> ComparePage::metric_cards() const {
    return m_result->cards();
}

ComparisonTableModel* ComparePage::results_model() const {
    return m_changes->model();
}

QTableView* ComparePage::results_table() const {
    return m_changes->table();
}

ComparisonResultsDialog* ComparePage::details_dialog() const {
    return m_details_dialog.data();
}

QString ComparePage::mode_name(Mode mode) {
    return mode == Mode::Live ? u"Live Folders"_s : u"Saved Versions"_s;
}

// These values must stay in step with the "live" tests in on_run_finished (outcome.mode) and in
// _refresh_compare_mode_labels (active_mode), which read back the string passed to
// operations.start.
QString ComparePage::mode_value(Mode mode) {
    return mode == Mode::Live ? u"live"_s : u"saved_record"_s;
}

// ---- Building -------------------------------------------------------------------------------------

void ComparePage::build_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"compareScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    outer->addWidget(m_scroll);

    auto* content = new QWidget(m_scroll);
    content->setObjectName(u"compareScrollContent"_s);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(12);

    m_heading = new CompareHeading(content);
    layout->addWidget(m_heading);
    // The heading's help text goes into the content layout as a sibling below the heading rather
    // than inside the heading frame.
    layout->addWidget(m_heading->help_text());

    m_tabs = new CompareModeTabs(content);
    m_tabs->setObjectName(u"compareModeTabs"_s);
    m_tabs->setAccessibleName(u"Compare mode"_s);
    m_live = new LiveFolderInputs(compare_folder_picker(m_context), m_tabs);
    // Tab 0 is Live and tab 1 is Saved Versions; on_tab_changed, apply_mode_change and
    // _select_compare_mode all rely on this index order.
    m_tabs->addTab(m_live, u"Live Folders"_s);
    m_saved = new SavedRecordInputs(compare_record_picker(m_context), m_tabs);
    m_tabs->addTab(m_saved, u"Saved Versions"_s);
    layout->addWidget(m_tabs);

    // The Saved Versions run button leads the shared progress row.
    m_progress_panel = m_context.operations().progress().build_panel(COMPARE_PROGRESS_OWNER, content);
    m_progress_layout = qobject_cast<QHBoxLayout*>(m_progress_panel->layout());
    m_compare_versions_button = make_compare_button(u"Compare Versions"_s, u"compareVersionsButton"_s,
                                                    m_progress_panel, u"primary"_s);
    m_compare_versions_button->setToolTip(u"Compare the earlier and newer saved records."_s);
    // Index 0 puts the button ahead of the status label and bar that the progress panel built.
    m_progress_layout->insertWidget(0, m_compare_versions_button);
    if (QProgressBar* bar = m_context.operations().progress().progress_bar(COMPARE_PROGRESS_OWNER)) {
        bar->setTextVisible(false);
    }
    layout->addWidget(m_progress_panel);

    m_result = new ComparisonResultPanel(content);
    layout->addWidget(m_result);
    m_changes = new ComparisonChangesTable(content);
    // Stretch 1 gives the changes table whatever spare height the content column has.
    layout->addWidget(m_changes, 1);
    // The reports panel asks the page to shorten coverage warnings, because shown_warning depends
    // on the selected mode.
    m_reports = new ComparisonReportsPanel([this](const QString& warning) { return shown_warning(warning); },
                                           content);
    layout->addWidget(m_reports);

    m_scroll->setWidget(content);
    configure_workflow_scroll(m_scroll);
    // After the shared scroll set-up, which sizes every table column generically.
    m_changes->configure_columns();

    // Tab clicks go through _select_compare_mode, which can snap the tab back while a comparison
    // is running.
    connect(m_tabs, &QTabWidget::currentChanged, this, &ComparePage::on_tab_changed);
    // Edits in either form refresh the run buttons' enabled state. For the selected mode they also
    // re-test whether the shown result still matches the fields.
    connect(m_live, &LiveFolderInputs::inputs_changed, this, [this] {
        m_context.operations()._update_run_enabled();
        _on_compare_inputs_changed(Mode::Live);
    });
    connect(m_saved, &SavedRecordInputs::inputs_changed, this, [this] {
        m_context.operations()._update_run_enabled();
        _on_compare_inputs_changed(Mode::SavedRecord);
    });
    connect(m_live, &LiveFolderInputs::compare_requested, this, &ComparePage::_compare_live_folders);
    connect(m_compare_versions_button, &QPushButton::clicked, this, &ComparePage::_compare_versions);
    connect(m_reports, &ComparisonReportsPanel::csv_requested, this, &ComparePage::_save_compare_csv);
    connect(m_reports, &ComparisonReportsPanel::html_requested, this, &ComparePage::_save_compare_html);
    connect(m_reports, &ComparisonReportsPanel::details_requested, this,
            &ComparePage::_open_compare_details_dialog);
}

void ComparePage::register_controls() {
    BackgroundOperations& operations = m_context.operations();
    // Every path field of both forms locks while an operation runs.
    for (QWidget* input : m_saved->input_controls() + m_live->input_controls()) {
        operations.register_control(input, LockRule::input());
    }
    // Each start button is enabled only when its own form has both fields filled.
    operations.register_control(m_compare_versions_button,
                                LockRule::start_button([this] { return inputs_filled(Mode::SavedRecord); }));
    operations.register_control(m_live->compare_button(),
                                LockRule::start_button([this] { return inputs_filled(Mode::Live); }));
    // Export and details buttons follow the same currency test that the export callbacks run again
    // just before writing.
    for (QPushButton* button : m_reports->result_buttons()) {
        operations.register_control(
            button, LockRule::result_export([this] { return _has_current_comparison_result(); }));
    }
    // Only the live form has a cancel button; run_callbacks likewise wires a cancelled handler
    // only for live runs.
    operations.register_cancel_control(OperationKind::Comparison, m_live->cancel_button());
    // Only the tab bar: the live "Cancel" sits inside the tab pages and must stay usable during a run.
    operations.register_compare_mode_control(m_tabs->tabBar());
    m_context.operations()._update_run_enabled();
}

void ComparePage::connect_window() {
    GuidanceController& guidance = m_context.guidance();
    guidance.register_optional_guidance(m_heading->subheading());
    guidance.register_toggle(m_heading->guidance_toggle());
    connect(&guidance, &GuidanceController::guidance_changed, this, [this] {
        // Forgetting the arrangement makes the heading re-lay itself out even when the width class
        // and mode are unchanged, since turning guidance on or off shows or hides the subheading.
        m_heading->forget_arrangement();
        _fit_compare_page_layout();
    });
    connect(&m_context.links(), &PageLinks::live_compare_requested, this,
            [this](const QString& before_folder, const QString& after_folder) {
                // A live comparison asked for from another page switches to Live mode and opens
                // the page. If the switch is refused because a run is busy, the folders are not
                // written into the fields.
                if (!_open_compare_mode(Mode::Live)) {
                    return;
                }
                m_live->set_folders(before_folder, after_folder);
            });
    // The window's mode changes elsewhere too (its two Compare entries): follow it at once.
    connect(&m_context.links(), &PageLinks::compare_mode_selected, this, &ComparePage::sync_mode_from_window);
}

void ComparePage::install_changes_actions() {
    // Yields the stored result's two folders only for a live result; a saved-record result or no
    // result gives nothing, which turns off the row-file and folder actions.
    const auto live_folders = [this]() -> std::optional<std::pair<QString, QString>> {
        if (!m_state.last_result || !result_is_live(*m_state.last_result)) {
            return std::nullopt;
        }
        return result_inputs(*m_state.last_result);
    };
    new TableActions(m_context, m_changes->table(),
                     TableActionsOptions{u"comparison_changes.csv"_s,
                                         [this, live_folders](int row) -> std::optional<RowFile> {
                                             // Saved records name files of folders this window never saw.
                                             const auto folders = live_folders();
                                             if (!folders) {
                                                 return std::nullopt;
                                             }
                                             // Column 0 holds the change kind; column 1 is the
                                             // path paired with Folder A and column 2 the path
                                             // paired with Folder B.
                                             const QStringList& cells = m_changes->model()->row_at(row);
                                             // A removed file is only in Folder A; every other row's file is
                                             // in Folder B as it is now.
                                             if (cells.value(0) == u"Removed"_s) {
                                                 return RowFile{folders->first, cells.value(1)};
                                             }
                                             return RowFile{folders->second, cells.value(2)};
                                         },
                                         [live_folders] {
                                             const auto folders = live_folders();
                                             return folders ? std::vector<QString>{folders->first,
                                                                                   folders->second}
                                                            : std::vector<QString>{};
                                         }});
}

// Drops are accepted on the page and on every path field of both forms. A drop is taken only while
// no operation is busy and only when it holds at least one folder or JSON file.
void ComparePage::accept_dropped_paths() {
    QList<QWidget*> fields;
    for (QLineEdit* field : m_live->path_fields() + m_saved->path_fields()) {
        fields << field;
    }
    new PathDropTarget(
        this, fields,
        [this](const std::vector<DroppedPath>& paths) {
            return !m_context.operations().is_busy() &&
                   std::any_of(paths.begin(), paths.end(),
                               [](const DroppedPath& path) { return path.folder || path.is_json_file(); });
        },
        [this](const std::vector<DroppedPath>& paths, QWidget* over) { take_dropped_paths(paths, over); });
}

void ComparePage::take_dropped_paths(const std::vector<DroppedPath>& paths, QWidget* over) {
    QStringList folders;
    QStringList records;
    // Dropped entries are split into folders (for Live Folders) and JSON files (for Saved
    // Versions); any other file is ignored.
    for (const DroppedPath& path : paths) {
        if (path.folder) {
            folders << path.path;
        } else if (path.is_json_file()) {
            records << path.path;
        }
    }
    // The field under the drop, or the field of the input card it was dropped on.
    QLineEdit* target = qobject_cast<QLineEdit*>(over);
    // When the drop is not on a field, the walk climbs parents up to the page looking for an input
    // card and takes that card's line edit.
    for (QWidget* widget = over; target == nullptr && widget != nullptr && widget != this;
         widget = widget->parentWidget()) {
        if (widget->objectName() == u"compareInputCard"_s) {
            target = widget->findChild<QLineEdit*>();
        }
    }
    // Folders and records dropped together: the form under the drop decides, else the folders.
    const bool live = records.isEmpty() || (!folders.isEmpty() && !m_saved->path_fields().contains(target));
    const QStringList& dropped = live ? folders : records;
    // Nothing is filled if the chosen kind has no paths or the mode switch is refused during a
    // run.
    if (dropped.isEmpty() || !_select_compare_mode(live ? Mode::Live : Mode::SavedRecord)) {
        return;
    }
    const QList<QLineEdit*> fields = live ? m_live->path_fields() : m_saved->path_fields();
    // The fill order is the target field, then empty fields, then the rest. For example, dropping
    // two folders on Folder B while Folder A is filled gives order [B, A], so B gets the first
    // folder and A the second.
    QList<QLineEdit*> order;
    if (fields.contains(target)) {
        order << target;
    }
    for (QLineEdit* field : fields) {
        if (!order.contains(field) && path_field_text(field).isEmpty()) {
            order << field;
        }
    }
    for (QLineEdit* field : fields) {
        if (!order.contains(field)) {
            order << field;
        }
    }
    // Paths beyond the number of fields are dropped, and fields beyond the number of paths keep
    // their text.
    for (qsizetype i = 0; i < std::min(dropped.size(), order.size()); ++i) {
        order[i]->setText(dropped[i]);
    }
}

// ---- Modes -----------------------------------------------------------------------------------------

bool ComparePage::_select_compare_mode(Mode mode, bool finishing) {
    const BackgroundOperations& operations = m_context.operations();
    // While an operation is busy or the comparison slot still holds a thread, the tab is put back
    // with signals blocked so on_tab_changed is not re-entered. The call succeeds only if the
    // requested mode already is the selected one. Callers passing finishing skip this guard, as
    // _apply_compare_result_panel does when a run's result arrives.
    if (!finishing && (operations.is_busy() || operations.slot(OperationKind::Comparison).holds_thread())) {
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(m_selected_mode == Mode::Live ? 0 : 1);
        return mode == m_selected_mode;
    }
    const bool changed = mode != m_selected_mode;
    m_selected_mode = mode; // first: the window's notice then finds the page already in this mode
    m_context.select_compare_mode(mode);
    // The result is cleared only on a real mode change outside a run's finish, so applying a
    // finished result never wipes it.
    apply_mode_change(changed && !finishing);
    // Navigation is repeated only when the Compare page is already current and visible; otherwise
    // selecting a mode leaves the current page alone.
    if (m_context.current_page() == PageContext::ComparePage && isVisible()) {
        m_context.navigate_to(PageContext::ComparePage);
    }
    return true;
}

bool ComparePage::_open_compare_mode(Mode mode) {
    if (!_select_compare_mode(mode)) {
        return false;
    }
    // A refused mode switch returns before navigating, so the caller knows the page is still in
    // the old mode.
    m_context.navigate_to(PageContext::ComparePage);
    return true;
}

void ComparePage::on_tab_changed(int index) {
    _select_compare_mode(index == 0 ? Mode::Live : Mode::SavedRecord);
}

void ComparePage::sync_mode_from_window() {
    const Mode mode = m_context.compare_mode();
    // This also runs on every show, and the early return keeps the stored result when the window's
    // mode did not change.
    if (mode == m_selected_mode) {
        return;
    }
    m_selected_mode = mode;
    apply_mode_change(/*reset=*/true);
}

void ComparePage::apply_mode_change(bool reset) {
    {
        // The blocker stops setCurrentIndex from firing on_tab_changed and looping back into mode
        // selection.
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(m_selected_mode == Mode::Live ? 0 : 1);
    }
    if (reset) {
        m_state.last_result.reset();
        _reset_compare_result_panel();
        set_idle_status(m_selected_mode, u"Idle; run this comparison."_s);
    }
    _refresh_compare_mode_labels();
    if (reset) {
        // The scroll reset follows the label refresh, so it applies to the newly fitted layout.
        scroll_to_top(m_scroll); // the other mode starts at its heading, not at the old scroll offset
    }
}

void ComparePage::set_idle_status(Mode mode, const QString& suffix) {
    WorkflowProgressPanels& progress = m_context.operations().progress();
    // When the Compare page owns the shared progress panels, the panel API resets them. Otherwise
    // only the Compare label and bar are written directly, with the mode name prefixed here.
    if (progress.owner() == COMPARE_PROGRESS_OWNER) {
        progress.reset();
        progress.set_status(suffix); // the window puts the mode name in front
        return;
    }
    if (QLabel* status = progress.status_label(COMPARE_PROGRESS_OWNER)) {
        status->setText(mode_name(mode) + u": "_s + suffix);
    }
    if (QProgressBar* bar = progress.progress_bar(COMPARE_PROGRESS_OWNER)) {
        // A 0-to-1 range at value 0 shows an empty bar; QProgressBar would show a busy indicator
        // for a 0-to-0 range.
        bar->setRange(0, 1);
        bar->setValue(0);
    }
}

void ComparePage::_refresh_compare_mode_labels() {
    const bool live = m_selected_mode == Mode::Live;
    set_style_property(this, "mode", mode_value(m_selected_mode));
    m_heading->set_live(live);
    // The progress row is always shown for Saved Versions, but for Live Folders only while a live
    // comparison's thread is held.
    const bool live_running =
        m_context.operations().slot(OperationKind::Comparison).holds_thread() &&
        m_context.operations().slot(OperationKind::Comparison).active_mode() == u"live"_s;
    m_progress_panel->setVisible(!live || live_running);
    m_compare_versions_button->setVisible(!live);
    m_result->set_live(live);
    m_changes->set_live(live);
    m_reports->set_live(live);
    // Only the current tab's form takes height.
    m_live->setSizePolicy(QSizePolicy::Preferred, live ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_saved->setSizePolicy(QSizePolicy::Preferred, live ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    _fit_compare_page_layout();
}

// ---- Inputs ----------------------------------------------------------------------------------------

std::pair<QString, QString> ComparePage::mode_inputs(Mode mode) const {
    return mode == Mode::Live ? m_live->inputs() : m_saved->inputs();
}

bool ComparePage::inputs_filled(Mode mode) const {
    return mode == Mode::Live ? m_live->filled() : m_saved->filled();
}

void ComparePage::_on_compare_inputs_changed(Mode mode) {
    // Marking applies only to the selected mode's form, and only while idle with a stored result.
    if (mode != m_selected_mode || m_context.operations().is_busy() ||
        m_context.operations().slot(OperationKind::Comparison).holds_thread() || !m_state.last_result) {
        return;
    }
    // The result stays on show, marked as the previous inputs' until the fields name its inputs again;
    // its exports follow the same test (`_has_current_comparison_result`).
    const bool current = _has_current_comparison_result();
    // Nothing changes when the mark already agrees. A current result with no mark, or a stale
    // result already marked, returns here.
    if (current == !m_result->marked_previous_inputs()) {
        return;
    }
    if (current) {
        // The fields name the result's inputs again, so the mark is cleared and the finished
        // status comes back.
        m_result->mark_previous_inputs({});
        m_context.operations().progress().set_status(finished_status(*m_state.last_result));
        return;
    }
    const auto [old_input, new_input] = result_inputs(*m_state.last_result);
    const bool live = result_is_live(*m_state.last_result);
    // The mark names both inputs of the shown result with native separators, labelled by the
    // result's own kind.
    m_result->mark_previous_inputs(
        {(live ? u"Folder A "_s : u"earlier saved record "_s) + QDir::toNativeSeparators(old_input),
         (live ? u"Folder B "_s : u"newer saved record "_s) + QDir::toNativeSeparators(new_input)});
    set_idle_status(mode, u"Inputs changed; run Compare again."_s);
}

// ---- Runs ------------------------------------------------------------------------------------------

void ComparePage::_compare_versions() {
    // The order of steps is: gate on can_start, switch to Saved Versions, claim the progress row,
    // fill empty fields (stopping if that fails), validate, then remember the records before
    // anything visible changes.
    BackgroundOperations& operations = m_context.operations();
    if (!operations.can_start(OperationKind::Comparison)) {
        return;
    }
    _select_compare_mode(Mode::SavedRecord);
    operations.progress().set_owner(COMPARE_PROGRESS_OWNER);
    log_info(u"Compare Versions requested"_s, u"compare_requested"_s);
    if (!m_saved->fill_empty()) {
        return;
    }
    const auto [earlier, newer] = m_saved->inputs();
    if (const auto problem = validate_compare_request(earlier, newer)) {
        m_context.show_error(*problem);
        return;
    }
    RecentHistoryStore& history = m_context.history();
    history.remember_manifest_path(earlier);
    history.remember_manifest_path(newer);
    history.remember_picker_location(PickerCategory::CompareEarlierRecord, earlier, true);
    history.remember_picker_location(PickerCategory::CompareNewerRecord, newer, true);
    update_current_operation(u"Compare Versions"_s);
    log_info(u"Compare Versions started"_s, u"compare_started"_s);

    m_progress_panel->show();
    operations.prepare_start(OperationKind::Comparison, u"Starting version comparison..."_s);
    // Dropping the previous result before starting means nothing from it stays marked, current or
    // exportable while the new run works.
    m_state = CompareResultState{std::nullopt, Mode::SavedRecord};
    _reset_compare_result_panel();
    m_result->set_title(u"Comparison in progress"_s);

    // The mode string given here comes back as outcome.mode in on_run_finished, which uses it to
    // pick the finishing texts.
    const auto run_id = operations.start(
        OperationKind::Comparison, std::make_unique<ManifestCompareWorker>(earlier, newer),
        run_callbacks<CompareWorkerResultPtr>(Mode::SavedRecord), mode_value(Mode::SavedRecord));
    log_info(u"Saved-record comparison thread starting"_s, u"compare_thread_starting"_s,
             {{u"run_id"_s, comparison_run_id_value(run_id)},
              {u"workflow_mode"_s, mode_value(Mode::SavedRecord)}});
}

void ComparePage::_compare_live_folders() {
    BackgroundOperations& operations = m_context.operations();
    if (!operations.can_start(OperationKind::Comparison)) {
        return;
    }
    // The live run repeats the saved-record sequence, with folder history and its own texts.
    _select_compare_mode(Mode::Live);
    operations.progress().set_owner(COMPARE_PROGRESS_OWNER);
    log_info(u"Live folder comparison requested"_s, u"live_compare_requested"_s);
    if (!m_live->fill_empty()) {
        return;
    }
    const auto [folder_a, folder_b] = m_live->inputs();
    if (const auto problem = validate_live_compare_request(folder_a, folder_b)) {
        m_context.show_error(*problem);
        return;
    }
    RecentHistoryStore& history = m_context.history();
    history.remember_package_path(folder_a);
    history.remember_package_path(folder_b);
    history.remember_picker_location(PickerCategory::CompareFolderA, folder_a, false);
    history.remember_picker_location(PickerCategory::CompareFolderB, folder_b, false);
    update_current_operation(u"Compare Two Folders"_s);
    log_info(u"Live folder comparison started"_s, u"live_compare_started"_s);

    m_progress_panel->show();
    operations.prepare_start(OperationKind::Comparison, u"Starting live folder comparison..."_s);
    m_state = CompareResultState{std::nullopt, Mode::Live};
    _reset_compare_result_panel();
    m_result->set_title(u"Live folder comparison in progress"_s);
    // The badge shows only during a live run; every finish path and every panel reset hides it
    // again.
    m_result->set_badge_shown(true);

    const auto run_id = operations.start(
        OperationKind::Comparison, std::make_unique<LiveFolderCompareWorker>(folder_a, folder_b),
        run_callbacks<LiveCompareWorkerResultPtr>(Mode::Live), mode_value(Mode::Live));
    log_info(u"Live-folder comparison thread starting"_s, u"compare_thread_starting"_s,
             {{u"run_id"_s, comparison_run_id_value(run_id)}, {u"workflow_mode"_s, mode_value(Mode::Live)}});
}

template <class Result> OperationCallbacks<Result> ComparePage::run_callbacks(Mode mode) {
    // Each handler captures the run's mode. The completed handler only records history and logs,
    // while the panels are filled later from the outcome in on_run_finished.
    OperationCallbacks<Result> callbacks;
    callbacks.started = [this, mode] {
        on_run_started(mode);
    };
    callbacks.completed = [this, mode](const Result& result) {
        on_run_completed(mode, CompareResult(result));
    };
    callbacks.failed = [this, mode](const QString& message) {
        on_run_failed(mode, message);
    };
    // Only live runs get a cancelled handler, matching the single cancel button, which sits in the
    // live form.
    if (mode == Mode::Live) {
        callbacks.cancelled = [this] {
            on_run_cancelled();
        };
    }
    callbacks.finished = [this](const OperationOutcome& outcome) {
        on_run_finished(outcome);
    };
    return callbacks;
}

void ComparePage::on_run_started(Mode mode) {
    log_comparison_worker_started(mode_value(mode),
                                  m_context.operations().slot(OperationKind::Comparison).active_run_id());
    m_context.operations().progress().set_status(mode == Mode::Live ? u"Live folder comparison started..."_s
                                                                    : u"Comparison started..."_s);
}

// History is remembered again from the result's own inputs, using package paths for folders and
// manifest paths for records.
void ComparePage::on_run_completed(Mode mode, const CompareResult& result) {
    RecentHistoryStore& history = m_context.history();
    const auto [old_input, new_input] = result_inputs(result);
    if (mode == Mode::Live) {
        history.remember_package_path(old_input);
        history.remember_package_path(new_input);
    } else {
        history.remember_manifest_path(old_input);
        history.remember_manifest_path(new_input);
    }
    m_context.operations().progress().set_status(u"Comparison finished. Finalizing result..."_s);

    log_comparison_completed(result, mode_value(mode),
                             m_context.operations().slot(OperationKind::Comparison).active_run_id());
}

void ComparePage::on_run_failed(Mode mode, const QString& message) {
    // The message is not shown here; the user sees the outcome's error in on_run_finished.
    Q_UNUSED(message);
    const bool live = mode == Mode::Live;
    m_context.operations().progress().reset();
    m_context.operations().progress().set_status(
        live ? u"Live folder comparison failed. Finalizing cleanup..."_s
             : u"Comparison failed. Finalizing cleanup..."_s);
    log_comparison_failed(live, mode_value(mode),
                          m_context.operations().slot(OperationKind::Comparison).active_run_id());
}

void ComparePage::on_run_cancelled() {
    m_context.operations().progress().reset();
    m_context.operations().progress().set_status(u"Live folder comparison cancelled."_s);
    log_live_comparison_cancelled(m_context.operations().slot(OperationKind::Comparison).active_run_id());
}

void ComparePage::on_run_finished(const OperationOutcome& outcome) {
    // The mode is read from the outcome rather than from m_selected_mode, so the texts match the
    // run that finished.
    const Mode mode = outcome.mode == u"live"_s ? Mode::Live : Mode::SavedRecord;
    const bool live = mode == Mode::Live;
    if (live) {
        m_progress_panel->hide();
    }
    if (outcome.has_result()) {
        std::optional<CompareResult> result;
        // The result is tried as a saved-record worker result, then as a live one. An outcome
        // matching neither falls through to the cancel or failure handling below.
        if (const auto* saved = outcome.result_as<CompareWorkerResultPtr>()) {
            result = CompareResult(*saved);
        } else if (const auto* live_result = outcome.result_as<LiveCompareWorkerResultPtr>()) {
            result = CompareResult(*live_result);
        }
        if (result) {
            m_state = CompareResultState{result, mode};
            m_context.operations().progress().mark_complete();
            _apply_compare_result_panel(*result);
            m_context.operations().progress().set_status(finished_status(*result));
            m_context.focus_result_panel(PageContext::ComparePage, m_result, m_scroll);
            return;
        }
    }
    m_result->set_badge_shown(false);
    // A live outcome with no result and no error counts as a cancellation. A saved-record outcome
    // in that state takes the failure path with empty error text.
    if (live && !outcome.error) {
        m_context.operations().progress().reset();
        m_result->set_title(u"Live comparison cancelled"_s);
        _apply_compare_coverage(std::nullopt);
        m_context.operations().progress().set_status(u"Live folder comparison cancelled."_s);
        return;
    }
    m_context.operations().progress().reset();
    m_result->set_title(u"Comparison failed"_s);
    _apply_compare_coverage(std::nullopt);
    const QString error = outcome.error.value_or(QString());
    m_context.operations().progress().set_status(live ? u"Live folder comparison failed."_s
                                                      : u"Version comparison failed."_s);
    m_context.show_error(live ? u"Live folder comparison failed: "_s + error
                              : u"Saved record comparison failed: "_s + error);
}

// ---- Result display --------------------------------------------------------------------------------

// The verdict over the result: a live comparison says it in the words of the folders; a comparison with a
// gap on either side never says there is no difference.
QString ComparePage::verdict_title(const CompareResult& result) {
    // Traces: a saved result with changes reads "Changes Detected" even with gaps, while one
    // without changes but with gaps reads "Comparison Incomplete". A live result without changes
    // and with gaps reads the long incomplete text.
    const bool changed = comparison_of(result).status != ComparisonStatus::IDENTICAL;
    const bool complete = coverage_complete(result);
    if (!result_is_live(result)) {
        return changed    ? u"Changes Detected"_s
               : complete ? u"No Changes Detected"_s
                          : u"Comparison Incomplete"_s;
    }
    if (changed) {
        return complete ? u"Changes found"_s : u"Changes found; comparison incomplete"_s;
    }
    return complete ? u"No differences found"_s
                    : u"Comparison incomplete: not every file could be compared"_s;
}

QString ComparePage::finished_status(const CompareResult& result) {
    // Saved-record results always finish as "Complete."; only live results spell out changes and
    // coverage.
    if (!result_is_live(result)) {
        return u"Complete."_s;
    }
    if (comparison_of(result).status != ComparisonStatus::IDENTICAL) {
        return u"Live folder comparison complete: changes found."_s;
    }
    return coverage_complete(result)
               ? u"Live folder comparison complete: no changes found."_s
               : u"Live folder comparison incomplete: not every file could be compared."_s;
}

// The reset also disables the live cancel button and clears coverage. place_saved_result_heading
// then moves the title back out of the progress row whenever no saved-record result is stored.
void ComparePage::_reset_compare_result_panel() {
    const bool live = m_selected_mode == Mode::Live;
    m_result->set_title(live ? u"Run Compare to see folder differences."_s
                             : u"Comparison result will appear here"_s);
    m_result->set_badge_shown(false);
    m_reports->set_counts(std::nullopt);
    m_result->clear_values();
    m_changes->reset(live);
    m_reports->set_results_enabled(false);
    m_live->cancel_button()->setEnabled(false);
    _apply_compare_coverage(std::nullopt);
    place_saved_result_heading();
}

void ComparePage::_apply_compare_result_panel(const CompareResult& result) {
    const Mode mode = result_is_live(result) ? Mode::Live : Mode::SavedRecord;
    // finishing lets the switch pass the busy guard and keeps it from resetting the result about
    // to be shown.
    _select_compare_mode(mode, /*finishing=*/true);
    const bool live = mode == Mode::Live;
    const ManifestComparisonResult& comparison = comparison_of(result);

    m_result->set_title(verdict_title(result));
    m_result->set_badge_shown(false);

    const ComparisonCounts counts = counts_of(comparison);
    m_reports->set_counts(counts.line(live));
    m_result->show_values(counts.cards());

    m_changes->set_rows(comparison_table_rows(table_rows_of(result)));

    _apply_compare_coverage(live ? build_live_compare_coverage_display(ledger_of(result))
                                 : build_saved_record_compare_coverage_display(ledger_of(result)));

    if (live) {
        // A live result with no added, removed, modified or renamed files gets a note chosen by
        // the unchanged count. For example, 5 unchanged files show the first text, and 0 unchanged
        // files show the empty-folders text.
        if (counts.added + counts.removed + counts.modified + counts.renamed == 0) {
            m_changes->show_empty_note(
                counts.unchanged > 0
                    ? u"No file differences. Unchanged files are listed below."_s
                    : u"Both folders contain no files; there are no file rows to display."_s);
        } else {
            // When there are differences, the note shows only if the table still ended up with no
            // rows.
            m_changes->set_empty_note_shown(m_changes->model()->rowCount() == 0);
        }
    } else {
        m_changes->set_empty_note_shown(false);
    }

    // Exports unlock only if _has_current_comparison_result holds at this moment.
    const bool current = _has_current_comparison_result();
    m_reports->set_results_enabled(current);
    place_saved_result_heading();
}

void ComparePage::_apply_compare_coverage(const std::optional<CheckCoverageDisplay>& display) {
    m_reports->show_coverage(display);
}

// A live comparison's coverage warning in short; the label keeps the whole text as its tool tip.
QString ComparePage::shown_warning(const QString& warning) const {
    // Only in Live mode are the two known coverage warnings shortened; every other warning and
    // every saved-record warning passes through unchanged.
    if (m_selected_mode == Mode::Live) {
        if (warning.startsWith(u"Coverage evidence is unavailable"_s)) {
            return u"Coverage evidence is unavailable; full folder coverage cannot be confirmed."_s;
        }
        if (warning.startsWith(u"Coverage is incomplete"_s)) {
            return u"Incomplete coverage: added/removed reflect captured inventories only."_s;
        }
    }
    return warning;
}

bool ComparePage::_has_current_comparison_result() const {
    return _has_current_comparison_result(m_state.last_result, m_selected_mode);
}

bool ComparePage::_has_current_comparison_result(const std::optional<CompareResult>& result,
                                                 Mode mode) const {
    // The captured result must still be the stored one and its mode still selected. Because the
    // export callbacks pass a copy taken when the user asked, a newer run or a mode switch in
    // between makes the test fail.
    if (!result || !m_state.last_result || !same_result(*result, *m_state.last_result) ||
        mode != m_selected_mode) {
        return false;
    }
    const OperationSlot& slot = m_context.operations().slot(OperationKind::Comparison);
    // A busy queue, a held thread, a pending outcome or a requested cancel all mean a run is still
    // settling.
    if (m_context.operations().is_busy() || slot.holds_thread() || slot.has_pending_outcome() ||
        slot.cancel_requested()) {
        return false;
    }
    if (m_state.last_mode != mode || result_is_live(*result) != (mode == Mode::Live)) {
        return false;
    }
    const auto [first, second] = mode_inputs(mode);
    if (first.isEmpty() || second.isEmpty()) {
        return false;
    }
    const auto [old_input, new_input] = result_inputs(*result);
    // Fields are matched to inputs in order through compare_input_key. For example, a result of A
    // then B stops being current if the fields are swapped to B then A.
    return compare_input_key(first) == compare_input_key(old_input) &&
           compare_input_key(second) == compare_input_key(new_input);
}

void ComparePage::_open_compare_details_dialog() {
    if (!_has_current_comparison_result()) {
        return;
    }
    // At most one details dialog is open; the previous one is closed before a new one is made.
    if (m_details_dialog) {
        m_details_dialog->close();
    }
    auto* dialog = new ComparisonResultsDialog(
        mode_name(m_selected_mode), comparison_of(*m_state.last_result), &m_context.window_widget());
    // The dialog deletes itself when closed, so the page never deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_details_dialog = dialog;
    dialog->open();
}

// ---- Exports ---------------------------------------------------------------------------------------

void ComparePage::_save_compare_csv() {
    // The result and mode are captured now, and the save runs the currency test again against this
    // copy before writing.
    const std::optional<CompareResult> captured = m_state.last_result;
    const Mode mode = m_selected_mode;
    save_comparison_csv(m_context, captured, mode == Mode::Live,
                        [this, captured, mode] { return _has_current_comparison_result(captured, mode); });
}

void ComparePage::_save_compare_html() {
    const std::optional<CompareResult> captured = m_state.last_result;
    const Mode mode = m_selected_mode;
    save_comparison_html(m_context, captured, mode == Mode::Live,
                         [this, captured, mode] { return _has_current_comparison_result(captured, mode); });
}

// ---- Fitting ---------------------------------------------------------------------------------------

bool ComparePage::is_compact() const {
    // The width class comes from the window's width, not the page's, so every page switches at the
    // same breakpoint.
    return m_context.window_widget().width() < COMPACT_WORKFLOW_WIDTH;
}

void ComparePage::_fit_compare_page_layout() {
    const bool compact = is_compact();
    const bool live = m_selected_mode == Mode::Live;
    m_heading->fit(compact, live, m_context.guidance().enabled());
    m_result->fit(compact, live, m_reports->more_counts());
    m_changes->fit(compact, live);

    QLayout* content = m_scroll->widget()->layout();
    // The wide margins and spacing repeat those set in build_ui; compact narrows both.
    content->setContentsMargins(compact ? QMargins(10, 8, 10, 10) : QMargins(16, 14, 16, 16));
    content->setSpacing(compact ? 8 : 12);

    if (m_progress_layout) {
        QWidget* status = m_context.operations().progress().status_label(COMPARE_PROGRESS_OWNER);
        QWidget* bar = m_context.operations().progress().progress_bar(COMPARE_PROGRESS_OWNER);
        const bool saved = !live;
        if (status) {
            // Saved Versions gives the status label five parts of the row's spare width against
            // one for the bar, while Live splits it evenly. For example, 600 px spare in Saved
            // Versions gives about 500 px to the status and 100 px to the bar.
            m_progress_layout->setStretchFactor(status, saved ? 5 : 1);
        }
        if (bar) {
            m_progress_layout->setStretchFactor(bar, 1);
        }
    }
    m_changes->fit_path_columns();
    place_saved_result_heading();
    // The tab height is scheduled last, so it is measured on the next event-loop turn after all
    // the above took effect.
    m_tabs->schedule_fit();
}

// A finished Saved Versions result puts its title into the progress row, in place of the status and bar.
void ComparePage::place_saved_result_heading() {
    // The title moves into the progress row only for a stored saved-record result shown in Saved
    // Versions mode.
    const bool into_row = m_selected_mode == Mode::SavedRecord && m_state.last_result &&
                          !result_is_live(*m_state.last_result) && m_progress_layout != nullptr;
    WorkflowProgressPanels& progress = m_context.operations().progress();
    QLabel* status = progress.status_label(COMPARE_PROGRESS_OWNER);
    QProgressBar* bar = progress.progress_bar(COMPARE_PROGRESS_OWNER);
    m_result->place_title(into_row ? m_progress_layout : nullptr);
    if (status) {
        status->setVisible(!into_row);
    }
    if (bar) {
        bar->setVisible(!into_row);
    }
}

void ComparePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window's mode may have changed while the page was hidden, so it is synced before
    // fitting.
    sync_mode_from_window();
    _fit_compare_page_layout();
}

void ComparePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _fit_compare_page_layout();
}

} // namespace norvale
