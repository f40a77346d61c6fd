/*
 * Places metric cards in rows of equal-width columns. arrange measures every visible item with
 * describe, takes the widest need as the common width and picks the column count with
 * balanced_columns. For each row it finds one title height and one value height shared by all the
 * row's cards. With apply it also fixes those label heights and sets each item's geometry; either
 * way it returns the height the rows need.
 */
#include "ui/widgets/metric_cards_layout.h"

#include "ui/widgets/tiny_metric_card.h"

#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Effectively unbounded height for measuring wrapped text.
constexpr int UNBOUNDED = 1 << 20;

// Measurements for one item. Title and value stay null for anything that is not a metric card, and
// arrange then sizes it by its own hints.
struct Card {
    QLayoutItem* item = nullptr;
    QLabel* title = nullptr;
    QLabel* value = nullptr;
    int inner_horizontal = 0; // inner layout's left + right margins
    int horizontal_extra = 2; // inner margins + frame margins + 2
    int vertical_chrome = 0;  // frame and inner top/bottom margins plus the inner spacing
    int needed_width = 0;
};

// The needed width starts at the layout minimum and grows to fit the widest single title word and
// the whole value, each plus the horizontal extras.
Card describe(QLayoutItem* item, int minimum_card_width) {
    Card card;
    card.item = item;
    card.needed_width = minimum_card_width;
    QWidget* widget = item->widget();
    if (widget == nullptr) {
        return card;
    }
    const QMargins frame = widget->contentsMargins();
    int inner_vertical = 0;
    if (const QLayout* inner = widget->layout()) {
        const QMargins margins = inner->contentsMargins();
        card.inner_horizontal = margins.left() + margins.right();
        inner_vertical = margins.top() + margins.bottom() + std::max(0, inner->spacing());
    }
    card.horizontal_extra = card.inner_horizontal + frame.left() + frame.right() + 2;
    card.vertical_chrome = frame.top() + frame.bottom() + inner_vertical;
    card.title = widget->findChild<QLabel*>(u"tinyMetricTitle"_s);
    card.value = metric_card_value_label(widget);
    // Fonts come from the style sheet, which applies on polish.
    if (card.title != nullptr) {
        card.title->ensurePolished();
        const QFontMetrics metrics(card.title->font());
        static const QRegularExpression white_space(u"\\s+"_s);
        const QStringList words = card.title->text().split(white_space, Qt::SkipEmptyParts);
        for (const QString& word : words) {
            // For example, a title word 52 pixels wide with extras of 22 needs 74, so a minimum of
            // 136 still wins.
            card.needed_width =
                std::max(card.needed_width, metrics.horizontalAdvance(word) + card.horizontal_extra);
        }
    }
    if (card.value != nullptr) {
        card.value->ensurePolished();
        const QFontMetrics metrics(card.value->font());
        card.needed_width = std::max(card.needed_width,
                                     metrics.horizontalAdvance(card.value->text()) + card.horizontal_extra);
    }
    return card;
}

void set_height_if_changed(QLabel* label, int height) {
    if (label != nullptr && label->minimumHeight() != height) {
        label->setFixedHeight(height);
    }
}

} // namespace

// 7 cards with 5 fitting gives 2 rows and 4 columns, so rows of 4 and 3. Input that is not
// positive yields one column.
int balanced_columns(int cards, int fitting) {
    if (cards <= 0 || fitting <= 0) {
        return 1;
    }
    const int rows = (cards + fitting - 1) / fitting;
    return (cards + rows - 1) / rows;
}

MetricCardsLayout::MetricCardsLayout(int minimum_card_width, int minimum_label_lines, QWidget* parent,
                                     int spacing)
    : WrappingLayout(parent, spacing)
    , m_minimum_card_width(minimum_card_width)
    , m_minimum_label_lines(minimum_label_lines) {}

void MetricCardsLayout::set_stretch_rows(bool stretch) {
    if (m_stretch_rows != stretch) {
        m_stretch_rows = stretch;
        invalidate();
    }
}

int MetricCardsLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = work_area(rect);
    const int gap = item_spacing();
    std::vector<Card> cards;
    int common = m_minimum_card_width;
    for (QLayoutItem* item : visible_items()) {
        cards.push_back(describe(item, m_minimum_card_width));
        common = std::max(common, cards.back().needed_width);
    }
    if (cards.empty()) {
        return needed_height(rect, area.top(), false);
    }
    // Clamped to the area so no card asks for more than the row, and to at least 1 so the division
    // below never divides by zero.
    common = std::max(1, std::min(common, area.width()));
    // Counts cards together with the gaps between them: an area of 600 with gap 8 and a common
    // width of 140 gives 608 / 148 = 4.
    const int columns =
        balanced_columns(static_cast<int>(cards.size()), std::max(1, (area.width() + gap) / (common + gap)));

    int y = area.top();
    int bottom = y;
    for (std::size_t row_start = 0; row_start < cards.size(); row_start += columns) {
        const std::size_t row_end = std::min(cards.size(), row_start + static_cast<std::size_t>(columns));
        const int in_row = static_cast<int>(row_end - row_start);

        std::vector<int> widths(in_row, common);
        if (m_stretch_rows) {
            const int shared = std::max(0, area.width() - gap * (in_row - 1));
            for (int i = 0; i < in_row; ++i) {
                // The leftover pixels go one each to the first cards: 601 shared among 3 gives
                // 201, 200 and 200.
                widths[i] = shared / in_row + (i < shared % in_row ? 1 : 0);
            }
        }

        int label_height = 0;
        int value_height = 0;
        for (int i = 0; i < in_row; ++i) {
            const Card& card = cards[row_start + i];
            if (card.title != nullptr) {
                // The title's width is the card width less its inner margins and 2, with a floor
                // of 1.
                const int text_width = std::max(1, widths[i] - card.inner_horizontal - 2);
                const QFontMetrics metrics(card.title->font());
                const int wrapped = metrics
                                        .boundingRect(QRect(0, 0, text_width, UNBOUNDED), Qt::TextWordWrap,
                                                      card.title->text())
                                        .height();
                // Takes the tallest of the wrapped text, the minimum line count and the label's
                // own height-for-width, over every title in the row.
                label_height = std::max({label_height, wrapped, metrics.lineSpacing() * m_minimum_label_lines,
                                         card.title->heightForWidth(text_width)});
            }
            if (card.value != nullptr) {
                // Values never wrap, so one line of the value font plus 2 is enough.
                value_height = std::max(value_height, QFontMetrics(card.value->font()).height() + 2);
            }
        }

        int row_height = 0;
        for (int i = 0; i < in_row; ++i) {
            const Card& card = cards[row_start + i];
            if (card.title == nullptr && card.value == nullptr) {
                // Not a metric card: it keeps its own height at the row's width.
                QLayoutItem* item = card.item;
                const int natural =
                    item->hasHeightForWidth() ? item->heightForWidth(widths[i]) : item->sizeHint().height();
                row_height = std::max({row_height, natural, item->minimumSize().height()});
            } else {
                // Metric cards share the row's label heights, so they differ only in chrome.
                row_height = std::max(row_height, card.vertical_chrome + label_height + value_height);
            }
        }

        if (apply) {
            int x = area.left();
            for (int i = 0; i < in_row; ++i) {
                const Card& card = cards[row_start + i];
                // Equal label heights across a row keep titles and values aligned. The helper
                // skips labels already at that height, which avoids repeated resizes during layout
                // passes.
                set_height_if_changed(card.title, label_height);
                set_height_if_changed(card.value, value_height);
                card.item->setGeometry(QRect(x, y, widths[i], row_height));
                x += widths[i] + gap;
            }
        }
        bottom = y + row_height;
        y = bottom + gap;
    }
    return needed_height(rect, bottom, true);
}

} // namespace norvale
