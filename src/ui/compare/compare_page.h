#pragma once

#include "ui/compare/compare_result.h"
#include "ui/operations/operation_slot.h"
#include "ui/shell/page_context.h"
#include "ui/widgets/path_drop.h"
#include "workflows/coverage_display.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QTableView;

namespace norvale {

class CompareHeading;
class CompareModeTabs;
class ComparisonChangesTable;
class ComparisonReportsPanel;
class ComparisonResultPanel;
class ComparisonResultsDialog;
class ComparisonTableModel;
class LiveFolderInputs;
class SavedRecordInputs;
class TinyMetricCard;

// The Compare page: two modes (Live Folders and Saved Versions) on tabs, their inputs, the comparison
// runs, the result panel with cards, the table of changes and the coverage account, the detail dialog
// and the CSV and HTML exports. The panels show; the page wires them and runs the operations.
class ComparePage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComparePage)

public:
    using Mode = PageContext::CompareMode;

    explicit ComparePage(PageContext& context, QWidget* parent = nullptr);
    ~ComparePage() override;

    static QString mode_name(Mode mode);  // "Live Folders", "Saved Versions"
    static QString mode_value(Mode mode); // "live", "saved_record"

    Mode selected_mode() const { return m_selected_mode; }
    Mode last_comparison_mode() const { return m_state.last_mode; }
    const std::optional<CompareResult>& last_result() const { return m_state.last_result; }
    const std::vector<CheckCoverageDetailRow>& coverage_detail_rows() const;
    bool path_columns_resized_by_user() const;
    QList<TinyMetricCard*> metric_cards() const;
    ComparisonTableModel* results_model() const;
    QTableView* results_table() const;
    CompareModeTabs* mode_tabs() const { return m_tabs; }
    // The detail dialog while it is open.
    ComparisonResultsDialog* details_dialog() const;

    // Selects a mode; refused (answering whether it is already selected) while busy or while the
    // comparison slot holds a thread, unless `finishing` (the result display selects its own mode).
    bool _select_compare_mode(Mode mode, bool finishing = false);
    // Selects the mode and shows the page when the selection is accepted.
    bool _open_compare_mode(Mode mode);
    void _on_compare_inputs_changed(Mode mode);
    void _compare_versions();
    void _compare_live_folders();
    void _reset_compare_result_panel();
    void _apply_compare_result_panel(const CompareResult& result);
    void _apply_compare_coverage(const std::optional<CheckCoverageDisplay>& display);
    QString shown_warning(const QString& warning) const;
    // The headline over a finished result ("No differences found", "Changes found", ...).
    static QString verdict_title(const CompareResult& result);
    // The status line of a finished result.
    static QString finished_status(const CompareResult& result);
    bool _has_current_comparison_result() const;
    bool _has_current_comparison_result(const std::optional<CompareResult>& result, Mode mode) const;
    void _open_compare_details_dialog();
    void _save_compare_csv();
    void _save_compare_html();
    void _fit_compare_page_layout();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build_ui();
    void register_controls();
    void connect_window();
    void install_changes_actions();
    void accept_dropped_paths();
    // Folders go to the Live Folders fields and ".json" files to the Saved Versions fields (the mode follows
    // what was dropped): the field under the drop first, else the empty fields first, in their order.
    void take_dropped_paths(const std::vector<DroppedPath>& paths, QWidget* over);

    void on_tab_changed(int index);
    // The window's mode changed without this page (navigation entries, other pages).
    void sync_mode_from_window();
    void apply_mode_change(bool reset);
    void _refresh_compare_mode_labels();
    void set_idle_status(Mode mode, const QString& suffix);
    bool is_compact() const;
    void place_saved_result_heading();

    std::pair<QString, QString> mode_inputs(Mode mode) const;
    bool inputs_filled(Mode mode) const;

    template <class Result> OperationCallbacks<Result> run_callbacks(Mode mode);
    void on_run_started(Mode mode);
    void on_run_completed(Mode mode, const CompareResult& result);
    void on_run_failed(Mode mode, const QString& message);
    void on_run_cancelled();
    void on_run_finished(const OperationOutcome& outcome);

    PageContext& m_context;
    Mode m_selected_mode = Mode::Live;
    CompareResultState m_state;

    QScrollArea* m_scroll = nullptr;
    CompareHeading* m_heading = nullptr;
    CompareModeTabs* m_tabs = nullptr;
    LiveFolderInputs* m_live = nullptr;
    SavedRecordInputs* m_saved = nullptr;

    QFrame* m_progress_panel = nullptr;
    QHBoxLayout* m_progress_layout = nullptr;
    QPushButton* m_compare_versions_button = nullptr;

    ComparisonResultPanel* m_result = nullptr;
    ComparisonChangesTable* m_changes = nullptr;
    ComparisonReportsPanel* m_reports = nullptr;

    QPointer<ComparisonResultsDialog> m_details_dialog;
};

} // namespace norvale
