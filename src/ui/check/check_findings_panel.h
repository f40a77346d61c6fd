#pragma once

#include "ui/check/findings_model.h"

#include <QFrame>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace norvale {

class ResultsTable;

// The "Issues" panel: the findings of the last check with their severity filter, search and reset, the
// scope line and the empty state. It owns the findings model and the filter state.
class CheckFindingsPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckFindingsPanel)

public:
    explicit CheckFindingsPanel(QWidget* parent = nullptr);

    const FindingsModel& model() const { return *m_findings; }
    ResultsTable* table() const { return m_table; }

    // The findings of a completed check.
    void show_findings(std::shared_ptr<const std::vector<AuditIssue>> findings);
    // No completed check; the filters stay as they are.
    void clear_findings();
    // No completed check, and the filters back to all findings.
    void reset();
    // The filter choices and the shown rows for the current findings.
    void refresh();

private:
    void refresh_filter_controls();
    void apply_filters();
    void reset_filters_quietly();
    IssueFilter selected_filter() const;
    QString search_query() const;
    void update_reset_enabled();

    FindingsModel* m_findings = nullptr;
    // Whether the findings are a completed check's (none found is then said so).
    bool m_checked = false;
    QTimer* m_search_timer = nullptr;
    QLabel* m_issue_scope = nullptr;
    QPushButton* m_filters_button = nullptr;
    QWidget* m_filter_row = nullptr;
    QLabel* m_filter_status = nullptr;
    QComboBox* m_filter_combo = nullptr;
    QLineEdit* m_search_edit = nullptr;
    QPushButton* m_reset_button = nullptr;
    QLabel* m_empty_state = nullptr;
    ResultsTable* m_table = nullptr;
};

} // namespace norvale
