/*
 * Measures how readable each text of a top-level window is by rendering the window and reading
 * colours from its pixels. Prober walks the window and its visible, enabled descendants and sends
 * each widget, by type, to one of two measurements. by_difference grabs a region with the text and
 * again with it hidden, pairing each changed pixel with the pixel beneath it. by_colours grabs an
 * item once and takes each pixel row's most frequent colour as the background. Both feed record,
 * which stores the winning colours and their WCAG contrast ratio as a TextContrast.
 */
#include "text_contrast_probe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace norvale::testing {

namespace {

// Converts an 8-bit sRGB channel to linear light as WCAG relative luminance defines it. For
// example, 10 gives c≈0.0392, which is below 0.04045, so the result is c/12.92≈0.00304; 128 gives
// ((0.502+0.055)/1.055)^2.4≈0.216.
double linear_channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Weights the linear channels by how bright each one looks, so white gives 1.0 and black 0.0;
// alpha is ignored, so every colour is treated as opaque.
double relative_luminance(const QColor& color) {
    return 0.2126 * linear_channel(color.red()) + 0.7152 * linear_channel(color.green()) +
           0.0722 * linear_channel(color.blue());
}

// Labels an object as ClassName, or ClassName#objectName when it has a name, for example
// QLabel#title.
QString name_of(const QObject* object) {
    QString name = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty()) {
        name += u'#' + object->objectName();
    }
    return name;
}

// Grabs `area`, given in window coordinates, from the whole window, so parents' backgrounds and
// overlapping siblings are included; converting to 32-bit RGB lets each scanline be read as an
// array of QRgb.
QImage render(QWidget* window, const QRect& area) {
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// The most frequent colour of `counts`.
QRgb dominant(const QHash<QRgb, int>& counts) {
    // Starting at a count of -1 means the first entry always wins. Equal counts go to the smaller
    // colour value, so the result does not depend on the hash's iteration order. An empty hash
    // returns 0.
    QRgb best = 0;
    int best_count = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best_count || (it.value() == best_count && it.key() < best)) {
            best = it.key();
            best_count = it.value();
        }
    }
    return best;
}

// The most frequent (text, background) pair, packed as text << 32 | background.
quint64 dominant_pair(const QHash<quint64, int>& pairs) {
    // Same tie rule as dominant: equal counts pick the smaller packed key, which means the smaller
    // text colour is compared first.
    quint64 best = 0;
    int best_count = -1;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        if (it.value() > best_count || (it.value() == best_count && it.key() < best)) {
            best = it.key();
            best_count = it.value();
        }
    }
    return best;
}

// Sums the absolute channel differences, giving a range of 0 to 765 and ignoring alpha; for
// example, 0xFFFFFF against 0xF0F0F0 gives 3×15=45.
int colour_distance(QRgb first, QRgb second) {
    return std::abs(qRed(first) - qRed(second)) + std::abs(qGreen(first) - qGreen(second)) +
           std::abs(qBlue(first) - qBlue(second));
}

// Only table and list views can hide single rows here; every other view reports all its rows as
// shown.
bool row_hidden(const QAbstractItemView* view, int row) {
    if (const auto* table = qobject_cast<const QTableView*>(view)) {
        return table->isRowHidden(row);
    }
    if (const auto* list = qobject_cast<const QListView*>(view)) {
        return list->isRowHidden(row);
    }
    return false;
}

// Holds the window, the window's name that every result carries, and the results gathered so far;
// one instance serves one run.
class Prober {
public:
    explicit Prober(QWidget* window)
        : m_window(window)
        , m_surface(name_of(window)) {}

    // The window itself comes first, then its descendants in findChildren order. A descendant
    // whose window() is another top-level is skipped, as are hidden and disabled ones.
    QList<TextContrast> run() {
        QList<QWidget*> widgets{m_window};
        widgets += m_window->findChildren<QWidget*>();
        for (QWidget* widget : std::as_const(widgets)) {
            if (widget->window() == m_window && widget->isVisible() && widget->isEnabled()) {
                probe(widget);
            }
        }
        return m_results;
    }

private:
    // The part of `widget` the window shows, in window coordinates.
    QRect shown_area(QWidget* widget, const QRect& local) const {
        // visibleRegion leaves out whatever ancestors clip, so intersecting it with `local` keeps
        // only the part of the requested rectangle that is actually drawn. Adding the widget's
        // offset in the window then gives the coordinates that grab expects.
        const QRect visible = widget->visibleRegion().boundingRect() & local;
        if (visible.isEmpty()) {
            return {};
        }
        return visible.translated(widget->mapTo(m_window, QPoint(0, 0)));
    }

