/*
 * Exercises the action dialog widget and the widget-based dialog responder under Qt Test. Most
 * cases build from one shared request with a danger, a primary and a secondary action. They check
 * the built widgets and their object names, and the action key reported when a button or Escape
 * ends the dialog. They also cover the scrollable read-only body variant, the preference check box
 * that can refuse a change, the opening size derived from the screen's available area, the painted
 * button colours and the generated style sheet. The last two cases cover the responder's
 * non-blocking and blocking calls. Dialogs the responder creates are never held by the test, so
 * open_dialogs() finds them among the visible top-level widgets.
 */
#include "ui/help/action_dialog.h"
#include "ui/shell/dialog_responder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace norvale;

namespace {

// The body holds a blank line, HTML-like markup and an ampersand, so the escaping check has
// something to escape. The three actions keep this order, and their keys are what
// selected_action() is expected to report.
ActionDialogRequest question() {
    ActionDialogRequest request;
    request.title = u"Clear Recent Activity"_s;
    request.heading = u"Clear Recent Activity"_s;
    request.body = u"Clear recent package history?\n\nLine <b>two</b> & more"_s;
    request.actions = {{u"clear"_s, u"Clear Activity"_s, ActionRole::Danger},
                       {u"keep"_s, u"Keep"_s, ActionRole::Primary},
                       {u"later"_s, u"Later"_s, ActionRole::Secondary}};
    return request;
}

// Captions are collected in button order, so comparing the lists also checks the order of the
// buttons.
QStringList texts(const QList<QPushButton*>& buttons) {
    QStringList result;
    for (const QPushButton* button : buttons) {
        result << button->text();
    }
    return result;
}

// Only visible action dialogs are kept; hidden ones not yet deleted are skipped, so a count of
// zero means every dialog has closed.
QList<TolvernActionDialog*> open_dialogs() {
    QList<TolvernActionDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<TolvernActionDialog*>(widget); dialog && dialog->isVisible()) {
            dialogs << dialog;
        }
    }
    return dialogs;
}

} // namespace

// Each slot builds its own dialog on the stack, so only dialogs made by the responder can outlive
// a slot.
class TestActionDialog final : public QObject {
    Q_OBJECT

private slots:
    // The close button is appended after the three request actions, giving four buttons, and it is
    // the default button rather than the danger action. A request without a scrollable body gets a
    // label and no editor, and no preference means no check box.
    void builds_heading_body_and_buttons() {
        TolvernActionDialog dialog(question());
        QCOMPARE(dialog.windowTitle(), u"Clear Recent Activity"_s);
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.heading_label()->objectName(), u"dialogHeading"_s);
        QVERIFY(dialog.heading_label()->wordWrap());
        QCOMPARE(dialog.heading_label()->text(), u"Clear Recent Activity"_s);
        QVERIFY(!dialog.body_editor());
        QLabel* body = dialog.body_label();
        QCOMPARE(body->objectName(), u"dialogBodyLabel"_s);
        QVERIFY(body->wordWrap());
        QVERIFY(body->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(dialog.body_scroll()->objectName(), u"dialogBodyScroll"_s);
        QCOMPARE(dialog.body_scroll()->frameShape(), QFrame::NoFrame);
        QVERIFY(dialog.body_scroll()->isAncestorOf(body));
        // Markup in the body is shown as text.
        QVERIFY(body->text().contains(u"&lt;b&gt;two&lt;/b&gt; &amp; more"_s));
        QVERIFY(!dialog.preference_box());

        // The extra parentheses keep the commas of the braced list from splitting the QCOMPARE
        // macro arguments.
        QCOMPARE(texts(dialog.buttons()),
                 (QStringList{u"Clear Activity"_s, u"Keep"_s, u"Later"_s, u"Close"_s}));
        QStringList roles;
        for (const QPushButton* button : dialog.buttons()) {
            // Roles are read back from the dynamic "role" property as lowercase strings; the
            // appended close button is secondary.
            roles << button->property("role").toString();
        }
        QCOMPARE(roles, (QStringList{u"danger"_s, u"primary"_s, u"secondary"_s, u"secondary"_s}));
        QVERIFY(dialog.close_button()->isDefault());
        const QMargins margins = dialog.layout()->contentsMargins();
        QCOMPARE(margins, QMargins(16, 14, 16, 14));
        QCOMPARE(dialog.layout()->spacing(), 10);
    }

