/*
 * Tests the page layout engine: stories of Paragraph, KeepTogether, Spacer, PageBreak and Table
 * flowables are paginated into a 200 by 120 point frame, and the text of each placement is
 * compared page by page. Layout owns a QBuffer and a QPdfWriter at 72 dots per inch, so layout
 * units are points. It reduces each page to the plain text of its placements and marks any
 * placement that reaches past the bottom of the frame. The last two tests render a whole PDF and
 * read its information back through the poppler helpers, and check that with_document_info rejects
 * bytes with no trailer.
 */
#include "poppler_tools.h"
#include "reports/pdf_layout.h"
#include "reports/pdf_receipt_fonts.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace norvale::pdf {
namespace {

// A small frame so a few lines fill a page: 10 lines of 12 points.
const QSizeF FRAME(200.0, 120.0);

// A leading of 12 with a 10-point font, so exactly 120 / 12 = 10 lines fill the frame.
ParagraphStyle body() {
    ParagraphStyle style;
    style.font_family = receipt_fonts().family;
    style.font_size = 10.0;
    style.leading = 12.0;
    return style;
}

// A Paragraph in shared ownership as a FlowablePtr, in the body style unless another style is
// given.
FlowablePtr line(const QString& text, ParagraphStyle style = body()) {
    return std::make_shared<Paragraph>(text, style);
}

// Numbered one-line paragraphs "L<first>" .. "L<first + count - 1>".
std::vector<FlowablePtr> lines(int first, int count) {
    std::vector<FlowablePtr> out;
    for (int i = first; i < first + count; ++i) {
        out.push_back(line(u"L%1"_s.arg(i)));
    }
    return out;
}

// A text of `count` words "w0 w1 ..." long enough to need many lines at the frame width.
QString words(int count) {
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        parts.append(u"w%1"_s.arg(i));
    }
    return parts.join(u' ');
}

// One cell holding one body paragraph.
TableCell cell(const QString& text) {
    return TableCell{{Paragraph(text, body())}};
}

// 60 + 140 = 200, the frame width; with the padding, a one-line row is 2 + 12 + 2 = 16 points
// high, as the table test below counts.
TableStyle two_columns() {
    TableStyle style;
    style.column_widths = {60.0, 140.0};
    style.grid_width = 0.5;
    style.padding_top = 2.0;
    style.padding_bottom = 2.0;
    return style;
}

class Layout {
public:
    // m_buffer is declared before m_writer, so it is built first and destroyed last and outlives
    // the writer that points at it; the buffer is opened in the constructor body.
    Layout()
        : m_writer(&m_buffer) {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.setResolution(72);
    }

    // Texts of the placed flowables, per page.
    QList<QStringList> pages(const std::vector<FlowablePtr>& story) {
        QList<QStringList> texts;
        for (const LaidOutPage& page : paginate(story, m_writer, FRAME)) {
            QStringList placed;
            for (const Placement& placement : page.placements) {
                // The 1e-6 tolerance keeps a placement ending exactly at 120 points inside despite
                // floating-point error; anything lower is replaced by a marker, so text
                // comparisons fail.
                const bool inside = placement.top_left.y() + placement.height <= FRAME.height() + 1e-6;
                placed.append(inside ? placement.flowable->plain_text() : u"<beyond the frame>"_s);
            }
            texts.append(placed);
        }
        return texts;
    }

    std::vector<LaidOutPage> laid_out(const std::vector<FlowablePtr>& story) {
        return paginate(story, m_writer, FRAME);
    }

private:
    QBuffer m_buffer;
    QPdfWriter m_writer;
};

// Splits each placement's text on line feeds, since a wrapped paragraph or a table gives one
// string with a line feed between its lines.
QStringList flatten(const QList<QStringList>& pages) {
    QStringList all;
    for (const QStringList& page : pages) {
        for (const QString& text : page) {
            all.append(text.split(u'\n'));
        }
    }
    return all;
}

} // namespace

class PdfLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void content_flows_onto_new_pages_in_order() {
        Layout layout;
        // 25 lines at 10 per page give pages of 10, 10 and 5: L9 ends the first page and L20 opens
        // the third.
        const QList<QStringList> pages = layout.pages(lines(0, 25));
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages[0].size(), 10);
        QCOMPARE(pages[0].last(), u"L9"_s);
        QCOMPARE(pages[2].first(), u"L20"_s);
    }

    void long_paragraph_is_divided_between_lines() {
        Layout layout;
        const QString text = words(120);
        const QList<QStringList> pages = layout.pages({line(text)});
        // Joining with spaces and simplifying undoes the wrapping, so any lost, doubled or
        // reordered word makes the comparison below fail.
        QVERIFY(pages.size() >= 2);
        // Every word once, in order, across the pages.
        QCOMPARE(flatten(pages).join(u' ').simplified(), text);
    }

    void long_word_wraps_inside_the_width() {
        // A 300-character word with no spaces must be cut inside the width; wrap is called
        // directly, with no pagination.
        auto paragraph = std::make_shared<Paragraph>(QString(300, u'x'), body());
        QBuffer buffer;
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        paragraph->wrap(writer, FRAME.width());
        QVERIFY(paragraph->line_count() > 5);
        for (const QString& part : paragraph->plain_text().split(u'\n')) {
            QVERIFY(!part.isEmpty());
        }
    }

    void line_feeds_break_lines() {
        Layout layout;
        const QList<QStringList> pages = layout.pages({line(u"one\ntwo\n\nfour"_s)});
        // The blank line between two line feeds stays as an empty string.
        QCOMPARE(flatten(pages), (QStringList{u"one"_s, u"two"_s, QString(), u"four"_s}));
    }

    void keep_together_moves_to_the_next_page_when_it_fits_there() {
        Layout layout;
        // Eight lines use 96 points; the 3-line group needs 36 but only 24 remain, so all of it
        // moves and page two holds exactly the group.
        std::vector<FlowablePtr> story = lines(0, 8);
        story.push_back(std::make_shared<KeepTogether>(lines(100, 3)));
        const QList<QStringList> pages = layout.pages(story);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0].size(), 8);
        QCOMPARE(pages[1], (QStringList{u"L100"_s, u"L101"_s, u"L102"_s}));
    }

    void keep_together_taller_than_a_page_flows() {
        Layout layout;
        std::vector<FlowablePtr> story = lines(0, 2);
        // The 14-line group is taller than the 10-line frame, so it is not moved: the first page
        // takes L0, L1 and L100 to L107, and L108 to L113 follow on page two.
        story.push_back(std::make_shared<KeepTogether>(lines(100, 14)));
        const QList<QStringList> pages = layout.pages(story);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0].last(), u"L107"_s); // the first page is filled, not left short
    }

    void heading_is_never_last_on_a_page() {
        Layout layout;
        ParagraphStyle heading = body();
        heading.keep_with_next = true;
        heading.space_before = 6.0;
        std::vector<FlowablePtr> story = lines(0, 8); // the heading alone would still fit below these
        // The heading needs 6 + 12 = 18 of the 24 points left, but keep_with_next ties it to
        // After, 30 points in all, so both move to page two.
        story.push_back(line(u"Heading"_s, heading));
        story.push_back(line(u"After"_s));
        const QList<QStringList> pages = layout.pages(story);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[1], (QStringList{u"Heading"_s, u"After"_s}));
    }

    void spacing_is_dropped_at_the_top_of_a_page() {
        Layout layout;
        ParagraphStyle spaced = body();
        spaced.space_before = 30.0;
        // Ten lines fill the page exactly; the Spacer and the paragraph's 30 points of
        // space_before would open page two and are dropped, so the paragraph sits alone at y 0.
        std::vector<FlowablePtr> story = lines(0, 10);
        story.push_back(std::make_shared<Spacer>(20.0));
        story.push_back(line(u"Spaced"_s, spaced));
        const std::vector<LaidOutPage> pages = layout.laid_out(story);
        QCOMPARE(pages.size(), std::size_t(2));
        QCOMPARE(pages[1].placements.size(), std::size_t(1));
        QCOMPARE(pages[1].placements[0].top_left.y(), 0.0);
    }

    void page_break_starts_a_page_once() {
        Layout layout;
        std::vector<FlowablePtr> story = {std::make_shared<PageBreak>(), line(u"A"_s),
                                          std::make_shared<PageBreak>(), std::make_shared<PageBreak>(),
                                          line(u"B"_s)};
        // A leading break opens no empty page, and two breaks in a row open only one, leaving
        // exactly two pages.
        const QList<QStringList> pages = layout.pages(story);
        QCOMPARE(pages, (QList<QStringList>{{u"A"_s}, {u"B"_s}}));
    }

    void table_divides_between_rows() {
        Layout layout;
        std::vector<std::vector<TableCell>> rows;
        for (int i = 0; i < 12; ++i) {
            rows.push_back({cell(u"R%1"_s.arg(i)), cell(u"value %1"_s.arg(i))});
        }
        // Two lines take 24 of the 120 points, leaving 96 for six 16-point rows; a table's text
        // holds each row on its own line, with a tab between cells.
        std::vector<FlowablePtr> story = lines(0, 2);
        story.push_back(std::make_shared<Table>(two_columns(), std::move(rows)));
        const QList<QStringList> pages = layout.pages(story);
        QCOMPARE(pages.size(), 2);
        // Rows of 16 points: six fit below the two lines.
        QCOMPARE(pages[0].last().split(u'\n').size(), 6);
        QVERIFY(pages[1].first().startsWith(u"R6\tvalue 6"_s));
    }

    void table_row_taller_than_a_page_is_divided_between_lines() {
        Layout layout;
        const QString text = words(150);
        std::vector<FlowablePtr> story = lines(0, 3);
        // The first row's 150-word value is taller than a page, so the row starts on a new page
        // rather than under the three lines, and is then divided line by line.
        story.push_back(std::make_shared<Table>(
            two_columns(), std::vector<std::vector<TableCell>>{{cell(u"Label"_s), cell(text)},
                                                               {cell(u"Next"_s), cell(u"row"_s)}}));
        const QList<QStringList> pages = layout.pages(story);
        QVERIFY(pages.size() >= 3);
        QCOMPARE(pages[0].size(), 3); // the row does not start below other content
        QStringList value_lines;
        for (qsizetype p = 1; p < pages.size(); ++p) {
            for (const QString& row : pages[p].join(u'\n').split(u'\n')) {
                // Taking the section after the first tab keeps the value column of each text line
                // and drops the label.
                value_lines.append(row.section(u'\t', 1));
            }
        }
        QVERIFY(value_lines.join(u' ').simplified().startsWith(text + u" row"_s));
    }

    // The title mixes non-ASCII characters and the author holds parentheses, which PDF literal
    // strings must escape; both must read back unchanged, along with the page count and the second
    // page's text.
    void rendered_document_carries_its_information() {
        PageSetup setup;
        setup.margins = QMarginsF(36, 36, 36, 36);
        DocumentInfo info;
        info.title = u"T\u00EEtle \u4E2D"_s;
        info.author = u"Author (x)"_s;
        info.creator = u"Norvale"_s;
        std::vector<FlowablePtr> story = lines(0, 3);
        story.push_back(std::make_shared<PageBreak>());
        story.push_back(line(u"second page"_s));
        const QByteArray pdf = render_pdf(story, setup, info);
        const QMap<QString, QString> meta = test::pdf_info(pdf);
        QCOMPARE(meta.value(u"Title"_s), info.title);
        QCOMPARE(meta.value(u"Author"_s), info.author);
        QCOMPARE(meta.value(u"Pages"_s), u"2"_s);
        QCOMPARE(test::pdf_flat_text(pdf, 2), u"second page"_s);
    }

    void document_information_needs_a_trailer() {
        // with_document_info must throw LayoutError when the bytes contain no trailer.
        QVERIFY_THROWS_EXCEPTION(LayoutError,
                                 with_document_info("%PDF-1.4\nno trailer here\n"_ba, DocumentInfo{}));
    }
};

} // namespace norvale::pdf

QTEST_MAIN(norvale::pdf::PdfLayoutTest)
#include "test_pdf_layout.moc"
