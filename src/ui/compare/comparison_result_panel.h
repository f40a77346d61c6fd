#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

#include <array>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace norvale {

class MetricCardsLayout;
class TinyMetricCard;

// Where the side cards (the two file totals and the renames) go on a compact Saved Versions page.
struct MetricCardsOverflow {
    QWidget* host = nullptr;
    MetricCardsLayout* layout = nullptr;
    // The section that holds `host`; shown only while it holds cards.
    QWidget* section = nullptr;
};

// The comparison's result panel: its title, the "RUNNING" badge, the notice that the result belongs to
// the previous inputs, the seven count cards and the hint that points a compact page to the counts it
// leaves out.
class ComparisonResultPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComparisonResultPanel)

public:
    explicit ComparisonResultPanel(QWidget* parent = nullptr);

    QList<TinyMetricCard*> cards() const { return m_cards; }

    // Card titles and hint of the mode; the next fit places the cards again.
    void set_live(bool live);
    // A new title shows as the current one (any previous-inputs mark goes).
    void set_title(const QString& text, bool shown = true);
    // Marks the title as belonging to `previous_inputs` (labelled, dimmed, with a notice naming them), or,
    // for none, shows it as the current one again.
    void mark_previous_inputs(const QStringList& previous_inputs);
    bool marked_previous_inputs() const { return !m_previous_inputs.isEmpty(); }
    void set_badge_shown(bool shown);
    // The cards' values, in card order.
    void show_values(const std::array<qint64, 7>& values);
    // Every card's value "Unknown".
    void clear_values();
    // Places the cards for the width class and mode (compact and saved: the side cards into `overflow`),
    // shows the hint when compact and fits the margins.
    void fit(bool compact, bool live, const MetricCardsOverflow& overflow);
    // Moves the title into `row` (after its first item), or back into the panel for null.
    void place_title(QHBoxLayout* row);

private:
    void place_cards(bool compact, bool live, const MetricCardsOverflow& overflow);
    void apply_title();

    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_title_row = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_previous_inputs_notice = nullptr;
    QString m_title_text;
    QStringList m_previous_inputs;
    QWidget* m_cards_host = nullptr;
    MetricCardsLayout* m_cards_layout = nullptr;
    QList<TinyMetricCard*> m_cards;
    QLabel* m_compact_hint = nullptr;
    std::optional<bool> m_cards_compact;
    QHBoxLayout* m_title_elsewhere = nullptr;
};

} // namespace norvale
