/*
 * Qt Test suite that drives the four-step guided profile dialog through real clicks and key
 * presses, then checks titles, visible buttons, error lines, focus and the questions sent to a
 * scripted dialog responder. Fixture owns one dialog, fed two sample starter templates and
 * isolated user folders, and finds widgets by object name. PageHarness builds a main window with
 * the Profiles page so the later tests can follow the dialog from the page's buttons through to a
 * saved library entry. main points diagnostics and settings at a temporary directory and selects
 * the offscreen platform before it creates the application object and runs the tests.
 */
#include "diagnostics/customer_storage.h"
#include "diagnostics/diagnostics_runtime.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "fixtures/temp_user_folders.h"
#include "profiles/profile_format.h"
#include "profiles/profile_labels.h"
#include "ui/profiles/editor/advanced_draft_editor.h"
#include "ui/profiles/editor/guided_profile_dialog.h"
#include "ui/profiles/editor/guided_starting_points.h"
#include "ui/profiles/profiles_page.h"
#include "ui/scripted_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_links.h"
#include "ui/shell/selvane_application.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace norvale;
using norvale::test::ScopedEnv;
using norvale::test::ScriptedDialogResponder;
using norvale::test::TempTree;
using norvale::test::TempUserFolders;

namespace {

// Builds a template whose profile id and name match the template's own, with one enabled
// allowed-extensions rule for ".pdf". The description is derived from the name, so "Photo Set"
// becomes "Photo Set for a client.", which the tooltip and details tests expect verbatim.
StarterProfileTemplate make_template(const QString& id, const QString& name, const QStringList& notes) {
    StarterProfileTemplate item;
    item.template_id = id;
    item.name = name;
    item.description = name + u" for a client."_s;
    item.intended_use = u"Monthly deliveries"_s;
    item.what_it_checks = {u"Only PDF files."_s};
    item.does_not_check = {u"Whether totals add up."_s};
    item.notes = notes;
    item.profile.profile_id = id;
    item.profile.name = name;
    // A fixed creation time keeps profile contents deterministic; open_customized clears it again
    // for its copy.
    item.profile.created_utc = u"2026-01-01T00:00:00Z"_s;
    // The leading true is what the "replace" case later sees as a checked
    // allowedExtensionsEnabledToggle.
    item.profile.rules.allowed_extensions = ExtensionsProfileRule{true, {u".pdf"_s}, false};
    return item;
}

// Order matters: in the starting-point list, row 0 is Start Blank, row 1 is invoice-package and
// row 2 is photo-set. Only photo-set has notes, so only its details contain "Important notes".
std::vector<StarterProfileTemplate> sample_templates() {
    return {make_template(u"invoice-package"_s, u"Invoice Package"_s, {}),
            make_template(u"photo-set"_s, u"Photo Set"_s, {u"Large sets take longer."_s})};
}

// Members are destroyed in reverse order, so the dialog goes first, while the responder it points
// to and the environment set by env still exist.
struct Fixture {
    TempTree tree;
    ScopedEnv env;
    ScriptedDialogResponder dialogs;
    std::unique_ptr<GuidedProfileDialog> dialog;

    Fixture() {
        // HOME and USERPROFILE share one temporary directory and LOCALAPPDATA gets another, so
        // per-user paths derived from these variables fall inside the temporary tree and not the
        // real profile.
        env.set("HOME", tree.make_dir(u"home"_s).toUtf8())
            .set("USERPROFILE", tree.make_dir(u"home"_s).toUtf8())
            .set("LOCALAPPDATA", tree.make_dir(u"local"_s).toUtf8());
    }

    // An empty template list is replaced with the two samples, so callers only fill in the options
    // they care about. Assigning dialog destroys any dialog opened earlier by the same fixture.
    GuidedProfileDialog& open(GuidedProfileOptions options = {}) {
        if (options.templates.empty()) {
            options.templates = sample_templates();
        }
        dialog = std::make_unique<GuidedProfileDialog>(std::move(options));
        // The responder is attached before show so that any question the dialog asks is answered
        // from the scripted queues instead of a real modal box.
        dialog->set_dialog_responder(&dialogs);
        dialog->show();
        return *dialog;
    }
    // Opened as "Customize a Copy" of the first sample template.
    GuidedProfileDialog& open_customized() {
        // Mirrors a "Customize a Copy" start: the profile is the first template's, its creation
        // time is cleared, and the dialog opens at step 1. The tests expect the dialog itself to
        // derive "Invoice Package (Copy)" and "invoice-package-copy" from this profile.
        const StarterProfileTemplate item = sample_templates().front();
        GuidedProfileOptions options;
        options.profile = item.profile;
        options.profile->created_utc.reset();
        options.template_id = item.template_id;
        options.origin_label = u"Starter template: "_s + item.name;
        options.initial_step = 1;
        return open(std::move(options));
    }

