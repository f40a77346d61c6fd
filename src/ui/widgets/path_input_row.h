#pragma once

#include <QWidget>

namespace norvale {

class PathRowLayout;

// A path field with its browse button: side by side when there is room, else stacked (field above a
// full-width button). Reports height-for-width so containers give the stacked form its height.
class PathInputRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PathInputRow)

public:
    static constexpr int STACK_THRESHOLD = 480;
    static constexpr int COMPACT_STACK_THRESHOLD = 320;

    // Takes over `field` and `browse` as its children.
    PathInputRow(QWidget* field, QWidget* browse, QWidget* parent = nullptr);

    QWidget* field() const { return m_field; }
    QWidget* browse_button() const { return m_browse; }

    // Compact rows keep the button beside the field down to narrower widths.
    void set_compact_browse(bool compact);

    // The width below which the row stacks.
    int stacking_threshold() const;
    // Whether the last applied arrangement was stacked.
    bool is_stacked() const { return m_stacked; }

private:
    friend class PathRowLayout;

    QWidget* m_field;
    QWidget* m_browse;
    PathRowLayout* m_layout;
    bool m_compact_browse = false;
    bool m_stacked = false;
};

} // namespace norvale
