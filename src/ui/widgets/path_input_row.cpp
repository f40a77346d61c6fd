/*
 * Gives a field and its browse button a custom layout that puts them side by side or stacks them,
 * depending on width. PathRowLayout reaches both widgets through its friend row rather than
 * through its items, which it only stores and deletes. Both heightForWidth and setGeometry decide
 * stacking with threshold, so the height they report matches the arrangement they apply.
 * setGeometry records the outcome for is_stacked.
 */
#include "ui/widgets/path_input_row.h"

#include <QLayout>

#include <algorithm>

namespace norvale {

// Holds exactly the field and the browse button of one row.
class PathRowLayout final : public QLayout {
public:
    explicit PathRowLayout(PathInputRow* row)
        : QLayout(row)
        , m_row(row) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(8);
    }
    // The layout owns its items and deletes them along with itself.
    ~PathRowLayout() override { qDeleteAll(m_items); }
    Q_DISABLE_COPY_MOVE(PathRowLayout)

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
    }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override {
        const QMargins margins = contentsMargins();
        const int inner = width - margins.left() - margins.right();
        return margins.top() + margins.bottom() + (stacked_at(inner) ? stacked_height() : side_height());
    }

    QSize minimumSize() const override {
        const QMargins margins = contentsMargins();
        // The minimum width is only the button's minimum, because the field may shrink to nothing;
        // the height is the side-by-side height.
        return QSize(m_row->m_browse->minimumSizeHint().width(), side_height()) +
               QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }

    QSize sizeHint() const override {
        const QMargins margins = contentsMargins();
        const int width = m_row->m_field->sizeHint().width() + gap() + m_row->m_browse->sizeHint().width();
        return QSize(width, side_height()) +
               QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }

    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        const QRect area = rect.marginsRemoved(contentsMargins());
        QWidget* field = m_row->m_field;
        QWidget* browse = m_row->m_browse;
        // Each widget keeps its preferred height in both forms; only the widths change.
        const int field_height = field->sizeHint().height();
        const int browse_height = browse->sizeHint().height();
        const bool stacked = stacked_at(area.width());
        if (stacked) {
            field->setGeometry(area.left(), area.top(), area.width(), field_height);
            browse->setGeometry(area.left(), area.top() + field_height + gap(), area.width(), browse_height);
        } else {
            const int row_height = side_height();
            // Side by side, the button keeps its preferred width clamped to the area, and the
            // field takes the rest. Both are centred vertically in the taller of the two heights.
            const int browse_width = std::min(browse->sizeHint().width(), area.width());
            const int field_width = std::max(0, area.width() - browse_width - gap());
            field->setGeometry(area.left(), area.top() + (row_height - field_height) / 2, field_width,
                               field_height);
            browse->setGeometry(area.left() + area.width() - browse_width,
                                area.top() + (row_height - browse_height) / 2, browse_width, browse_height);
        }
        // Set on each applied arrangement, so is_stacked describes the last layout pass, not the
        // current width.
        m_row->m_stacked = stacked;
    }

    int gap() const { return std::max(0, spacing()); }

    int threshold() const {
        const int base =
            m_row->m_compact_browse ? PathInputRow::COMPACT_STACK_THRESHOLD : PathInputRow::STACK_THRESHOLD;
        // With a 100-pixel button and a gap of 8 the floor is 348, so a compact row stacks below
        // 348 rather than 320, and a normal row below 480.
        return std::max(base, 240 + m_row->m_browse->sizeHint().width() + gap());
    }

private:
    bool stacked_at(int width) const { return width < threshold(); }
    int stacked_height() const {
        return m_row->m_field->sizeHint().height() + gap() + m_row->m_browse->sizeHint().height();
    }
    int side_height() const {
        return std::max(m_row->m_field->sizeHint().height(), m_row->m_browse->sizeHint().height());
    }

    PathInputRow* m_row;
    QList<QLayoutItem*> m_items;
};

PathInputRow::PathInputRow(QWidget* field, QWidget* browse, QWidget* parent)
    : QWidget(parent)
    , m_field(field)
    , m_browse(browse)
    , m_layout(new PathRowLayout(this)) {
    // The field may shrink to nothing; the row decides its width.
    m_field->setMinimumWidth(0);
    // Ignored lets the layout give the field any width, while Fixed holds its preferred height.
    m_field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_layout->addWidget(m_field);
    m_layout->addWidget(m_browse);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    // The row grows horizontally and reports height-for-width to its container.
    setSizePolicy(policy);
}

void PathInputRow::set_compact_browse(bool compact) {
    if (m_compact_browse != compact) {
        m_compact_browse = compact;
        // Invalidating makes the next layout pass recompute the threshold with the other base.
        m_layout->invalidate();
    }
}

int PathInputRow::stacking_threshold() const {
    return m_layout->threshold();
}

} // namespace norvale