    // Searches recursively and aborts the whole run with qFatal when the name is missing, so a
    // renamed widget fails loudly instead of dereferencing null.
    template <typename T> T* find(const QString& name) const {
        T* widget = dialog->findChild<T*>(name);
        if (widget == nullptr) {
            qFatal("no widget %s", qPrintable(name));
        }
        return widget;
    }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    // A failed QVERIFY2 inside this void helper records the failure and returns from click only;
    // the calling test keeps running.
    void click(const QString& name) const {
        QPushButton* target = button(name);
        QVERIFY2(target->isVisible() && target->isEnabled(), qPrintable(name));
        QTest::mouseClick(target, Qt::LeftButton);
    }
    QLineEdit* name_edit() const { return find<QLineEdit>(u"profileNameEdit"_s); }
    QLineEdit* id_edit() const { return find<QLineEdit>(u"profileIdEdit"_s); }
    QListWidget* starting_points() const { return find<QListWidget>(u"guidedProfileStartingPoints"_s); }
    QListWidget* categories() const { return find<QListWidget>(u"ruleCategories"_s); }
    QLabel* error_line() const { return find<QLabel>(u"guidedProfileError"_s); }
    // Returns an empty string while the label is hidden, so comparing with QString() means "no
    // error shown" even if stale text remains.
    QString error() const { return error_line()->isVisible() ? error_line()->text() : QString(); }
    QString badge() const { return find<QLabel>(u"editorContextBadge"_s)->text(); }
    QString test_status() const { return find<QLabel>(u"editorTestStatus"_s)->text(); }
    QString destination() const { return find<QPlainTextEdit>(u"guidedProfileDestination"_s)->toPlainText(); }
    // Restricted to direct children because the review page holds its own label named
    // sectionTitle, which a recursive search could return instead.
    QString step_heading() const {
        return dialog->findChild<QLabel*>(u"sectionTitle"_s, Qt::FindDirectChildrenOnly)->text();
    }
    // Walks forward with Next to the step, expecting no error on the way.
    void next_to(int step) {
        // Does nothing when already at or past the step. Each click must advance exactly one step;
        // if validation blocks it, the failure message carries the error line's text.
        while (dialog->current_step() < step) {
            const int before = dialog->current_step();
            click(u"guidedNextButton"_s);
            QVERIFY2(dialog->current_step() == before + 1, qPrintable(error()));
        }
    }
};

} // namespace

// Each private slot is one test case; a slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class TestGuidedProfileDialog final : public QObject {
    Q_OBJECT

private slots:
    void steps_set_title_heading_and_footer();
    void blank_start_moves_on_without_question();
    void changing_starting_point_of_edited_draft_asks_data();
    void changing_starting_point_of_edited_draft_asks();
    void starting_point_details_and_vanished_template();
    void customize_copy_opens_named_copy_at_name_step();
    void name_and_id_errors_clear_while_typing();
    void validation_errors_select_category_data();
    void validation_errors_select_category();
    void destination_follows_profile_id_data();
    void destination_follows_profile_id();
    void renaming_proposes_id_until_the_id_is_typed();
    void empty_files_are_asked_with_identical_files();
    void review_step_closes_only_after_discard();
    void test_profile_requests_and_turns_stale();
    void create_profile_saves_confirmed_file();
    void advanced_editor_returns_values_or_keeps_draft();
    void profiles_page_new_profile_to_saved_library_entry();
    void profiles_page_customize_and_check_page_new_profile();
};

// For each step, checks that the window title, heading, page index, step counter and footer
// buttons agree with one another.
void TestGuidedProfileDialog::steps_set_title_heading_and_footer() {
    Fixture f;
    GuidedProfileDialog& dialog = f.open();
    const QStringList headings{u"Choose a starting point"_s, u"Name and describe this checklist"_s,
                               u"Set requirements"_s, u"Review and create"_s};
    for (int step = 0; step < 4; ++step) {
        // next_to(0) clicks nothing, so the first pass checks the opening state.
        f.next_to(step);
        QCOMPARE(dialog.windowTitle(), u"Create Profile · Step %1 of 4"_s.arg(step + 1));
        QCOMPARE(f.step_heading(), headings.at(step));
        QCOMPARE(f.find<QStackedWidget>(u"guidedProfilePages"_s)->currentIndex(), step);
        // On the review step, Cancel, Next and the counter hide while Test Profile and Create
        // appear; the base editor's save and cancel buttons stay hidden on every step.
        const bool review = step == 3;
        QCOMPARE(f.button(u"guidedBackButton"_s)->isEnabled(), step >= 1);
        QCOMPARE(f.button(u"guidedCancelButton"_s)->isVisible(), !review);
        QCOMPARE(f.button(u"guidedNextButton"_s)->isVisible(), !review);
        QCOMPARE(f.find<QLabel>(u"guidedStepCounter"_s)->isVisible(), !review);
        QCOMPARE(f.find<QLabel>(u"guidedStepCounter"_s)->text(), u"Step %1 of 4"_s.arg(step + 1));
        QCOMPARE(f.button(u"guidedAdvancedButton"_s)->isVisible(), step == 2);
        QCOMPARE(f.button(u"testProfileButton"_s)->isVisible(), review);
        QCOMPARE(f.button(u"guidedCreateButton"_s)->isVisible(), review);
        QVERIFY(!f.button(u"saveProfileButton"_s)->isVisible());
        QVERIFY(!f.button(u"cancelEditingButton"_s)->isVisible());
    }
    // The requirements step shows friendly names and a question instead of the editor's help line.
    QCOMPARE(f.categories()->item(6)->text(), u"Identical and empty files"_s);
    // Row 5 switches the question label; the editor's own help text must stay hidden even relative
    // to the dialog.
    f.categories()->setCurrentRow(5);
    QCOMPARE(f.find<QLabel>(u"guidedCategoryQuestion"_s)->text(), u"Is this a numbered set?"_s);
    QVERIFY(!f.find<QLabel>(u"categoryHelpText"_s)->isVisibleTo(&dialog));
    // An edit never puts the unsaved mark into the title; the header still says so.
    f.click(u"guidedBackButton"_s);
    f.click(u"guidedBackButton"_s);
    f.name_edit()->setText(u"Edited"_s);
    QVERIFY(dialog.is_dirty());
    QCOMPARE(dialog.windowTitle(), u"Create Profile · Step 2 of 4"_s);
    QCOMPARE(f.find<QLabel>(u"editorSaveStatus"_s)->text(), u"Unsaved changes"_s);
}

