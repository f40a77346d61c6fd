/*
 * Lays out a story of flowables into pages and renders them as a PDF. Each flowable is wrapped to
 * the frame width to learn its height. The paginator then places it at a running y, splits it when
 * it does not fit, or moves it to a new page, after first grouping chains of keep-with-next items.
 * render_pdf draws each page's placements offset by the margins, and with_document_info appends an
 * information dictionary to the writer's bytes. Paragraph and Table throw if drawn before wrap has
 * run.
 */
#include "reports/pdf_layout.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextOption>

#include <cmath>
#include <deque>
#include <numeric>

using namespace Qt::StringLiterals;

namespace norvale::pdf {
namespace {

// Heights are summed from many fractions; a hair's breadth must not push content to the next page.
constexpr qreal FIT_TOLERANCE = 1e-6;

// Builds a paragraph's base font from its style. The FontRun formats in wrap use the same
// no-shaping and no-hinting settings, so mixed runs are measured and drawn alike.
QFont make_font(const QString& family, bool bold, qreal size) {
    QFont font(family);
    font.setFamilies({family});
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setPointSizeF(size);
    // Ligatures would turn "fi" in a path or identifier into one glyph that copies and searches as
    // another character; shaping stays on where a script needs it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    // Outlines go into the PDF unhinted; hinted advances would drift from them.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Counts the whole lines of height leading that fit in available. For example, 35.999999 with
// leading 12 gives floor(36.000000 / 12) = 3 because of the tolerance. A leading of zero or less
// gives 0 instead of dividing.
int lines_fitting(qreal available, qreal leading) {
    if (leading <= 0.0) {
        return 0;
    }
    return static_cast<int>(std::floor((available + FIT_TOLERANCE) / leading));
}

} // namespace

// The default for flowables that cannot be divided. An empty result tells the paginator to move
// the item to a new page or, at the top of a page, to fail.
std::vector<FlowablePtr> Flowable::split(QPaintDevice&, qreal, qreal, bool) {
    return {};
}

// ---------------------------------------------------------------------------------------------
// Paragraph

Paragraph::Paragraph(QString text, ParagraphStyle style, std::vector<FontRun> runs)
    : m_style(style) {
    // QTextLayout breaks lines at the Unicode line separator, not at a line feed.
    text.replace(u'\n', QChar::LineSeparator);
    // Text, style and runs are kept in a Content held through a shared pointer to const. m_style
    // is the copy's own style, which split changes, while wrap takes font and leading from the
    // content.
    m_content = std::make_shared<const Content>(Content{std::move(text), std::move(style), std::move(runs)});
}

qreal Paragraph::wrap(QPaintDevice& device, qreal width) {
    // Reuses the layout when the width is unchanged, so repeated wraps by the paginator and by
    // tables are cheap. The height is the number of lines in this piece times leading.
    if (m_layout && qFuzzyCompare(m_width, width)) {
        return line_count() * m_style.leading;
    }
    // A head or tail holds only a line range of a layout made at the old width. A new width would
    // invalidate that range, so this throws instead.
    if (m_is_continuation || m_is_cut) {
        throw LayoutError(u"A divided paragraph cannot be laid out again at another width."_s);
    }
    const ParagraphStyle& style = m_content->style;
    const QFont base = make_font(style.font_family, style.bold, style.font_size);
    auto layout = std::make_shared<QTextLayout>(m_content->text, base, &device);
    QTextOption option;
    // Breaks at word boundaries, or inside a word longer than the line, such as a long path.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    option.setAlignment(style.alignment);
    layout->setTextOption(option);

    QList<QTextLayout::FormatRange> formats;
    for (const FontRun& run : m_content->runs) {
        // Runs of zero or negative length are skipped. Run positions still match the text because
        // each line feed was replaced by exactly one separator character.
        if (run.length <= 0) {
            continue;
        }
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(run.start);
        range.length = static_cast<int>(run.length);
        range.format.setFontFamilies(QStringList{run.font_family});
        // A run with no bold setting of its own takes the paragraph's.
        range.format.setFontWeight(run.bold.value_or(style.bold) ? QFont::Bold : QFont::Normal);
        range.format.setFontHintingPreference(QFont::PreferNoHinting);
        range.format.setFontStyleStrategy(QFont::PreferNoShaping);
        formats.append(range);
    }
    layout->setFormats(formats);

    // Every line sits on a fixed grid of `leading`, its baseline where the paragraph font's glyphs
    // are centred in the line box, whatever a fallback font in the line would ask for.
    const QFontMetricsF metrics(base, &device);
    // For example, leading 14, ascent 9 and descent 3 give (14 - 12) / 2 + 9 = 10, a baseline 10
    // below the top of each line box.
    const qreal baseline = (style.leading - (metrics.ascent() + metrics.descent())) / 2.0 + metrics.ascent();

    int count = 0;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            break;
        }
        const qreal indent = style.left_indent + (count == 0 ? style.first_line_indent : 0.0);
        // The width is kept at least 1, so a large indent cannot give a zero or negative line
        // width.
        line.setLineWidth(qMax<qreal>(1.0, width - indent));
        // The line's baseline lands at count * leading + baseline, because subtracting the line's
        // own ascent cancels a taller fallback font. Only the first line adds first_line_indent.
        line.setPosition(QPointF(indent, count * style.leading + baseline - line.ascent()));
        ++count;
    }
    layout->endLayout();

