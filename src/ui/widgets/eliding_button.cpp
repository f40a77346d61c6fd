/*
 * Keeps the button's shown text fitted to its current width. set_full_text stores the name and the
 * suffix, and fit_text recomputes the shown text after a new text, a resize, or a font or style
 * change. When the whole string fits it is shown as is; otherwise the name is elided at the right
 * and the suffix is added back untouched. Both size hints start from the plain button's hint for
 * the shown text and adjust it by a measured width difference.
 */
#include "ui/widgets/eliding_button.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace norvale {

ElidingButton::ElidingButton(QWidget* parent)
    : QPushButton(parent) {}

void ElidingButton::set_full_text(const QString& text, const QString& suffix) {
    m_full_text = text;
    m_suffix = suffix;
    fit_text();
    // The hints are measured from the full text, so the layout must ask for them again after it
    // changes.
    updateGeometry();
}

bool ElidingButton::is_elided() const {
    // Compares against the joined string, so a text that fits exactly reads as not elided.
    return text() != m_full_text + m_suffix;
}

QSize ElidingButton::sizeHint() const {
    // The plain button's hint for the shown text, widened by what the cut took away.
    const QFontMetrics metrics(font());
    const QSize shown = QPushButton::sizeHint();
    // If the whole text is 200 pixels wide and the shown text 120, the hint grows by 80. The max
    // keeps a text that fits from shrinking the hint.
    const int missing = metrics.horizontalAdvance(m_full_text + m_suffix) - metrics.horizontalAdvance(text());
    return {shown.width() + std::max(0, missing), shown.height()};
}

QSize ElidingButton::minimumSizeHint() const {
    // Room for the suffix and an ellipsis; the rest of the text is cut first.
    const QFontMetrics metrics(font());
    const QSize shown = QPushButton::sizeHint();
    const int cut_away =
        metrics.horizontalAdvance(text()) - metrics.horizontalAdvance(QStringLiteral("\u2026") + m_suffix);
    // Shrinks the plain hint by whatever the shown text has beyond an ellipsis and the suffix, and
    // never grows it.
    return {shown.width() - std::max(0, cut_away), shown.height()};
}

void ElidingButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    fit_text();
}

void ElidingButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fit_text();
    }
}

int ElidingButton::text_room() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
}

void ElidingButton::fit_text() {
    const QFontMetrics metrics(font());
    const QString whole = m_full_text + m_suffix;
    const int room = text_room();
    QString shown = whole;
    if (metrics.horizontalAdvance(whole) > room) {
        // When the suffix alone is wider than the room, the name gets no room, but the suffix is
        // still appended.
        const int for_name = std::max(0, room - metrics.horizontalAdvance(m_suffix));
        shown = metrics.elidedText(m_full_text, Qt::ElideRight, for_name) + m_suffix;
    }
    // Skips setText when nothing changed, so repeated resizes at an unchanged fit do not reset the
    // text.
    if (shown != text()) {
        setText(shown);
    }
}

} // namespace norvale