// Next from the blank entry asks nothing and yields a default draft named "New Profile" with id
// "new-profile" that still counts as unmodified.
void TestGuidedProfileDialog::blank_start_moves_on_without_question() {
    Fixture f;
    GuidedProfileDialog& dialog = f.open();
    // Three rows: the blank entry plus the two sample templates.
    QCOMPARE(f.starting_points()->count(), 3);
    QCOMPARE(f.starting_points()->currentRow(), 0);
    QCOMPARE(f.starting_points()->item(0)->text(), u"Start Blank\nNo checks are enabled"_s);
    QCOMPARE(f.starting_points()->item(1)->text(), u"Invoice Package\nMonthly deliveries"_s);
    QCOMPARE(f.starting_points()->item(1)->toolTip(), u"Invoice Package for a client."_s);
    QCOMPARE(f.badge(), u"New profile"_s);
    f.click(u"guidedNextButton"_s);
    QCOMPARE(dialog.current_step(), 1);
    QVERIFY(f.dialogs.action_requests.empty());
    QCOMPARE(f.name_edit()->text(), u"New Profile"_s);
    QCOMPARE(f.id_edit()->text(), u"new-profile"_s);
    QVERIFY(!dialog.is_dirty());
    // The name page shows the purpose open, the ID behind its own closed disclosure.
    QCOMPARE(f.find<QToolButton>(u"profileDetailsToggle"_s)->text(),
             u"Purpose and optional profile details"_s);
    // The purpose panel is open by default, while the ID row stays closed behind its own
    // disclosure.
    QVERIFY(f.find<QWidget>(u"profileDetailsPanel"_s)->isVisible());
    QVERIFY(!f.find<QWidget>(u"profileIdRow"_s)->isVisible());
}

void TestGuidedProfileDialog::changing_starting_point_of_edited_draft_asks_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("selected_row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("badge");
    // keep: the dialog advances with the draft untouched and the selection falls back to row 0,
    // the entry the draft came from.
    QTest::newRow("keep") << u"keep"_s << 1 << 0 << u"My Draft"_s << u"New profile"_s;
    // replace: the photo-set template (row 2) is loaded and the badge names it.
    QTest::newRow("replace") << u"replace"_s << 1 << 2 << u"Photo Set"_s << u"Starter template: Photo Set"_s;
    // An empty answer becomes std::nullopt below, which the responder treats as the close button;
    // the dialog then stays on step 0 with row 2 still selected.
    QTest::newRow("cancel") << QString() << 0 << 2 << u"My Draft"_s << u"New profile"_s;
}

void TestGuidedProfileDialog::changing_starting_point_of_edited_draft_asks() {
    QFETCH(QString, answer);
    QFETCH(int, step);
    QFETCH(int, selected_row);
    QFETCH(QString, name);
    QFETCH(QString, badge);
    Fixture f;
    GuidedProfileDialog& dialog = f.open();
    f.next_to(1);
    // Editing the name makes the draft dirty, which is what triggers the question on the next
    // starting-point change.
    f.name_edit()->setText(u"My Draft"_s);
    f.click(u"guidedBackButton"_s);
    f.starting_points()->setCurrentRow(2);
    // Exactly one answer is queued, and exactly one question is expected.
    f.dialogs.action_answers.push_back(answer.isEmpty() ? std::nullopt : std::optional<QString>(answer));
    f.click(u"guidedNextButton"_s);

    QCOMPARE(f.dialogs.action_requests.size(), std::size_t{1});
    const ActionDialogRequest& question = f.dialogs.action_requests.front();
    QCOMPARE(question.title, u"Replace the Current Draft?"_s);
    QCOMPARE(question.body,
             u"Changing the starting point replaces the current in-memory draft. Choose Replace "
             u"Draft or Keep Current Draft."_s);
    QCOMPARE(question.actions.size(), std::size_t{2});
    QCOMPARE(question.actions.at(0).label, u"Replace Draft"_s);
    QCOMPARE(question.actions.at(1).label, u"Keep Current Draft"_s);
    QCOMPARE(question.close_label, u"Cancel"_s);

    QCOMPARE(dialog.current_step(), step);
    QCOMPARE(f.starting_points()->currentRow(), selected_row);
    QCOMPARE(f.name_edit()->text(), name);
    QCOMPARE(f.badge(), badge);
    // Only "replace" loads a fresh template, so only that case leaves the draft clean.
    QCOMPARE(dialog.is_dirty(), answer != u"replace"_s);
    // After a replace the new entry counts as applied: going Back and Next again on the same row
    // neither asks again nor overwrites the renamed draft.
    if (answer == u"replace"_s) {
        QCOMPARE(f.id_edit()->text(), u"photo-set"_s);
        QCOMPARE(f.find<QCheckBox>(u"allowedExtensionsEnabledToggle"_s)->isChecked(), true);
        // Applied once: going back and on again with the same entry asks nothing and reloads nothing.
        f.name_edit()->setText(u"Renamed"_s);
        f.click(u"guidedBackButton"_s);
        f.click(u"guidedNextButton"_s);
        QCOMPARE(f.dialogs.action_requests.size(), std::size_t{1});
        QCOMPARE(f.name_edit()->text(), u"Renamed"_s);
    }
}