    m_layout = std::move(layout);
    m_width = width;
    m_first_line = 0;
    // An empty paragraph still takes one line, so an empty line of a story shows as space.
    m_end_line = qMax(1, count);
    return line_count() * m_style.leading;
}

std::vector<FlowablePtr> Paragraph::split(QPaintDevice& device, qreal width, qreal available, bool page_top) {
    wrap(device, width);
    const int total = line_count();
    int first = lines_fitting(available, m_style.leading);
    // When every line fits, a single whole copy is returned.
    if (first >= total) {
        return {std::make_shared<Paragraph>(*this)};
    }
    // A lone first line at the foot of a page reads as a stray; move the paragraph on instead.
    if (first < 1 || (first < 2 && !page_top)) {
        return {};
    }
    // For example, 5 lines of leading 12 in 20 points give first = 1. Below the top of a page that
    // returns nothing; at the top of a page it splits into 1 and 4 lines.
    auto head = std::make_shared<Paragraph>(*this);
    // The head ends at the cut line. As a cut piece it drops its space_after and keep_with_next,
    // so the tail can follow on the next page.
    head->m_end_line = m_first_line + first;
    head->m_is_cut = true;
    head->m_style.keep_with_next = false;
    auto tail = std::make_shared<Paragraph>(*this);
    // The tail starts at the cut line and, as a continuation, has no space_before. Head and tail
    // share the same QTextLayout, and setting m_first_line relative to the current one lets a tail
    // be split again.
    tail->m_first_line = m_first_line + first;
    tail->m_is_continuation = true;
    return {head, tail};
}

void Paragraph::draw(QPainter& painter, QPointF top_left) const {
    if (!m_layout) {
        throw LayoutError(u"A paragraph was drawn before it was laid out."_s);
    }
    painter.save();
    painter.setPen(m_style.color);
    // Shifts the origin up by the lines before this piece, so line m_first_line draws at top_left.
    // The layout's y positions count from the first line of the whole paragraph.
    const QPointF origin = top_left - QPointF(0.0, m_first_line * m_style.leading);
    // The check against lineCount matters because an empty paragraph has m_end_line 1 but no
    // laid-out line.
    for (int i = m_first_line; i < m_end_line && i < m_layout->lineCount(); ++i) {
        m_layout->lineAt(i).draw(&painter, origin);
    }
    painter.restore();
}

