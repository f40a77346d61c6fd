#pragma once

#include "ui/widgets/wrapping_layout.h"

namespace norvale {

// Lays tiny metric cards in columns of one common width so that they line up, and gives every card of a
// row the same label and value heights. A card's title wraps only between words; a value never wraps.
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