void TestGuidedProfileDialog::starting_point_details_and_vanished_template() {
    const std::vector<StarterProfileTemplate> templates = sample_templates();
    // The enabled-checks block comes from profile_rules_summary, so the expected text reuses it
    // instead of hard-coding the rule wording.
    const QString rules = profile_rules_summary(templates.at(1).profile.rules);
    QCOMPARE(
        starting_point_details(&templates.at(1)),
        u"Photo Set\n\nPhoto Set for a client.\n\nBest for: Monthly deliveries\n\nEnabled checks\n"_s +
            rules +
            u"\n\nWhat this checks\n- Only PDF files.\n\nWhat this does not check\n- Whether totals add up."
            u"\n\nImportant notes\n- Large sets take longer."_s);
    // The first template has no notes, so that section is omitted entirely.
    QVERIFY(!starting_point_details(&templates.at(0)).contains(u"Important notes"_s));

    Fixture f;
    GuidedProfileDialog& dialog = f.open();
    auto* details = f.find<QPlainTextEdit>(u"guidedStartingPointDetails"_s);
    // Row 0, the blank entry, shows a fixed explanation instead of template details.
    QCOMPARE(details->toPlainText(),
             u"Start with no enabled checks. Add only requirements that apply to this delivery."_s);
    f.starting_points()->setCurrentRow(1);
    QCOMPARE(details->toPlainText(), starting_point_details(&templates.at(0)));
    // The template disappears between listing and applying.
    dialog.set_starter_templates({templates.at(1)});
    QCOMPARE(details->toPlainText(), u"This starting point is unavailable."_s);
    f.click(u"guidedNextButton"_s);
    QCOMPARE(dialog.current_step(), 0);
    QCOMPARE(f.error(), u"The selected starting point is no longer available."_s);
    QCOMPARE(dialog.focusWidget(), f.starting_points());
    // Back on an available entry the error goes with the next step.
    f.starting_points()->setCurrentRow(2);
    f.click(u"guidedNextButton"_s);
    QCOMPARE(dialog.current_step(), 1);
    QCOMPARE(f.error(), QString());
    QCOMPARE(f.name_edit()->text(), u"Photo Set"_s);
}

void TestGuidedProfileDialog::customize_copy_opens_named_copy_at_name_step() {
    Fixture f;
    // A customized copy opens directly on the name step, clean and labelled with its origin.
    GuidedProfileDialog& dialog = f.open_customized();
    QCOMPARE(dialog.current_step(), 1);
    QCOMPARE(f.name_edit()->text(), u"Invoice Package (Copy)"_s);
    QCOMPARE(f.id_edit()->text(), u"invoice-package-copy"_s);
    QVERIFY(!dialog.is_dirty());
    QCOMPARE(f.badge(), u"Starter template: Invoice Package"_s);
    QCOMPARE(dialog.windowTitle(), u"Create Profile · Step 2 of 4"_s);
    // Going back shows row 1 selected, matching the template id; Next on that same row asks
    // nothing and keeps the copied name.
    f.click(u"guidedBackButton"_s);
    QCOMPARE(f.starting_points()->currentRow(), 1);
    f.click(u"guidedNextButton"_s);
    QCOMPARE(dialog.current_step(), 1);
    QVERIFY(f.dialogs.action_requests.empty());
    QCOMPARE(f.name_edit()->text(), u"Invoice Package (Copy)"_s);
    QVERIFY(!dialog.is_dirty());
}

void TestGuidedProfileDialog::name_and_id_errors_clear_while_typing() {
    Fixture f;
    GuidedProfileDialog& dialog = f.open_customized();
    // An empty name blocks Next and moves focus to the name field; a single typed character clears
    // the error.
    f.name_edit()->clear();
    f.click(u"guidedNextButton"_s);
    QCOMPARE(dialog.current_step(), 1);
    QCOMPARE(f.error(), u"Enter a friendly profile name."_s);
    QCOMPARE(dialog.focusWidget(), f.name_edit());
    QTest::keyClick(f.name_edit(), Qt::Key_X);
    QCOMPARE(f.error(), QString());

    // An ID error opens the ID row and clears once the ID matches the pattern.
    f.find<QToolButton>(u"profileDetailsToggle"_s)->setChecked(false);
    f.id_edit()->clear();
    f.click(u"guidedNextButton"_s);
    QCOMPARE(f.error(), u"Enter or generate a profile ID."_s);
    QVERIFY(f.find<QWidget>(u"profileIdRow"_s)->isVisible());
    QCOMPARE(dialog.focusWidget(), f.id_edit());
    // "-bad" still fails the ID pattern, so the error stays until a valid ID such as "good" is
    // entered.
    f.id_edit()->setText(u"-bad"_s);
    QCOMPARE(f.error(), u"Enter or generate a profile ID."_s);
    f.id_edit()->setText(u"good"_s);
    QCOMPARE(f.error(), QString());

    // The editor's own validation message is routed the same way.
    f.id_edit()->setText(u"bad id"_s);
    f.click(u"guidedNextButton"_s);
    QVERIFY(f.error().startsWith(u"Invalid profile ID."_s));
    QCOMPARE(dialog.focusWidget(), f.id_edit());
    f.id_edit()->setText(u"good.id"_s);
    QCOMPARE(f.error(), QString());
    f.click(u"guidedNextButton"_s);
    QCOMPARE(dialog.current_step(), 2);
}

