#pragma once

#include "ui/compare/comparison_result_panel.h"
#include "workflows/coverage_display.h"

#include <QFrame>
#include <QList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace norvale {

class CoverageLabels;
class ExpandableDetails;

// The "Save Reports" panel: the CSV, HTML and details buttons, the report format notes, and the coverage
// and technical details with the counts a compact page moves out of the result panel.
class ComparisonReportsPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComparisonReportsPanel)

public:
    // `shorten_warning` gives the coverage warning's shown text (the label keeps the whole as its tool tip).
    explicit ComparisonReportsPanel(std::function<QString(const QString&)> shorten_warning,
                                    QWidget* parent = nullptr);

    // The CSV, HTML and details buttons: usable only for a current result.
    QList<QPushButton*> result_buttons() const;
    void set_results_enabled(bool enabled);
    const std::vector<CheckCoverageDetailRow>& coverage_rows() const;
    // The "More Saved Version counts" section, where the result panel can put cards.
    MetricCardsOverflow more_counts() const;

    // The details button's text for the mode.
    void set_live(bool live);
    // The counts line; "not yet calculated" without one.
    void set_counts(const std::optional<QString>& counts);
    // The coverage account; unknown without a display.
    void show_coverage(const std::optional<CheckCoverageDisplay>& display);

signals:
    void csv_requested();
    void html_requested();
    void details_requested();

private:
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
};

} // namespace norvale
