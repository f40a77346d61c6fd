#pragma once

#include "workflows/compare_worker_results.h"
#include "ui/operations/operation_slot.h"
#include "ui/shell/page_context.h"
#include "ui/widgets/coverage_labels.h"
#include "workflows/coverage_display.h"
#include "workflows/recent_history.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <variant>
#include <vector>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class QVBoxLayout;

namespace norvale {

class CompareModeTabs;
class ComparisonResultsDialog;
class ComparisonTableModel;
class ContextHelpPanel;
class ExpandableDetails;
class MetricCardsLayout;
class TinyMetricCard;

// The result the Compare page shows: of a saved-record or of a live-folder comparison.
using CompareResult = std::variant<CompareWorkerResultPtr, LiveCompareWorkerResultPtr>;

// The Compare page: two modes (Live Folders and Saved Versions) on tabs, their inputs, the comparison
// runs, the result panel with cards, the table of changes and the coverage account, the detail dialog
// and the CSV and HTML exports.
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
    Mode last_comparison_mode() const { return m_last_mode; }
    const std::optional<CompareResult>& last_result() const { return m_last_result; }
    const std::vector<CheckCoverageDetailRow>& coverage_detail_rows() const { return m_coverage->rows(); }
    bool path_columns_resized_by_user() const { return m_path_columns_user_resized; }
    QList<TinyMetricCard*> metric_cards() const { return m_cards; }
    ComparisonTableModel* results_model() const { return m_model; }
    QTableView* results_table() const { return m_table; }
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
    enum class HeadingArrangement { Wide, CompactLive, CompactSaved };

    void build_ui();
    QWidget* build_heading(QWidget* parent);
    QWidget* build_live_form(QWidget* parent);
    QWidget* build_saved_form(QWidget* parent);
    QWidget* build_result_panel(QWidget* parent);
    QWidget* build_findings(QWidget* parent);
    QWidget* build_reports(QWidget* parent);
    void register_controls();
    void connect_window();

    void on_tab_changed(int index);
    // The window's mode changed without this page (navigation entries, other pages).
    void sync_mode_from_window();
    void apply_mode_change(bool reset);
    void _refresh_compare_mode_labels();
    void set_idle_status(Mode mode, const QString& suffix);
    bool is_compact() const;
    void place_heading(HeadingArrangement arrangement);
    void place_cards(bool compact);
    void place_saved_result_heading();
    void fit_path_columns();
    void fit_change_column();
    void copy_current_cell() const;

    QString field_text(QLineEdit* field) const;
    std::pair<QString, QString> mode_inputs(Mode mode) const;
    bool inputs_filled(Mode mode) const;
    void update_folder_tool_tip(QLineEdit* field);

    // Asks for an empty input; false when the user cancelled the picker.
    bool fill_folder(QLineEdit* field, PickerCategory category, const QString& caption, QLineEdit* peer);
    bool fill_record(QLineEdit* field, PickerCategory category, const QString& caption, QLineEdit* peer);
    void choose_folder_a();
    void choose_folder_b();
    void browse_earlier();
    void browse_newer();

    template <class Result> OperationCallbacks<Result> run_callbacks(Mode mode);
    void on_run_started(Mode mode);
    void on_run_completed(Mode mode, const CompareResult& result);
    void on_run_failed(Mode mode, const QString& message);
    void on_run_cancelled();
    void on_run_finished(const OperationOutcome& outcome);

    PageContext& m_context;
    Mode m_selected_mode = Mode::Live;
    std::optional<CompareResult> m_last_result;
    Mode m_last_mode = Mode::SavedRecord;
    bool m_path_columns_user_resized = false;
    bool m_fitting_path_columns = false;
    bool m_saved_heading_in_progress_row = false;
    std::optional<HeadingArrangement> m_heading_arrangement;
    std::optional<bool> m_cards_compact;

    QScrollArea* m_scroll = nullptr;
    QFrame* m_heading_panel = nullptr;
    QVBoxLayout* m_heading_layout = nullptr;
    QHBoxLayout* m_heading_row = nullptr;
    QVBoxLayout* m_heading_text = nullptr;
    QHBoxLayout* m_heading_tools = nullptr;
    QWidget* m_heading_second_row = nullptr;
    QHBoxLayout* m_heading_second_layout = nullptr;
    QLabel* m_heading_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subheading = nullptr;
    QCheckBox* m_guidance_toggle = nullptr;
    ContextHelpPanel* m_help = nullptr;

    CompareModeTabs* m_tabs = nullptr;
    QWidget* m_live_form = nullptr;
    QWidget* m_saved_form = nullptr;
    QLineEdit* m_folder_a_edit = nullptr;
    QLineEdit* m_folder_b_edit = nullptr;
    QPushButton* m_choose_a_button = nullptr;
    QPushButton* m_choose_b_button = nullptr;
    QPushButton* m_live_compare_button = nullptr;
    QPushButton* m_live_cancel_button = nullptr;
    QLineEdit* m_earlier_edit = nullptr;
    QLineEdit* m_newer_edit = nullptr;
    QPushButton* m_browse_earlier_button = nullptr;
    QPushButton* m_browse_newer_button = nullptr;

    QFrame* m_progress_panel = nullptr;
    QHBoxLayout* m_progress_layout = nullptr;
    QPushButton* m_compare_versions_button = nullptr;

    QFrame* m_result_panel = nullptr;
    QVBoxLayout* m_result_layout = nullptr;
    QHBoxLayout* m_title_row = nullptr;
    QLabel* m_result_title = nullptr;
    QLabel* m_badge = nullptr;
    QWidget* m_cards_host = nullptr;
    MetricCardsLayout* m_cards_layout = nullptr;
    QList<TinyMetricCard*> m_cards;
    QLabel* m_compact_hint = nullptr;

    QLabel* m_empty_label = nullptr;
    QTableView* m_table = nullptr;
    ComparisonTableModel* m_model = nullptr;

    QPushButton* m_csv_button = nullptr;
    QPushButton* m_html_button = nullptr;
    QPushButton* m_details_button = nullptr;
    ExpandableDetails* m_coverage_details = nullptr;
    QLabel* m_counts_label = nullptr;
    CoverageLabels* m_coverage = nullptr;
    QLabel* m_coverage_warning = nullptr;
    ExpandableDetails* m_more_counts = nullptr;
    QWidget* m_more_counts_host = nullptr;
    MetricCardsLayout* m_more_counts_layout = nullptr;

    QPointer<ComparisonResultsDialog> m_details_dialog;
};

} // namespace norvale