void TestGuidedProfileDialog::validation_errors_select_category_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("message");
    // Each row gives a list editor's object name, a bad entry, the category row that the error
    // should select, and the message prefix.
    QTest::newRow("required extension")
        << u"requiredExtensionsList"_s << u"."_s << 0 << u"Invalid extension '.' in required extensions."_s;
    QTest::newRow("required file") << u"requiredFilesList"_s << u"../up.txt"_s << 0
                                   << u"Invalid required file"_s;
    QTest::newRow("forbidden extension") << u"forbiddenExtensionsList"_s << u".."_s << 2
                                         << u"Invalid extension '..' in forbidden extensions."_s;
    // An empty entry means this case breaks the name instead; the test supplies that message
    // itself.
    QTest::newRow("no keyword") << QString() << QString() << 3 << QString();
}

void TestGuidedProfileDialog::validation_errors_select_category() {
    QFETCH(QString, list);
    QFETCH(QString, entry);
    QFETCH(int, category);
    QFETCH(QString, message);
    Fixture f;
    GuidedProfileDialog& dialog = f.open();
    f.next_to(2);
    // Starting on category 3 proves that an error moved the selection to row 0 or 2, and that the
    // keyword-free case left it where it was.
    f.categories()->setCurrentRow(3);
    if (entry.isEmpty()) {
        // No keyword in the message: the current category stays.
        f.name_edit()->clear();
        // The message is set here because the data row leaves it empty.
        message = u"Missing profile name."_s;
    } else {
        f.find<StringListEditor>(list)->set_values({entry});
    }
    f.click(u"guidedNextButton"_s);
    QCOMPARE(dialog.current_step(), 2);
    // Only a prefix is compared, since messages such as the required-file one carry further text
    // after the prefix.
    QVERIFY2(f.error().startsWith(message), qPrintable(f.error()));
    QCOMPARE(f.categories()->currentRow(), category);
    // The focus lands on the first usable control of the category shown.
    QWidget* focused = dialog.focusWidget();
    QVERIFY(focused != nullptr);
    // Focus must be inside the page currently shown in rulePageStack, on a control that is enabled
    // and visible.
    QVERIFY(f.find<QStackedWidget>(u"rulePageStack"_s)->currentWidget()->isAncestorOf(focused));
    QVERIFY(focused->isEnabled() && focused->isVisible());
}

void TestGuidedProfileDialog::destination_follows_profile_id_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("file");
    // Dots and underscores survive into the file name; blank IDs and IDs containing either slash
    // fall back to "profile.json".
    QTest::newRow("dots and underscore") << u"a.b_c"_s << u"a.b_c.json"_s;
    QTest::newRow("blank") << u"  "_s << u"profile.json"_s;
    QTest::newRow("slash") << u"a/b"_s << u"profile.json"_s;
    QTest::newRow("backslash") << u"a\\b"_s << u"profile.json"_s;
}

void TestGuidedProfileDialog::destination_follows_profile_id() {
    QFETCH(QString, id);
    QFETCH(QString, file);
    Fixture f;
    f.open();
    f.id_edit()->setText(id);
    // QDir::filePath joins with forward slashes; the displayed text converts to native separators,
    // while proposed_profile_destination returns the unconverted path.
    const QString expected = QDir(user_profiles_dir()).filePath(file);
    QCOMPARE(f.destination(), u"Proposed save destination: "_s + QDir::toNativeSeparators(expected));
    QCOMPARE(proposed_profile_destination(user_profiles_dir(), id), expected);
}

void TestGuidedProfileDialog::renaming_proposes_id_until_the_id_is_typed() {
    Fixture f;
    f.open();
    f.next_to(1);
    // Builds the displayed destination text for a given file name in the user profiles directory.
    const auto destination_of = [](const QString& file) {
        return u"Proposed save destination: "_s +
               QDir::toNativeSeparators(QDir(user_profiles_dir()).filePath(file));
    };
    // A new name brings its id and file name with it.
    f.name_edit()->setText(u"Client Handover"_s);
    QCOMPARE(f.id_edit()->text(), u"client-handover"_s);
    QCOMPARE(f.destination(), destination_of(u"client-handover.json"_s));
    f.name_edit()->setText(u"Client Handover 2"_s);
    QCOMPARE(f.id_edit()->text(), u"client-handover-2"_s);

    // An id typed by hand stays, whatever the name becomes.
    f.id_edit()->setText(u"handover"_s);
    f.name_edit()->setText(u"Quarterly Report"_s);
    QCOMPARE(f.id_edit()->text(), u"handover"_s);
    QCOMPARE(f.destination(), destination_of(u"handover.json"_s));

    // A new starting point proposes afresh.
    Fixture g;
    g.open_customized();
    QCOMPARE(g.id_edit()->text(), u"invoice-package-copy"_s);
    g.name_edit()->setText(u"Invoices 2025"_s);
    QCOMPARE(g.id_edit()->text(), u"invoices-2025"_s);
}

void TestGuidedProfileDialog::empty_files_are_asked_with_identical_files() {
    Fixture f;
    f.open();
    f.next_to(2);
    // The empty-files toggle belongs to category 6 and must be hidden when category 3 is shown.
    auto* empty_files = f.find<QCheckBox>(u"emptyFileEnabledToggle"_s);
    f.categories()->setCurrentRow(6);
    QCOMPARE(f.categories()->currentItem()->text(), u"Identical and empty files"_s);
    QVERIFY(empty_files->isVisible());
    f.categories()->setCurrentRow(3); // "File sizes" asks nothing about empty files
    QVERIFY(!empty_files->isVisible());
}

