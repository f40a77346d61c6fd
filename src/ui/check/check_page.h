#pragma once

#include "core/audit_summary.h"
#include "ui/check/completed_check_state.h"
#include "ui/check/findings_model.h"
#include "ui/widgets/coverage_labels.h"
#include "workflows/audit_worker_result.h"
#include "workflows/coverage_display.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTimer;
class QVBoxLayout;

namespace norvale {

class CheckExports;
class ContextHelpPanel;
class PageContext;
class ResultsTable;
class TinyMetricCard;

// The Check page: folder and profile inputs, "Run Check" on the background protocol, the outcome band,
// metric cards, the findings list with filters and search, the coverage account, the exports of the
// completed check and the doors to Verify and Compare.
class CheckPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckPage)

public:
    explicit CheckPage(PageContext& context, QWidget* parent = nullptr);
    ~CheckPage() override;

    const CompletedCheckState& state() const { return m_state; }
    CompletedCheckState& state() { return m_state; }
    const FindingsModel& findings() const { return *m_findings; }
    CheckExports& exports() const { return *m_exports; }
    QLineEdit* folder_field() const { return m_folder_edit; }
    QLineEdit* profile_field() const { return m_profile_edit; }

    // "Run Check".
    void _start_audit();
    // Uses the profile file for the check; false when refused (busy, or the file does not load).
    bool _select_profile_file_for_check(const QString& path);
    void _invalidate_check_result_for_profile_change();
    // The completion of run `run_id`: the result becomes the page's last result and is shown. The
    // background layer calls it for the current run only.
    void _on_audit_completed(const AuditWorkerResultPtr& result, quint64 run_id);
    // The HTML export's result is current: see the rules of the check HTML report.
    bool check_html_result_is_current() const;
    QString profile_selector_full_name() const { return m_profile_selector_full_name; }
    bool is_compact_layout() const { return m_compact; }
    void _fit_check_page_layout();

    // Results are shown to the user under these names.
    static QString _overall_to_display(OverallResult result);
    static QString _compact_path_for_label(const QString& path, int limit = 96);
    // The status text for a worker's stage message.
    static QString translate_stage_message(const QString& message);
    // The value colour of a metric card: its accent for a count, muted otherwise (and for 0 issues).
    static QString metric_value_color(const QString& title, const QString& value);
    // A path made absolute and resolved, in the form the file system compares.
    static QString normalized_path_key(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Outcome {
        QString label;
        QString message;
        QString color;
        QString tone;
        QString glyph;
    };

    void build_ui();
    QWidget* build_heading();
    QWidget* build_inputs();
    QWidget* build_result_panel();
    QWidget* build_details_section(QWidget* parent);
    QWidget* build_issues_panel();
    QWidget* build_exports_card();
    QWidget* build_doors_card();
    void register_controls();
    void connect_links();

    void on_folder_edited();
    void on_profile_edited();
    void browse_folder();
    void choose_profile();
    void _update_profile_display();
    void update_profile_selector_text();
    void sync_profile_actions_menu();
    void _update_current_package_card();

    void _clear_results_for_new_audit();
    void clear_result_widgets(const QString& message);
    void on_audit_cancelled();
    void on_audit_failed(const QString& message);
    void _apply_summary(const AuditSummary& summary);
    void _apply_check_coverage(const std::optional<CoverageLedger>& ledger);
    void _reset_check_coverage_display();
    void set_coverage_details_shown(bool shown);
    void apply_outcome(const Outcome& outcome);
    void update_result_message_visibility();
    void set_metric_values(const std::array<QString, 6>& values);
    void set_result_exports_enabled(bool enabled);

    void _refresh_issue_filter_controls();
    void _apply_issue_view_filters();
    void reset_issue_filters_quietly();
    IssueFilter selected_issue_filter() const;
    QString issue_search_query() const;
    void update_reset_enabled();

    void open_verify();
    void open_compare();

    PageContext& m_context;
    CompletedCheckState m_state;
    FindingsModel* m_findings = nullptr;
    CheckExports* m_exports = nullptr;
    std::optional<quint64> m_run_id;
    bool m_compact = false;
    bool m_selected_profile_valid = false;
    QString m_profile_selector_full_name = QStringLiteral("Choose a profile.");

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_content_layout = nullptr;
    // heading
    QGridLayout* m_heading_layout = nullptr;
    QLabel* m_subheading = nullptr;
    ContextHelpPanel* m_page_help = nullptr;
    // inputs
    QGridLayout* m_steps_layout = nullptr;
    QWidget* m_folder_step = nullptr;
    QWidget* m_profile_step = nullptr;
    QWidget* m_action_step = nullptr;
    QVBoxLayout* m_profile_step_layout = nullptr;
    QHBoxLayout* m_profile_row = nullptr;
    QHBoxLayout* m_action_row = nullptr;
    QVBoxLayout* m_action_step_layout = nullptr;
    QLineEdit* m_folder_edit = nullptr;
    QPushButton* m_browse_button = nullptr;
    QPushButton* m_profile_selector = nullptr;
    QPushButton* m_manage_profiles_button = nullptr;
    QPushButton* m_new_profile_button = nullptr;
    QPushButton* m_profile_details_button = nullptr;
    QPushButton* m_profile_menu_button = nullptr;
    QAction* m_menu_new_profile = nullptr;
    QAction* m_menu_manage_profiles = nullptr;
    QAction* m_menu_profile_details = nullptr;
    QWidget* m_profile_details_area = nullptr;
    QLineEdit* m_profile_edit = nullptr;
    QPushButton* m_run_button = nullptr;
    QPushButton* m_cancel_button = nullptr;
    QFrame* m_progress_panel = nullptr;
    // result
    QFrame* m_result_panel = nullptr;
    QLabel* m_result_glyph = nullptr;
    QLabel* m_result_label = nullptr;
    QPushButton* m_result_help_button = nullptr;
    QAction* m_result_help_action = nullptr;
    QAction* m_details_action = nullptr;
    QLabel* m_result_message = nullptr;
    QLabel* m_coverage_warning = nullptr;
    std::array<TinyMetricCard*, 6> m_metric_cards{};
    QLabel* m_result_help_body = nullptr;
    QWidget* m_details_section = nullptr;
    QLabel* m_counts_label = nullptr;
    CoverageLabels* m_coverage = nullptr;
    QPushButton* m_coverage_details_button = nullptr;
    QTableWidget* m_coverage_table = nullptr;
    std::array<QLabel*, 7> m_package_values{};
    QVBoxLayout* m_cards_gap = nullptr;
    // issues
    QLabel* m_issue_scope = nullptr;
    QPushButton* m_filters_button = nullptr;
    QWidget* m_filter_row = nullptr;
    QLabel* m_filter_status = nullptr;
    QComboBox* m_filter_combo = nullptr;
    QLineEdit* m_search_edit = nullptr;
    QPushButton* m_reset_button = nullptr;
    QLabel* m_empty_state = nullptr;
    ResultsTable* m_table = nullptr;
    QTimer* m_search_timer = nullptr;
    // exports and doors
    QPushButton* m_save_csv_button = nullptr;
    QPushButton* m_save_pdf_button = nullptr;
    QPushButton* m_save_record_button = nullptr;
    QPushButton* m_save_html_button = nullptr;
    QPushButton* m_more_exports_button = nullptr;
    QAction* m_inventory_action = nullptr;
    QAction* m_checksums_action = nullptr;
    QPushButton* m_open_verify_button = nullptr;
    QPushButton* m_open_compare_button = nullptr;
    QWidget* m_report_cards = nullptr;
};

} // namespace norvale
