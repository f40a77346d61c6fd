#pragma once

#include <QPushButton>

namespace norvale {

// A push button that shows as much of its full text as its width allows, cut at the end with an ellipsis,
// and a suffix (such as a drop-down mark) that is never cut. Its size hint asks for the whole text, so a
// layout gives it that room whenever the row has it; it is cut only when the row is truly out of room.
class ElidingButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidingButton)

public:
    explicit ElidingButton(QWidget* parent = nullptr);

    void set_full_text(const QString& text, const QString& suffix = {});
    QString full_text() const { return m_full_text; }
    // Whether the shown text is cut.
    bool is_elided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The room the style leaves for the text at the button's current width.
    int text_room() const;
    void fit_text();

    QString m_full_text;
    QString m_suffix;
};

} // namespace norvale