void TestGuidedProfileDialog::review_step_closes_only_after_discard() {
    Fixture f;
    GuidedProfileDialog& dialog = f.open();
    f.next_to(1);
    f.name_edit()->setText(u"Quarterly Report"_s);
    // A named draft reaches the review step, whose own section title shows the name and "Not
    // saved".
    f.next_to(3);
    auto* review = f.find<QScrollArea>(u"guidedReviewScroll"_s);
    QCOMPARE(review->findChild<QLabel*>(u"sectionTitle"_s)->text(), u"Quarterly Report · Not saved"_s);
    QVERIFY(f.find<QLabel>(u"enabledChecksSummary"_s)->isVisible());
    QVERIFY(!f.button(u"guidedCancelButton"_s)->isVisible());

    // Counts finished so the test can prove the cancelled close did not end the dialog.
    QSignalSpy finished(&dialog, &QDialog::finished);
    // std::nullopt answers the discard question with its close button, so the dirty dialog must
    // stay open.
    f.dialogs.action_answers.push_back(std::nullopt); // Cancel
    dialog.close();
    QCOMPARE(f.dialogs.action_requests.size(), std::size_t{1});
    QCOMPARE(f.dialogs.action_requests.back().title, u"Discard New Profile?"_s);
    QCOMPARE(f.dialogs.action_requests.back().body,
             u"This new profile has not been created. Discard the in-memory draft?"_s);
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.count(), 0);
    f.dialogs.action_answers.push_back(u"discard"_s);
    // Escape goes through the same question; the queued "discard" answer now lets the dialog
    // finish as Rejected.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // A clean draft closes at once.
    Fixture clean;
    GuidedProfileDialog& other = clean.open();
    clean.click(u"guidedCancelButton"_s);
    QVERIFY(!other.isVisible());
    QVERIFY(clean.dialogs.action_requests.empty());
}

void TestGuidedProfileDialog::test_profile_requests_and_turns_stale() {
    Fixture f;
    GuidedProfileDialog& dialog = f.open();
    f.next_to(3);
    QCOMPARE(f.test_status(),
             u"Testing is optional. Test Profile uses this unsaved draft and does not save it."_s);
    auto* folder = f.find<QLineEdit>(u"guidedProfileSampleFolder"_s);
    QCOMPARE(folder->placeholderText(), u"Choose a folder; this does not start a test"_s);

    // Choosing a folder fills the field and starts nothing.
    QSignalSpy requested(&dialog, &ProfileEditorDialog::profile_test_requested);
    const QString sample = f.tree.make_dir(u"sample"_s);
    // The field's current text is expected as the folder picker's start directory.
    folder->setText(u"/start"_s);
    f.dialogs.folder_answers.push_back(sample);
    f.click(u"guidedSampleFolderBrowse"_s);
    QCOMPARE(f.dialogs.folder_requests.back().caption, u"Choose a Sample Folder for Test Profile"_s);
    QCOMPARE(f.dialogs.folder_requests.back().start, u"/start"_s);
    QCOMPARE(dialog.sample_folder(), sample);
    QCOMPARE(requested.count(), 0);

    // The request carries the draft; the status says so while the caller runs it.
    QString status_during_test;
    // The lambda runs inside the emission, so it captures the status text shown while the request
    // is being handled, before the dialog updates it afterwards.
    connect(&dialog, &ProfileEditorDialog::profile_test_requested, &dialog,
            [&] { status_during_test = f.test_status(); });
    f.click(u"testProfileButton"_s);
    QCOMPARE(requested.count(), 1);
    // The request carries the blank draft, whose default id is "new-profile".
    QCOMPARE(requested.at(0).at(0).value<PackageProfile>().profile_id, u"new-profile"_s);
    QCOMPARE(status_during_test,
             u"Opening Test Profile with the current unsaved draft. No profile will be saved."_s);
    QCOMPARE(f.test_status(), u"The Test Profile request returned. Review its outcome in the test window; no "
                              u"profile was saved."_s);
    // Changing the folder after a test marks the earlier result as no longer applying.
    folder->setText(sample + u"/other"_s);
    QCOMPARE(f.test_status(),
             u"Draft or sample folder changed. Any earlier test result no longer applies."_s);

    // A draft made invalid on the review step is reported on the error line and no test is requested.
    f.find<StringListEditor>(u"allowedExtensionsList"_s)->set_values({u"a/b"_s});
    f.click(u"testProfileButton"_s);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(f.error(), u"Invalid extension 'a/b' in allowed extensions."_s);
    QCOMPARE(f.categories()->currentRow(), 2);
}