qreal Paragraph::space_before() const {
    return m_is_continuation ? 0.0 : m_style.space_before;
}

qreal Paragraph::space_after() const {
    return m_is_cut ? 0.0 : m_style.space_after;
}

QString Paragraph::plain_text() const {
    if (!m_layout) {
        // Before layout, this returns the whole text with separators turned back into line feeds.
        // After layout, it returns only this piece's lines, each trimmed and joined by line feeds.
        return QString(m_content->text).replace(QChar::LineSeparator, u'\n');
    }
    QStringList lines;
    for (int i = m_first_line; i < m_end_line && i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        lines.append(
            m_content->text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed());
    }
    return lines.join(u'\n');
}

// ---------------------------------------------------------------------------------------------
// Spacer, page break, keep-together

Spacer::Spacer(qreal height)
    : m_height(height) {}

qreal Spacer::wrap(QPaintDevice&, qreal) {
    return m_height;
}

void Spacer::draw(QPainter&, QPointF) const {}

// A page break has no height; the paginator acts on its type, not its size.
qreal PageBreak::wrap(QPaintDevice&, qreal) {
    return 0.0;
}

void PageBreak::draw(QPainter&, QPointF) const {}

KeepTogether::KeepTogether(std::vector<FlowablePtr> content)
    : m_content(std::move(content)) {}

// Sums the members' heights and the gaps between neighbours, the same way the paginator stacks
// them once unpacked.
qreal KeepTogether::wrap(QPaintDevice& device, qreal width) {
    qreal height = 0.0;
    for (std::size_t i = 0; i < m_content.size(); ++i) {
        if (i > 0) {
            height += m_content[i - 1]->space_after() + m_content[i]->space_before();
        }
        height += m_content[i]->wrap(device, width);
    }
    return height;
}

void KeepTogether::draw(QPainter&, QPointF) const {
    // Never placed itself: the paginator places its content.
    throw LayoutError(u"A keep-together group cannot be drawn as a whole."_s);
}

// The group's outer spacing is that of its first and last member.
qreal KeepTogether::space_before() const {
    return m_content.empty() ? 0.0 : m_content.front()->space_before();
}

qreal KeepTogether::space_after() const {
    return m_content.empty() ? 0.0 : m_content.back()->space_after();
}

QString KeepTogether::plain_text() const {
    QStringList parts;
    for (const FlowablePtr& flowable : m_content) {
        parts.append(flowable->plain_text());
    }
    return parts.join(u'\n');
}

// ---------------------------------------------------------------------------------------------
// Table

Table::Table(TableStyle style, std::vector<std::vector<TableCell>> rows)
    : m_style(std::move(style))
    , m_rows(std::move(rows)) {
    // Every row must have exactly one cell per column width, because draw and cell_inner_width
    // index columns by cell position.
    for (const auto& row : m_rows) {
        if (row.size() != m_style.column_widths.size()) {
            throw LayoutError(u"A table row has %1 cells for %2 columns."_s.arg(row.size())
                                  .arg(m_style.column_widths.size()));
        }
    }
}

qreal Table::table_width() const {
    return std::accumulate(m_style.column_widths.begin(), m_style.column_widths.end(), 0.0);
}

// For example, a 100-point column with padding 6 and 6 gives 88. The result is never below 1.
qreal Table::cell_inner_width(std::size_t column) const {
    return qMax<qreal>(1.0, m_style.column_widths[column] - m_style.padding_left - m_style.padding_right);
}

// Wraps the paragraphs stored in the row itself, so their layouts are kept for draw, and stacks
// them with the same gaps KeepTogether uses.
qreal Table::content_height(QPaintDevice& device, std::vector<Paragraph>& content, qreal width) const {
    qreal height = 0.0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (i > 0) {
            height += content[i - 1].space_after() + content[i].space_before();
        }
        height += content[i].wrap(device, width);
    }
    return height;
}

