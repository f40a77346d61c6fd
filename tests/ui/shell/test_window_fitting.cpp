/*
 * Tests the helpers that fit windows, dialogs and header text to the available screen, together
 * with scroll-area setup and the dispatcher that orders resize work. The pure calculations are
 * driven by data tables whose rows are worked examples, while the widget-level wrappers are
 * checked against the screen the test actually runs on. The wrappers are also called with nullptr
 * to show they return without acting. The dispatcher test checks that immediate work runs on every
 * dispatch while deferred and last work run once per event-loop turn in a fixed order.
 */
#include "ui/shell/header_fit.h"
#include "ui/shell/resize_dispatch.h"
#include "ui/shell/screen_fit.h"
#include "ui/widgets/workflow_scroll.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace norvale;

using OptionalSize = std::optional<QSize>;
// Registers the optional size with the meta-type system so it can be a test data column; an empty
// value stands for no known screen.
Q_DECLARE_METATYPE(OptionalSize)
using OptionalPoint = std::optional<QPoint>;
// Same registration for the optional window position; an empty value means the window has no place
// yet and gets centred.
Q_DECLARE_METATYPE(OptionalPoint)

namespace {

// Adds a two-row table to the parent's layout, which must already exist because layout() is used
// without a check; the object name selects which column set configure_workflow_scroll applies.
QTableWidget* add_table(QWidget* parent, const QString& name, int columns) {
    auto* table = new QTableWidget(2, columns, parent);
    table->setObjectName(name);
    parent->layout()->addWidget(table);
    return table;
}

} // namespace

class TestWindowFitting final : public QObject {
    Q_OBJECT

private slots:
    // The rows imply a margin of 80 px across and 100 px down: the margins-exactly row fits 1080 x
    // 700 in 1160 x 800 unchanged, and one pixel less on each side costs one pixel of size.
    // Laptop: width stays 1000 since 1366 - 80 = 1286 is larger, and height becomes 728 - 100 =
    // 628. The tiny screen would give 220 x 100, raised to a 320 x 240 floor, and the minimum is
    // lowered to match so it never exceeds the size.
    void fitted_sizes_data() {
        QTest::addColumn<QSize>("preferred");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<OptionalSize>("available");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("fitted_minimum");
        QTest::newRow("laptop") << QSize(1000, 740) << QSize(680, 480) << OptionalSize(QSize(1366, 728))
                                << QSize(1000, 628) << QSize(680, 480);
        QTest::newRow("tiny screen keeps a usable floor")
            << QSize(1000, 740) << QSize(680, 480) << OptionalSize(QSize(300, 200)) << QSize(320, 240)
            << QSize(320, 240);
        QTest::newRow("large screen changes nothing")
            << QSize(760, 660) << QSize(540, 420) << OptionalSize(QSize(2560, 1400)) << QSize(760, 660)
            << QSize(540, 420);
        QTest::newRow("no screen") << QSize(1080, 700) << QSize(520, 460) << OptionalSize()
                                   << QSize(1080, 700) << QSize(520, 460);
        QTest::newRow("margins exactly")
            << QSize(1080, 700) << QSize(520, 460) << OptionalSize(QSize(1160, 800)) << QSize(1080, 700)
            << QSize(520, 460);
        QTest::newRow("one pixel short")
            << QSize(1080, 700) << QSize(520, 460) << OptionalSize(QSize(1159, 799)) << QSize(1079, 699)
            << QSize(520, 460);
    }
    void fitted_sizes() {
        QFETCH(QSize, preferred);
        QFETCH(QSize, minimum);
        QFETCH(OptionalSize, available);
        QFETCH(QSize, size);
        QFETCH(QSize, fitted_minimum);
        // available is empty in the no-screen row, which leaves both sizes as given.
        const FittedSize fitted = fit_size_to_available(preferred, minimum, available);
        QCOMPARE(fitted.size, size);
        QCOMPARE(fitted.minimum, fitted_minimum);
    }

    // available_size_for returns nothing without a widget and the primary screen's available size
    // with one; fit_to_available_screen applies the shrunken size to the dialog and returns it.
    void dialog_fits_the_real_screen() {
        QVERIFY(!available_size_for(nullptr).has_value());
        QDialog dialog;
        const OptionalSize available = available_size_for(&dialog);
        QVERIFY(available.has_value());
        QCOMPARE(*available, QGuiApplication::primaryScreen()->availableGeometry().size());

        // Asks for more than any test screen offers, so the fit must shrink it.
        const QSize applied = fit_to_available_screen(&dialog, 5000, 4000, 680, 480);
        QCOMPARE(dialog.size(), applied);
        // The expected size repeats the margin and 320 x 240 floor rule from the table above,
        // computed from the real screen.
        QCOMPARE(applied, QSize(std::max(320, available->width() - WIDTH_MARGIN),
                                std::max(240, available->height() - HEIGHT_MARGIN)));
        QVERIFY(dialog.minimumWidth() <= applied.width());
        QVERIFY(dialog.minimumHeight() <= applied.height());
        // With no widget the requested size comes back untouched.
        QCOMPARE(fit_to_available_screen(nullptr, 500, 400, 300, 200), QSize(500, 400));
    }