    // Each way of ending the dialog is paired with the key it should report. Any request action
    // accepts the dialog, while the close button and Escape reject it and leave no key.
    void reports_the_pressed_action_data() {
        QTest::addColumn<int>("button"); // index into buttons(), -1 for Escape
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("result");
        QTest::newRow("danger action") << 0 << u"clear"_s << int(QDialog::Accepted);
        QTest::newRow("third action") << 2 << u"later"_s << int(QDialog::Accepted);
        QTest::newRow("close button") << 3 << QString() << int(QDialog::Rejected);
        QTest::newRow("escape") << -1 << QString() << int(QDialog::Rejected);
    }
    void reports_the_pressed_action() {
        QFETCH(int, button);
        QFETCH(QString, selected);
        QFETCH(int, result);
        TolvernActionDialog dialog(question());
        // The spy is attached before open(), which returns at once, unlike exec(), so the test can
        // click and then count the single finished() emission.
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        // Waiting for exposure makes sure the key and mouse events reach a mapped window.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (button < 0) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            QTest::mouseClick(dialog.buttons().at(button), Qt::LeftButton);
        }
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), result);
        // A null QString in the data stands for no selection and is turned into std::nullopt
        // before comparing with the optional the dialog reports.
        QCOMPARE(dialog.selected_action(), selected.isNull() ? std::nullopt : std::optional(selected));
        QVERIFY(!dialog.isVisible());
    }

    void scrollable_body_is_a_read_only_text_box() {
        // The trailing true selects the scrollable body, which swaps the label for a read-only
        // plain-text editor. The information request has no actions, so only Close is left.
        ActionDialogRequest request =
            information_request(u"Starter Template: A"_s, u"A"_s, u"line 1\nline 2"_s, true);
        TolvernActionDialog dialog(request);
        QVERIFY(!dialog.body_label());
        QPlainTextEdit* editor = dialog.body_editor();
        QCOMPARE(editor->objectName(), u"dialogBodyEditor"_s);
        QVERIFY(editor->isReadOnly());
        QCOMPARE(editor->toPlainText(), u"line 1\nline 2"_s);
        QVERIFY(editor->minimumHeight() >= 320);
        QCOMPARE(texts(dialog.buttons()), QStringList{u"Close"_s});
    }

    void preference_box_springs_back_when_not_stored() {
        // calls records each value passed to on_change, and accept is what the callback returns,
        // deciding whether the new state is kept.
        QList<bool> calls;
        bool accept = false;
        ActionDialogRequest request = question();
        request.preference = DialogPreference{u"Show guidance text"_s, true, [&](bool checked) {
                                                  calls << checked;
                                                  return accept;
                                              }};
        TolvernActionDialog dialog(request);
        QCheckBox* box = dialog.preference_box();
        QVERIFY(box);
        QCOMPARE(box->accessibleName(), u"Show guidance text"_s);
        QVERIFY(box->isChecked());
        QSignalSpy toggled(box, &QCheckBox::toggled);
        // First click while accept is false: the callback sees false, and the box returns to
        // checked. toggled is expected to fire only once, so the restore must not emit it again.
        box->click();
        QCOMPARE(calls, QList<bool>{false});
        QVERIFY(box->isChecked()); // back, and without a second change call
        QCOMPARE(toggled.count(), 1);
        // Second click, now accepted: the box is still checked, so the callback again gets false,
        // and this time the box stays unchecked.
        accept = true;
        box->click();
        QCOMPARE(calls, (QList<bool>{false, false}));
        QVERIFY(!box->isChecked());
    }

    // An invalid available size stands for no known screen. In the last row the expected size is
    // larger than the 300 by 200 screen, so a minimum size wins over fitting the screen.
    void opening_size_fits_the_screen_data() {
        QTest::addColumn<bool>("scrollable");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("no screen") << false << QSize() << QSize(640, 360);
        QTest::newRow("laptop") << false << QSize(1366, 728) << QSize(640, 360);
        QTest::newRow("laptop, scrollable") << true << QSize(1366, 728) << QSize(760, 520);
        QTest::newRow("small, scrollable") << true << QSize(800, 600) << QSize(720, 500);
        QTest::newRow("narrow") << false << QSize(500, 430) << QSize(420, 330);
        QTest::newRow("tiny keeps the floor") << true << QSize(300, 200) << QSize(360, 280);
    }
    void opening_size_fits_the_screen() {
        QFETCH(bool, scrollable);
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        // An invalid QSize is passed as std::nullopt, the no-screen case.
        QCOMPARE(
            action_dialog_size(scrollable, available.isValid() ? std::optional(available) : std::nullopt),
            expected);
    }

    // The dialog is rendered into an image and a pixel six points in from each button's left edge,
    // at half height, is sampled. Each role has a fixed fill, and the dialog corner shows the
    // theme background.
    void buttons_are_drawn_in_their_role_colours() {
        TolvernActionDialog dialog(question());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage shot = dialog.grab().toImage();
        const auto fill_of = [&](const QPushButton* button) {
            const QPoint inside = button->mapTo(&dialog, QPoint(6, button->height() / 2));
            // The logical point is scaled by the image's device pixel ratio, because the grabbed
            // image is in device pixels while mapTo works in logical ones.
            return shot.pixelColor(inside * shot.devicePixelRatio()).name();
        };
        QCOMPARE(fill_of(dialog.buttons().at(0)), u"#3a232c"_s); // danger
        QCOMPARE(fill_of(dialog.buttons().at(1)), u"#1687ff"_s); // primary
        QCOMPARE(fill_of(dialog.buttons().at(3)), u"#13283e"_s); // close, secondary
        // The theme colour is lowercased because QColor::name() returns lowercase hex.
        QCOMPARE(shot.pixelColor(2, 2).name(), THEME.app_background.toLower());
        QVERIFY(dialog.buttons().at(3)->height() >= 38);
    }

    void style_sheet_takes_the_theme_tokens() {
        // A default theme with three tokens overridden shows that those exact values are
        // substituted into the sheet.
        TolvernTheme theme;
        theme.app_background = u"#010203"_s;
        theme.secondary_text = u"#040506"_s;
        theme.body_size = 17;
        const QString sheet = action_dialog_stylesheet(theme);
        QVERIFY(sheet.contains(u"QDialog { background: #010203; }"_s));
        QVERIFY(sheet.contains(u"color: #040506; font-size: 17px;"_s));
        QVERIFY(sheet.contains(style_font_families(theme)));
    }

    void widget_responder_opens_without_waiting() {
        // The responder creates real dialogs, so the test reaches them only through
        // open_dialogs().
        WidgetDialogResponder responder;
        QWidget parent;
        parent.show();
        std::optional<std::optional<QString>> answer;
        // The answer is a doubly wrapped optional: an empty outer value means the callback has not
        // run, and an empty inner value would mean no action was chosen.
        responder.open_action(&parent, question(), [&](std::optional<QString> key) { answer = key; });
        // open_action came back while the dialog is still up.
        QCOMPARE(open_dialogs().size(), 1);
        QVERIFY(!answer);
        // Index 1 is the primary "keep" action.
        QTest::mouseClick(open_dialogs().first()->buttons().at(1), Qt::LeftButton);
        QCOMPARE(answer, std::optional(std::optional(u"keep"_s)));

        responder.show_information(&parent,
                                   information_request(u"Settings Updated"_s, u"Settings Updated"_s,
                                                       u"Getting Started will appear on next launch."_s));
        QCOMPARE(open_dialogs().size(), 1);
        TolvernActionDialog* info = open_dialogs().first();
        QCOMPARE(texts(info->buttons()), QStringList{u"Close"_s});
        // QPointer clears itself when the dialog is destroyed, and QTRY_VERIFY keeps the event
        // loop running until it does, since the deletion may come after the click returns.
        QPointer<TolvernActionDialog> watched = info;
        QTest::mouseClick(info->close_button(), Qt::LeftButton);
        QTRY_VERIFY(!watched); // deleted once closed
    }

    void widget_responder_asks_and_returns_the_answer() {
        WidgetDialogResponder responder;
        // ask_action only returns once answered, so the click is queued with a zero timer. It then
        // runs from the event loop while ask_action waits and the dialog is already up.
        QTimer::singleShot(0, this, [] {
            const auto dialogs = open_dialogs();
            QCOMPARE(dialogs.size(), 1);
            QTest::mouseClick(dialogs.first()->buttons().at(0), Qt::LeftButton);
        });
        QCOMPARE(responder.ask_action(nullptr, question()), std::optional(u"clear"_s));
        // The retry waits until no visible action dialog remains after the answer was returned.
        QTRY_COMPARE(open_dialogs().size(), 0);
    }
};

QTEST_MAIN(TestActionDialog)
#include "test_action_dialog.moc"