qreal Table::wrap(QPaintDevice& device, qreal width) {
    // The frame width is remembered so that draw can centre or right-align the table.
    m_frame_width = width;
    m_row_heights.assign(m_rows.size(), 0.0);
    m_content_heights.assign(m_rows.size(), std::vector<qreal>(m_style.column_widths.size(), 0.0));
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        qreal tallest = 0.0;
        for (std::size_t c = 0; c < m_rows[r].size(); ++c) {
            const qreal height = content_height(device, m_rows[r][c].content, cell_inner_width(c));
            m_content_heights[r][c] = height;
            tallest = qMax(tallest, height);
        }
        // A row is as tall as its tallest cell plus the vertical padding.
        m_row_heights[r] = tallest + m_style.padding_top + m_style.padding_bottom;
    }
    return std::accumulate(m_row_heights.begin(), m_row_heights.end(), 0.0);
}

std::optional<std::pair<std::vector<TableCell>, std::vector<TableCell>>>
Table::split_row(QPaintDevice& device, std::size_t row, qreal available) {
    // The row's head must fit in available once the padding is taken off. With no room left for
    // content, the row cannot be divided.
    const qreal inner = available - m_style.padding_top - m_style.padding_bottom;
    if (inner <= 0.0) {
        return std::nullopt;
    }
    std::vector<TableCell> head;
    std::vector<TableCell> tail;
    bool moved_anything = false;
    for (std::size_t c = 0; c < m_rows[row].size(); ++c) {
        const TableCell& cell = m_rows[row][c];
        const qreal width = cell_inner_width(c);
        // Both halves keep the cell's background, so a divided cell looks continuous across pages.
        TableCell first{{}, cell.background};
        TableCell rest{{}, cell.background};
        qreal used = 0.0;
        bool overflowed = false;
        for (std::size_t i = 0; i < cell.content.size(); ++i) {
            // The paragraph is copied, so the row's own paragraph keeps its layout at the full
            // width.
            Paragraph paragraph = cell.content[i];
            if (overflowed) {
                rest.content.push_back(paragraph);
                continue;
            }
            const qreal gap =
                first.content.empty() ? 0.0 : first.content.back().space_after() + paragraph.space_before();
            const qreal height = paragraph.wrap(device, width);
            if (used + gap + height <= inner + FIT_TOLERANCE) {
                used += gap + height;
                first.content.push_back(paragraph);
                continue;
            }
            overflowed = true;
            // page_top is passed as true, so the split may leave a single line in the head.
            const auto parts = paragraph.split(device, width, inner - used - gap, true);
            if (parts.size() == 2) {
                first.content.push_back(*std::static_pointer_cast<Paragraph>(parts[0]));
                rest.content.push_back(*std::static_pointer_cast<Paragraph>(parts[1]));
            } else {
                // Nothing of this paragraph fits, so it goes whole to the tail.
                rest.content.push_back(paragraph);
            }
        }
        moved_anything = moved_anything || !first.content.empty();
        head.push_back(std::move(first));
        tail.push_back(std::move(rest));
    }
    // If no cell gave the head any content, the row is not divided and the caller gets nothing
    // back.
    if (!moved_anything) {
        return std::nullopt;
    }
    return std::make_pair(std::move(head), std::move(tail));
}

