/*
 * Exercises StringListEditor's add, edit and remove flows without real dialogs. ListFixture gives
 * the editor a ScriptedDialogResponder, which captures warnings, and replaces its text prompt with
 * a queue of scripted answers that also records every prompt call. The tests then check four
 * things: trimmed values, rejection of blank or duplicate entries, prompt titles and text built
 * from the label, noun and hint, and the `changed` signal count. Duplicates are judged through the
 * editor's DuplicateKey function, which is either `slashed_folded` or the default empty key. Edit
 * and Remove act only on the list's current selection.
 */
#include "support/text.h"
#include "ui/scripted_dialogs.h"
#include "ui/widgets/string_list_editor.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <deque>

using namespace Qt::StringLiterals;
using namespace norvale;
using norvale::test::ScriptedDialogResponder;

namespace {

// Arguments from one call to the text prompt. The `initial` field is the text the prompt was
// opened with.
struct PromptCall {
    QString title;
    QString prompt;
    QString initial;
};

// A list editor whose text input answers from a queue (nothing queued = cancelled).
struct ListFixture {
    ScriptedDialogResponder dialogs;
    // Each prompt consumes one answer from the front. An element holding no value makes that
    // prompt return cancelled.
    std::deque<std::optional<QString>> answers;
    // Every prompt call is recorded, including those that end cancelled.
    std::vector<PromptCall> prompts;
    StringListEditor editor;

    // The first constructor argument is the label that starts the prompt text. An empty
    // DuplicateKey still rejects case-folded duplicates, as default_key_folds_case shows.
    explicit ListFixture(StringListEditor::DuplicateKey key = {}, const QString& noun = u"Required File"_s,
                         const QString& hint = u"Enter a literal path."_s)
        : editor(u"Required file inside the selected folder"_s, std::move(key), noun, hint) {
        // Warnings land in `dialogs.information_requests`, where the tests count them and read
        // their title and body.
        editor.set_dialog_responder(&dialogs);
        editor.set_text_prompt([this](QWidget*, const QString& title, const QString& prompt,
                                      const QString& initial) -> std::optional<QString> {
            prompts.push_back({title, prompt, initial});
            // With an empty queue every prompt is cancelled, so a test that queues nothing leaves
            // the list untouched.
            if (answers.empty()) {
                return std::nullopt;
            }
            // An empty answer stands for a cancelled prompt.
            const bool cancelled = !answers.front().has_value();
            const QString answer = answers.front().value_or(QString());
            answers.pop_front();
            return cancelled ? std::nullopt : std::optional<QString>(answer);
        });
    }

    // Selecting a row is what enables Edit and Remove and tells them which entry to act on.
    void select(int row) { editor.list()->setCurrentRow(row); }
};

// Backslashes become slashes before folding, so `Docs\Readme.txt` and `docs/README.TXT` both
// become `Docs/Readme.txt` before folding and are expected to collide.
QString slashed_folded(const QString& text) {
    QString slashed = text;
    slashed.replace(u'\\', u'/');
    return fold_case(slashed);
}

} // namespace

class TestStringListEditor final : public QObject {
    Q_OBJECT

private slots:
    // `edit_row` -1 means the Add button. An empty warning title means the entry is accepted.
    void entries_are_trimmed_and_checked_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<int>("edit_row"); // -1: Add
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("warning_title");
        QTest::addColumn<QString>("warning_text");

