#pragma once

#include "ui/widgets/wrapping_layout.h"

namespace norvale {

// One or two equal columns of full rows, in insertion order (and so in keyboard order). Two columns only
// when both fit at their column minimum; a single column never gets narrower than that minimum, so a
// narrow page scrolls sideways instead of crushing its inputs.
class ResponsiveColumnsLayout final : public WrappingLayout {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveColumnsLayout)

public:
    static constexpr int MINIMUM_COLUMN_WIDTH = 340;

    explicit ResponsiveColumnsLayout(QWidget* parent = nullptr, int spacing = 8);

    // The column minimum: 340, or the widest visible item's minimum width when larger.
    int column_minimum() const;
    // How many columns an area of `width` (inside the margins) gets.
    int column_count_for(int width) const;

    QSize minimumSize() const override;

protected:
    int arrange(const QRect& rect, bool apply) const override;
};

} // namespace norvale
