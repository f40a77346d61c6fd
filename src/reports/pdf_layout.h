#pragma once

#include "support/error.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QMarginsF>
#include <QPageSize>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

// A small flowing-layout layer for PDF documents: paragraphs with inline font changes and line
// breaks, tables with grids, backgrounds and padding, spacers, keep-together groups and page breaks.
// Content flows from page to page; every length is in PostScript points (1/72 inch).
namespace norvale::pdf {

inline constexpr qreal POINTS_PER_INCH = 72.0;

// Content that cannot be laid out or drawn.
class LayoutError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("PdfLayoutError"); }
};

struct ParagraphStyle {
    QString font_family;
    bool bold = false;
    qreal font_size = 10.0;
    qreal leading = 12.0; // distance between baselines
    QColor color = Qt::black;
    qreal space_before = 0.0; // dropped at the top of a page
    qreal space_after = 0.0;
    qreal left_indent = 0.0;
    qreal first_line_indent = 0.0;           // added to left_indent on the first line; may be negative
    Qt::Alignment alignment = Qt::AlignLeft; // AlignLeft, AlignHCenter or AlignRight
    bool keep_with_next = false;             // never the last thing on a page when the next one follows
};

// A stretch of a paragraph's text set in another font family (and optionally weight).
struct FontRun {
    qsizetype start = 0; // UTF-16 units into the paragraph's text
    qsizetype length = 0;
    QString font_family;
    std::optional<bool> bold = std::nullopt; // absent: the paragraph's weight
};

// One element of a story. The paginator wraps it to the frame width, places it, and splits it
// across pages where it allows that.
class Flowable {
public:
    Flowable() = default;
    Flowable(const Flowable&) = default;
    Flowable& operator=(const Flowable&) = default;
    virtual ~Flowable() = default;

    // Lays the content out for `width` and returns its height, spacing before and after excluded.
    virtual qreal wrap(QPaintDevice& device, qreal width) = 0;
    // Parts of a wrapped flowable whose first part is at most `available` high; empty when it
    // cannot split there. `page_top`: nothing else is on the page, so waiting for the next page
    // would not help.
    virtual std::vector<std::shared_ptr<Flowable>> split(QPaintDevice& device, qreal width, qreal available,
                                                         bool page_top);
    // Draws the wrapped content with its top left corner at `top_left`.
    virtual void draw(QPainter& painter, QPointF top_left) const = 0;

    virtual qreal space_before() const { return 0.0; }
    virtual qreal space_after() const { return 0.0; }
    virtual bool keep_with_next() const { return false; }
    // The visible text, lines joined by line feeds (used for diagnostics and tests of the layer).
    virtual QString plain_text() const { return {}; }
};

using FlowablePtr = std::shared_ptr<Flowable>;

// Text wrapped at word boundaries, or anywhere inside a word longer than the line. A line feed in
// the text is a line break. Splits between lines; a paragraph of several lines never leaves only its
// first line at the foot of a page.
class Paragraph final : public Flowable {
public:
    Paragraph(QString text, ParagraphStyle style, std::vector<FontRun> runs = {});

    qreal wrap(QPaintDevice& device, qreal width) override;
    std::vector<FlowablePtr> split(QPaintDevice& device, qreal width, qreal available,
                                   bool page_top) override;
    void draw(QPainter& painter, QPointF top_left) const override;
    qreal space_before() const override;
    qreal space_after() const override;
    bool keep_with_next() const override { return m_style.keep_with_next; }
    QString plain_text() const override;

    const ParagraphStyle& style() const { return m_style; }
    // Lines of the last wrap that this paragraph (or this part of a split one) shows.
    int line_count() const { return m_end_line - m_first_line; }

private:
    struct Content {
        QString text;
        ParagraphStyle style;
        std::vector<FontRun> runs;
    };

    std::shared_ptr<const Content> m_content;
    ParagraphStyle m_style;
    std::shared_ptr<QTextLayout> m_layout;
    qreal m_width = -1.0;
    int m_first_line = 0;
    int m_end_line = 0;
    bool m_is_continuation = false; // a later part of a split paragraph: no space before
    bool m_is_cut = false;          // an earlier part of a split paragraph: no space after
};

