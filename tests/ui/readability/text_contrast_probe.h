#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace norvale::testing {

// The WCAG contrast ratio of two opaque colours, from 1 (same luminance) to 21 (black on white).
double contrast_ratio(const QColor& first, const QColor& second);

// One text as it was drawn: where, what, and the contrast of its pixels with what lies under them.
struct TextContrast {
    QString surface; // the top-level window, by class and object name
    QString widget;  // the widget that draws the text, by class and object name
    QString text;
    QColor foreground;
    QColor background;
    double ratio = 0.0;

    QString describe() const;
};

// Measures every text a top-level window shows, as rendered: labels, buttons, check boxes, text boxes
// and their placeholders, group and tab titles by drawing the window with and without the text and
// comparing pixels (so gradients, borders and icons around the text do not matter); item views, header
// sections, menus and combo boxes, whose text cannot be taken out, by the two dominant colours of each
// item. Disabled controls are left out (their text is not meant to be read as content), as are widgets
// scrolled out of view. Best run with text antialiasing off, so every glyph pixel has the text colour.
QList<TextContrast> measure_text_contrast(QWidget* window);

} // namespace norvale::testing