std::vector<FlowablePtr> Table::split(QPaintDevice& device, qreal width, qreal available, bool page_top) {
    wrap(device, width);
    std::size_t fitting = 0;
    qreal used = 0.0;
    // Counts the whole rows that fit. For example, rows of 20, 30 and 40 in 55 points fit two
    // rows, using 50, and the row of 40 goes to the tail.
    while (fitting < m_rows.size() && used + m_row_heights[fitting] <= available + FIT_TOLERANCE) {
        used += m_row_heights[fitting];
        ++fitting;
    }
    // When every row fits, a single copy is returned.
    if (fitting == m_rows.size()) {
        return {std::make_shared<Table>(*this)};
    }
    std::vector<std::vector<TableCell>> head(m_rows.begin(),
                                             m_rows.begin() + static_cast<qsizetype>(fitting));
    std::vector<std::vector<TableCell>> tail(m_rows.begin() + static_cast<qsizetype>(fitting), m_rows.end());
    if (fitting == 0) {
        // Only a row taller than a whole page is divided inside; any other row waits for the next page.
        if (!page_top) {
            return {};
        }
        // Divides the first row. Its head becomes the only row here, and its tail replaces that
        // row at the front of the remainder.
        auto parts = split_row(device, 0, available);
        if (!parts) {
            return {};
        }
        head = {std::move(parts->first)};
        tail.front() = std::move(parts->second);
    }
    // Both parts are new tables with the same style. The constructor checks their cell counts
    // again, and the paginator wraps each part before placing it.
    return {std::make_shared<Table>(m_style, std::move(head)),
            std::make_shared<Table>(m_style, std::move(tail))};
}

void Table::draw(QPainter& painter, QPointF top_left) const {
    // Row heights are filled in only by wrap, so a size mismatch means wrap never ran for these
    // rows.
    if (m_row_heights.size() != m_rows.size()) {
        throw LayoutError(u"A table was drawn before it was laid out."_s);
    }
    const qreal width = table_width();
    qreal x0 = top_left.x();
    // For example, a 400-point frame with columns totalling 300, centred, shifts the table 50 to
    // the right.
    if (m_style.horizontal_position & Qt::AlignHCenter) {
        x0 += (m_frame_width - width) / 2.0;
    } else if (m_style.horizontal_position & Qt::AlignRight) {
        x0 += m_frame_width - width;
    }
    const qreal height = std::accumulate(m_row_heights.begin(), m_row_heights.end(), 0.0);

    painter.save();
    qreal y = top_left.y();
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        qreal x = x0;
        for (std::size_t c = 0; c < m_rows[r].size(); ++c) {
            const TableCell& cell = m_rows[r][c];
            const qreal column_width = m_style.column_widths[c];
            if (cell.background) {
                painter.fillRect(QRectF(x, y, column_width, m_row_heights[r]), *cell.background);
            }
            const qreal inner = m_row_heights[r] - m_style.padding_top - m_style.padding_bottom;
            qreal offset = 0.0;
            // Content sits inside the padded row height using the heights recorded by wrap. It is
            // centred by half the leftover space, pushed down by all of it for bottom alignment,
            // and placed at the top otherwise.
            if (m_style.vertical_alignment & Qt::AlignVCenter) {
                offset = (inner - m_content_heights[r][c]) / 2.0;
            } else if (m_style.vertical_alignment & Qt::AlignBottom) {
                offset = inner - m_content_heights[r][c];
            }
            qreal cy = y + m_style.padding_top + offset;
            for (std::size_t i = 0; i < cell.content.size(); ++i) {
                if (i > 0) {
                    cy += cell.content[i - 1].space_after() + cell.content[i].space_before();
                }
                cell.content[i].draw(painter, QPointF(x + m_style.padding_left, cy));
                // Advances by this paragraph's lines times leading, which matches the height that
                // wrap added up.
                cy += cell.content[i].line_count() * cell.content[i].style().leading;
            }
            x += column_width;
        }
        y += m_row_heights[r];
    }

    // The grid is drawn after all cell fills, so backgrounds never cover it. It has a top line
    // plus one line under each row, and a left edge plus one line after each column.
    if (m_style.grid_width > 0.0) {
        QPen pen(m_style.grid_color, m_style.grid_width);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        qreal line_y = top_left.y();
        painter.drawLine(QPointF(x0, line_y), QPointF(x0 + width, line_y));
        for (const qreal row_height : m_row_heights) {
            line_y += row_height;
            painter.drawLine(QPointF(x0, line_y), QPointF(x0 + width, line_y));
        }
        qreal line_x = x0;
        painter.drawLine(QPointF(line_x, top_left.y()), QPointF(line_x, top_left.y() + height));
        for (const qreal column_width : m_style.column_widths) {
            line_x += column_width;
            painter.drawLine(QPointF(line_x, top_left.y()), QPointF(line_x, top_left.y() + height));
        }
    }
    painter.restore();
}