// Vertical space; dropped at the top of a page and where it would end a page.
class Spacer final : public Flowable {
public:
    explicit Spacer(qreal height);
    qreal wrap(QPaintDevice& device, qreal width) override;
    void draw(QPainter& painter, QPointF top_left) const override;
    qreal height() const { return m_height; }

private:
    qreal m_height;
};

// Ends the page; ignored at the top of a page.
class PageBreak final : public Flowable {
public:
    qreal wrap(QPaintDevice& device, qreal width) override;
    void draw(QPainter& painter, QPointF top_left) const override;
};

// Flowables that start on a new page rather than being divided, as long as they fit on one page.
class KeepTogether final : public Flowable {
public:
    explicit KeepTogether(std::vector<FlowablePtr> content);

    qreal wrap(QPaintDevice& device, qreal width) override;
    void draw(QPainter& painter, QPointF top_left) const override;
    qreal space_before() const override;
    qreal space_after() const override;
    QString plain_text() const override;
    const std::vector<FlowablePtr>& content() const { return m_content; }

private:
    std::vector<FlowablePtr> m_content;
};

struct TableCell {
    std::vector<Paragraph> content;
    std::optional<QColor> background = std::nullopt;
};

struct TableStyle {
    std::vector<qreal> column_widths;
    qreal grid_width = 0.0; // 0: no grid
    QColor grid_color = Qt::black;
    qreal padding_left = 6.0;
    qreal padding_right = 6.0;
    qreal padding_top = 3.0;
    qreal padding_bottom = 3.0;
    Qt::Alignment vertical_alignment = Qt::AlignTop;      // AlignTop, AlignVCenter or AlignBottom
    Qt::Alignment horizontal_position = Qt::AlignHCenter; // where the table sits in the frame
};

// A grid of cells holding paragraphs. Splits between rows; a row taller than a whole page is divided
// between the lines of its cells.
class Table final : public Flowable {
public:
    Table(TableStyle style, std::vector<std::vector<TableCell>> rows);

    qreal wrap(QPaintDevice& device, qreal width) override;
    std::vector<FlowablePtr> split(QPaintDevice& device, qreal width, qreal available,
                                   bool page_top) override;
    void draw(QPainter& painter, QPointF top_left) const override;
    // One line per row, cells separated by tabs, the lines inside a cell joined by blanks.
    QString plain_text() const override;

    qreal table_width() const;

private:
    qreal cell_inner_width(std::size_t column) const;
    qreal content_height(QPaintDevice& device, std::vector<Paragraph>& content, qreal width) const;
    std::optional<std::pair<std::vector<TableCell>, std::vector<TableCell>>>
    split_row(QPaintDevice& device, std::size_t row, qreal available);

    TableStyle m_style;
    std::vector<std::vector<TableCell>> m_rows;
    std::vector<qreal> m_row_heights;
    std::vector<std::vector<qreal>> m_content_heights;
    qreal m_frame_width = 0.0;
};

// Where each flowable of a page was placed, relative to the frame's top left corner.
struct Placement {
    FlowablePtr flowable;
    QPointF top_left;
    qreal height = 0.0;
};

struct LaidOutPage {
    std::vector<Placement> placements;
};

// Flows `story` into pages whose frame has the given size. Throws LayoutError for content that
// cannot fit on any page.
std::vector<LaidOutPage> paginate(const std::vector<FlowablePtr>& story, QPaintDevice& device, QSizeF frame);

struct PageSetup {
    QPageSize page_size = QPageSize(QPageSize::Letter);
    QMarginsF margins; // points
};

struct DocumentInfo {
    QString title;
    QString author;
    QString creator;
    std::optional<QDateTime> creation_time = std::nullopt; // absent: now
};

// Lays the story out and renders it as PDF bytes with the given document information. Call with a
// QGuiApplication present (fonts). Throws LayoutError.
QByteArray render_pdf(const std::vector<FlowablePtr>& story, const PageSetup& setup,
                      const DocumentInfo& info);

// Appends an update to finished PDF bytes that makes `info` the document information dictionary.
// Throws LayoutError when the bytes end in no readable trailer.
QByteArray with_document_info(const QByteArray& pdf, const DocumentInfo& info);

} // namespace norvale::pdf