void TestGuidedProfileDialog::create_profile_saves_confirmed_file() {
    Fixture f;
    GuidedProfileDialog& dialog = f.open();
    f.next_to(1);
    f.name_edit()->setText(u"Client Handover"_s);
    // Clicking the generate button derives "client-handover" from the name.
    f.find<QPushButton>(u"generateIdButton"_s)->click();
    f.next_to(3);
    QSignalSpy saved(&dialog, &ProfileEditorDialog::profile_saved);
    QSignalSpy created(&dialog, &ProfileEditorDialog::profile_created);
    QSignalSpy finished(&dialog, &QDialog::finished);
    const QString expected = QDir(user_profiles_dir()).filePath(u"client-handover.json"_s);

    // Cancelling the confirmation keeps the dialog on the review step with the draft.
    f.dialogs.save_file_answers.push_back(expected);
    // Declining the confirmation writes nothing and keeps the dialog on the review step, still
    // dirty.
    f.dialogs.yes_no_answers.push_back(false);
    f.click(u"guidedCreateButton"_s);
    QCOMPARE(f.dialogs.save_file_requests.back().start, expected);
    QCOMPARE(f.dialogs.yes_no_requests.back().title, u"Confirm Profile Destination"_s);
    QVERIFY(!QFileInfo::exists(expected));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(dialog.current_step(), 3);
    QVERIFY(dialog.is_dirty());

    f.dialogs.save_file_answers.push_back(expected);
    f.dialogs.yes_no_answers.push_back(true);
    f.click(u"guidedCreateButton"_s);
    // The written file is read back, and profile_saved, profile_created and finished each fire
    // once.
    QCOMPARE(load_profile(expected).name, u"Client Handover"_s);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(created.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestGuidedProfileDialog::advanced_editor_returns_values_or_keeps_draft() {
    Fixture f;
    GuidedProfileDialog& dialog = f.open();
    f.next_to(2);
    // The advanced editor opens from the requirements step as a modal window.
    QSignalSpy opened(&dialog, &GuidedProfileDialog::advanced_editor_opened);
    f.click(u"guidedAdvancedButton"_s);
    QCOMPARE(opened.count(), 1);
    QPointer<AdvancedDraftEditor> editor = dialog.advanced_editor();
    QVERIFY(editor);
    QVERIFY(editor->isModal() || editor->windowModality() != Qt::NonModal);
    // The advanced editor reuses cancelEditingButton as "Use these values", and hides its test and
    // save buttons.
    auto* use = editor->findChild<QPushButton*>(u"cancelEditingButton"_s);
    QCOMPARE(use->text(), u"Use these values"_s);
    QCOMPARE(use->accessibleName(), u"Return advanced values to the guided draft"_s);
    for (const QString& hidden : {u"testProfileButton"_s, u"saveProfileButton"_s, u"saveProfileAsButton"_s}) {
        QVERIFY2(!editor->findChild<QPushButton*>(hidden)->isVisible(), qPrintable(hidden));
    }

    // Invalid values stay in the advanced editor with its error box.
    auto* advanced_name = editor->findChild<QLineEdit*>(u"profileNameEdit"_s);
    // An invalid name keeps the editor open and reports through an information box.
    advanced_name->clear();
    QTest::mouseClick(use, Qt::LeftButton);
    QVERIFY(editor->isVisible());
    QCOMPARE(f.dialogs.information_requests.back().body, u"Missing profile name."_s);
    advanced_name->setText(u"From Advanced"_s);
    editor->findChild<QCheckBox*>(u"emptyFileEnabledToggle"_s)->setChecked(true);
    QTest::mouseClick(use, Qt::LeftButton);
    // QTRY_VERIFY polls the event loop so a deferred deletion can run; the QPointer becomes null
    // once the editor is destroyed.
    QTRY_VERIFY(editor.isNull());
    // Accepted values flow back into the guided draft, marking it dirty without changing the step
    // shown in the title.
    QCOMPARE(f.name_edit()->text(), u"From Advanced"_s);
    QVERIFY(f.find<QCheckBox>(u"emptyFileEnabledToggle"_s)->isChecked());
    QVERIFY(dialog.is_dirty());
    QCOMPARE(dialog.windowTitle(), u"Create Profile · Step 3 of 4"_s);

    // Cancel with changes asks; "Cancel" keeps the editor, "Discard" leaves the draft as it was.
    f.click(u"guidedAdvancedButton"_s);
    editor = dialog.advanced_editor();
    editor->findChild<QLineEdit*>(u"profileNameEdit"_s)->setText(u"Thrown Away"_s);
    // The first answer, std::nullopt, answers the question raised by the Cancel button and keeps
    // the editor; "discard" answers the one raised by Escape.
    f.dialogs.action_answers = {std::nullopt, u"discard"_s};
    QTest::mouseClick(editor->findChild<QPushButton*>(u"advancedCancelButton"_s), Qt::LeftButton);
    QCOMPARE(f.dialogs.action_requests.back().title, u"Discard Advanced Changes?"_s);
    QCOMPARE(f.dialogs.action_requests.back().body,
             u"Discard changes made in Advanced Editor and keep the guided draft unchanged?"_s);
    QVERIFY(editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(editor.isNull());
    QCOMPARE(f.dialogs.action_requests.size(), std::size_t{2});
    // Discarding leaves the guided draft as it was before this editor opened.
    QCOMPARE(f.name_edit()->text(), u"From Advanced"_s);
    // Nothing was written anywhere.
    QVERIFY(QDir(user_profiles_dir()).entryList(QDir::Files).isEmpty());
}

namespace {

// A window with the Profiles page, the user folders in a temporary tree and scripted dialogs.
struct PageHarness : TempUserFolders {
    // The base TempUserFolders is constructed before these members, so the user folders exist
    // before the window does.
    std::unique_ptr<MainWindow> window;
    // The responder itself is moved into the window; this raw pointer stays so tests can queue
    // answers and read requests.
    ScriptedDialogResponder* dialogs = nullptr;
    ProfilesPage* page = nullptr;

    // The responder is installed before the page is created, and the page is navigated to so that
    // its buttons are shown.
    PageHarness() {
        window = std::make_unique<MainWindow>();
        auto responder = std::make_unique<ScriptedDialogResponder>();
        dialogs = responder.get();
        window->set_dialog_responder(std::move(responder));
        page = new ProfilesPage(window->context());
        window->install_page(MainWindow::ProfilesPage, page);
        window->_navigate_to(MainWindow::ProfilesPage);
    }

    // Returns null when there is no active editor, or when it is not a guided dialog.
    GuidedProfileDialog* guided() const { return qobject_cast<GuidedProfileDialog*>(page->active_editor()); }
    QPushButton* button(QWidget* parent, const QString& name) const {
        auto* found = parent->findChild<QPushButton*>(name);
        if (found == nullptr) {
            qFatal("missing button %s", qPrintable(name));
        }
        return found;
    }
};

} // namespace

void TestGuidedProfileDialog::profiles_page_new_profile_to_saved_library_entry() {
    PageHarness h;
    // The library starts empty in the temporary folders.
    QVERIFY(h.page->library_paths().isEmpty());
    QSignalSpy opened(h.page, &ProfilesPage::editor_opened);
    QTest::mouseClick(h.button(h.page, u"profileNewButton"_s), Qt::LeftButton);
    QCOMPARE(opened.count(), 1);
    QPointer<GuidedProfileDialog> dialog = h.guided();
    QVERIFY(dialog);
    QCOMPARE(dialog->current_step(), 0);
    auto* list = dialog->findChild<QListWidget*>(u"guidedProfileStartingPoints"_s);
    // The list holds one row per starter template, plus the leading Start Blank row.
    QCOMPARE(list->count(), static_cast<int>(h.page->starter_templates().size()) + 1);

    // Row 1 is the first starter template; three Nexts take the dialog from step 0 to review.
    list->setCurrentRow(1);
    const StarterProfileTemplate first = h.page->starter_templates().front();
    for (int step = 0; step < 3; ++step) {
        QTest::mouseClick(h.button(dialog, u"guidedNextButton"_s), Qt::LeftButton);
    }
    QCOMPARE(dialog->current_step(), 3);
    QCOMPARE(dialog->origin_label(), u"Starter template: "_s + first.name);
    // Expected path: the slug of the template's profile name plus ".json" in the user profiles
    // directory.
    const QString expected =
        QDir(user_profiles_dir()).filePath(slugify_profile_name(first.profile.name) + u".json"_s);
    h.dialogs->save_file_answers.push_back(expected);
    h.dialogs->yes_no_answers.push_back(true);
    QTest::mouseClick(h.button(dialog, u"guidedCreateButton"_s), Qt::LeftButton);
    QCOMPARE(h.dialogs->save_file_requests.back().start, expected);
    // The page deletes the dialog after Create, so the test polls until the QPointer clears.
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(h.page->active_editor() == nullptr);
    QCOMPARE(h.page->library_paths().size(), 1);
    // Canonical paths are compared so that differences in separators or symlinks in the temporary
    // paths don't matter.
    QCOMPARE(QFileInfo(h.page->selected_path()).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    QCOMPARE(h.page->library_entries().front().name, first.profile.name);
}

void TestGuidedProfileDialog::profiles_page_customize_and_check_page_new_profile() {
    PageHarness h;
    QVERIFY(h.page->starter_templates().size() >= 2);
    // On the templates tab, table row 1 is expected to map to starter_templates().at(1).
    h.page->findChild<QTabWidget*>(u"profilesTabs"_s)->setCurrentIndex(1);
    h.page->findChild<QTableWidget*>(u"profileTable"_s)->selectRow(1);
    const StarterProfileTemplate chosen = h.page->starter_templates().at(1);
    QTest::mouseClick(h.button(h.page, u"templateCustomizeButton"_s), Qt::LeftButton);
    QPointer<GuidedProfileDialog> dialog = h.guided();
    QVERIFY(dialog);
    QCOMPARE(dialog->current_step(), 1);
    QCOMPARE(dialog->origin_label(), u"Starter template: "_s + chosen.name);
    QCOMPARE(dialog->findChild<QLineEdit*>(u"profileNameEdit"_s)->text(), chosen.profile.name + u" (Copy)"_s);
    QVERIFY(!dialog->is_dirty());
    // The starting-point list selects row 2, one past the template index because of the leading
    // Start Blank row.
    QCOMPARE(dialog->findChild<QListWidget*>(u"guidedProfileStartingPoints"_s)->currentRow(), 2);
    // Rejecting a clean copy closes it without a question, and the page then destroys it.
    dialog->reject();
    QTRY_VERIFY(dialog.isNull());

    // The Check page's "New Profile" lands in the same guided flow at its first step.
    emit h.window->links().new_profile_requested();
    dialog = h.guided();
    QVERIFY(dialog);
    QCOMPARE(dialog->current_step(), 0);
    dialog->reject();
    QTRY_VERIFY(dialog.isNull());
}

int main(int argc, char** argv) {
    // The temporary directory lives until main returns, which covers the whole test run.
    QTemporaryDir diagnostics;
    qputenv("TOLVERN_DIAGNOSTICS_DIR", diagnostics.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", diagnostics.filePath(u"user_settings.json"_s).toUtf8());
    // Must be set before the application object exists, so widgets can be created without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Diagnostics are initialised after the environment variables above are set and before the
    // application is constructed.
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestGuidedProfileDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_guided_profile_dialog.moc"