QString Table::plain_text() const {
    QStringList rows;
    for (const auto& row : m_rows) {
        QStringList cells;
        for (const TableCell& cell : row) {
            QStringList texts;
            for (const Paragraph& paragraph : cell.content) {
                texts.append(paragraph.plain_text());
            }
            // Cells are separated by tabs and rows by lines. A cell's paragraphs are joined by
            // spaces, with line feeds flattened, so each row stays on one line.
            cells.append(texts.join(u' ').replace(u'\n', u' '));
        }
        rows.append(cells.join(u'\t'));
    }
    return rows.join(u'\n');
}

// ---------------------------------------------------------------------------------------------
// Pagination

namespace {

// A flowable that keeps with the next one is grouped with it (and a chain of them with the first
// that does not), so a heading never ends a page on its own.
std::vector<FlowablePtr> group_keep_with_next(const std::vector<FlowablePtr>& story) {
    std::vector<FlowablePtr> grouped;
    for (std::size_t i = 0; i < story.size();) {
        // A keep-with-next item that is last in the story has nothing to join, so it stays on its
        // own.
        if (!story[i]->keep_with_next() || i + 1 == story.size()) {
            grouped.push_back(story[i]);
            ++i;
            continue;
        }
        std::vector<FlowablePtr> group;
        // Collects the chain up to and including the first item that does not keep with the next,
        // or up to the end of the story.
        while (i < story.size()) {
            group.push_back(story[i]);
            const bool keeps = story[i]->keep_with_next();
            ++i;
            if (!keeps) {
                break;
            }
        }
        grouped.push_back(std::make_shared<KeepTogether>(std::move(group)));
    }
    return grouped;
}

class Paginator {
public:
    Paginator(QPaintDevice& device, QSizeF frame)
        : m_device(device)
        , m_frame(frame) {
        // Starts with one empty page, so the result holds at least one page even for an empty
        // story.
        m_pages.emplace_back();
    }

    // Works from a queue. Split parts and group members are pushed onto its front, so they are
    // placed next and in order.
    std::vector<LaidOutPage> run(const std::vector<FlowablePtr>& story) {
        std::deque<FlowablePtr> queue(story.begin(), story.end());
        while (!queue.empty()) {
            FlowablePtr item = queue.front();
            queue.pop_front();
            place(item, queue);
        }
        return std::move(m_pages);
    }

private:
    // A page counts as at its top while nothing is placed on it. Spacers and page breaks never add
    // placements.
    bool page_top() const { return m_pages.back().placements.empty(); }

    void new_page() {
        m_pages.emplace_back();
        m_y = 0.0;
    }

