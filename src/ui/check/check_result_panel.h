#pragma once

#include "core/audit_summary.h"
#include "ui/check/check_details_section.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <array>

class QAction;
class QLabel;
class QPushButton;

namespace norvale {

class TinyMetricCard;

// The outcome band's label, message, colour, panel tone and glyph.
struct CheckOutcome {
    QString label;
    QString message;
    QString color;
    QString tone;
    QString glyph;
};

// The value colour of a metric card: its accent for a count, muted otherwise (and for 0 issues).
QString metric_value_color(const QString& title, const QString& value);

// The result of the last check: the outcome band with its help menu, the metric cards, the coverage
// warning and the details section behind the menu.
class CheckResultPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckResultPanel)

public:
    // `message` is the band's message before any check.
    explicit CheckResultPanel(const QString& message, QWidget* parent = nullptr);

    CheckDetailsSection* details() const { return m_details_section; }

    // The band's message stays for its own visibility: see `set_message_shown`.
    void show_outcome(const CheckOutcome& outcome);
    // The summary's outcome, counts and metric values.
    void show_summary(const AuditSummary& summary);
    // No result: `message` in a neutral band, counts, coverage and metrics unknown.
    void reset(const QString& message);
    // The message is shown for the outcomes that need it, and for the others when `optional_shown`.
    void set_message_shown(bool optional_shown);
    // Marks the outcome as belonging to `previous_inputs` (labelled, dimmed, with a notice naming them),
    // or, for none, shows it as the current one again.
    void mark_previous_inputs(const QStringList& previous_inputs);
    bool marked_previous_inputs() const { return !m_previous_inputs.isEmpty(); }

private:
    void set_metric_values(const std::array<QString, 6>& values);
    void apply_outcome();

    QLabel* m_result_glyph = nullptr;
    QLabel* m_result_label = nullptr;
    QPushButton* m_result_help_button = nullptr;
    QAction* m_result_help_action = nullptr;
    QAction* m_details_action = nullptr;
    QLabel* m_result_message = nullptr;
    QLabel* m_coverage_warning = nullptr;
    QLabel* m_previous_inputs_notice = nullptr;
    std::array<TinyMetricCard*, 6> m_metric_cards{};
    CheckOutcome m_outcome;
    QStringList m_previous_inputs;
    QLabel* m_result_help_body = nullptr;
    CheckDetailsSection* m_details_section = nullptr;
};

} // namespace norvale
