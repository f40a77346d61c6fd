#pragma once

#include <QLayout>
#include <QList>

namespace norvale {

// A flow layout: items keep their own sizes and wrap onto new rows as the width shrinks. Hidden items
// take neither room nor spacing. Subclasses change the arrangement; height-for-width is always a dry
// run of the same arrangement that places the items.
class WrappingLayout : public QLayout {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WrappingLayout)

public:
    explicit WrappingLayout(QWidget* parent = nullptr, int spacing = 8);
    ~WrappingLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    // Out of range: nothing is removed and nullptr is returned.
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

protected:
    // Arranges the visible items inside `rect` (placing them only when `apply`) and returns the height
    // the arrangement needs, measured from the top of `rect` and including the margins.
    virtual int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> visible_items() const;
    // The spacing between items, never negative.
    int item_spacing() const;
    // `rect` minus the contents margins, with a width of at least 0.
    QRect work_area(const QRect& rect) const;
    // The needed height when the last row ends at `bottom` (or with no rows).
    int needed_height(const QRect& rect, int bottom, bool any_rows) const;

private:
    QList<QLayoutItem*> m_items;
};

} // namespace norvale