    void place(const FlowablePtr& item, std::deque<FlowablePtr>& queue) {
        const qreal width = m_frame.width();
        // A page break at the top of a page does nothing, so consecutive breaks make no blank
        // page.
        if (dynamic_cast<PageBreak*>(item.get())) {
            if (!page_top()) {
                new_page();
            }
            return;
        }
        if (const auto* spacer = dynamic_cast<Spacer*>(item.get())) {
            // A spacer is dropped at the top of a page. When it would overflow, it starts a new
            // page instead of taking space.
            if (!page_top()) {
                if (m_y + spacer->height() > m_frame.height() + FIT_TOLERANCE) {
                    new_page();
                } else {
                    m_y += spacer->height();
                }
            }
            return;
        }
        // Space before is skipped at the top of a page, so no page begins with a gap.
        const qreal before = page_top() ? 0.0 : item->space_before();
        const qreal available = m_frame.height() - m_y - before;
        if (const auto* group = dynamic_cast<KeepTogether*>(item.get())) {
            const qreal height = item->wrap(m_device, width);
            // A group moves to a new page only when it overflows here, the page already holds
            // content, and the group fits on an empty page. In every other case its members are
            // queued to flow one by one.
            if (height > available + FIT_TOLERANCE && !page_top() &&
                height <= m_frame.height() + FIT_TOLERANCE) {
                new_page();
                // The group is pushed back whole, so on the new page it is measured again and then
                // unpacked.
                queue.push_front(item);
                return;
            }
            // It fits here, or it cannot fit on any page and flows like loose content.
            queue.insert(queue.begin(), group->content().begin(), group->content().end());
            return;
        }
        const qreal height = item->wrap(m_device, width);
        if (height <= available + FIT_TOLERANCE) {
            put(item, before, height);
            return;
        }
        const auto parts = item->split(m_device, width, available, page_top());
        // With two or more parts, the first is placed now and the rest go to the front of the
        // queue.
        if (parts.size() >= 2) {
            put(parts.front(), before, parts.front()->wrap(m_device, width));
            queue.insert(queue.begin(), parts.begin() + 1, parts.end());
            return;
        }
        // Nothing could be split off at the top of an empty page, and no later page offers more
        // room. The error quotes up to 80 characters of the item's text.
        if (page_top()) {
            throw LayoutError(u"Content is too tall to fit on a page: %1"_s.arg(item->plain_text().left(80)));
        }
        new_page();
        // Otherwise the whole item is tried again on a fresh page.
        queue.push_front(item);
    }

    void put(const FlowablePtr& item, qreal before, qreal height) {
        m_y += before;
        // top_left is relative to the frame, and render_pdf adds the margins. y then advances by
        // the height plus the item's space_after.
        m_pages.back().placements.push_back(Placement{item, QPointF(0.0, m_y), height});
        m_y += height + item->space_after();
    }

    QPaintDevice& m_device;
    QSizeF m_frame;
    std::vector<LaidOutPage> m_pages;
    qreal m_y = 0.0;
};

QByteArray pdf_text_string(const QString& text) {
    // UTF-16BE with a byte-order mark, written in hexadecimal: safe for any character.
    QByteArray bytes = "<FEFF";
    for (const QChar c : text) {
        // Each UTF-16 code unit becomes four uppercase hex digits, so "A" gives <FEFF0041>. A
        // character outside the BMP arrives as two QChars and is written as its surrogate pair.
        bytes += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    }
    return bytes + '>';
}

QByteArray pdf_date(const QDateTime& time) {
    // The PDF date form is D:YYYYMMDDHHmmSS followed by Z, taken after converting the time to UTC.
    return "(D:" + time.toUTC().toString(u"yyyyMMddHHmmss"_s).toLatin1() + "Z)";
}

} // namespace

std::vector<LaidOutPage> paginate(const std::vector<FlowablePtr>& story, QPaintDevice& device, QSizeF frame) {
    // Keep-with-next grouping runs before pagination.
    return Paginator(device, frame).run(group_keep_with_next(story));
}

