/*
 * Qt Test suite for the Profiles page, run inside a real main window. Each test builds a Harness
 * over temporary user folders and writes profile files to disk. It then opens the window with a
 * scripted dialog responder and drives buttons, the search field and link signals. Results are
 * checked against the library list, labels, files on disk and the requests the responder recorded.
 * Each `_data` slot feeds rows to the test of the same name, and every row gets its own Harness.
 * TestDialogDriver hooks the page's test-dialog signal so that modal test dialogs can be run and
 * closed from a deferred timer.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "fixtures/temp_user_folders.h"
#include "profiles/profile_format.h"
#include "ui/check/check_page.h"
#include "ui/operations/background_operations.h"
#include "ui/profiles/editor/guided_profile_dialog.h"
#include "ui/profiles/editor/profile_editor_dialog.h"
#include "ui/profiles/editor/profile_test_dialog.h"
#include "ui/profiles/profile_library.h"
#include "ui/profiles/profiles_page.h"
#include "ui/scripted_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_links.h"
#include "ui/shell/selvane_application.h"
#include "workflows/recent_history_store.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using norvale::MainWindow;
using norvale::PackageProfile;
using norvale::ProfileEditorDialog;
using norvale::ProfilesPage;
using norvale::test::ScriptedDialogResponder;
using norvale::test::TempUserFolders;

namespace {

// Sets the empty-file rule on every profile it builds. The search test's "rules summary" row
// expects all three profiles to match a rule word, and this shared rule is the only one set.
PackageProfile make_profile(const QString& id, const QString& name, const QString& description) {
    PackageProfile profile;
    profile.profile_id = id;
    profile.name = name;
    profile.description = description;
    profile.rules.empty_file = norvale::EmptyFileProfileRule{};
    return profile;
}

// Returns an empty array when the file cannot be opened, so a missing destination fails a byte
// comparison instead of aborting the test.
QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps only the first line of each item that is not hidden. An item reading "Beta\nSecond\nSame
// name · folder Profiles · beta" yields "Beta". A visible placeholder item would be returned
// whole.
QStringList visible_names(const QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row) {
        if (!list->item(row)->isHidden()) {
            names << list->item(row)->text().section(u'\n', 0, 0);
        }
    }
    return names;
}

// A window with the Profiles page installed, the user folders in a temporary tree and scripted dialogs.
struct Harness : TempUserFolders {
    // C++ destroys members before base subobjects, so the window and its page go away before the
    // TempUserFolders base removes the temporary tree.
    std::unique_ptr<MainWindow> window;
    // Non-owning. The responder is moved into the window, so this pointer is only usable after
    // open() and while the window lives.
    ScriptedDialogResponder* dialogs = nullptr;
    // Created by open() and handed to the window with install_page. It stays null until open()
    // runs.
    ProfilesPage* page = nullptr;

    // Writes into profiles_dir unless another folder is given, and returns the resulting path. For
    // example, add_profile("client.json", p, outside) writes outside/client.json.
    QString add_profile(const QString& file, const PackageProfile& profile, const QString& folder = {}) {
        QString path = QDir(folder.isEmpty() ? profiles_dir : folder).filePath(file);
        norvale::save_profile(profile, path);
        return path;
    }

    // Tests write their files before calling this, so the page's first listing already sees them.
    void open() {
        window = std::make_unique<MainWindow>();
        auto responder = std::make_unique<ScriptedDialogResponder>();
        dialogs = responder.get();
        // The responder is installed before the page is constructed, so every dialog the page
        // raises is answered from the scripted queues.
        window->set_dialog_responder(std::move(responder));
        page = new ProfilesPage(window->context());
        window->install_page(MainWindow::ProfilesPage, page);
        window->_navigate_to(MainWindow::ProfilesPage);
    }

    // qFatal aborts the whole run instead of returning null, so callers can dereference the result
    // directly.
    template <class T> T* find(const QString& name) const {
        T* widget = page->findChild<T*>(name);
        if (widget == nullptr) {
            qFatal("missing widget %s", qPrintable(name));
        }
        return widget;
    }
    // A widget of the My Profiles tab (the templates card reuses some object names).
    template <class T> T* library(const QString& name) const {
        // Locates the splitter first (which is itself fatal if absent) and then searches only
        // beneath it.
        T* widget = find<QWidget>(u"profileLibrarySplitter"_s)->findChild<T*>(name);
        if (widget == nullptr) {
            qFatal("missing widget %s", qPrintable(name));
        }
        return widget;
    }
    QListWidget* list() const { return find<QListWidget>(u"profileLibraryList"_s); }
    // Returns the page's own result, so tests can assert that the path was found in the list.
    bool select(const QString& path) const { return page->select_path(path); }
};

} // namespace

// Each private slot is one test, run by QTest::qExec in main.
class TestProfilesPage final : public QObject {
    Q_OBJECT

private slots:
    void library_lists_each_file_once_with_origin();
    void search_filters_and_clears_hidden_selection_data();
    void search_filters_and_clears_hidden_selection();
    void empty_library_shows_starting_point();
    void use_for_check_emits_link();
    void export_writes_shared_copy_data();
    void export_writes_shared_copy();
    void import_with_conflicting_id_offers_replace_or_copy_data();
    void import_with_conflicting_id_offers_replace_or_copy();
    void import_of_a_saved_record_names_its_kind();
    void starter_template_search_and_use();
    void edit_opens_editor_and_save_refreshes_library();
    void copy_opens_dirty_editor_named_copy();
    void edit_without_any_source_asks_for_a_file();
    void test_button_runs_the_selected_profile();
    void editor_test_request_data();
    void editor_test_request();
    void editors_opened_from_the_check_page_return_there();
    void library_items_and_template_columns_fit_a_narrow_window();
};

void TestProfilesPage::library_lists_each_file_once_with_origin() {
    Harness h;
    const QString beta = h.add_profile(u"beta.json"_s, make_profile(u"beta"_s, u"Beta"_s, u"Second"_s));
    // The upper-case extension is still listed, as the expected paths below show.
    const QString alpha = h.add_profile(u"Alpha.JSON"_s, make_profile(u"alpha"_s, u"Alpha"_s, QString()));
    // A truncated JSON file still gets an entry, marked as unloadable.
    QFile broken(QDir(h.profiles_dir).filePath(u"broken.json"_s));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{\"schema_version\": 1");
    broken.close();
    // A profile outside the profiles folder, known only through history. Its name "beta" clashes
    // with "Beta" when case is ignored.
    const QString outside = h.tree.make_dir(u"shared"_s);
    const QString external =
        h.add_profile(u"client.json"_s, make_profile(u"client"_s, u"beta"_s, u"x"_s), outside);
    // A non-JSON file in the profiles folder, which must not appear in the library.
    h.tree.write_file(u"home/Documents/Selvane/Profiles/notes.txt"_s, "not a profile");
    h.open();
    // The external file is remembered under a second spelling too; it must still be listed once.
    h.window->history().remember_profile_path(external);
    h.window->history().remember_profile_path(outside + u"/../shared/client.json"_s);
    // The paths were remembered after open(), so the library has to be rebuilt before it can see
    // them.
    h.page->refresh_library();

    const QStringList paths = h.page->library_paths();
    // Four entries: the three .json files in the folder plus the external one. The text file and
    // the second spelling of the external path add nothing.
    QCOMPARE(paths.size(), 4);
    QCOMPARE(QFileInfo(paths.at(0)).canonicalFilePath(), QFileInfo(external).canonicalFilePath());
    // The external entry comes first, followed by the folder files in the order Alpha, beta,
    // broken.
    QCOMPARE(paths.mid(1), (QStringList{alpha, beta, QDir(h.profiles_dir).filePath(u"broken.json"_s)}));

    const auto& entries = h.page->library_entries();
    // Alpha was saved with an empty description, so the placeholder text is shown.
    QCOMPARE(entries.at(1).description, u"No description provided."_s);
    QCOMPARE(entries.at(1).secondary_line, u"My Profiles folder · saved JSON profile"_s);
    QCOMPARE(entries.at(3).name, u"broken"_s);
    QCOMPARE(entries.at(3).description, u"Profile could not be loaded"_s);
    QCOMPARE(entries.at(3).rules_summary, u"Unavailable"_s);
    // "beta" and "Beta" share a name ignoring case: both show where they live instead of their origin.
    QCOMPARE(entries.at(0).secondary_line, u"Same name · folder shared · client"_s);
    QCOMPARE(entries.at(2).secondary_line, u"Same name · folder Profiles · beta"_s);
    // Item text is three lines: name, description, and the secondary line.
    QCOMPARE(h.list()->item(2)->text(), u"Beta\nSecond\nSame name · folder Profiles · beta"_s);

    // The first entry is selected; a profile that does not load disables the profile actions.
    QCOMPARE(h.page->selected_path(), paths.at(0));
    // Entry 0 is the external profile, which loads, so the action is enabled.
    QVERIFY(h.find<QPushButton>(u"profileUseForCheckButton"_s)->isEnabled());
    QVERIFY(h.select(paths.at(3)));
    QVERIFY(!h.page->selection_valid());
    // All four profile actions share the same disabled state and tooltip for an unloadable
    // profile.
    for (const QString& name : {u"profileUseForCheckButton"_s, u"profileEditButton"_s, u"profileCopyButton"_s,
                                u"profileExportButton"_s}) {
        QVERIFY2(!h.find<QPushButton>(name)->isEnabled(), qPrintable(name));
        QCOMPARE(h.find<QPushButton>(name)->toolTip(), u"Select a valid profile to enable this action."_s);
    }
    QCOMPARE(h.library<QLabel>(u"profileChecksSummary"_s)->text(),
             u"Configured rules are unavailable for this profile."_s);
    QCOMPARE(h.library<QLabel>(u"profileSelectedName"_s)->text(), u"Selected profile: broken"_s);
}

void TestProfilesPage::search_filters_and_clears_hidden_selection_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // A whitespace-only query behaves like an empty one.
    QTest::newRow("empty shows all") << u"  "_s << QStringList{u"Alpha"_s, u"Photo set"_s, u"Straße"_s};
    QTest::newRow("name, any case") << u"ALPHA"_s << QStringList{u"Alpha"_s};
    QTest::newRow("description") << u"weekly"_s << QStringList{u"Photo set"_s};
    // "STRASSE" lower-cased is "strasse", not "straße", so this match needs ß to fold to "ss".
    QTest::newRow("full case folding") << u"STRASSE"_s << QStringList{u"Straße"_s};
    // Matches every profile because each carries the empty-file rule from make_profile.
    QTest::newRow("rules summary") << u"ZERO-BYTE"_s << QStringList{u"Alpha"_s, u"Photo set"_s, u"Straße"_s};
    // "pdf_ready" appears only in the Photo set's file name, so this row checks that the saved
    // location is searched.
    QTest::newRow("saved location only") << u"pdf_ready"_s << QStringList{u"Photo set"_s};
    QTest::newRow("no match") << u"zzz"_s << QStringList{};
}

void TestProfilesPage::search_filters_and_clears_hidden_selection() {
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    Harness h;
    h.add_profile(u"a.json"_s, make_profile(u"alpha"_s, u"Alpha"_s, u"Quarterly"_s));
    h.add_profile(u"pdf_ready.json"_s, make_profile(u"photo"_s, u"Photo set"_s, u"Weekly delivery"_s));
    h.add_profile(u"s.json"_s, make_profile(u"street"_s, u"Straße"_s, u"Maps"_s));
    h.open();
    // Alpha is selected before filtering. Whether it survives depends on the row.
    QVERIFY(h.select(QDir(h.profiles_dir).filePath(u"a.json"_s)));

    h.find<QLineEdit>(u"profileSearchEdit"_s)->setText(query);
    QCOMPARE(visible_names(h.list()), expected);
    // The selection is kept exactly when Alpha is still visible after filtering.
    const bool selection_kept = expected.contains(u"Alpha"_s);
    QCOMPARE(h.page->selected_path().isEmpty(), !selection_kept);
    QCOMPARE(h.find<QPushButton>(u"profileEditButton"_s)->isEnabled(), selection_kept);
    if (!selection_kept) {
        QCOMPARE(h.library<QLabel>(u"profileSelectedName"_s)->text(), u"No profile selected"_s);
        // Clearing the search shows everything again but does not bring the selection back.
        h.find<QLineEdit>(u"profileSearchEdit"_s)->clear();
        QCOMPARE(visible_names(h.list()).size(), 3);
        QVERIFY(h.page->selected_path().isEmpty());
    }
    const auto labels = h.page->findChildren<QLabel*>();
    // Scans every label by its text, because the no-match label is not looked up by name here.
    const bool no_match_shown = std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == u"No profiles match this search."_s && !label->isHidden();
    });
    // Uses the field's current text. In the branch above the field has been cleared, so the label
    // is expected to be hidden even for the "no match" row.
    QCOMPARE(no_match_shown,
             expected.isEmpty() && !h.find<QLineEdit>(u"profileSearchEdit"_s)->text().isEmpty());
}

void TestProfilesPage::empty_library_shows_starting_point() {
    Harness h;
    h.open();
    QVERIFY(h.page->library_paths().isEmpty());
    // The list holds one placeholder item while library_paths is empty.
    QCOMPARE(h.list()->count(), 1);
    QCOMPARE(h.list()->item(0)->text(), u"No saved profiles available yet."_s);
    // The placeholder is not enabled, so it cannot be selected as if it were a profile.
    QVERIFY(!(h.list()->item(0)->flags() & Qt::ItemIsEnabled));
    QVERIFY(!h.find<QWidget>(u"profileEmptyState"_s)->isHidden());
    QVERIFY(!h.find<QPushButton>(u"profileChooseStartingPoint"_s)->isHidden());
    // With nothing selected, Copy Location is disabled as well as the four profile actions.
    for (const QString& name : {u"profileUseForCheckButton"_s, u"profileEditButton"_s, u"profileCopyButton"_s,
                                u"profileExportButton"_s, u"profileCopyLocationButton"_s}) {
        QVERIFY2(!h.find<QPushButton>(name)->isEnabled(), qPrintable(name));
    }
    QCOMPARE(h.library<QLabel>(u"profileSavedLocation"_s)->text(), u"Saved location: none selected"_s);
}

void TestProfilesPage::use_for_check_emits_link() {
    Harness h;
    const QString path = h.add_profile(u"a.json"_s, make_profile(u"alpha"_s, u"Alpha"_s, u"One"_s));
    h.add_profile(u"b.json"_s, make_profile(u"beta"_s, u"Beta"_s, u"Two"_s));
    h.open();
    // Spies on the window's shared links object, where the page announces that a profile should be
    // used for a check.
    QSignalSpy used(&h.window->links(), &norvale::PageLinks::use_profile_for_check);
    QVERIFY(h.select(path));
    QTest::mouseClick(h.find<QPushButton>(u"profileUseForCheckButton"_s), Qt::LeftButton);
    QCOMPARE(used.count(), 1);
    QCOMPARE(used.at(0).at(0).toString(), path);

    // A selected file that has gone is reported and the library rebuilt without it.
    QVERIFY(QFile::remove(path));
    QTest::mouseClick(h.find<QPushButton>(u"profileUseForCheckButton"_s), Qt::LeftButton);
    // The second click emits nothing. The count stays at the first click's 1, and only b.json
    // remains after the rebuild.
    QCOMPARE(used.count(), 1);
    QCOMPARE(h.page->library_paths().size(), 1);
}

void TestProfilesPage::export_writes_shared_copy_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("replace");
    QTest::newRow("new file") << false << false;
    QTest::newRow("existing, replace") << true << true;
    QTest::newRow("existing, keep") << true << false;
}

// The responder answers are queued before the click. The yes/no answer is consumed only when the
// destination already exists.
void TestProfilesPage::export_writes_shared_copy() {
    QFETCH(bool, existing);
    QFETCH(bool, replace);
    Harness h;
    const QString source =
        h.add_profile(u"Client A.json"_s, make_profile(u"client-a"_s, u"Client A"_s, u"Deliveries"_s));
    const QString destination = QDir(h.tree.make_dir(u"out"_s)).filePath(u"Client A_shared.json"_s);
    if (existing) {
        h.tree.write_file(u"out/Client A_shared.json"_s, "old bytes");
    }
    h.open();
    QVERIFY(h.select(source));
    h.dialogs->save_file_answers.push_back(destination);
    // Queued even for a new file. It is then never asked for, which the request count below
    // confirms.
    h.dialogs->yes_no_answers.push_back(replace);
    QTest::mouseClick(h.find<QPushButton>(u"profileExportButton"_s), Qt::LeftButton);

    QCOMPARE(h.dialogs->save_file_requests.size(), std::size_t{1});
    QCOMPARE(h.dialogs->save_file_requests.front().caption, u"Export Profile"_s);
    // The suggested name is the profile name plus "_shared.json": "Client A" gives "Client
    // A_shared.json".
    QCOMPARE(QFileInfo(h.dialogs->save_file_requests.front().start).fileName(), u"Client A_shared.json"_s);
    QCOMPARE(h.dialogs->yes_no_requests.size(), std::size_t{existing ? 1U : 0U});
    // Declining the overwrite leaves the old bytes in place and shows no completion dialog.
    if (existing && !replace) {
        QCOMPARE(read_bytes(destination), QByteArray("old bytes"));
        QVERIFY(h.dialogs->action_requests.empty());
        return;
    }
    // The shared file is the source profile in the writer's canonical form.
    const QString expected = h.tree.path(u"expected.json"_s);
    // Loading the source and saving it again gives the canonical bytes the export is expected to
    // match.
    norvale::save_profile(norvale::load_profile(source), expected);
    QCOMPARE(read_bytes(destination), read_bytes(expected));
    QCOMPARE(h.dialogs->action_requests.size(), std::size_t{1});
    QCOMPARE(h.dialogs->action_requests.front().title, u"Export Complete"_s);
    QCOMPARE(h.dialogs->action_requests.front().body,
             u"Profile exported successfully.\n\nSaved to: "_s + QDir::toNativeSeparators(destination));
    // A successful export records the source profile in the recent history.
    QVERIFY(h.window->history().current().profiles.contains(source));
}

void TestProfilesPage::import_with_conflicting_id_offers_replace_or_copy_data() {
    QTest::addColumn<QString>("incoming_id");
    // The answer is the action id chosen in the conflict dialog.
    QTest::addColumn<QString>("answer"); // to "Profile Already in Library"; empty: Cancel
    // "CLIENT-A" still conflicts with "client-a", because ids are compared ignoring case.
    QTest::newRow("same id, other case, cancelled") << u"CLIENT-A"_s << QString();
    QTest::newRow("same id, replaced") << u"client-a"_s << u"replace_profile"_s;
    QTest::newRow("same id, imported as a copy") << u"client-a"_s << u"import_as_copy"_s;
    QTest::newRow("no conflict") << u"client-b"_s << QString();
}

void TestProfilesPage::import_with_conflicting_id_offers_replace_or_copy() {
    QFETCH(QString, incoming_id);
    QFETCH(QString, answer);
    Harness h;
    const QString existing =
        h.add_profile(u"client-a.json"_s, make_profile(u"client-a"_s, u"Old"_s, u"Before"_s));
    const QByteArray before = read_bytes(existing);
    const QString source = h.add_profile(u"incoming.json"_s, make_profile(incoming_id, u"New"_s, u"After"_s),
                                         h.tree.make_dir(u"in"_s));
    // Computed the same way the page is expected to detect conflicts, ignoring case.
    const bool conflict = incoming_id.compare(u"client-a"_s, Qt::CaseInsensitive) == 0;
    h.open();
    QSignalSpy saved(&h.window->links(), &norvale::PageLinks::profile_saved);
    h.dialogs->open_file_answers.push_back(source);
    if (conflict) {
        // nullopt stands for pressing the close button, labelled Cancel.
        h.dialogs->action_answers.push_back(answer.isEmpty() ? std::nullopt : std::optional<QString>(answer));
    }
    QTest::mouseClick(h.find<QPushButton>(u"profileImportButton"_s), Qt::LeftButton);

    QCOMPARE(h.dialogs->open_file_requests.front().caption, u"Import Profile"_s);
    // A conflict is resolved through the action dialog alone, never a yes/no question.
    QVERIFY(h.dialogs->yes_no_requests.empty());
    QVERIFY(h.window->findChild<QMessageBox*>(u"errorDialog"_s) == nullptr);
    // QDir sorts by name here. "client-a-copy.json" comes before "client-a.json" because '-' sorts
    // before '.'.
    const QStringList files = QDir(h.profiles_dir).entryList(QDir::Files);
    if (conflict) {
        QVERIFY(!h.dialogs->action_requests.empty());
        const norvale::ActionDialogRequest& question = h.dialogs->action_requests.front();
        QCOMPARE(question.title, u"Profile Already in Library"_s);
        QVERIFY2(question.body.contains(u"\"Old\""_s), qPrintable(question.body));
        QCOMPARE(question.actions.size(), std::size_t{2});
        QCOMPARE(question.actions[0].label, u"Replace"_s);
        QCOMPARE(question.actions[1].label, u"Import as Copy"_s);
        QCOMPARE(question.close_label, u"Cancel"_s);
    }
    QString imported;
    // Cancel leaves the folder and the old file untouched and announces nothing.
    if (conflict && answer.isEmpty()) {
        QCOMPARE(files, QStringList{u"client-a.json"_s});
        QCOMPARE(read_bytes(existing), before);
        QCOMPARE(saved.count(), 0);
        QVERIFY(h.dialogs->information_requests.empty());
        return;
    }
    // Replace keeps the old file name but writes the incoming profile into it.
    if (answer == u"replace_profile"_s) {
        // The library keeps one profile of that id: the imported one, in the old one's file.
        QCOMPARE(files, QStringList{u"client-a.json"_s});
        imported = existing;
        QCOMPARE(norvale::load_profile(imported).profile_id, incoming_id);
    } else if (answer == u"import_as_copy"_s) {
        QCOMPARE(files, (QStringList{u"client-a-copy.json"_s, u"client-a.json"_s}));
        QCOMPARE(read_bytes(existing), before);
        imported = QDir(h.profiles_dir).filePath(u"client-a-copy.json"_s);
        QCOMPARE(norvale::load_profile(imported).profile_id, u"client-a-copy"_s);
    } else {
        QCOMPARE(files.size(), 2);
        imported = QDir(h.profiles_dir).filePath(u"client-b.json"_s);
    }
    QCOMPARE(norvale::load_profile(imported).name,
             answer == u"import_as_copy"_s ? u"New (copy)"_s : u"New"_s);
    QCOMPARE(saved.count(), 1);
    // Compared canonically, because the emitted path may be spelled differently from the one built
    // here.
    QCOMPARE(QFileInfo(saved.at(0).at(0).toString()).canonicalFilePath(),
             QFileInfo(imported).canonicalFilePath());
    QCOMPARE(h.dialogs->information_requests.front().title, u"Import Complete"_s);
    QCOMPARE(QFileInfo(h.page->selected_path()).canonicalFilePath(), QFileInfo(imported).canonicalFilePath());
}

// A JSON file with record fields instead of profile fields is refused. The error has two lines: a
// line naming the kind of file, then the import failure. Nothing is copied into the profiles
// folder.
void TestProfilesPage::import_of_a_saved_record_names_its_kind() {
    Harness h;
    const QString record = h.tree.write_file(
        u"in/record.json"_s,
        R"({"files": [], "hash_algorithm": "SHA-256", "manifest_version": 1, "package_name": "p",)"
        R"( "total_files": 0})");
    h.open();
    h.dialogs->open_file_answers.push_back(record);
    QTest::mouseClick(h.find<QPushButton>(u"profileImportButton"_s), Qt::LeftButton);
    auto* error_box = h.window->findChild<QMessageBox*>(u"errorDialog"_s);
    QVERIFY(error_box != nullptr);
    const QStringList lines = error_box->text().split(u'\n');
    QCOMPARE(lines.first(), u"This file is a saved record, not a profile."_s);
    QVERIFY2(lines.size() == 2 && lines[1].startsWith(u"Profile import failed: "_s),
             qPrintable(error_box->text()));
    QVERIFY(QDir(h.profiles_dir).entryList(QDir::Files).isEmpty());
}

void TestProfilesPage::starter_template_search_and_use() {
    Harness h;
    h.open();
    QVERIFY(!h.page->starter_templates().empty());
    auto* tabs = h.find<QTabWidget>(u"profilesTabs"_s);
    // Tab index 1 holds the starter templates.
    tabs->setCurrentIndex(1);
    auto* table = h.find<QTableWidget>(u"profileTable"_s);
    // A copy: using the template for a check reloads the page's template list.
    const norvale::StarterProfileTemplate first = h.page->starter_templates().front();
    // A word that only a hidden column or a "does not check" item holds still finds the template.
    const QString hidden_word = first.does_not_check.front().section(u' ', -1).remove(u'.');
    h.find<QLineEdit>(u"profileSearchEdit"_s)->setText(hidden_word);
    QVERIFY(!table->isRowHidden(0));
    // A query matching nothing hides every row and disables Use for Check.
    h.find<QLineEdit>(u"profileSearchEdit"_s)->setText(u"qqqq-no-such-template"_s);
    for (int row = 0; row < table->rowCount(); ++row) {
        QVERIFY(table->isRowHidden(row));
    }
    QVERIFY(!h.find<QPushButton>(u"templateUseForCheckButton"_s)->isEnabled());
    h.find<QLineEdit>(u"profileSearchEdit"_s)->clear();
    // Clearing the search selects row 0 again.
    QCOMPARE(table->selectedRanges().front().topRow(), 0);

    QSignalSpy used(&h.window->links(), &norvale::PageLinks::use_profile_for_check);
    // Using a template writes it as a profile into the profiles folder, emits that file's path,
    // sets the status text and adds the file to the library.
    QTest::mouseClick(h.find<QPushButton>(u"templateUseForCheckButton"_s), Qt::LeftButton);
    QCOMPARE(used.count(), 1);
    const QString created = used.at(0).at(0).toString();
    QCOMPARE(norvale::load_profile(created).profile_id, first.profile.profile_id);
    QCOMPARE(QFileInfo(created).absolutePath(), QFileInfo(h.profiles_dir).absoluteFilePath());
    QCOMPARE(h.window->operations().progress().status_text(),
             u"Starter template ready for Check Package: "_s + first.name);
    QVERIFY(h.page->library_paths().contains(created));
}

void TestProfilesPage::edit_opens_editor_and_save_refreshes_library() {
    Harness h;
    const QString path = h.add_profile(u"a.json"_s, make_profile(u"alpha"_s, u"Alpha"_s, u"One"_s));
    h.open();
    QSignalSpy opened(h.page, &ProfilesPage::editor_opened);
    QSignalSpy saved(&h.window->links(), &norvale::PageLinks::profile_saved);
    QSignalSpy changed(&h.window->links(), &norvale::PageLinks::profile_library_changed);
    QVERIFY(h.select(path));
    QTest::mouseClick(h.find<QPushButton>(u"profileEditButton"_s), Qt::LeftButton);
    QCOMPARE(opened.count(), 1);
    // QPointer, because the editor is deleted after done(), which QTRY_VERIFY waits for below.
    QPointer<ProfileEditorDialog> editor = h.page->active_editor();
    QVERIFY(editor);
    QCOMPARE(editor->source_path(), path);
    // Editors are numbered in the order they are opened, starting at 1.
    QCOMPARE(h.page->active_editor_number(), std::optional<int>(1));
    // A second Edit while one runs is ignored.
    h.page->edit_profile();
    QCOMPARE(opened.count(), 1);

    auto* name = editor->findChild<QLineEdit*>(u"profileNameEdit"_s);
    QVERIFY(name != nullptr);
    name->setText(u"Alpha Renamed"_s);
    // Four yes answers cover any confirmations the save raises.
    h.dialogs->yes_no_answers.assign(4, true);
    QVERIFY(editor->save_current());
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), path);
    // The library may announce more than one change during a save, so only a lower bound is
    // checked.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(norvale::load_profile(path).name, u"Alpha Renamed"_s);
    QCOMPARE(h.page->library_entries().front().name, u"Alpha Renamed"_s);
    // After the save the library is rebuilt, yet the edited file stays selected.
    QCOMPARE(h.page->selected_path(), path);

    editor->done(QDialog::Accepted);
    // Deletion is deferred, so the test spins the event loop until the pointer clears.
    QTRY_VERIFY(editor.isNull());
    QVERIFY(h.page->active_editor() == nullptr);
    // The next Edit opens a new editor under the next number.
    h.page->edit_profile();
    QCOMPARE(opened.count(), 2);
    QCOMPARE(h.page->active_editor_number(), std::optional<int>(2));
    h.page->active_editor()->done(QDialog::Rejected);
}

void TestProfilesPage::copy_opens_dirty_editor_named_copy() {
    Harness h;
    const QString path = h.add_profile(u"a.json"_s, make_profile(u"alpha"_s, u"Alpha"_s, u"One"_s));
    h.open();
    QVERIFY(h.select(path));
    QTest::mouseClick(h.find<QPushButton>(u"profileCopyButton"_s), Qt::LeftButton);
    ProfileEditorDialog* editor = h.page->active_editor();
    QVERIFY(editor != nullptr);
    // A copy has no source file, so the first save must ask where to write it.
    QVERIFY(editor->source_path().isEmpty());
    QCOMPARE(editor->findChild<QLineEdit*>(u"profileNameEdit"_s)->text(), u"Alpha (Copy)"_s);
    // The copy starts dirty because it has never been saved.
    QVERIFY(editor->is_dirty());

    // Saving the copy beside the source adds a second entry with the same profile ID.
    const QString copy = QDir(h.profiles_dir).filePath(u"a-copy.json"_s);
    h.dialogs->save_file_answers.push_back(copy);
    h.dialogs->yes_no_answers.assign(4, true);
    QVERIFY(editor->save_as_current());
    QCOMPARE(h.page->library_paths().size(), 2);
    // The copy keeps the source's profile id "alpha", so two library entries share one id.
    QCOMPARE(norvale::load_profile(copy).profile_id, u"alpha"_s);
    QCOMPARE(h.page->selected_path(), copy);
    editor->done(QDialog::Rejected);
}

void TestProfilesPage::edit_without_any_source_asks_for_a_file() {
    Harness h;
    h.open();
    QSignalSpy opened(h.page, &ProfilesPage::editor_opened);
    // With an empty library and no selection, Edit asks for a file. No answer is queued, so the
    // request counts as cancelled and no editor opens.
    h.page->edit_profile();
    QCOMPARE(h.dialogs->open_file_requests.size(), std::size_t{1});
    QCOMPARE(h.dialogs->open_file_requests.front().caption, u"Choose Profile File"_s);
    QCOMPARE(h.dialogs->open_file_requests.front().filter,
             u"Norvale Profile (*.json);;JSON Files (*.json);;All Files (*)"_s);
    QCOMPARE(opened.count(), 0);
    // Cancelling ends the Edit: the next one asks again.
    h.page->edit_profile();
    QCOMPARE(h.dialogs->open_file_requests.size(), std::size_t{2});
}

namespace {

// Drives each test dialog the page opens, once its modal loop runs: optionally a run on `folder`, then Close.
struct TestDialogDriver {
    // The folder field's text at the moment each dialog opens, before the driver changes it.
    QStringList start_folders;
    QList<QWidget*> parents;
    QString folder;         // empty: close without running
    // One entry per run started. Closing without a run adds nothing.
    QList<bool> ran_to_end; // per run started: whether it ended before the wait ran out

    void attach(ProfilesPage* page) {
        QObject::connect(
            page, &ProfilesPage::test_dialog_opened, page, [this](norvale::ProfileTestDialog* dialog) {
                start_folders << dialog->folder_field()->text();
                parents << dialog->parentWidget();
                // The zero-delay timer uses the dialog as its context, so it is dropped if the
                // dialog is destroyed before it fires.
                QTimer::singleShot(0, dialog, [this, dialog] {
                    if (!folder.isEmpty()) {
                        dialog->folder_field()->setText(folder);
                        dialog->run_test();
                        // qWaitFor processes events until the run stops or 60000 ms pass, and
                        // records which of the two happened.
                        ran_to_end << QTest::qWaitFor([dialog] { return !dialog->is_running(); }, 60000);
                    }
                    // The dialog is closed whether or not it ran, which ends its modal loop and
                    // lets the caller return.
                    dialog->findChild<QPushButton*>(u"profileTestCloseButton"_s)->click();
                });
            });
    }
};

} // namespace

void TestProfilesPage::test_button_runs_the_selected_profile() {
    Harness h;
    const QString path = h.add_profile(u"alpha.json"_s, make_profile(u"alpha"_s, u"Alpha"_s, u"First"_s));
    const QString broken = QDir(h.profiles_dir).filePath(u"broken.json"_s);
    // Unparseable JSON, so the profile cannot be loaded and Test must stay disabled for it.
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    const QString package = h.tree.make_dir(u"package"_s);
    h.tree.write_file(u"package/a.txt"_s, "data");
    h.open();
    TestDialogDriver driver;
    driver.attach(h.page);

    auto* button = h.library<QPushButton>(u"profileTestButton"_s);
    QCOMPARE(button->text(), u"Test this Profile"_s);
    QVERIFY(h.select(broken));
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(), u"Select a valid profile to enable this action."_s);
    QVERIFY(h.select(path));
    QVERIFY(button->isEnabled());
    QCOMPARE(button->toolTip(), QString());

    // A run that completes, then one closed without running.
    driver.folder = package;
    // test_profile returns true when a run completed, and false when the dialog was closed without
    // running.
    QVERIFY(h.page->test_profile());
    driver.folder.clear();
    QVERIFY(!h.page->test_profile());
    // The third dialog comes from the button itself. The driver's folder is now empty, so it just
    // closes.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(driver.ran_to_end, QList<bool>{true});
    // All three dialogs opened with an empty folder field, since the Check page never named a
    // folder.
    QCOMPARE(driver.start_folders, QStringList(3, QString()));
    QCOMPARE(driver.parents, QList<QWidget*>(3, h.window.get()));
    // Every test dialog is gone once it has been closed.
    QVERIFY(h.window->findChildren<norvale::ProfileTestDialog*>().isEmpty());

    // A profile error is reported and opens nothing.
    QVERIFY(!h.page->test_profile(broken));
    auto* error_box = h.window->findChild<QMessageBox*>(u"errorDialog"_s);
    QVERIFY(error_box != nullptr);
    QVERIFY2(error_box->text().startsWith(u"Unable to test this profile: "_s), qPrintable(error_box->text()));
    QCOMPARE(driver.start_folders.size(), 3);
}

void TestProfilesPage::editor_test_request_data() {
    QTest::addColumn<bool>("guided");
    QTest::addColumn<bool>("run");
    QTest::addColumn<bool>("check_folder"); // the Check page names a folder
    QTest::newRow("plain editor, completed") << false << true << false;
    QTest::newRow("plain editor, closed") << false << false << false;
    QTest::newRow("plain editor, from the Check page's folder") << false << true << true;
    QTest::newRow("guided, completed") << true << true << false;
    QTest::newRow("guided, its sample before the Check page's folder") << true << true << true;
}

void TestProfilesPage::editor_test_request() {
    QFETCH(bool, guided);
    QFETCH(bool, run);
    QFETCH(bool, check_folder);
    Harness h;
    const QString path = h.add_profile(u"alpha.json"_s, make_profile(u"alpha"_s, u"Alpha"_s, u"First"_s));
    const QString package = h.tree.make_dir(u"package"_s);
    const QString checked = h.tree.make_dir(u"checked"_s);
    h.open();
    if (check_folder) {
        // Emitted before the editor opens, so the page already knows the Check page's folder when
        // the test starts.
        emit h.window->links().check_folder_changed(checked);
    }
    TestDialogDriver driver;
    driver.attach(h.page);
    driver.folder = run ? package : QString();
    QVERIFY(h.select(path));
    h.page->edit_profile();
    QPointer<ProfileEditorDialog> editor = h.page->active_editor();
    QVERIFY(editor);
    if (guided) {
        // The guided creation dialog carries its sample folder in a field of this name.
        auto* sample = new QLineEdit(editor);
        sample->setObjectName(u"guidedProfileSampleFolder"_s);
        // Padded with spaces. The expected start folder is the bare path, so the text must be
        // trimmed before use.
        sample->setText(u"  "_s + package + u"  "_s);
    }
    auto* status = editor->findChild<QLabel*>(u"editorTestStatus"_s);
    QVERIFY(status != nullptr);
    QTest::mouseClick(editor->findChild<QPushButton*>(u"testProfileButton"_s), Qt::LeftButton);

    // A test started from the editor gets the editor as its parent, not the main window.
    QCOMPARE(driver.parents, QList<QWidget*>{editor.data()});
    // Start folder priority: the guided sample folder first, then the Check page's folder,
    // otherwise empty.
    QCOMPARE(driver.start_folders, QStringList{guided ? package : check_folder ? checked : QString()});
    // A guided dialog always shows the unsaved-values notice. A plain editor reports whether a run
    // completed.
    const QString expected =
        guided ? u"Test Profile uses the current unsaved values. It does not save the profile."_s
        : run ? u"Test Profile completed for these values. Nothing was saved. A later edit makes this result "
                u"stale."_s
              : u"No completed Test Profile result is available. Nothing was saved."_s;
    QCOMPARE(status->text(), expected);
    QCOMPARE(driver.ran_to_end, run ? QList<bool>{true} : QList<bool>{});
    // The editor survives the test dialog closing.
    QVERIFY(editor);
    editor->done(QDialog::Rejected);
}

void TestProfilesPage::editors_opened_from_the_check_page_return_there() {
    Harness h;
    h.open();
    // The Check page exists in the window even though the harness never installed it.
    auto* check = h.window->findChild<norvale::CheckPage*>(u"checkPage"_s);
    QVERIFY(check != nullptr);
    auto* notice = check->findChild<QLabel*>(u"checkProfileNotice"_s);
    QVERIFY(notice != nullptr && notice->isHidden());
    h.window->_navigate_to(MainWindow::CheckPage);
    // New Profile on the Check page switches to the Profiles page and opens a guided dialog there.
    check->findChild<QPushButton*>(u"checkNewProfileButton"_s)->click();
    QCOMPARE(h.window->current_page_index(), int(MainWindow::ProfilesPage));
    QPointer<norvale::GuidedProfileDialog> guided =
        qobject_cast<norvale::GuidedProfileDialog*>(h.page->active_editor());
    QVERIFY(guided);
    const auto next = [&guided] {
        guided->findChild<QPushButton*>(u"guidedNextButton"_s)->click();
    };
    // The first click leaves the opening step, and the name field is filled on the next one. Two
    // more clicks reach step 3, where Create is offered.
    next();
    guided->findChild<QLineEdit*>(u"profileNameEdit"_s)->setText(u"Client Handover"_s);
    next();
    next();
    QCOMPARE(guided->current_step(), 3);
    const QString created = QDir(h.profiles_dir).filePath(u"client-handover.json"_s);
    // The path answers the save question, and the yes answers the confirmation that follows.
    h.dialogs->save_file_answers.push_back(created);
    h.dialogs->yes_no_answers.push_back(true);
    guided->findChild<QPushButton*>(u"guidedCreateButton"_s)->click();
    QVERIFY(QFileInfo::exists(created));

    // Back on the Check page, with the new profile selected and a word that it was created.
    QCOMPARE(h.window->current_page_index(), int(MainWindow::CheckPage));
    // After creation, the Check page receives the new file as its profile and shows a notice
    // naming it.
    QCOMPARE(check->profile_field()->text(), created);
    QVERIFY(!notice->isHidden());
    QCOMPARE(notice->text(), u"Profile \"Client Handover\" created."_s);
    // The guided dialog is deleted later, so the test waits for its pointer to clear.
    QTRY_VERIFY(guided.isNull());

    // "Manage Profiles" edits that profile and comes back the same way, whatever the editor ends with.
    check->findChild<QPushButton*>(u"checkManageProfilesButton"_s)->click();
    QCOMPARE(h.window->current_page_index(), int(MainWindow::ProfilesPage));
    QPointer<ProfileEditorDialog> editor = h.page->active_editor();
    QVERIFY(editor);
    QCOMPARE(editor->source_path(), created);
    // Even a rejected editor sends the user back to the Check page.
    editor->done(QDialog::Rejected);
    QCOMPARE(h.window->current_page_index(), int(MainWindow::CheckPage));
    QVERIFY(!notice->isHidden()); // nothing new happened to the profile

    // The Profiles page's own editors leave the user where they are.
    h.window->_navigate_to(MainWindow::ProfilesPage);
    QVERIFY(h.select(created));
    h.page->edit_profile();
    QVERIFY(h.page->active_editor() != nullptr);
    h.page->active_editor()->done(QDialog::Rejected);
    QCOMPARE(h.window->current_page_index(), int(MainWindow::ProfilesPage));
}

void TestProfilesPage::library_items_and_template_columns_fit_a_narrow_window() {
    Harness h;
    // A long purpose line that must wrap in a narrow list.
    const QString purpose =
        u"Checks a hand-over to a client for executable content, empty or duplicate files and "
        u"file names that not every system accepts."_s;
    h.add_profile(u"client.json"_s, make_profile(u"client"_s, u"Client delivery"_s, purpose));
    h.add_profile(u"other.json"_s, make_profile(u"other"_s, u"Other delivery"_s, purpose));
    h.open();
    // The window is shown and exposed so layouts and item rectangles reflect real sizes.
    h.window->resize(1000, 650);
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    QListWidget* list = h.list();
    // Every line of every entry shows whole: where the list draws an item, its text gets as much height as
    // it takes when nothing bounds it.
    const auto fits = [list](int row) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        // The selected state is set so the check covers the selected style, whose text area may
        // differ.
        option.state |= QStyle::State_Selected;
        option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration |
                          QStyleOptionViewItem::WrapText;
        option.decorationSize = list->iconSize();
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.text = list->item(row)->text();
        option.rect = list->visualItemRect(list->item(row));
        const QRect shown = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
        option.rect.setHeight(100000);
        const QRect unbounded = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
        return shown.width() > 0 && shown.height() >= unbounded.height();
    };
    for (int row = 0; row < list->count(); ++row) {
        // Two newlines means three lines: name, purpose and origin.
        QCOMPARE(list->item(row)->text().count(u'\n'), 2); // name, purpose and origin lines
        // QTRY because item sizes may only settle after further layout passes.
        QTRY_VERIFY2(fits(row), qPrintable(list->item(row)->text()));
    }

    // The starter templates show both columns inside the table.
    h.find<QTabWidget>(u"profilesTabs"_s)->setCurrentIndex(1);
    auto* table = h.find<QTableWidget>(u"profileTable"_s);
    // Column 1 has to be visible and at least 100 pixels wide.
    QTRY_VERIFY(!table->isColumnHidden(1) && table->columnWidth(1) >= 100);
    // Both columns fit inside the viewport, so no horizontal scrolling is needed and the scroll
    // bar stays at 0.
    QTRY_VERIFY(table->columnWidth(0) + table->columnWidth(1) <= table->viewport()->width());
    QCOMPARE(table->horizontalScrollBar()->value(), 0);
}

int main(int argc, char** argv) {
    // The temporary directory lives until main returns, so the diagnostics and settings paths stay
    // valid for every test.
    QTemporaryDir diagnostics;
    // Environment variables are set before diagnostics are initialized and the application is
    // built, so both pick up the temporary paths.
    qputenv("TOLVERN_DIAGNOSTICS_DIR", diagnostics.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", diagnostics.filePath(u"user_settings.json"_s).toUtf8());
    // The offscreen platform lets windows be shown and exposed without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestProfilesPage test;
    // Runs every private slot of the test object, including each row of the data-driven ones.
    return QTest::qExec(&test, argc, argv);
}

#include "test_profiles_page.moc"
