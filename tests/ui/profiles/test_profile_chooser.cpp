/*
 * Tests how profile choices are built and shown. profile_chooser_choices merges two lists of
 * profile paths, the current field and the starter templates into one ordered list.
 * ProfileChooserDialog shows that list in a profiles tab and a templates tab, with search, details
 * and a Use button. CheckProfileChooser, installed on the MainWindow check page, opens the dialog
 * and emits profile_chosen with a path. Fixture writes two valid profiles into the user profiles
 * folder and a broken JSON file elsewhere, so each test starts from the same three profiles.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "fixtures/temp_user_folders.h"
#include "profiles/profile_format.h"
#include "profiles/starter_templates.h"
#include "ui/check/check_profile_chooser.h"
#include "ui/operations/background_operations.h"
#include "ui/profiles/profile_chooser_dialog.h"
#include "ui/scripted_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_links.h"
#include "ui/shell/selvane_application.h"
#include "workflows/recent_history_store.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using norvale::CheckProfileChoice;
using norvale::CheckProfileChooser;
using norvale::MainWindow;
using norvale::PackageProfile;
using norvale::ProfileChooserDialog;
using norvale::test::ScopedEnv;
using norvale::test::ScriptedDialogResponder;
using norvale::test::TempTree;
using norvale::test::TempUserFolders;

namespace {

// Enables the empty-file rule, so every saved profile has one rule.
PackageProfile make_profile(const QString& id, const QString& name, const QString& description) {
    PackageProfile profile;
    profile.profile_id = id;
    profile.name = name;
    profile.description = description;
    profile.rules.empty_file = norvale::EmptyFileProfileRule{};
    return profile;
}

// Collects the first-column text of rows not hidden, in table order. Search hides rows rather than
// removing them.
QStringList visible_names(const QTableWidget* table) {
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row)) {
            names << table->item(row, 0)->text();
        }
    }
    return names;
}

struct Fixture : TempUserFolders {
    QString alpha;
    QString beta;
    QString broken;

    Fixture() {
        alpha = QDir(profiles_dir).filePath(u"alpha.json"_s);
        norvale::save_profile(make_profile(u"alpha"_s, u"Alpha"_s, u"Quarterly archive"_s), alpha);
        beta = QDir(profiles_dir).filePath(u"beta.json"_s);
        norvale::save_profile(make_profile(u"beta"_s, u"Beta"_s, QString()), beta);
        // Invalid JSON outside the profiles folder, so it can only appear through the second path
        // list.
        broken = tree.write_file(u"elsewhere/broken.json"_s, "{ not json");
    }

    // The second list repeats alpha under another spelling of its path.
    // choices_list_each_profile_once_then_templates expects it to appear only once.
    std::vector<CheckProfileChoice> choices(const QString& field) const {
        return norvale::profile_chooser_choices({alpha, beta},
                                                {broken, profiles_dir + u"/../Profiles/alpha.json"_s}, field,
                                                norvale::load_starter_templates());
    }
};

} // namespace

class TestProfileChooser final : public QObject {
    Q_OBJECT

private slots:
    void choices_list_each_profile_once_then_templates();
    void search_filters_both_tables_data();
    void search_filters_both_tables();
    void unavailable_profile_cannot_be_used();
    void initial_selection_follows_profile_field();
    void chooser_reports_the_chosen_profile();
    void chooser_uses_a_template_through_a_copy();
    void chooser_browse_and_shortcuts();
};

// The order is alpha, beta, broken, then the templates. Beta's empty description gets a
// placeholder. The broken file is named after its base name, summarised as Unavailable and given a
// load error. Templates have no path and use their template's profile path as location.
void TestProfileChooser::choices_list_each_profile_once_then_templates() {
    Fixture f;
    const auto templates = norvale::load_starter_templates();
    const std::vector<CheckProfileChoice> choices = f.choices(f.beta);
    QCOMPARE(choices.size(), 3 + templates.size());
    QCOMPARE(choices[0].name, u"Alpha"_s);
    QCOMPARE(choices[1].description, u"No description provided."_s);
    QCOMPARE(choices[1].path, f.beta);
    QCOMPARE(choices[2].name, u"broken"_s);
    QCOMPARE(choices[2].description, u"Profile file could not be loaded."_s);
    QCOMPARE(choices[2].rule_summary, u"Unavailable"_s);
    QVERIFY(choices[2].error.value_or(QString()).startsWith(u"Could not load profile: "_s));
    QVERIFY(!choices[0].error);
    QCOMPARE(choices[3].category, u"template"_s);
    QCOMPARE(choices[3].template_id, std::optional<QString>(templates.front().template_id));
    QVERIFY(choices[3].path.isEmpty());
    QCOMPARE(choices[3].location, templates.front().profile_path);
}

// Queries are trimmed and matched case-insensitively, and several words may match across name and
// description. "zzz" matches nothing, and its row alone carries the expected empty-table text.
void TestProfileChooser::search_filters_both_tables_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("profiles");
    QTest::addColumn<QString>("empty_text");
    QTest::newRow("all") << u""_s << QStringList{u"Alpha"_s, u"Beta"_s, u"broken"_s} << QString();
    QTest::newRow("description, any case") << u"  QUARTERLY "_s << QStringList{u"Alpha"_s} << QString();
    QTest::newRow("across name and description")
        << u"alpha quarterly"_s << QStringList{u"Alpha"_s} << QString();
    QTest::newRow("no match") << u"zzz"_s << QStringList{} << u"No profiles match this search."_s;
}

void TestProfileChooser::search_filters_both_tables() {
    QFETCH(QString, query);
    QFETCH(QStringList, profiles);
    QFETCH(QString, empty_text);
    Fixture f;
    ProfileChooserDialog dialog(f.choices(QString()), QString());
    dialog.search_field()->setText(query);
    QTableWidget* table = dialog.table(ProfileChooserDialog::ProfilesTab);
    QCOMPARE(visible_names(table), profiles);
    if (!empty_text.isEmpty()) {
        QCOMPARE(dialog.empty_label(ProfileChooserDialog::ProfilesTab)->text(), empty_text);
        QVERIFY(!dialog.selected_choice());
        QCOMPARE(dialog.details_name()->text(), u"Select a profile"_s);
        QVERIFY(!dialog.use_button()->isEnabled());
    } else {
        // The selection always sits on a visible row.
        QVERIFY(dialog.selected_choice());
        QVERIFY(profiles.contains(dialog.selected_choice()->name));
    }
    // Clearing the search brings back all three profile rows.
    dialog.search_field()->clear();
    QCOMPARE(visible_names(table).size(), 3);
}

// Row 2 is the broken profile. Selecting it shows the error and its file location and disables
// Use. Activating the row accepts nothing, and selecting Alpha re-enables Use.
void TestProfileChooser::unavailable_profile_cannot_be_used() {
    Fixture f;
    ProfileChooserDialog dialog(f.choices(QString()), QString());
    QTableWidget* table = dialog.table(ProfileChooserDialog::ProfilesTab);
    QCOMPARE(table->item(2, 1)->text(), u"Profile unavailable"_s);
    QVERIFY(table->item(2, 0)->toolTip().startsWith(u"Could not load profile: "_s));
    table->selectRow(2);
    QVERIFY(!dialog.use_button()->isEnabled());
    QVERIFY(dialog.details_error()->text().startsWith(u"Could not load profile: "_s));
    QCOMPARE(dialog.location_field()->text(), f.broken);
    emit table->cellActivated(2, 0);
    QVERIFY(!dialog.accepted_choice());
    table->selectRow(0);
    QVERIFY(dialog.use_button()->isEnabled());
    QCOMPARE(dialog.details_name()->text(), u"Alpha"_s);
}

void TestProfileChooser::initial_selection_follows_profile_field() {
    Fixture f;
    {
        // The "/./" spelling still selects beta, so the field is matched after path normalisation.
        ProfileChooserDialog dialog(f.choices(f.beta), f.profiles_dir + u"/./beta.json"_s);
        QCOMPARE(dialog.selected_choice()->path, f.beta);
    }
    {
        // No match: the first usable row; the templates tab has its own first row.
        ProfileChooserDialog dialog(f.choices(QString()), f.tree.path(u"missing.json"_s));
        QCOMPARE(dialog.selected_choice()->name, u"Alpha"_s);
        dialog.tabs()->setCurrentIndex(ProfileChooserDialog::TemplatesTab);
        QCOMPARE(dialog.selected_choice()->category, u"template"_s);
    }
}

// The selector shows the profile name followed by two spaces and a down triangle, and its
// accessible name names the profile. The dialog opens on the current profile. Searching "beta"
// moves the selection to Beta, and Use emits Beta's path and closes the dialog.
void TestProfileChooser::chooser_reports_the_chosen_profile() {
    Fixture f;
    MainWindow window;
    auto* chooser = new CheckProfileChooser(window.context());
    window.install_page(MainWindow::CheckPage, chooser);
    chooser->set_current_profile_path(f.alpha);
    QCOMPARE(chooser->selector_full_name(), u"Alpha"_s);
    QVERIFY(chooser->selector_button()->text().endsWith(u"  \u25BE"_s));
    QCOMPARE(chooser->selector_button()->accessibleName(), u"Alpha. Activate to choose a profile."_s);

    QSignalSpy chosen(chooser, &CheckProfileChooser::profile_chosen);
    QTest::mouseClick(chooser->selector_button(), Qt::LeftButton);
    ProfileChooserDialog* dialog = chooser->chooser_dialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), u"Choose Profile"_s);
    QCOMPARE(dialog->selected_choice()->path, f.alpha);
    dialog->search_field()->setText(u"beta"_s);
    QTest::mouseClick(dialog->use_button(), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), f.beta);
    QVERIFY(chooser->chooser_dialog() == nullptr);

    // An empty path falls back to the placeholder text and accessible name.
    chooser->set_current_profile_path(QString());
    QCOMPARE(chooser->selector_full_name(), u"Choose a profile."_s);
    QCOMPARE(chooser->selector_button()->accessibleName(), u"Choose a profile"_s);
}

// Using a template emits the path of a new file in the profiles folder. That file holds a profile
// with the template's name, and the operations status reports it ready.
void TestProfileChooser::chooser_uses_a_template_through_a_copy() {
    Fixture f;
    MainWindow window;
    auto* chooser = new CheckProfileChooser(window.context());
    window.install_page(MainWindow::CheckPage, chooser);
    QSignalSpy chosen(chooser, &CheckProfileChooser::profile_chosen);
    chooser->choose_profile();
    ProfileChooserDialog* dialog = chooser->chooser_dialog();
    dialog->tabs()->setCurrentIndex(ProfileChooserDialog::TemplatesTab);
    const CheckProfileChoice choice = *dialog->selected_choice();
    QTest::mouseClick(dialog->use_button(), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    const QString created = chosen.at(0).at(0).toString();
    QCOMPARE(QFileInfo(created).absolutePath(), QFileInfo(f.profiles_dir).absoluteFilePath());
    QCOMPARE(norvale::load_profile(created).name, choice.name);
    QCOMPARE(window.operations().progress().status_text(),
             u"Starter template ready for Check Package: "_s + choice.name);
}

// The window owns the responder, so the raw pointer stays valid for the whole test.
void TestProfileChooser::chooser_browse_and_shortcuts() {
    Fixture f;
    MainWindow window;
    auto responder = std::make_unique<ScriptedDialogResponder>();
    ScriptedDialogResponder* dialogs = responder.get();
    window.set_dialog_responder(std::move(responder));
    auto* chooser = new CheckProfileChooser(window.context());
    window.install_page(MainWindow::CheckPage, chooser);
    chooser->set_current_profile_path(f.beta);
    QSignalSpy chosen(chooser, &CheckProfileChooser::profile_chosen);

    // Browse emits the picked path directly, without Use, even though that file cannot be loaded.
    dialogs->open_file_answers.push_back(f.broken);
    chooser->choose_profile();
    QTest::mouseClick(chooser->chooser_dialog()->browse_button(), Qt::LeftButton);
    QCOMPARE(dialogs->open_file_requests.size(), std::size_t{1});
    QCOMPARE(dialogs->open_file_requests.front().caption, u"Choose Profile File"_s);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), f.broken);

    // A plain cancel does nothing.
    chooser->choose_profile();
    chooser->chooser_dialog()->reject();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(dialogs->open_file_requests.size(), std::size_t{1});

    // Manage and New forward to PageLinks. The edit request carries the current profile path,
    // beta.
    QSignalSpy edit(&window.links(), &norvale::PageLinks::edit_profile_requested);
    QSignalSpy create(&window.links(), &norvale::PageLinks::new_profile_requested);
    QTest::mouseClick(chooser->manage_button(), Qt::LeftButton);
    QTest::mouseClick(chooser->new_button(), Qt::LeftButton);
    QCOMPARE(edit.count(), 1);
    QCOMPARE(edit.at(0).at(0).toString(), f.beta);
    QCOMPARE(create.count(), 1);
}

// Sets up the same temporary environment and offscreen platform as the dialog tests, then runs
// every slot.
int main(int argc, char** argv) {
    QTemporaryDir diagnostics;
    qputenv("TOLVERN_DIAGNOSTICS_DIR", diagnostics.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", diagnostics.filePath(u"user_settings.json"_s).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestProfileChooser test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_profile_chooser.moc"