QByteArray render_pdf(const std::vector<FlowablePtr>& story, const PageSetup& setup,
                      const DocumentInfo& info) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // One device unit per point, so the layout works in points directly.
        writer.setResolution(static_cast<int>(POINTS_PER_INCH));
        writer.setPageLayout(
            QPageLayout(setup.page_size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        writer.setTitle(info.title);
        writer.setCreator(info.creator);

        const QSizeF paper = setup.page_size.size(QPageSize::Point);
        // For example, a 595 x 842 point page with 50-point margins on every side gives a 495 x
        // 742 frame.
        const QSizeF frame(paper.width() - setup.margins.left() - setup.margins.right(),
                           paper.height() - setup.margins.top() - setup.margins.bottom());
        // Pagination measures text on the writer itself, so the metrics match the output.
        const std::vector<LaidOutPage> pages = paginate(story, writer, frame);

        QPainter painter;
        if (!painter.begin(&writer)) {
            throw LayoutError(u"The PDF writer could not start a page."_s);
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QPointF origin(setup.margins.left(), setup.margins.top());
        for (std::size_t p = 0; p < pages.size(); ++p) {
            // The writer begins on page one; every later page needs newPage.
            if (p > 0 && !writer.newPage()) {
                throw LayoutError(u"The PDF writer could not start page %1."_s.arg(p + 1));
            }
            for (const Placement& placement : pages[p].placements) {
                placement.flowable->draw(painter, origin + placement.top_left);
            }
        }
        if (!painter.end()) {
            throw LayoutError(u"The PDF writer could not finish the document."_s);
        }
    }
    return with_document_info(buffer.data(), info);
}

QByteArray with_document_info(const QByteArray& pdf, const DocumentInfo& info) {
    // An incremental update: a new information dictionary, a one-entry cross-reference section and a
    // trailer that chains to the original one. The original bytes stay untouched.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    // Uses the last startxref and the last trailer before it, which belong to the most recent
    // section the writer wrote.
    const qsizetype trailer = pdf.lastIndexOf("trailer", startxref);
    if (startxref < 0 || trailer < 0) {
        throw LayoutError(u"The PDF writer produced no readable trailer."_s);
    }
    const QString tail = QString::fromLatin1(pdf.mid(trailer));
    const auto size_match = QRegularExpression(u"/Size\\s+(\\d+)"_s).match(tail);
    const auto root_match = QRegularExpression(u"/Root\\s+(\\d+\\s+\\d+\\s+R)"_s).match(tail);
    const auto offset_match = QRegularExpression(u"startxref\\s+(\\d+)"_s).match(tail);
    if (!size_match.hasMatch() || !root_match.hasMatch() || !offset_match.hasMatch()) {
        throw LayoutError(u"The PDF writer produced no readable trailer."_s);
    }
    // The old /Size is the next free object number. For example, /Size 12 makes this object 12 and
    // the new /Size 13.
    const qint64 object = size_match.captured(1).toLongLong();
    // Without a given creation time, the current UTC time is used.
    const QDateTime created = info.creation_time.value_or(QDateTime::currentDateTimeUtc());

    QByteArray out = pdf;
    // The appended section must start on a line of its own after the old %%EOF.
    if (!out.endsWith('\n')) {
        out += '\n';
    }
    // This byte offset of the new object is what its cross-reference entry records.
    const qsizetype object_offset = out.size();
    out += QByteArray::number(object) + " 0 obj\n<<\n";
    out += "/Title " + pdf_text_string(info.title) + "\n";
    out += "/Author " + pdf_text_string(info.author) + "\n";
    out += "/Creator " + pdf_text_string(info.creator) + "\n";
    out += "/Producer " + pdf_text_string(u"Qt "_s + QString::fromLatin1(qVersion())) + "\n";
    out += "/CreationDate " + pdf_date(created) + "\n";
    out += ">>\nendobj\n";
    const qsizetype xref_offset = out.size();
    out += "xref\n" + QByteArray::number(object) + " 1\n";
    // Each entry is fixed width: a 10-digit offset, a 5-digit generation, n for in use, and a
    // two-character end of space plus line feed.
    out += QByteArray::number(object_offset).rightJustified(10, '0') + " 00000 n \n";
    // /Prev points at the previous cross-reference section, so readers still find every earlier
    // object. /Root is copied unchanged, and /Info names the new dictionary.
    out += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " +
           root_match.captured(1).toLatin1() + "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " +
           offset_match.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xref_offset) +
           "\n%%EOF\n";
    return out;
}

} // namespace norvale::pdf