        const QString duplicate = u"Duplicate required file inside the selected folder is not allowed."_s;
        QTest::newRow("add trims") << QStringList{u"a.txt"_s} << -1 << u"  Docs/b.txt \t"_s
                                   << QStringList{u"a.txt"_s, u"Docs/b.txt"_s} << QString() << QString();
        QTest::newRow("add blank") << QStringList{} << -1 << u"   "_s << QStringList{} << u"Invalid Entry"_s
                                   << u"Entry cannot be blank."_s;
        QTest::newRow("add duplicate under key")
            << QStringList{u"Docs\\Readme.txt"_s} << -1 << u"docs/README.TXT"_s
            << QStringList{u"Docs\\Readme.txt"_s} << u"Duplicate Entry"_s << duplicate;
        // Editing row 1 to `B.TXT` collides only with its own old value, which the check must
        // ignore. The next row collides with row 0 and is refused.
        QTest::newRow("edit keeps its own entry")
            << QStringList{u"a.txt"_s, u"b.txt"_s} << 1 << u"B.TXT"_s << QStringList{u"a.txt"_s, u"B.TXT"_s}
            << QString() << QString();
        QTest::newRow("edit onto another entry")
            << QStringList{u"a.txt"_s, u"b.txt"_s} << 1 << u"A.txt"_s << QStringList{u"a.txt"_s, u"b.txt"_s}
            << u"Duplicate Entry"_s << duplicate;
        QTest::newRow("edit blank") << QStringList{u"a.txt"_s} << 0 << u""_s << QStringList{u"a.txt"_s}
                                    << u"Invalid Entry"_s << u"Entry cannot be blank."_s;
    }

    void entries_are_trimmed_and_checked() {
        QFETCH(QStringList, existing);
        QFETCH(int, edit_row);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QFETCH(QString, warning_title);
        QFETCH(QString, warning_text);

        // The plain function converts to DuplicateKey, so duplicates here are compared after slash
        // and case folding.
        ListFixture fx(&slashed_folded);
        fx.editor.set_values(existing);
        // The spy is created after `set_values`, so loading the starting list is not counted.
        QSignalSpy changed(&fx.editor, &StringListEditor::changed);
        fx.answers.push_back(typed);
        if (edit_row >= 0) {
            fx.select(edit_row);
            QTest::mouseClick(fx.editor.edit_button(), Qt::LeftButton);
        } else {
            QTest::mouseClick(fx.editor.add_button(), Qt::LeftButton);
        }

        QCOMPARE(fx.editor.values(), expected);
        // An accepted entry emits exactly one `changed`, and a refused one emits none.
        QCOMPARE(changed.count(), warning_title.isEmpty() ? 1 : 0);
        if (warning_title.isEmpty()) {
            QVERIFY(fx.dialogs.information_requests.empty());
        } else {
            QCOMPARE(fx.dialogs.information_requests.size(), std::size_t(1));
            QCOMPARE(fx.dialogs.information_requests.front().title, warning_title);
            QCOMPARE(fx.dialogs.information_requests.front().body, warning_text);
        }
    }

    void prompts_name_the_entry_and_cancel_changes_nothing() {
        // The noun feeds the titles "Add …" and "Edit …". The prompt is the label, a colon, a
        // blank line and the hint.
        ListFixture fx(StringListEditor::DuplicateKey{}, u"Allowed Extension"_s,
                       u"Enter an extension such as .pdf or pdf."_s);
        fx.editor.set_values({u".pdf"_s});
        QSignalSpy changed(&fx.editor, &StringListEditor::changed);

        fx.editor.add_entry(); // nothing queued: cancelled
        fx.select(0);
        // The queue is empty again, so the edit is cancelled, but its prompt still opened with the
        // row's current text.
        fx.editor.edit_entry();

        QCOMPARE(fx.prompts.size(), std::size_t(2));
        QCOMPARE(fx.prompts[0].title, u"Add Allowed Extension"_s);
        QCOMPARE(fx.prompts[0].prompt,
                 u"Required file inside the selected folder:\n\nEnter an extension such as .pdf or pdf."_s);
        QCOMPARE(fx.prompts[0].initial, QString());
        QCOMPARE(fx.prompts[1].title, u"Edit Allowed Extension"_s);
        QCOMPARE(fx.prompts[1].initial, u".pdf"_s);
        QCOMPARE(fx.editor.values(), QStringList{u".pdf"_s});
        QCOMPARE(changed.count(), 0);

        // This editor gets only a label, so the defaults apply: noun "Entry" and a prompt of just
        // the label and a colon. Its prompt always cancels, so no dialog responder is needed.
        StringListEditor plain(u"Entry label"_s);
        std::vector<PromptCall> calls;
        plain.set_text_prompt(
            [&calls](QWidget*, const QString& title, const QString& prompt, const QString&) {
                calls.push_back({title, prompt, {}});
                return std::optional<QString>();
            });
        plain.add_entry();
        QCOMPARE(calls.at(0).title, u"Add Entry"_s);
        QCOMPARE(calls.at(0).prompt, u"Entry label:"_s);
    }

    void default_key_folds_case() {
        ListFixture fx(StringListEditor::DuplicateKey{});
        // With the default key, "STRASSE" counts as a duplicate of "Straße", so the add is refused
        // with one warning.
        fx.editor.set_values({u"Straße"_s});
        fx.answers.push_back(u"STRASSE"_s);
        fx.editor.add_entry();
        QCOMPARE(fx.editor.values(), QStringList{u"Straße"_s});
        QCOMPARE(fx.dialogs.information_requests.size(), std::size_t(1));
    }

    void edit_and_remove_follow_the_selection() {
        ListFixture fx;
        fx.editor.set_values({u"a"_s, u"b"_s, u"c"_s});
        // `set_values` leaves nothing selected, so both selection buttons start disabled.
        QVERIFY(!fx.editor.edit_button()->isEnabled());
        QVERIFY(!fx.editor.remove_button()->isEnabled());

        QSignalSpy changed(&fx.editor, &StringListEditor::changed);
        fx.select(1);
        QVERIFY(fx.editor.edit_button()->isEnabled());
        QVERIFY(fx.editor.remove_button()->isEnabled());
        QCOMPARE(fx.editor.remove_button()->property("role").toString(), u"danger"_s);
        QTest::mouseClick(fx.editor.remove_button(), Qt::LeftButton);
        QCOMPARE(fx.editor.values(), (QStringList{u"a"_s, u"c"_s}));
        QCOMPARE(changed.count(), 1);

        fx.editor.list()->clearSelection();
        QVERIFY(!fx.editor.remove_button()->isEnabled());
        // Calling the slot directly gets past the disabled button, yet with nothing selected it
        // changes nothing.
        fx.editor.remove_entry();
        QCOMPARE(fx.editor.values(), (QStringList{u"a"_s, u"c"_s}));
    }
};

QTEST_MAIN(TestStringListEditor)
#include "test_string_list_editor.moc"
