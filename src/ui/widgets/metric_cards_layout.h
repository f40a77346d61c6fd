#pragma once

#include "ui/widgets/wrapping_layout.h"

namespace norvale {

// The columns for `cards` cards when `fitting` fit side by side: as few rows as `fitting` allows, with
// the cards shared as evenly as possible among them, so no card sits alone on a last row (6 cards where 5
// fit: 3 + 3; 7 where 5 fit: 4 + 3).
int balanced_columns(int cards, int fitting);

// Lays tiny metric cards in columns of one common width so that they line up (balanced_columns of them),
// and gives every card of a row the same label and value heights. A card's title wraps only between
// words; a value never wraps.
class MetricCardsLayout final : public WrappingLayout {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MetricCardsLayout)

public:
    explicit MetricCardsLayout(int minimum_card_width = 136, int minimum_label_lines = 2,
                               QWidget* parent = nullptr, int spacing = 8);

    int minimum_card_width() const { return m_minimum_card_width; }
    int minimum_label_lines() const { return m_minimum_label_lines; }

    // With stretched rows every row, a short last row included, spans the full width.
    void set_stretch_rows(bool stretch);

protected:
    int arrange(const QRect& rect, bool apply) const override;

private:
    int m_minimum_card_width;
    int m_minimum_label_lines;
    bool m_stretch_rows = false;
};

} // namespace norvale