    void probe(QWidget* widget) {
        // Only the first matching type is probed, so branch order matters: QHeaderView must come
        // before QAbstractItemView because a header is also an item view. Texts that can be
        // removed and put back go through by_difference; the rest are read from a single image.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QString text = label->text();
            if (!text.trimmed().isEmpty()) {
                by_difference(
                    widget, text, [label] { label->setText(QString()); },
                    [label, text] { label->setText(text); });
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const QString text = button->text();
            if (!text.trimmed().isEmpty()) {
                by_difference(
                    widget, text, [button] { button->setText(QString()); },
                    [button, text] { button->setText(text); });
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            probe_line_edit(edit);
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            const QString title = group->title();
            if (!title.trimmed().isEmpty()) {
                by_difference(
                    widget, title, [group] { group->setTitle(QString()); },
                    [group, title] { group->setTitle(title); });
            }
        } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
            // A progress bar's text comes from its format and value rather than a setter, so its
            // visibility is toggled instead of clearing the text.
            const QString text = bar->text();
            if (bar->isTextVisible() && !text.trimmed().isEmpty()) {
                by_difference(
                    widget, text, [bar] { bar->setTextVisible(false); },
                    [bar] { bar->setTextVisible(true); });
            }
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int index = 0; index < tabs->count(); ++index) {
                if (tabs->isTabVisible(index) && tabs->isTabEnabled(index)) {
                    // Each visible, enabled tab is measured on its own, inset 4 pixels so the
                    // tab's edges stay out of the counted pixels.
                    by_colours(widget, tabs->tabText(index), tabs->tabRect(index).adjusted(4, 4, -4, -4));
                }
            }
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            probe_header(header);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            probe_items(view);
        } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
            // A QMenu is a popup and so is its own top-level; run reaches this branch only when
            // the menu is the window passed in.
            for (QAction* action : menu->actions()) {
                if (action->isVisible() && action->isEnabled() && !action->isSeparator() &&
                    !action->text().trimmed().isEmpty()) {
                    by_colours(widget, action->text(), menu->actionGeometry(action).adjusted(2, 2, -2, -2));
                }
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // Editable combo boxes are skipped; for the rest, only the current text is measured,
            // inset 3 pixels from the box's edges.
            if (!combo->isEditable() && !combo->currentText().trimmed().isEmpty()) {
                by_colours(widget, combo->currentText(), combo->rect().adjusted(3, 3, -3, -3));
            }
        } else if (auto* text_edit = qobject_cast<QTextEdit*>(widget)) {
            if (!text_edit->document()->isEmpty()) {
                // The viewport is passed rather than the frame, so shown_area works on the area
                // the document scrolls in; toPlainText serves only as the text of the result.
                by_colours(text_edit->viewport(), text_edit->toPlainText(), text_edit->viewport()->rect());
            }
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            if (!plain->document()->isEmpty()) {
                by_colours(plain->viewport(), plain->toPlainText(), plain->viewport()->rect());
            }
        }
    }

    void probe_line_edit(QLineEdit* edit) {
        const QString text = edit->text();
        const QString placeholder = edit->placeholderText();
        // Password and the other non-Normal echo modes are not measured, because the glyphs drawn
        // there are not the text itself.
        if (!text.isEmpty() && edit->echoMode() == QLineEdit::Normal) {
            // The placeholder goes too: an empty box would show it in place of the text.
            by_difference(
                edit, text,
                [edit] {
                    // Blocking signals keeps the brief emptying and refilling from reaching
                    // anything connected to the box.
                    const QSignalBlocker blocker(edit);
                    edit->setPlaceholderText(QString());
                    edit->setText(QString());
                },
                [edit, text, placeholder] {
                    const QSignalBlocker blocker(edit);
                    edit->setText(text);
                    edit->setPlaceholderText(placeholder);
                });
        } else if (text.isEmpty() && !placeholder.trimmed().isEmpty()) {
            // With no text, the placeholder is what shows, so it alone is removed and restored.
            by_difference(
                edit, placeholder, [edit] { edit->setPlaceholderText(QString()); },
                [edit, placeholder] { edit->setPlaceholderText(placeholder); });
        }
    }

    void probe_header(QHeaderView* header) {
        QAbstractItemModel* model = header->model();
        if (model == nullptr) {
            return;
        }
        // The loop index is used as the logical index for the hidden state, the model data, the
        // position and the size.
        const int count = header->count();
        for (int logical = 0; logical < count; ++logical) {
            if (header->isSectionHidden(logical)) {
                continue;
            }
            const QString text = model->headerData(logical, header->orientation()).toString();
            if (text.trimmed().isEmpty()) {
                continue;
            }
            // sectionViewportPosition is the section's offset after scrolling; combined with the
            // viewport's full height or width it gives the section rectangle. For example, a
            // horizontal section at 120 with size 80 in a 24-high viewport becomes
            // QRect(120,0,80,24).
            const int position = header->sectionViewportPosition(logical);
            const int size = header->sectionSize(logical);
            const QRect section = header->orientation() == Qt::Horizontal
                                      ? QRect(position, 0, size, header->viewport()->height())
                                      : QRect(0, position, header->viewport()->width(), size);
            // A header cut by the page's edge, or a section by the header's, is measured where it is
            // wholly in view.
            const QRect shown = header->viewport()->visibleRegion().boundingRect();
            // If the viewport is cut at the top or bottom, no section can be wholly in view, so
            // the whole header is given up here.
            if (shown.top() > 0 || shown.bottom() < header->viewport()->height() - 1) {
                return;
            }
            // A section scrolled partly out of view sideways is skipped, while later sections may
            // still be whole.
            if (!shown.contains(section)) {
                continue;
            }
            // The 3-pixel inset drops the lines between sections.
            by_colours(header->viewport(), text, section.adjusted(3, 3, -3, -3));
        }
    }

    void probe_items(QAbstractItemView* view) {
        QAbstractItemModel* model = view->model();
        QWidget* viewport = view->viewport();
        if (model == nullptr) {
            return;
        }
        // What the window shows of the viewport: a page that scrolls may cut it as well.
        const QRect shown = viewport->visibleRegion().boundingRect() & viewport->rect();
        if (shown.isEmpty()) {
            return;
        }
        // When the view has no valid icon size, the style's small icon size is used as the width
        // to skip on items that have an icon.
        const int icon_width = view->iconSize().isValid()
                                   ? view->iconSize().width()
                                   : view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        // `shown`, `viewport` and `icon_width` are captured by reference and stay fixed for every
        // index of this view.
        const auto probe_index = [&](const QModelIndex& index) {
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect whole = view->visualRect(index);
            // A row cut by an edge may show none of its text; it is measured once in view.
            // A row taller than the viewport is never wholly in view, so what it shows must be readable.
            const bool cut = whole.top() < shown.top() || whole.bottom() > shown.bottom();
            if (cut && whole.height() <= viewport->height()) {
                return;
            }
            // The same for a column that a table scrolls sideways.
            const bool cut_aside = whole.left() < shown.left() || whole.right() > shown.right();
            if (cut_aside && whole.width() <= viewport->width()) {
                return;
            }
            // Only the part of the cell inside the shown area is measured; for a row taller than
            // the viewport, that is the slice in view.
            QRect cell = whole & shown;
            // An icon beside a short name would outweigh its letters.
            if (!index.data(Qt::DecorationRole).isNull()) {
                // The icon is taken to sit at the cell's left with a 4-pixel gap; for example, a
                // 16-pixel icon moves the left edge by 20.
                cell.setLeft(cell.left() + icon_width + 4);
            }
            // Cells of 4 pixels or less in either direction are skipped, and the final inset trims
            // 2 pixels on each side and 1 at the top and bottom.
            if (!text.trimmed().isEmpty() && cell.height() > 4 && cell.width() > 4) {
                by_colours(viewport, text, cell.adjusted(2, 1, -2, -1));
            }
        };
        if (auto* tree = qobject_cast<QTreeView*>(view)) {
            // Trees are walked in display order, starting from the row at the viewport's top-left
            // and following indexBelow. The walk stops once a row starts below the shown area, so
            // collapsed children are never visited.
            for (QModelIndex row = tree->indexAt(QPoint(1, 1)); row.isValid(); row = tree->indexBelow(row)) {
                if (tree->visualRect(row).top() > shown.bottom()) {
                    break;
                }
                // Columns are counted under each row's parent, because a child level can have a
                // different number of columns.
                for (int column = 0; column < model->columnCount(row.parent()); ++column) {
                    if (!tree->isColumnHidden(column)) {
                        probe_index(row.siblingAtColumn(column));
                    }
                }
            }
            return;
        }
        const QModelIndex root = view->rootIndex();
        // Other views walk the root's rows directly, up to the first 2000; rows out of view are
        // then dropped by the cut checks in probe_index.
        const int rows = std::min(model->rowCount(root), 2000);
        const int columns = model->columnCount(root);
        for (int row = 0; row < rows; ++row) {
            if (row_hidden(view, row)) {
                continue;
            }
            for (int column = 0; column < columns; ++column) {
                probe_index(model->index(row, column, root));
            }
        }
    }

    // Draws the window region of `widget` with its text and without; the pixels that differ are the text.
    void by_difference(QWidget* widget, const QString& text, const std::function<void()>& hide,
                       const std::function<void()>& restore) {
        // The grab covers the whole widget as shown, so any change hide() makes within it is
        // caught.
        const QRect area = shown_area(widget, widget->rect());
        if (area.isEmpty()) {
            return;
        }
        const QImage with_text = render(m_window, area);
        // hide and restore run strictly between and after the two grabs, which leaves the window
        // as it was for the widgets probed after this one.
        hide();
        const QImage without_text = render(m_window, area);
        restore();
        // The most frequent pair of a text pixel and what it covers.
        QHash<quint64, int> pairs;
        for (int y = 0; y < with_text.height(); ++y) {
            const auto* drawn = reinterpret_cast<const QRgb*>(with_text.constScanLine(y));
            const auto* under = reinterpret_cast<const QRgb*>(without_text.constScanLine(y));
            for (int x = 0; x < with_text.width(); ++x) {
                // Only changed pixels are counted, so gradients, borders and icons that look the
                // same in both images drop out. Each changed pixel is keyed by its colour with the
                // text in the high 32 bits and without the text in the low 32 bits.
                if (drawn[x] != under[x]) {
                    ++pairs[(quint64(drawn[x]) << 32) | under[x]];
                }
            }
        }
        if (pairs.isEmpty()) {
            return; // nothing of the text is in view (elided to nothing, or clipped)
        }
        const quint64 best = dominant_pair(pairs);
        // The high half of the key is the text colour and the low half is the background it was
        // drawn over.
        record(widget, text, QColor(QRgb(best >> 32)), QColor(QRgb(best & 0xffffffffU)));
    }

    // The text of an item that cannot be drawn without it: each row's most frequent colour is the
    // background there (so a vertical gradient is background too), and the most frequent pairing of a
    // pixel clearly apart from its row's background with that background is the text on it.
    void by_colours(QWidget* widget, const QString& text, const QRect& local) {
        const QRect area = shown_area(widget, local);
        // An area under 2 pixels in either direction is too small to tell text from background.
        if (area.width() < 2 || area.height() < 2) {
            return;
        }
        const QImage image = render(m_window, area);
        QHash<quint64, int> pairs;
        QHash<QRgb, int> backgrounds;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            QHash<QRgb, int> counts;
            for (int x = 0; x < image.width(); ++x) {
                ++counts[line[x]];
            }
            // Each row's own dominant colour is its background. That background is credited with
            // the full row width for the fallback below.
            const QRgb background = dominant(counts);
            backgrounds[background] += image.width();
            for (int x = 0; x < image.width(); ++x) {
                // A pixel more than 12 away in summed channel difference counts as text. For
                // example, 0x808080 against 0x8A8A8A differs by 30 and counts, while 0x808080
                // against 0x848484 differs by 12 and does not.
                if (colour_distance(line[x], background) > 12) {
                    ++pairs[(quint64(line[x]) << 32) | background];
                }
            }
        }
        if (pairs.isEmpty()) {
            // Text the colour of its background draws nothing to tell it apart: the worst case.
            const QColor background(dominant(backgrounds));
            // Both colours are the same, so the recorded ratio is 1.
            record(widget, text, background, background);
            return;
        }
        const quint64 pair = dominant_pair(pairs);
        record(widget, text, QColor(QRgb(pair >> 32)), QColor(QRgb(pair & 0xffffffffU)));
    }

    void record(QWidget* widget, const QString& text, const QColor& foreground, const QColor& background) {
        TextContrast result;
        result.surface = m_surface;
        result.widget = name_of(widget);
        // Runs of whitespace collapse to single spaces and the text is cut to 60 characters, so a
        // multi-line text fits on one report line.
        result.text = text.simplified().left(60);
        result.foreground = foreground;
        result.background = background;
        result.ratio = contrast_ratio(foreground, background);
        m_results << result;
    }

    QWidget* m_window;
    QString m_surface;
    QList<TextContrast> m_results;
};

} // namespace

// The lighter luminance is divided by the darker, each plus 0.05, so the order of the arguments
// does not matter. White on black gives 1.05/0.05=21, and any colour against itself gives 1.
double contrast_ratio(const QColor& first, const QColor& second) {
    const double a = relative_luminance(first);
    const double b = relative_luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Produces one line such as QMainWindow > QLabel#title "Scan": 4.48:1 (#777777 on #ffffff), with
// the ratio fixed to two decimals and the colours given as #rrggbb names.
QString TextContrast::describe() const {
    return u"%1 > %2 \"%3\": %4:1 (%5 on %6)"_s.arg(surface, widget, text)
        .arg(ratio, 0, 'f', 2)
        .arg(foreground.name(), background.name());
}

// A fresh Prober is built for each call, so results never carry over from one window to the next.
QList<TextContrast> measure_text_contrast(QWidget* window) {
    return Prober(window).run();
}

} // namespace norvale::testing
