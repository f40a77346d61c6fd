#pragma once

#include "core/audit_summary.h"
#include "ui/check/check_page_state.h"
#include "ui/check/completed_check_state.h"
#include "ui/check/findings_model.h"
#include "ui/widgets/path_drop.h"
#include "workflows/audit_worker_result.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace norvale {

class CheckDoorsCard;
class CheckExports;
class CheckExportsCard;
class CheckFindingsPanel;
class CheckHeading;
class CheckInputsPanel;
class CheckResultPanel;
class PageContext;
struct CheckOutcome;

// The Check page: runs a check on the background protocol and keeps its result, and wires the panels that
// show it together: the heading, the inputs, the result with its details, the findings, the exports card
// and the doors to Verify and Compare.
class CheckPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckPage)

public:
    explicit CheckPage(PageContext& context, QWidget* parent = nullptr);
    ~CheckPage() override;

    const CompletedCheckState& state() const { return m_state; }
    CompletedCheckState& state() { return m_state; }
    const FindingsModel& findings() const;
    CheckExports& exports() const { return *m_exports; }
    QLineEdit* folder_field() const;
    QLineEdit* profile_field() const;
    // The progress panel beside "Run Check" and "Cancel", which a check and a Save Record use.
    void set_progress_shown(bool shown);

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
    QString profile_selector_full_name() const { return m_page_state.profile.name; }
    bool is_compact_layout() const { return m_page_state.compact; }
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
    void build_ui();
    void register_controls();
    void connect_panels();
    void connect_links();
    void install_findings_actions();
    void accept_dropped_paths();
    void take_dropped_paths(const std::vector<DroppedPath>& paths);

    void on_folder_edited();
    void on_profile_edited();
    // The inputs of the shown result, labelled for display, while the fields name others; else none.
    QStringList previous_result_inputs() const;
    // Marks the result panel when the fields no longer name the shown result's inputs.
    void mark_result_inputs();
    void browse_folder();
    void choose_profile();
    void open_profiles(bool new_profile);
    void _update_profile_display();
    void _update_current_package_card();

    void _clear_results_for_new_audit();
    void clear_result_widgets(const QString& message);
    void on_audit_cancelled();
    void on_audit_failed(const QString& message);
    void show_outcome(const CheckOutcome& outcome);
    void update_result_message_visibility();
    void set_result_exports_enabled(bool enabled);

    void open_verify();
    void open_compare();

    PageContext& m_context;
    CompletedCheckState m_state;
    CheckPageState m_page_state;
    CheckExports* m_exports = nullptr;

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_content_layout = nullptr;
    QVBoxLayout* m_cards_gap = nullptr;
    CheckHeading* m_heading = nullptr;
    CheckInputsPanel* m_inputs = nullptr;
    CheckResultPanel* m_result = nullptr;
    CheckFindingsPanel* m_findings = nullptr;
    CheckExportsCard* m_exports_card = nullptr;
    CheckDoorsCard* m_doors = nullptr;
};

} // namespace norvale
