#pragma once

#include "ui/shell/export_flow.h"
#include "ui/verify/verify_page_texts.h"
#include "ui/widgets/coverage_labels.h"
#include "ui/widgets/path_drop.h"
#include "workflows/coverage_display.h"
#include "workflows/manifest_verify_worker.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace norvale {

class ContextHelpPanel;
class ExpandableDetails;
class PageContext;
class TinyMetricCard;
class VerificationFindingsTable;
struct OperationOutcome;

inline const QString VERIFY_MODE = QStringLiteral("verify");
inline const QString POST_COPY_MODE = QStringLiteral("post_copy");

// Page 2 of the window: verifies a folder against a saved record on the verification worker, shows
// the outcome (result band, six metric cards, findings and coverage) and saves it as CSV, text or HTML.
class VerifyPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VerifyPage)

public:
    explicit VerifyPage(PageContext& context, QWidget* parent = nullptr);
    ~VerifyPage() override;

    // "Verify Folder": asks for missing inputs, validates them and starts the worker.
    void _verify_manifest();
    // "Guided Post-Copy Verify" (also the Home page's "Verify After Copy").
    void _start_guided_post_copy_verify();
    void _export_verify_csv();
    void _export_verify_report_text();
    void _export_verify_html();

    // A result is current while it is the shown one, nothing runs or waits, and both fields still name
    // its folder and saved record.
    bool _has_current_verification_result() const;
    // Re-arranges the page for a window of this width.
    void _fit_verify_page_layout(int window_width);

    // Fills the fields that are given (empty ones stay as they are) and shows the page.
    void set_inputs(const QString& folder, const QString& saved_record);

    const ManifestWorkerResultPtr& last_result() const { return m_last_result; }
    QString last_mode() const;
    VerifyPanelState panel_state() const { return m_state; }
    const std::vector<CheckCoverageDetailRow>& coverage_detail_rows() const { return m_coverage->rows(); }

    QLineEdit* folder_field() const { return m_folder_edit; }
    QLineEdit* record_field() const { return m_record_edit; }
    QPushButton* folder_browse_button() const { return m_folder_browse; }
    QPushButton* verify_button() const { return m_verify_button; }
    QPushButton* cancel_button() const { return m_cancel_button; }
    QPushButton* post_copy_button() const { return m_post_copy_button; }
    QPushButton* csv_button() const { return m_csv_button; }
    QPushButton* text_button() const { return m_text_button; }
    QPushButton* html_button() const { return m_html_button; }
    QLabel* result_title() const { return m_result_title; }
    QLabel* status_badge() const { return m_badge; }
    QLabel* result_message() const { return m_result_message; }
    // The notice that the shown result belongs to the previous inputs (hidden while it is current).
    QLabel* previous_inputs_notice() const { return m_previous_inputs_notice; }
    QLabel* coverage_warning() const { return m_coverage_warning; }
    QLabel* findings_empty_label() const { return m_findings_empty; }
    QLabel* counts_label() const { return m_counts_label; }
    QLabel* coverage_summary_label() const { return m_coverage->summary(); }
    QFrame* progress_panel() const { return m_progress_panel; }
    VerificationFindingsTable* findings_table() const { return m_table; }
    TinyMetricCard* metric_card(int index) const { return m_cards.at(static_cast<std::size_t>(index)); }
    ContextHelpPanel* help_panel() const { return m_help; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build_heading_panel(QWidget* parent);
    QWidget* build_inputs_panel(QWidget* parent);
    QWidget* build_result_panel(QWidget* parent);
    QWidget* build_findings_panel(QWidget* parent);
    QWidget* build_reports_panel(QWidget* parent);
    void register_controls();
    void connect_links();
    void install_findings_actions();
    // A folder dropped onto the page is the folder to verify, a ".json" file the saved record.
    void accept_dropped_paths();
    void take_dropped_paths(const std::vector<DroppedPath>& paths);
    // A folder chosen on another page: remembered for the folder picker, and put into the folder field
    // unless the user has put a folder of their own there.
    void take_offered_folder(const QString& folder);

    void start_verification();
    void on_run_finished(const OperationOutcome& outcome);
    void on_cancel_requested();

    void apply_state(VerifyPanelState state);
    // The state's title, labelled and dimmed while the result belongs to the previous inputs.
    void show_result_title();
    // Whether both fields name the shown result's folder and saved record.
    bool result_matches_inputs() const;
    // Marks the result panel when the fields no longer name the shown result's inputs.
    void mark_result_inputs();
    void show_result(const ManifestWorkerResult& result);
    void set_cards(const QString& value);
    void set_card_values(const std::vector<qint64>& counts);
    void apply_card_colors();
    void set_tone(const QString& tone);
    void refresh_message_visibility();
    void refresh_findings_empty_state();
    void _populate_verify_table(const ManifestVerificationResult& verification);
    void _apply_verify_coverage(const std::optional<CoverageLedger>& ledger);
    void reset_coverage_display();
    void withdraw_export_result();
    void place_cards(bool one_row);

    QString choose_saved_record(const QString& caption);
    QString choose_folder(const QString& caption);
    bool export_allowed(const ManifestWorkerResultPtr& expected) const;
    // How an export of the current result asks for its file, and how its refusals end ("... before saving
    // CSV."): one text while no result is current, one when the result changed while the user chose.
    struct ResultExportDialog {
        QString title;
        QString name_suffix;
        QString filter;
        QString saving_what;
        QString saving_chosen;
    };
    struct ResultExport {
        ManifestWorkerResultPtr result;
        ExportDestination destination;
    };
    // The current result and where the user wants it, or nothing when it was refused (said) or cancelled.
    std::optional<ResultExport> choose_result_export(const ResultExportDialog& dialog);
    QString default_export_name(const ManifestWorkerResult& result, const QString& suffix) const;

    PageContext& m_context;

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_page_layout = nullptr;
    QFrame* m_heading_panel = nullptr;
    QGridLayout* m_heading_layout = nullptr;
    QLabel* m_heading_icon = nullptr;
    QLabel* m_heading_title = nullptr;
    QLabel* m_subheading = nullptr;
    QCheckBox* m_guidance_toggle = nullptr;
    ContextHelpPanel* m_help = nullptr;

    QFrame* m_inputs_panel = nullptr;
    QBoxLayout* m_groups_layout = nullptr;
    QLineEdit* m_folder_edit = nullptr;
    QLineEdit* m_record_edit = nullptr;
    QPushButton* m_folder_browse = nullptr;
    QPushButton* m_record_browse = nullptr;
    QPushButton* m_verify_button = nullptr;
    QPushButton* m_cancel_button = nullptr;
    QPushButton* m_post_copy_button = nullptr;
    QFrame* m_progress_panel = nullptr;

    QFrame* m_result_panel = nullptr;
    QLabel* m_result_title = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_result_message = nullptr;
    QLabel* m_previous_inputs_notice = nullptr;
    QGridLayout* m_cards_layout = nullptr;
    std::array<TinyMetricCard*, 6> m_cards{};
    QLabel* m_coverage_warning = nullptr;

    QFrame* m_findings_panel = nullptr;
    QLabel* m_findings_empty = nullptr;
    VerificationFindingsTable* m_table = nullptr;

    QPushButton* m_csv_button = nullptr;
    QPushButton* m_text_button = nullptr;
    QPushButton* m_html_button = nullptr;
    QLabel* m_counts_label = nullptr;
    CoverageLabels* m_coverage = nullptr;

    VerifyPanelState m_state = VerifyPanelState::Ready;
    QString m_badge_text;
    ManifestWorkerResultPtr m_last_result;
    ManifestWorkerResultPtr m_export_result;
    // The shown result's inputs while the fields name others.
    QStringList m_previous_inputs;
    // The last folder another page put into the folder field.
    QString m_offered_folder;
    bool m_cards_one_row = true;
};

} // namespace norvale
