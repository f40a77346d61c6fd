/*
 * Qt Test suite that checks the pixel geometry produced by the project's custom layouts: wrapping
 * rows, metric card grids, responsive columns, the path input row and the compare tabs. Most tests
 * build a throwaway host widget, fill a layout with fixed-hint Box widgets or tiny metric cards,
 * ask heightForWidth, apply setGeometry with that height and compare each child's rectangle.
 * Data-driven checks pair a `_data` slot, which declares columns and rows, with a same-named slot
 * that reads them through QFETCH. Tests that depend on fonts, style sheets or resize-driven
 * relayout show their widget, wait for it to be exposed and poll with QTRY_ macros until the
 * layout has settled.
 */
#include "ui/compare/compare_mode_tabs.h"
#include "ui/widgets/metric_cards_layout.h"
#include "ui/widgets/path_input_row.h"
#include "ui/widgets/responsive_columns_layout.h"
#include "ui/widgets/tiny_metric_card.h"
#include "ui/widgets/wrapping_layout.h"

#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace norvale;

namespace {

// A widget with a chosen size hint and minimum size and nothing else.
class Box final : public QWidget {
public:
    // The minimum goes through setMinimumSize so that layouts reading minimumSize see it; the hint
    // is held apart and may be smaller than the minimum.
    Box(QSize hint, QSize minimum, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_hint(hint) {
        setMinimumSize(minimum);
    }
    // Always the stored hint, independent of the minimum, so a test can make the hint lose to a
    // larger minimum height.
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

using Sizes = QList<QSize>;
using Rects = QList<QRect>;

// Geometry is relative to the parent, which is the rectangle a layout assigns.
QRect frame_of(QWidget* widget) {
    return widget->geometry();
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in `_data` supplies the rows for the slot
// of the same name.
class TestLayouts final : public QObject {
    Q_OBJECT

private slots:
    void wrapping_places_rows_data() {
        QTest::addColumn<Sizes>("hints");
        QTest::addColumn<Sizes>("minimums");
        QTest::addColumn<int>("width");
        QTest::addColumn<Rects>("expected");
        QTest::addColumn<int>("height");
        // With spacing 8 the three hints need exactly 100 + 8 + 100 + 8 + 100 = 316, so 316 keeps
        // one row and 315 wraps the third item to y = 30 + 8 = 38, the tallest height in row one
        // plus spacing.
        const Sizes hints{{100, 20}, {100, 30}, {100, 20}};
        const Sizes small{{10, 10}, {10, 10}, {10, 10}};
        QTest::newRow("one row") << hints << small << 316
                                 << Rects{{0, 0, 100, 20}, {108, 0, 100, 30}, {216, 0, 100, 20}} << 30;
        QTest::newRow("third wraps one pixel short")
            << hints << small << 315 << Rects{{0, 0, 100, 20}, {108, 0, 100, 30}, {0, 38, 100, 20}} << 58;
        // At width 60 each item is capped to 60 and stacked: y = 0, 20 + 8 = 28, 28 + 30 + 8 = 66,
        // total 66 + 20 = 86.
        QTest::newRow("narrow area caps at the width")
            << hints << small << 60 << Rects{{0, 0, 60, 20}, {0, 28, 60, 30}, {0, 66, 60, 20}} << 86;
        // The first minimum of 250 exceeds the 200 area, so it is placed at 250 wide rather than
        // squeezed; the next row starts at 20 + 8 = 28.
        QTest::newRow("too-wide item overflows at its minimum and rows continue below")
            << Sizes{{300, 20}, {50, 20}, {50, 20}} << Sizes{{250, 20}, {10, 10}, {10, 10}} << 200
            << Rects{{0, 0, 250, 20}, {0, 28, 50, 20}, {58, 28, 50, 20}} << 48;
        QTest::newRow("minimum height wins over the hint")
            << Sizes{{40, 10}, {40, 10}} << Sizes{{10, 25}, {10, 10}} << 200
            << Rects{{0, 0, 40, 25}, {48, 0, 40, 10}} << 25;
    }
    void wrapping_places_rows() {
        QFETCH(Sizes, hints);
        QFETCH(Sizes, minimums);
        QFETCH(int, width);
        QFETCH(Rects, expected);
        QFETCH(int, height);
        QWidget host;
        auto* layout = new WrappingLayout(&host);
        QList<QWidget*> boxes;
        for (qsizetype i = 0; i < hints.size(); ++i) {
            boxes << new Box(hints[i], minimums[i], &host);
            layout->addWidget(boxes.back());
        }
        // heightForWidth is checked before any geometry is set, so the height query alone must
        // predict the placement.
        QCOMPARE(layout->heightForWidth(width), height);
        layout->setGeometry(QRect(0, 0, width, height));
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            QCOMPARE(frame_of(boxes[i]), expected[i]);
        }
    }

    void wrapping_skips_hidden_items_and_keeps_margins() {
        QWidget host;
        // The second argument acts as spacing: the later checks use a gap of 6 both across (3 +
        // 100 + 6 = 109) and down.
        auto* layout = new WrappingLayout(&host, 6);
        layout->setContentsMargins(3, 5, 7, 11);
        // With no items the height is just top plus bottom margin (5 + 11), and the minimum width
        // is left plus right (3 + 7).
        QCOMPARE(layout->heightForWidth(100), 16);
        QCOMPARE(layout->minimumSize(), QSize(10, 16));

        auto* first = new Box({100, 20}, {40, 12}, &host);
        auto* hidden = new Box({100, 90}, {300, 80}, &host);
        auto* last = new Box({100, 30}, {20, 25}, &host);
        layout->addWidget(first);
        layout->addWidget(hidden);
        layout->addWidget(last);
        hidden->hide();

        // The hidden box's 300 x 80 minimum is ignored; width comes from the widest visible
        // minimum (40) and height from the tallest (25), each plus margins.
        QCOMPARE(layout->minimumSize(), QSize(40 + 10, 25 + 16));
        QCOMPARE(layout->sizeHint(), layout->minimumSize());
        // Content width is 216 - 10 = 206 = 100 + 6 + 100, so both boxes share a row exactly; at
        // 215 the second wraps and adds 20 + 6.
        layout->setGeometry(QRect(0, 0, 216, 100));
        QCOMPARE(first->geometry(), QRect(3, 5, 100, 20));
        QCOMPARE(last->geometry(), QRect(109, 5, 100, 30));
        QCOMPARE(layout->heightForWidth(216), 5 + 30 + 11);
        QCOMPARE(layout->heightForWidth(215), 5 + 20 + 6 + 30 + 11);
    }

    void wrapping_take_at() {
        QWidget host;
        auto* layout = new WrappingLayout(&host);
        auto* a = new Box({10, 10}, {1, 1}, &host);
        auto* b = new Box({10, 10}, {1, 1}, &host);
        layout->addWidget(a);
        layout->addWidget(b);
        // Out-of-range indices return null and leave the item count unchanged.
        QCOMPARE(layout->takeAt(2), nullptr);
        QCOMPARE(layout->takeAt(-1), nullptr);
        QCOMPARE(layout->count(), 2);
        // The caller owns an item returned by takeAt, so unique_ptr deletes it at the end of the
        // test.
        std::unique_ptr<QLayoutItem> taken(layout->takeAt(0));
        QCOMPARE(taken->widget(), a);
        QCOMPARE(layout->count(), 1);
        QCOMPARE(layout->itemAt(0)->widget(), b);
        QVERIFY(layout->hasHeightForWidth());
        QCOMPARE(layout->expandingDirections(), Qt::Orientations());
    }

    void metric_cards_columns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<QList<int>>("widths");
        // At width 430, three 136-wide cards fit (3 * 136 + 2 * 8 = 424) and four do not, so five
        // cards sit three over two. Unstretched, every card keeps 136 and x steps by 144.
        QTest::newRow("common width")
            << 430 << false << QList<int>{0, 144, 288, 0, 144} << QList<int>{136, 136, 136, 136, 136};
        // Stretched, row one splits (430 - 16) / 3 = 138 each and row two splits (430 - 8) / 2 =
        // 211 each.
        QTest::newRow("stretched rows")
            << 430 << true << QList<int>{0, 146, 292, 0, 219} << QList<int>{138, 138, 138, 211, 211};
        // At 431 the divisions leave one spare pixel, 415 / 3 and 423 / 2, and the first card of
        // each row takes it: 139 and 212.
        QTest::newRow("first cards take the remainder")
            << 431 << true << QList<int>{0, 147, 293, 0, 220} << QList<int>{139, 138, 138, 212, 211};
    }
    void metric_cards_columns() {
        QFETCH(int, width);
        QFETCH(bool, stretch);
        QFETCH(QList<int>, xs);
        QFETCH(QList<int>, widths);
        QWidget host;
        // The first argument matches the 136-pixel width every card keeps in the common-width row.
        auto* layout = new MetricCardsLayout(136, 2, &host);
        layout->set_stretch_rows(stretch);
        QList<TinyMetricCard*> cards;
        for (const QString& title : {u"Files"_s, u"Folders"_s, u"INFO"_s, u"WARN"_s, u"FAIL"_s}) {
            cards << build_tiny_metric_card(title, u"0"_s, u"neutral"_s, &host);
            layout->addWidget(cards.back());
        }
        const int height = layout->heightForWidth(width);
        layout->setGeometry(QRect(0, 0, width, height));
        for (qsizetype i = 0; i < cards.size(); ++i) {
            QCOMPARE(cards[i]->x(), xs[i]);
            QCOMPARE(cards[i]->width(), widths[i]);
        }
        // Row two starts one card height plus the spacing of 8 below row one.
        QCOMPARE(cards[3]->y(), cards[0]->height() + 8);
        // QRect::bottom is top + height - 1, so the reported height ends exactly at the last
        // card's lower edge.
        QCOMPARE(height, cards[4]->geometry().bottom() + 1);
    }

    void metric_cards_share_rows_evenly_data() {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("fitting");
        QTest::addColumn<int>("columns");
        // Every row agrees with columns = ceil(cards / ceil(cards / fitting)): e.g. seven where
        // five fit need two rows, hence ceil(7 / 2) = 4. When nothing fits the result is one
        // column, and one card never yields more columns than cards.
        QTest::newRow("six where five fit: three and three") << 6 << 5 << 3;
        QTest::newRow("six where four fit") << 6 << 4 << 3;
        QTest::newRow("six in one row") << 6 << 6 << 6;
        QTest::newRow("six where two fit") << 6 << 2 << 2;
        QTest::newRow("seven where five fit: four and three") << 7 << 5 << 4;
        QTest::newRow("five where three fit") << 5 << 3 << 3;
        QTest::newRow("one") << 1 << 4 << 1;
        QTest::newRow("nothing fits") << 3 << 0 << 1;
    }
    void metric_cards_share_rows_evenly() {
        QFETCH(int, cards);
        QFETCH(int, fitting);
        QFETCH(int, columns);
        QCOMPARE(balanced_columns(cards, fitting), columns);

        // In the layout: six cards where five would fit sit three and three, none alone on a row.
        QWidget host;
        auto* layout = new MetricCardsLayout(100, 1, &host);
        QList<TinyMetricCard*> placed;
        for (int i = 0; i < 6; ++i) {
            placed << build_tiny_metric_card(u"Card"_s, u"0"_s, u"neutral"_s, &host);
            layout->addWidget(placed.back());
        }
        // 5 * 100 + 4 * 8 = 532 plus 50 gives 582, short of the 6 * 100 + 5 * 8 = 640 needed for
        // six.
        const int width = 5 * 100 + 4 * 8 + 50; // room for five, not six
        layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width)));
        QCOMPARE(placed[2]->y(), placed[0]->y());
        QVERIFY(placed[3]->y() > placed[0]->y());
        QCOMPARE(placed[3]->x(), placed[0]->x());
        QCOMPARE(placed[5]->y(), placed[3]->y());
    }

    void metric_cards_line_up_and_never_split_words_or_values() {
        QWidget host;
        auto* layout = new MetricCardsLayout(136, 1, &host);
        const QString long_word = u"Extraordinarilylongheading"_s;
        const QString long_value = u"123456789012345678"_s;
        auto* plain = build_tiny_metric_card(u"Files"_s, u"3"_s, u"neutral"_s, &host);
        auto* wordy = build_tiny_metric_card(u"A "_s + long_word + u" title with more words"_s, u"7"_s,
                                             u"added"_s, &host);
        auto* wide = build_tiny_metric_card(u"Size"_s, long_value, u"neutral"_s, &host);
        auto* hidden = build_tiny_metric_card(u"Hidden"_s, u"0"_s, u"neutral"_s, &host);
        // The hidden card is added second, between visible ones, so the check below proves it
        // leaves no gap.
        for (auto* card : {plain, hidden, wordy, wide}) {
            layout->addWidget(card);
        }
        hidden->hide();
        // Fixed font sizes make the label metrics, and so the compared widths and heights,
        // independent of the platform default font.
        host.setStyleSheet(u"#tinyMetricTitle { font-size: 12px; } #tinyMetricValue { font-size: 20px; }"_s);

        host.resize(900, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Polling until the title has a width waits for the first real layout pass after showing.
        QTRY_VERIFY(plain->title_label()->width() > 0);
        // One common column width, wide enough for the longest word and the whole value.
        QCOMPARE(wordy->width(), plain->width());
        QCOMPARE(wide->width(), plain->width());
        const QFontMetrics title_metrics(wordy->title_label()->font());
        const QFontMetrics value_metrics(wide->value_label()->font());
        // The contents width must hold the longest word and the whole value, so neither is broken
        // across lines.
        QVERIFY(wordy->title_label()->contentsRect().width() >= title_metrics.horizontalAdvance(long_word));
        QVERIFY(wide->value_label()->contentsRect().width() >= value_metrics.horizontalAdvance(long_value));
        // The hidden card takes no slot: the next visible card follows directly.
        QCOMPARE(wordy->x(), plain->width() + 8);
        // The row shares one label height, tall enough for the wrapped title, and one value height.
        QCOMPARE(plain->title_label()->height(), wordy->title_label()->height());
        QCOMPARE(plain->value_label()->height(), wide->value_label()->height());
        // The title gets at least the height its wrapped text needs at its width, and more than
        // one line spacing proves it actually wrapped.
        QVERIFY(wordy->title_label()->height() >=
                wordy->title_label()->heightForWidth(wordy->title_label()->width()));
        QVERIFY(wordy->title_label()->height() > title_metrics.lineSpacing());
        QCOMPARE(plain->height(), wordy->height());
    }

    void metric_cards_minimum_label_lines() {
        QWidget host;
        // With 2 as the second argument the test expects even a one-word title to be given at
        // least two lines of height.
        auto* layout = new MetricCardsLayout(136, 2, &host);
        auto* card = build_tiny_metric_card(u"Files"_s, u"1"_s, u"neutral"_s, &host);
        layout->addWidget(card);
        layout->setGeometry(QRect(0, 0, 400, layout->heightForWidth(400)));
        QVERIFY(card->title_label()->height() >= 2 * QFontMetrics(card->title_label()->font()).lineSpacing());
    }

    void responsive_columns_breakpoints_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<Rects>("expected");
        QTest::addColumn<int>("height");
        // Three items of heights 40, 60, 30 and minimum width 100, spacing 8.
        QTest::newRow("two columns at 2 x 340 + spacing")
            << 688 << Rects{{0, 0, 340, 40}, {348, 0, 340, 60}, {0, 68, 340, 30}} << 98;
        // Stacked, y runs 0, 48, 116, and the total is 116 + 30 = 146.
        QTest::newRow("one pixel less stacks")
            << 687 << Rects{{0, 0, 687, 40}, {0, 48, 687, 60}, {0, 116, 687, 30}} << 146;
        // Below 340 the single column keeps 340 and overflows the 200-pixel area.
        QTest::newRow("below 340 the column stays 340 wide")
            << 200 << Rects{{0, 0, 340, 40}, {0, 48, 340, 60}, {0, 116, 340, 30}} << 146;
        // (1009 - 8) / 2 rounds down to 500, so one pixel at the right stays unused and the second
        // column starts at 508.
        QTest::newRow("wide area splits evenly")
            << 1009 << Rects{{0, 0, 500, 40}, {508, 0, 500, 60}, {0, 68, 500, 30}} << 98;
    }
    void responsive_columns_breakpoints() {
        QFETCH(int, width);
        QFETCH(Rects, expected);
        QFETCH(int, height);
        QWidget host;
        auto* layout = new ResponsiveColumnsLayout(&host);
        QList<QWidget*> items;
        for (int h : {40, 60, 30}) {
            items << new Box({200, h}, {100, 10}, &host);
            layout->addWidget(items.back());
        }
        QCOMPARE(layout->heightForWidth(width), height);
        layout->setGeometry(QRect(0, 0, width, height));
        for (qsizetype i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i]->geometry(), expected[i]);
        }
    }

    void responsive_columns_minimums_and_hidden_items() {
        QWidget host;
        auto* layout = new ResponsiveColumnsLayout(&host);
        auto* a = new Box({200, 40}, {100, 10}, &host);
        auto* wide = new Box({200, 40}, {400, 10}, &host);
        auto* b = new Box({200, 40}, {100, 10}, &host);
        layout->addWidget(a);
        layout->addWidget(wide);
        layout->addWidget(b);
        // The column minimum follows the widest visible minimum, so two columns need 2 * 400 + 8 =
        // 808.
        QCOMPARE(layout->column_minimum(), 400);
        QCOMPARE(layout->column_count_for(807), 1);
        QCOMPARE(layout->column_count_for(808), 2);
        QCOMPARE(layout->minimumSize().width(), 400);

        wide->hide();
        // With the wide box hidden the minimum falls back to the class constant, and 688 again
        // gives two 340 columns.
        QCOMPARE(layout->column_minimum(), ResponsiveColumnsLayout::MINIMUM_COLUMN_WIDTH);
        layout->setGeometry(QRect(0, 0, 688, 40));
        QCOMPARE(b->geometry(), QRect(348, 0, 340, 40));
        b->hide();
        // One visible item never gets two columns.
        QCOMPARE(layout->column_count_for(2000), 1);
        a->hide();
        // With nothing visible the layout reports zero height.
        QCOMPARE(layout->heightForWidth(500), 0);
    }

    void path_row_stacks_below_threshold_data() {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("browse_width");
        QTest::addColumn<int>("threshold");
        // In both wide-button rows the threshold equals 248 plus the button width (348, 548),
        // above the 320 compact and 480 full values seen with the narrower buttons.
        QTest::newRow("compact, wide button raises the threshold") << true << 100 << 348;
        QTest::newRow("compact, narrow button") << true << 60 << 320;
        QTest::newRow("full") << false << 100 << 480;
        QTest::newRow("full, very wide button") << false << 300 << 548;
    }
    void path_row_stacks_below_threshold() {
        QFETCH(bool, compact);
        QFETCH(int, browse_width);
        QFETCH(int, threshold);
        auto* field = new Box({200, 28}, {50, 28});
        auto* browse = new Box({browse_width, 30}, {40, 30});
        PathInputRow row(field, browse);
        row.set_compact_browse(compact);
        QCOMPARE(row.stacking_threshold(), threshold);
        QVERIFY(row.hasHeightForWidth());

        // At exactly the threshold the row stays side by side.
        row.layout()->setGeometry(QRect(0, 0, threshold, 30));
        QVERIFY(!row.is_stacked());
        QCOMPARE(row.heightForWidth(threshold), 30);
        // The browse button is right-aligned and the field fills the rest minus the 8 gap; the
        // 28-high field is centred in the 30-high row, hence y = 1.
        QCOMPARE(browse->geometry(), QRect(threshold - browse_width, 0, browse_width, 30));
        QCOMPARE(field->geometry(), QRect(0, 1, threshold - browse_width - 8, 28));

        // One pixel less stacks: the field spans the full width on top and the button starts at 28
        // + 8 = 36, giving 66 in total.
        row.layout()->setGeometry(QRect(0, 0, threshold - 1, 66));
        QVERIFY(row.is_stacked());
        QCOMPARE(row.heightForWidth(threshold - 1), 28 + 8 + 30);
        QCOMPARE(field->geometry(), QRect(0, 0, threshold - 1, 28));
        QCOMPARE(browse->geometry(), QRect(0, 36, threshold - 1, 30));
    }

    // Checks that an enclosing QVBoxLayout honours the row's heightForWidth: 300 is below the 348
    // threshold for a compact 100-wide button, 600 is above it.
    void path_row_in_a_column_gets_its_stacked_height() {
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* row = new PathInputRow(new Box({200, 28}, {50, 28}), new Box({100, 30}, {40, 30}));
        row->set_compact_browse(true);
        column->addWidget(row);
        column->addStretch(1);
        page.resize(300, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(row->is_stacked());
        QCOMPARE(row->height(), 66);
        page.resize(600, 400);
        QTRY_VERIFY(!row->is_stacked());
        QCOMPARE(row->height(), 30);
    }

    void compare_tabs_follow_the_current_page() {
        CompareModeTabs tabs;
        auto* tall = new QWidget;
        auto* tall_layout = new QVBoxLayout(tall);
        auto* text = new QLabel(
            QString(u"Words that wrap onto several lines when the tabs get narrow. "_s).repeated(6));
        text->setWordWrap(true);
        tall_layout->addWidget(text);
        tall_layout->addWidget(new Box({100, 120}, {50, 120}));
        auto* short_page = new QWidget;
        auto* short_layout = new QVBoxLayout(short_page);
        short_layout->addWidget(new Box({100, 40}, {50, 40}));
        tabs.addTab(tall, u"Saved Versions"_s);
        tabs.addTab(short_page, u"Live Folders"_s);
        QCOMPARE(tabs.objectName(), u"compareModeTabs"_s);

        tabs.resize(600, 100);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        // The expected height is the current page's height for the tab width minus 4 (or its
        // minimum size hint if larger), plus the tab bar's hint height and 6.
        const auto expected = [&tabs](QWidget* page) {
            return std::max(page->layout()->totalHeightForWidth(tabs.width() - 4),
                            page->minimumSizeHint().height()) +
                   tabs.tabBar()->sizeHint().height() + 6;
        };
        QTRY_COMPARE(tabs.height(), expected(tall));
        // Equal minimum and maximum show the tabs pin a fixed height rather than leaving it to the
        // parent.
        QCOMPARE(tabs.minimumHeight(), tabs.maximumHeight());
        QVERIFY(text->height() >= text->heightForWidth(tabs.width() - 24));
        const int wide_height = tabs.height();

        // Switching to the short page must shrink the widget, so only the current page's height
        // counts.
        tabs.setCurrentIndex(1);
        QTRY_COMPARE(tabs.height(), expected(short_page));
        QVERIFY(tabs.height() < wide_height);

        tabs.setCurrentIndex(0);
        // Narrowing to 260 makes the long label wrap onto more lines, so the tall page needs more
        // height than at 600.
        tabs.resize(260, tabs.height());
        QTRY_COMPARE(tabs.height(), expected(tall));
        QVERIFY(tabs.height() > wide_height);
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestLayouts)
#include "test_layouts.moc"