    // Rows are worked examples with a fixed 800 x 520 minimum. Laptop: the 8, 32, 8, 8 frame adds
    // 16 x 40, so the client height shrinks to 728 - 40 = 688 and the 1296 px frame is centred at
    // (1366 - 1296) / 2 = 35. Moved back inside: a 1296 x 940 frame at (1000, 600) is pulled to
    // 1920 - 1296 = 624 and 1040 - 940 = 100. On an 800 x 600 screen the client is 784 x 560, so
    // the minimum width drops to 784 while 520 still fits.
    void window_frames_fit_data() {
        QTest::addColumn<QSize>("preferred");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<OptionalPoint>("position");
        QTest::addColumn<QRect>("placed");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        // A 1366 x 768 laptop with a 40 px task bar: the frame, not only the client area, fits.
        QTest::newRow("laptop, centred")
            << QSize(1280, 900) << QMargins(8, 32, 8, 8) << QRect(0, 0, 1366, 728) << OptionalPoint()
            << QRect(35, 0, 1296, 728) << QSize(1280, 688) << QSize(800, 520);
        // A 1, 30, 1, 1 frame leaves 728 - 31 = 697 px of client height, and the 1282 px frame
        // centres at x = 42; the frame starts at the available area's top, y = 40.
        QTest::newRow("task bar on top")
            << QSize(1280, 900) << QMargins(1, 30, 1, 1) << QRect(0, 40, 1366, 728) << OptionalPoint()
            << QRect(42, 40, 1282, 728) << QSize(1280, 697) << QSize(800, 520);
        QTest::newRow("room to spare keeps the place")
            << QSize(1280, 900) << QMargins(8, 32, 8, 8) << QRect(0, 0, 2560, 1400)
            << OptionalPoint(QPoint(100, 50)) << QRect(100, 50, 1296, 940) << QSize(1280, 900)
            << QSize(800, 520);
        QTest::newRow("moved back inside")
            << QSize(1280, 900) << QMargins(8, 32, 8, 8) << QRect(0, 0, 1920, 1040)
            << OptionalPoint(QPoint(1000, 600)) << QRect(624, 100, 1296, 940) << QSize(1280, 900)
            << QSize(800, 520);
        QTest::newRow("screen below the minimum")
            << QSize(1280, 900) << QMargins(8, 32, 8, 8) << QRect(0, 0, 800, 600) << OptionalPoint()
            << QRect(0, 0, 800, 600) << QSize(784, 560) << QSize(784, 520);
    }
    void window_frames_fit() {
        QFETCH(QSize, preferred);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(OptionalPoint, position);
        QFETCH(QRect, placed);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        const WindowFit fit = fit_window_to_available(preferred, QSize(800, 520), frame, available, position);
        QCOMPARE(fit.frame, placed);
        QCOMPARE(fit.size, size);
        QCOMPARE(fit.minimum, minimum);
        // Whatever the row, the placed frame lies inside the available area and equals the client
        // size plus the frame margins.
        QVERIFY(available.contains(fit.frame));
        QCOMPARE(fit.frame.size(),
                 fit.size + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    }

    // Before showing, no frame margins are reported, so the fit subtracts ESTIMATED_WINDOW_FRAME
    // from the available size; after showing it uses the reported frame.
    void shown_window_frame_fits_the_screen() {
        QWidget window;
        QVERIFY(!reported_frame_margins(&window).has_value());
        const QRect available = window.screen()->availableGeometry();
        // Before the window is shown its frame is estimated.
        const QSize estimated = fit_window_frame_to_screen(&window, QSize(5000, 4000), QSize(300, 200));
        QCOMPARE(estimated,
                 available.size() - QSize(ESTIMATED_WINDOW_FRAME.left() + ESTIMATED_WINDOW_FRAME.right(),
                                          ESTIMATED_WINDOW_FRAME.top() + ESTIMATED_WINDOW_FRAME.bottom()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Once shown, the real frame counts, and the whole window lies inside the available area.
        fit_window_frame_to_screen(&window, QSize(5000, 4000), QSize(300, 200));
        QTRY_VERIFY(available.contains(window.frameGeometry()));
        // Only when the platform reports real margins can the frame be expected to fill the
        // available area exactly, since 5000 x 4000 exceeds it in both directions.
        if (const std::optional<QMargins> frame = reported_frame_margins(&window)) {
            QCOMPARE(window.frameGeometry().size(), available.size());
        }
    }

    // Boundary widths: below 700 the divider and description are hidden, from 700 the short text
    // shows, and from 940 the long one.
    void header_description_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("full");
        QTest::newRow("699") << 699 << false << false;
        QTest::newRow("700") << 700 << true << false;
        QTest::newRow("939") << 939 << true << false;
        QTest::newRow("940") << 940 << true << true;
    }
    void header_description() {
        QFETCH(int, width);
        QFETCH(bool, shown);
        QFETCH(bool, full);
#ifdef Q_OS_WIN
        const QString long_text = u"Windows desktop file checking and verification."_s;
        const QString short_text = u"Windows desktop file checking."_s;
#else
        const QString long_text = u"Desktop file checking and verification."_s;
        const QString short_text = u"Desktop file checking."_s;
#endif
        QWidget header;
        auto* divider = new QWidget(&header);
        auto* description = new QLabel(u"initial"_s, &header);
        fit_application_header_description(width, divider, description);
        QCOMPARE(divider->isHidden(), !shown);
        QCOMPARE(description->isHidden(), !shown);
        if (shown) {
            QCOMPARE(description->text(), full ? long_text : short_text);
        }
        // header_description_for_width makes the same decision without widgets: it has a value
        // exactly when the description is shown.
        QCOMPARE(header_description_for_width(width).has_value(), shown);
        // Before the header exists nothing happens.
        fit_application_header_description(width, nullptr, nullptr);
    }

    // Builds a scroll area with deliberately different settings and a mix of labels, a path field
    // and named tables, then checks what configure_workflow_scroll changes: scroll bars as needed,
    // top-left alignment, tab focus, word wrap for plain labels, and column layouts chosen by
    // table object name.
    void workflow_scroll_configuration() {
        QScrollArea scroll;
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* path = new QLineEdit;
        path->setObjectName(u"pathInput"_s);
        path->setToolTip(u"Choose the package folder."_s);
        layout->addWidget(path);
        auto* plain = new QLabel(u"Long explanatory text"_s);
        auto* value = new QLabel(u"12"_s);
        value->setObjectName(u"tinyMetricValue"_s);
        value->setWordWrap(true);
        auto* intrinsic = new QLabel(u"Keep me"_s);
        intrinsic->setProperty("keepIntrinsicWidth", true);
        auto* profile_name = new QLabel(u"Profile"_s);
        profile_name->setObjectName(u"checkProfileNameLabel"_s);
        for (QLabel* label : {plain, value, intrinsic, profile_name}) {
            layout->addWidget(label);
        }
        auto* check_table = add_table(content, u"checkResultsTable"_s, 4);
        auto* verify_table = add_table(content, u"verifyResultsTable"_s, 3);
        auto* other_table = add_table(content, u"compareResultsTable"_s, 3);
        auto* narrow_table = add_table(content, u"verifyResultsTable"_s, 1);
        scroll.setWidget(content);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setAlignment(Qt::AlignCenter);
        scroll.setFocusPolicy(Qt::NoFocus);

        configure_workflow_scroll(&scroll);
        // A null scroll area is ignored.
        configure_workflow_scroll(nullptr);

        QCOMPARE(scroll.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(scroll.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(scroll.alignment(), Qt::AlignLeft | Qt::AlignTop);
        QVERIFY(scroll.focusPolicy() & Qt::TabFocus);

        QCOMPARE(path->toolTip(), u"Choose the package folder."_s);
        path->setText(u"/data/delivery 7"_s);
        // The field's text is put above its help text in the tooltip and tracks later edits;
        // clearing the text restores the help text alone.
        QCOMPARE(path->toolTip(), u"/data/delivery 7\nChoose the package folder."_s);
        path->clear();
        QCOMPARE(path->toolTip(), u"Choose the package folder."_s);
        // A second run must not stack the path into the help text.
        path->setText(u"/x"_s);
        // Reconfiguring keeps the original help text rather than the tooltip that already holds a
        // path.
        configure_workflow_scroll(&scroll);
        QCOMPARE(path->toolTip(), u"/x\nChoose the package folder."_s);

        // Plain labels wrap and ignore their width hint so long text cannot widen the page; the
        // metric value, labels marked keepIntrinsicWidth and the profile name label stay
        // unwrapped.
        QVERIFY(plain->wordWrap());
        QCOMPARE(plain->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        QVERIFY(!value->wordWrap());
        QVERIFY(!intrinsic->wordWrap());
        QCOMPARE(intrinsic->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QVERIFY(!profile_name->wordWrap());

        // narrow_table is left out here; only its single column's resize mode is checked below.
        for (QTableWidget* table : {check_table, verify_table, other_table}) {
            QCOMPARE(table->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
            QCOMPARE(table->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
        }
        // Check tables get an 82 px minimum section, sizes 82, 210 and 250 for the first three
        // columns, and a stretching last column.
        QHeaderView* check = check_table->horizontalHeader();
        QCOMPARE(check->minimumSectionSize(), 82);
        QCOMPARE(check->sectionSize(0), 82);
        QCOMPARE(check->sectionSize(1), 210);
        QCOMPARE(check->sectionSize(2), 250);
        QCOMPARE(check->sectionResizeMode(1), QHeaderView::Interactive);
        QCOMPARE(check->sectionResizeMode(3), QHeaderView::Stretch);
        QHeaderView* verify = verify_table->horizontalHeader();
        QCOMPARE(verify->sectionResizeMode(0), QHeaderView::ResizeToContents);
        QCOMPARE(verify->sectionResizeMode(1), QHeaderView::Interactive);
        QCOMPARE(verify->sectionSize(1), 180);
        QCOMPARE(verify->sectionResizeMode(2), QHeaderView::Stretch);
        // The one-column Verify table shares the object name, and its first section is sized to
        // contents.
        QCOMPARE(narrow_table->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
        // A table with any other name gets 260 px for its second and third columns.
        QHeaderView* other = other_table->horizontalHeader();
        QCOMPARE(other->sectionResizeMode(1), QHeaderView::Interactive);
        QCOMPARE(other->sectionSize(1), 260);
        QCOMPARE(other->sectionSize(2), 260);
    }

    // reset_horizontal_scroll accepts either a page containing scroll areas or a scroll area
    // itself; the 2000 px wide content in a 300 px page makes a nonzero position possible.
    void horizontal_scroll_resets() {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* scroll = new QScrollArea;
        auto* wide = new QWidget;
        wide->setMinimumSize(2000, 50);
        scroll->setWidget(wide);
        layout->addWidget(scroll);
        page.resize(300, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        scroll->horizontalScrollBar()->setValue(400);
        QCOMPARE(scroll->horizontalScrollBar()->value(), 400);
        reset_horizontal_scroll(&page);
        QCOMPARE(scroll->horizontalScrollBar()->value(), 0);
        scroll->horizontalScrollBar()->setValue(250);
        reset_horizontal_scroll(scroll);
        QCOMPARE(scroll->horizontalScrollBar()->value(), 0);
        reset_horizontal_scroll(nullptr);

        // Taller content adds a vertical range, so scroll_to_top can be seen to move only the
        // vertical bar.
        wide->setMinimumSize(2000, 900);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(300);
        scroll->horizontalScrollBar()->setValue(250);
        scroll_to_top(&page);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QCOMPARE(scroll->horizontalScrollBar()->value(), 250); // only the vertical position moves
        scroll_to_top(nullptr);
    }

    // Immediate callbacks run synchronously on every dispatch in the order added; deferred and
    // last callbacks are gathered into one later run, deferred ones in the order added and last
    // ones after them, however many dispatches came before.
    void resize_fits_run_in_order_once_per_turn() {
        ResizeFitDispatcher dispatcher;
        QStringList ran;
        dispatcher.add_last([&ran] { ran << u"header"_s; });
        dispatcher.add_deferred([&ran] { ran << u"scroll reset"_s; });
        dispatcher.add_immediate([&ran] { ran << u"verify"_s; });
        dispatcher.add_deferred([&ran] { ran << u"profiles"_s; });
        dispatcher.add_immediate([&ran] { ran << u"compare"_s; });

        dispatcher.dispatch();
        dispatcher.dispatch();
        // Two dispatches ran the immediate pair twice while the deferred work still waits.
        QCOMPARE(ran, (QStringList{u"verify"_s, u"compare"_s, u"verify"_s, u"compare"_s}));
        // pending stays true until the event loop runs the queued work.
        QVERIFY(dispatcher.pending());
        QTRY_VERIFY(!dispatcher.pending());
        QCOMPARE(ran, (QStringList{u"verify"_s, u"compare"_s, u"verify"_s, u"compare"_s, u"scroll reset"_s,
                                   u"profiles"_s, u"header"_s}));
        ran.clear();
        dispatcher.dispatch();
        // A fresh dispatch after the queue has run schedules everything again: 2 immediate plus 2
        // deferred plus 1 last makes 5.
        QTRY_COMPARE(ran.size(), 5);
    }
};

// QTEST_MAIN builds the application object and runs every test slot.
QTEST_MAIN(TestWindowFitting)
#include "test_window_fitting.moc"
