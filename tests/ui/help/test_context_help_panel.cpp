/*
 * Checks the context help panel: a checkable secondary-role button above a word-wrapped,
 * selectable help label that starts hidden and whose text comes from build_help_text for the given
 * topic ids. Clicking the button toggles the label and swaps the caption to the hide text while
 * open. set_button_text changes only the caption shown while closed. An unknown topic id makes
 * construction throw UnknownHelpTopicError.
 */
#include "ui/help/context_help_panel.h"
#include "workflows/help_topics.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace norvale;

class TestContextHelpPanel final : public QObject {
    Q_OBJECT

private slots:
    void panel_is_a_button_over_hidden_help() {
        QWidget page;
        ContextHelpPanel* panel =
            build_context_help_panel(VERIFY_PAGE_HELP_TOPIC_IDS, u"What does this mean?"_s, &page);
        QCOMPARE(panel->objectName(), u"contextHelpPanel"_s);
        QCOMPARE(panel->layout()->spacing(), 6);
        QCOMPARE(panel->layout()->contentsMargins(), QMargins());
        QPushButton* button = panel->button();
        QCOMPARE(button->objectName(), u"contextHelpButton"_s);
        QCOMPARE(button->text(), u"What does this mean?"_s);
        QCOMPARE(button->accessibleName(), u"What does this mean?"_s);
        QCOMPARE(button->property("role").toString(), u"secondary"_s);
        QVERIFY(button->isCheckable());
        QCOMPARE(panel->layout()->itemAt(0)->alignment(), Qt::AlignLeft);
        QLabel* label = panel->label();
        QCOMPARE(label->objectName(), u"helperText"_s);
        QVERIFY(label->wordWrap());
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        // The label must equal build_help_text with its flag set, which for these topics includes
        // a technical note, as the next check shows.
        QCOMPARE(label->text(), build_help_text(VERIFY_PAGE_HELP_TOPIC_IDS, true));
        QVERIFY(label->text().contains(u"Technical note:"_s));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Visibility is checked after the page is exposed, because any widget of an unshown page
        // reports not visible anyway.
        QVERIFY(!label->isVisible());
    }

    void button_shows_and_hides_the_help() {
        QWidget page;
        ContextHelpPanel* panel =
            build_context_help_panel(COMPARE_PAGE_HELP_TOPIC_IDS, u"What does this mean?"_s, &page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(panel->button(), Qt::LeftButton);
        QVERIFY(panel->label()->isVisible());
        QCOMPARE(panel->button()->text(), HIDE_HELP_TEXT);
        // A page that shortens the closed text on a narrow window keeps "Hide help" while open.
        panel->set_button_text(u"Help"_s);
        QCOMPARE(panel->button()->text(), u"Hide help"_s);
        QTest::mouseClick(panel->button(), Qt::LeftButton);
        QVERIFY(!panel->label()->isVisible());
        // The caption set while the panel was open is applied once it closes.
        QCOMPARE(panel->button()->text(), u"Help"_s);
        panel->set_button_text(u"What does this mean?"_s);
        QCOMPARE(panel->button()->text(), u"What does this mean?"_s);
    }

    void unknown_topic_is_refused() {
        QVERIFY_THROWS_EXCEPTION(UnknownHelpTopicError, ContextHelpPanel({u"check.nope"_s}, u"Help"_s));
    }
};

QTEST_MAIN(TestContextHelpPanel)
#include "test_context_help_panel.moc"
