/*
 * Checks that every text the application draws has at least the 4.5:1 contrast of WCAG AA, and
 * that spin box arrows reach 3:1 against their box. First it proves the contrast probe on plain Qt
 * widgets styled with known colours. Then it drives the main window through its pages, real check,
 * verify and compare runs, and many dialogs and popups. Each of these is handed to one
 * ReadabilitySweep, which gathers the failures. `Packages` supplies the folders, saved records and
 * profile those runs use, and `close_dialogs` clears windows between steps, so each surface is
 * measured on its own.
 */
#include "core/scanner.h"
#include "diagnostics/diagnostics_runtime.h"
#include "fixtures/temp_tree.h"
#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"
#include "profiles/profile_format.h"
#include "text_contrast_probe.h"
#include "ui/compare/compare_page.h"
#include "ui/compare/comparison_results_dialog.h"
#include "ui/help/action_dialog.h"
#include "ui/help/help_about_dialog.h"
#include "ui/help/settings_dialog.h"
#include "ui/home/home_result_details_dialog.h"
#include "ui/operations/background_operations.h"
#include "ui/profiles/editor/guided_profile_dialog.h"
#include "ui/profiles/editor/profile_editor_dialog.h"
#include "ui/profiles/editor/profile_test_dialog.h"
#include "ui/profiles/profile_chooser_dialog.h"
#include "ui/profiles/profiles_page.h"
#include "ui/shell/export_flow.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"
#include "ui/shell/selvane_application.h"
#include "ui/theme/theme.h"
#include "ui/verify/verify_page.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSize>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using norvale::MainWindow;
using norvale::test::TempTree;
using norvale::testing::measure_text_contrast;
using norvale::testing::TextContrast;

namespace {

// The AA threshold for normal text; a measured ratio of 4.49 fails and 4.5 passes.
constexpr double WCAG_AA = 4.5;

// Looks up a descendant by object name and type. A missing one ends the whole run through qFatal,
// so callers dereference the result without checking it.
template <class T> T* named(QWidget* root, const QString& name) {
    auto* widget = root->findChild<T*>(name);
    if (widget == nullptr) {
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    }
    return widget;
}

// Collects every unreadable text of the windows it is shown, once each however often it is seen.
class ReadabilitySweep {
public:
    // Measures `window` as it stands, then at every scroll position of the scroll areas it shows.
    void look_at(QWidget* window, const QString& state) {
        measure(window, state);
        for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
            // Skips scroll areas that belong to another top-level window below `window` or that
            // are hidden, since their content is not on this surface.
            if (area->window() != window || !area->isVisible()) {
                continue;
            }
            // The vertical bar is stepped one page at a time. For example, with a page step of 100
            // and a maximum of 250 it sets 100, 200, then 250 (the 300 is capped) and stops
            // because 300 >= 250. A maximum of 0 means nothing scrolls and the loop never runs.
            QScrollBar* bar = area->verticalScrollBar();
            const int start = bar->value();
            for (int value = bar->pageStep(); bar->maximum() > 0; value += bar->pageStep()) {
                bar->setValue(std::min(value, bar->maximum()));
                measure(window, state);
                if (value >= bar->maximum()) {
                    break;
                }
            }
            // Restores the user's scroll position so later measurements and screenshots see the
            // area as it was.
            bar->setValue(start);
        }
    }

    // Measures every top-level window that `show` opens.
    void look_at_popups(const QString& state, const std::function<void()>& show) {
        // Remembers which windows were already showing, so only windows that `show` newly opens
        // count as its popups.
        QList<QWidget*> before;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) {
                before << window;
            }
        }
        show();
        // Lets the popup be shown and laid out before it is looked for.
        QApplication::processEvents();
        for (QWidget* popup : QApplication::topLevelWidgets()) {
            if (!before.contains(popup) && popup->isVisible()) {
                measure(popup, state);
            }
        }
    }

    // Failures are "state: description" lines, one per distinct description, in the order they
    // were first met.
    QStringList failures() const { return m_failures; }
    // Counts every text measured, passing or not, including repeats across states and scroll
    // positions.
    int measured() const { return m_measured; }

private:
    // Measures one window and records texts under the threshold, keyed by their description, so
    // the same text seen on many pages is reported once with the first state it appeared in.
    void measure(QWidget* window, const QString& state) {
        // READABILITY_SHOTS=DIR keeps a picture of every surface measured, to look at what failed.
        if (const QString shots = qEnvironmentVariable("READABILITY_SHOTS"); !shots.isEmpty()) {
            // Files are numbered in measuring order with three zero-padded digits, e.g. directory
            // "/out", seventh shot, state "Home" gives "/out/007-Home.png".
            window->grab().save(u"%1/%2-%3.png"_s.arg(shots).arg(++m_shots, 3, 10, QChar(u'0')).arg(state));
        }
        for (const TextContrast& text : measure_text_contrast(window)) {
            ++m_measured;
            // READABILITY_LIST prints every measured text with its state, passing ones too.
            if (qEnvironmentVariableIsSet("READABILITY_LIST")) {
                qInfo().noquote() << state << text.describe();
            }
            if (text.ratio >= WCAG_AA) {
                continue;
            }
            const QString description = text.describe();
            if (!m_seen.contains(description)) {
                m_seen.insert(description);
                m_failures << state + u": "_s + description;
            }
        }
    }

    // Descriptions already reported, so repeats are dropped.
    QSet<QString> m_seen;
    QStringList m_failures;
    int m_measured = 0;
    int m_shots = 0;
};

// A small package, a changed copy and their saved records.
struct Packages {
    // Owns the temporary folders; every path below points inside it.
    TempTree tree;
    QString first;
    QString second;
    QString first_record;
    QString second_record;
    QString profile;

    // Folder a and folder b share report_1 unchanged. They differ in report_2's content. Only a
    // has empty.txt and a file whose name has a '?'. Only b has extra.txt. This gives compare and
    // verify results with several kinds of difference to display.
    Packages() {
        tree.write_file(u"a/docs/report_1.pdf"_s, "report one");
        tree.write_file(u"a/docs/report_2.pdf"_s, "report two");
        tree.write_file(u"a/empty.txt"_s, "");
        tree.write_file(u"a/bad name?.txt"_s, "x");
        tree.write_file(u"b/docs/report_1.pdf"_s, "report one");
        tree.write_file(u"b/docs/report_2.pdf"_s, "report two, changed");
        tree.write_file(u"b/extra.txt"_s, "new");
        first = tree.path(u"a"_s);
        second = tree.path(u"b"_s);
        tree.make_dir(u"records"_s);
        first_record = tree.path(u"records/a.json"_s);
        second_record = tree.path(u"records/b.json"_s);
        // Each folder is scanned, turned into a manifest and saved as a JSON record, for the
        // saved-record compare and the verify run.
        norvale::save_manifest(norvale::build_manifest(norvale::scan_folder(first)), first_record);
        norvale::save_manifest(norvale::build_manifest(norvale::scan_folder(second)), second_record);
        profile = tree.path(u"client_delivery.json"_s);
        // The profile is a copy of a template from the source tree, so edits made by the editor
        // dialogs do not touch the template itself.
        QFile::copy(QStringLiteral(NORVALE_SOURCE_ROOT) +
                        u"/resources/profile_templates/client_delivery.json"_s,
                    profile);
    }
};

} // namespace

// Test slots run through QtTest. The private helpers share one sweep across the page and dialog
// walks.
class TestReadability : public QObject {
    Q_OBJECT

private slots:
    // Supplies the rows for probe_measures_what_is_drawn: six widget kinds times three colour
    // pairs, 18 rows, each marked readable or not.
    void probe_measures_what_is_drawn_data();
    void probe_measures_what_is_drawn();
    void every_surface_is_readable();
    void spin_box_arrows_stand_out();

private:
    // Polls until the background operation finishes, for up to 30 seconds. It returns false on
    // timeout, so the QVERIFY around it fails instead of measuring a half-finished result.
    bool wait_idle(MainWindow& window) {
        return QTest::qWaitFor([&] { return !window.operations().is_busy(); }, 30000);
    }
    // Opens and measures the popups a window offers: a tool tip, button menus, combo lists, table
    // context menus and a recent-paths menu.
    void look_at_popups_of(QWidget* window, ReadabilitySweep& sweep, const QString& state);
    // Waits for the dialog to be exposed, then measures it, its scroll positions and its popups.
    void look_at_dialog(QWidget* dialog, ReadabilitySweep& sweep, const QString& state);
    void look_at_dialogs(MainWindow& window, const Packages& packages, ReadabilitySweep& sweep);
};

// The probe must see a low contrast however the text is drawn, and pass a high one.
void TestReadability::probe_measures_what_is_drawn_data() {
    // Each row is a widget kind, a text colour, a background colour and whether the pair should
    // reach 4.5:1.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text_colour");
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("readable");
    for (const QString& kind :
         {u"label"_s, u"button"_s, u"line edit"_s, u"list item"_s, u"menu"_s, u"combo"_s}) {
        // The first two pairs in each kind are expected to fail and the third to pass, so the
        // probe is checked in both directions.
        QTest::newRow(qPrintable(kind + u", pale on white"_s))
            << kind << u"#c8dae9"_s << u"#ffffff"_s << false;
        QTest::newRow(qPrintable(kind + u", grey on grey"_s))
            << kind << u"#777777"_s << u"#8a8a8a"_s << false;
        QTest::newRow(qPrintable(kind + u", light on dark"_s))
            << kind << u"#e8f4ff"_s << u"#0b1826"_s << true;
    }
}

// Builds one widget of the row's kind in a host styled with the row's colours, measures it and
// checks that every measured text falls on the expected side of the threshold.
void TestReadability::probe_measures_what_is_drawn() {
    QFETCH(QString, kind);
    QFETCH(QString, text_colour);
    QFETCH(QString, background);
    QFETCH(bool, readable);

    QWidget host;
    // The universal selector gives every child the same colour, background and border, so all text
    // in the host is drawn with the row's colours.
    host.setStyleSheet(
        u"* { color: %1; background: %2; border: 1px solid #000000; }"_s.arg(text_colour, background));
    auto* layout = new QVBoxLayout(&host);
    QWidget* window = &host;
    // A menu is a separate popup window rather than a child of the host, so it gets the host's
    // style sheet copied onto it. In that case the menu becomes the window that is measured.
    std::unique_ptr<QMenu> menu;
    if (kind == u"label"_s) {
        layout->addWidget(new QLabel(u"Files discovered"_s));
    } else if (kind == u"button"_s) {
        layout->addWidget(new QPushButton(u"Save Record"_s));
    } else if (kind == u"line edit"_s) {
        // The placeholder is not what is measured: the box shows its text.
        auto* edit = new QLineEdit(u"/data/delivery"_s);
        edit->setPlaceholderText(u"Choose a folder"_s);
        layout->addWidget(edit);
    } else if (kind == u"list item"_s) {
        auto* list = new QListWidget();
        list->addItems({u"Client delivery"_s, u"Photo set"_s});
        layout->addWidget(list);
    } else if (kind == u"combo"_s) {
        auto* combo = new QComboBox();
        combo->addItems({u"All severities"_s, u"Fail"_s});
        layout->addWidget(combo);
    } else {
        menu = std::make_unique<QMenu>();
        menu->setStyleSheet(host.styleSheet());
        menu->addAction(u"Result help"_s);
        menu->addAction(u"Coverage details"_s);
        window = menu.get();
    }
    // The host is shown even in the menu case, and the menu is popped up over it afterwards.
    host.resize(320, 200);
    host.show();
    if (menu) {
        menu->popup(QPoint(20, 20));
    }
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const QList<TextContrast> measured = measure_text_contrast(window);
    // Saves a picture per data row, named after the row tag with spaces replaced by underscores.
    window->grab().save(
        u"/tmp/rd_%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
    // An empty result would make the loop below pass trivially, so it is rejected first.
    QVERIFY2(!measured.isEmpty(), "the probe measured no text");
    for (const TextContrast& text : measured) {
        // Each text must be below 4.5:1 exactly when the row is unreadable and at or above it when
        // readable.
        QVERIFY2((text.ratio >= WCAG_AA) == readable, qPrintable(text.describe()));
    }
}

void TestReadability::look_at_popups_of(QWidget* window, ReadabilitySweep& sweep, const QString& state) {
    // The tool tip of the first visible control that has one.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // The control must also have some on-screen region, so a control scrolled out of view is
        // passed over.
        if (widget->isVisible() && !widget->toolTip().isEmpty() && !widget->visibleRegion().isEmpty()) {
            sweep.look_at_popups(state + u" tool tip"_s, [widget] {
                QToolTip::showText(widget->mapToGlobal(QPoint(4, 4)), widget->toolTip(), widget);
            });
            // Hidden after measuring so the tip does not stay open while later surfaces are
            // measured; only one tool tip is looked at.
            QToolTip::hideText();
            break;
        }
    }
    // Each visible, enabled button that has a menu gets the menu popped up just under the button,
    // measured, then hidden.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->isEnabled() && button->menu() != nullptr) {
            QMenu* menu = button->menu();
            sweep.look_at_popups(state + u" menu "_s + button->text(), [menu, button] {
                menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            });
            menu->hide();
        }
    }
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (combo->isVisible() && combo->isEnabled() && combo->count() > 0) {
            // Combo boxes with no items are skipped, since their list would be empty.
            sweep.look_at_popups(state + u" list "_s + combo->objectName(), [combo] { combo->showPopup(); });
            combo->hidePopup();
        }
    }
    // The context menus of the results tables, on their first row.
    for (QTableView* table : window->findChildren<QTableView*>()) {
        // Only tables that use a custom context menu and have at least one row qualify. Row 0 is
        // selected first, so the menu reflects a selection.
        if (table->isVisible() && table->contextMenuPolicy() == Qt::CustomContextMenu && table->model() &&
            table->model()->rowCount() > 0) {
            table->selectRow(0);
            sweep.look_at_popups(state + u" table menu "_s + table->objectName(), [table] {
                // Emits the context-menu signal at the centre of the first cell, as a right-click
                // there would.
                emit table->customContextMenuRequested(
                    table->visualRect(table->model()->index(0, 0)).center());
            });
            // The opened menu is found by its object name among the table's children and closed
            // again.
            for (QMenu* menu : table->findChildren<QMenu*>(u"tableContextMenu"_s)) {
                menu->close();
            }
        }
    }
    // The recent paths of the path fields.
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        // The recent-paths action is looked up as a child of the line edit by name. Fields without
        // one, or whose action is hidden, are skipped.
        auto* recent = field->findChild<QAction*>(u"recentPathsAction"_s);
        if (field->isVisible() && field->isEnabled() && recent != nullptr && recent->isVisible()) {
            sweep.look_at_popups(state + u" recent "_s + field->objectName(),
                                 [recent] { recent->trigger(); });
            for (QMenu* menu : field->findChildren<QMenu*>(u"recentPathsMenu"_s)) {
                menu->close();
            }
            // Stops after the first field whose recent paths were shown.
            break;
        }
    }
}

// Used for dialogs and editors that are already shown; the state string becomes the prefix for all
// their failures.
void TestReadability::look_at_dialog(QWidget* dialog, ReadabilitySweep& sweep, const QString& state) {
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QApplication::processEvents(); // what a user sees: after the queued layout work
    sweep.look_at(dialog, state);
    look_at_popups_of(dialog, sweep, state);
}

// Closes every window but the main one, and cancels whatever a closing window asks next (a picker, a
// question) even when it waits in a nested event loop.
static void close_dialogs(MainWindow& window) {
    // Clears every visible top-level window other than the main one. Message boxes with a Yes
    // button are answered Yes. Other dialogs are rejected, and plain windows are closed.
    const auto close_all = [&window] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget == &window || !widget->isVisible()) {
                continue;
            }
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->button(QMessageBox::Yes)) {
                box->button(QMessageBox::Yes)->click(); // "discard the draft?"
            } else if (auto* dialog = qobject_cast<QDialog*>(widget)) {
                dialog->reject();
            } else {
                widget->close();
            }
        }
    };
    // Repeats the clearing every 50 ms during the 200 ms wait, so a window that opens while
    // another closes, inside a nested event loop, is closed too. The timer is local and stops when
    // the function returns.
    QTimer repeat;
    QObject::connect(&repeat, &QTimer::timeout, &window, close_all);
    repeat.start(50);
    close_all();
    QTest::qWait(200);
}

// Opens and measures each dialog in turn, clearing windows after each. Dialogs created on the
// stack are destroyed at the end of their block.
void TestReadability::look_at_dialogs(MainWindow& window, const Packages& packages, ReadabilitySweep& sweep) {
    // Message-style windows open on their own, so they are caught as new top-level windows by
    // look_at_popups.
    sweep.look_at_popups(u"Error message"_s,
                         [&] { window.context().show_error(u"This file could not be read."_s); });
    close_dialogs(window);
    sweep.look_at_popups(u"Export complete"_s, [&] {
        norvale::show_export_complete(window.context(), packages.first_record,
                                      u"Audit report CSV exported successfully."_s);
    });
    close_dialogs(window);
    {
        // A question with every kind of action button: the main one, a plain one and a destructive one.
        norvale::ActionDialogRequest request;
        request.title = u"Unsaved Changes"_s;
        request.heading = u"Save the changes to this profile?"_s;
        request.body = u"The profile has changes that are not saved yet."_s;
        request.actions = {{u"save"_s, u"Save"_s, norvale::ActionRole::Primary},
                           {u"keep"_s, u"Keep Editing"_s, norvale::ActionRole::Secondary},
                           {u"discard"_s, u"Discard"_s, norvale::ActionRole::Danger}};
        norvale::TolvernActionDialog dialog(request, &window);
        dialog.show();
        look_at_dialog(&dialog, sweep, u"Question with actions"_s);
    }
    sweep.look_at_popups(u"Settings"_s, [&] { norvale::open_settings_dialog(window.context()); });
    close_dialogs(window);
    sweep.look_at_popups(u"Help / About"_s, [&] { norvale::open_help_about_dialog(window.context()); });
    close_dialogs(window);
    // The post-copy button lives on the verify page, so that page is shown before the button is
    // clicked.
    window._navigate_to(MainWindow::VerifyPage);
    sweep.look_at_popups(u"Post-copy introduction"_s,
                         [&] { named<QPushButton>(&window, u"verifyPostCopyButton"_s)->click(); });
    close_dialogs(window);

    {
        QFileDialog dialog(&window, u"Choose Folder to Check"_s, packages.tree.path(QString()));
        // The non-native dialog is made of Qt widgets, which the probe can measure.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        QTest::qWait(200); // the file system model fills in
        look_at_dialog(&dialog, sweep, u"File dialog"_s);
    }
    {
        // The details dialog is opened in saved-record mode, which the compare run before this
        // call left with a result.
        auto* compare = named<norvale::ComparePage>(&window, u"comparePage"_s);
        window.select_compare_mode(MainWindow::CompareMode::SavedRecord);
        compare->_open_compare_details_dialog();
        QVERIFY(compare->details_dialog() != nullptr);
        look_at_dialog(compare->details_dialog(), sweep, u"Comparison details"_s);
        close_dialogs(window);
    }
    {
        norvale::HomeResultDetailsDialog dialog(&window);
        dialog.set_details(u"Result: FAIL\nFolder: /data/delivery\nProfile: Client delivery"_s);
        dialog.show();
        look_at_dialog(&dialog, sweep, u"Recent result details"_s);
    }
    auto* profiles = named<norvale::ProfilesPage>(&window, u"profilesPage"_s);
    {
        // The chooser lists the library's profiles, the copied profile as a recent one and the
        // starter templates, with the copied profile preselected.
        norvale::ProfileChooserDialog dialog(
            norvale::profile_chooser_choices(profiles->library_paths(), {packages.profile}, packages.profile,
                                             profiles->starter_templates()),
            packages.profile, &window);
        dialog.show();
        look_at_dialog(&dialog, sweep, u"Profile chooser"_s);
        // The templates tab is measured separately because its content is only shown when that tab
        // is current.
        dialog.tabs()->setCurrentIndex(norvale::ProfileChooserDialog::TemplatesTab);
        look_at_dialog(&dialog, sweep, u"Profile chooser templates"_s);
    }
    {
        // The test dialog gets the loaded profile and the first folder to run against.
        norvale::ProfileTestDialog dialog(norvale::load_profile(packages.profile), packages.first,
                                          window.context().dialogs(), &window);
        dialog.show();
        look_at_dialog(&dialog, sweep, u"Profile test"_s);
    }

    // The editor on every rule category, then guided creation on every step.
    QPointer<norvale::ProfileEditorDialog> editor;
    const auto connection = connect(profiles, &norvale::ProfilesPage::editor_opened, this,
                                    [&editor](norvale::ProfileEditorDialog* opened) { editor = opened; });
    profiles->edit_profile(packages.profile);
    QVERIFY(editor != nullptr);
    // Selecting each category row shows that category's rules, and each is measured as its own
    // state.
    auto* categories = named<QListWidget>(editor, u"ruleCategories"_s);
    for (int row = 0; row < categories->count(); ++row) {
        categories->setCurrentRow(row);
        QApplication::processEvents();
        look_at_dialog(editor, sweep, u"Profile editor, "_s + categories->item(row)->text());
    }
    // Closed as a finished dialog: closing asks whether to discard the draft.
    editor->done(QDialog::Rejected);
    close_dialogs(window);

    // The same connection is still live, so `editor` now points at the dialog opened for a new
    // profile. The cast checks that it is the guided kind.
    profiles->open_new_profile();
    auto* guided = qobject_cast<norvale::GuidedProfileDialog*>(editor.data());
    QVERIFY(guided != nullptr);
    // A name is filled in so the Next button can move on from the first step.
    named<QLineEdit>(guided, u"profileNameEdit"_s)->setText(u"Readable delivery"_s);
    // Steps through at most 12 times. It stops when the dialog closes, when Next is hidden or
    // disabled, or when a click leaves the step unchanged, so the loop cannot spin on one step.
    for (int step = 0; step < 12 && guided->isVisible(); ++step) {
        look_at_dialog(guided, sweep, u"Guided creation, step %1"_s.arg(guided->current_step()));
        auto* next = named<QPushButton>(guided, u"guidedNextButton"_s);
        if (!next->isVisible() || !next->isEnabled()) {
            break;
        }
        const int before = guided->current_step();
        next->click();
        QApplication::processEvents();
        if (guided->current_step() == before) {
            break;
        }
    }
    // The connection is dropped before the dialog is closed, so later editors do not write into
    // `editor`.
    disconnect(connection);
    guided->done(QDialog::Rejected);
    close_dialogs(window);
}

// Walks every page empty, then with results from real runs, then with inputs changed after a run,
// and finally the dialogs. One sweep collects everything, and the test fails on any text under
// 4.5:1.
void TestReadability::every_surface_is_readable() {
    Packages packages;
    MainWindow window;
    // READABILITY_SIZE=800x520 looks at the window at another size (with READABILITY_SHOTS, to see the fit).
    QSize size(1366, 768);
    // A value such as "800x520" splits into two parts and becomes that size, grown to at least the
    // window's minimum size. A part that is not a number reads as 0 and is grown the same way.
    if (const QStringList asked = qEnvironmentVariable("READABILITY_SIZE").split(u'x'); asked.size() == 2) {
        size = QSize(asked.at(0).toInt(), asked.at(1).toInt()).expandedTo(window.minimumSize());
    }
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ReadabilitySweep sweep;

    // Shows a page, lets it lay out, and measures the window, its scroll positions and its popups
    // under the given state name.
    const auto page = [&](int index, const QString& state) {
        window._navigate_to(index);
        QApplication::processEvents();
        sweep.look_at(&window, state);
        look_at_popups_of(&window, sweep, state);
    };
    page(MainWindow::HomePage, u"Home"_s);
    page(MainWindow::CheckPage, u"Check"_s);
    page(MainWindow::VerifyPage, u"Verify"_s);
    window.select_compare_mode(MainWindow::CompareMode::Live);
    page(MainWindow::ComparePage, u"Compare live"_s);
    window.select_compare_mode(MainWindow::CompareMode::SavedRecord);
    page(MainWindow::ComparePage, u"Compare saved"_s);
    page(MainWindow::ProfilesPage, u"Profiles"_s);
    // Tab 1 of the profiles page shows the starter templates; tab 0 is restored afterwards.
    named<QTabWidget>(&window, u"profilesTabs"_s)->setCurrentIndex(1);
    page(MainWindow::ProfilesPage, u"Starter templates"_s);
    named<QTabWidget>(&window, u"profilesTabs"_s)->setCurrentIndex(0);

    // With results.
    window._navigate_to(MainWindow::CheckPage);
    // The folder and profile fields are found as the first line edit inside their named
    // containers.
    named<QWidget>(&window, u"checkFolderStep"_s)->findChild<QLineEdit*>()->setText(packages.first);
    named<QWidget>(&window, u"checkProfileDetailsArea"_s)->findChild<QLineEdit*>()->setText(packages.profile);
    named<QPushButton>(&window, u"runCheckButton"_s)->click();
    QVERIFY(wait_idle(window));
    named<QPushButton>(&window, u"checkFiltersButton"_s)->click(); // the severity filter and search
    page(MainWindow::CheckPage, u"Check result"_s);
    // Changing the folder after a run shows the result beside inputs that no longer match it,
    // which is a state of its own. The original folder is set back afterwards.
    QLineEdit* check_folder = named<QWidget>(&window, u"checkFolderStep"_s)->findChild<QLineEdit*>();
    check_folder->setText(packages.second);
    page(MainWindow::CheckPage, u"Check result of the previous inputs"_s);
    check_folder->setText(packages.first);
    // Emitting the link signal shows the check page as it is after a profile was created
    // elsewhere.
    emit window.links().profile_created(packages.profile);
    page(MainWindow::CheckPage, u"Check after a profile was created"_s);

    window._navigate_to(MainWindow::VerifyPage);
    auto* verify = named<norvale::VerifyPage>(&window, u"verifyPage"_s);
    // The second folder is checked against the first folder's record, so verify reports
    // differences.
    verify->folder_field()->setText(packages.second);
    verify->record_field()->setText(packages.first_record);
    verify->verify_button()->click();
    QVERIFY(wait_idle(window));
    page(MainWindow::VerifyPage, u"Verify result"_s);
    verify->folder_field()->setText(packages.first);
    page(MainWindow::VerifyPage, u"Verify result of the previous inputs"_s);
    verify->folder_field()->setText(packages.second);

    window.select_compare_mode(MainWindow::CompareMode::Live);
    window._navigate_to(MainWindow::ComparePage);
    named<QLineEdit>(&window, u"compareFolderAEdit"_s)->setText(packages.first);
    named<QLineEdit>(&window, u"compareFolderBEdit"_s)->setText(packages.second);
    // A live compare of the two folders, then a saved compare of their two records. Each run is
    // waited for before measuring.
    named<QPushButton>(&window, u"compareLiveButton"_s)->click();
    QVERIFY(wait_idle(window));
    page(MainWindow::ComparePage, u"Compare live result"_s);
    named<QLineEdit>(&window, u"compareFolderAEdit"_s)->setText(packages.second);
    page(MainWindow::ComparePage, u"Compare live result of the previous inputs"_s);
    named<QLineEdit>(&window, u"compareFolderAEdit"_s)->setText(packages.first);

    window.select_compare_mode(MainWindow::CompareMode::SavedRecord);
    named<QLineEdit>(&window, u"compareEarlierRecordEdit"_s)->setText(packages.first_record);
    named<QLineEdit>(&window, u"compareNewerRecordEdit"_s)->setText(packages.second_record);
    named<QPushButton>(&window, u"compareVersionsButton"_s)->click();
    QVERIFY(wait_idle(window));
    page(MainWindow::ComparePage, u"Compare saved result"_s);
    // By now the runs above have left entries in the recent history shown on Home.
    page(MainWindow::HomePage, u"Home with history"_s);

    look_at_dialogs(window, packages, sweep);

    qInfo("measured %d texts", sweep.measured());
    // Requires more than 500 measured texts, so a sweep that found almost nothing cannot pass.
    QVERIFY(sweep.measured() > 500);
    const QStringList failures = sweep.failures();
    for (const QString& failure : failures) {
        qWarning().noquote() << failure;
    }
    // The failures are printed one by one above, and the message gives their count and the
    // threshold.
    QVERIFY2(failures.isEmpty(),
             qPrintable(u"%1 texts below %2:1, listed above"_s.arg(failures.size()).arg(WCAG_AA)));
}

// Arrows are not text, but a user who cannot see them cannot step a value: they need the 3:1 that
// controls need against the box they sit in.
void TestReadability::spin_box_arrows_stand_out() {
    // An editor without a profile is enough, since only its spin boxes are looked at.
    norvale::ProfileEditorDialog editor;
    editor.resize(1000, 700);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Takes the first spin box found, then steps through the rule categories until it becomes
    // visible.
    auto* spin = editor.findChild<QSpinBox*>();
    QVERIFY(spin != nullptr);
    auto* categories = editor.findChild<QListWidget*>(u"ruleCategories"_s);
    for (int row = 0; row < categories->count() && !spin->isVisible(); ++row) {
        categories->setCurrentRow(row);
    }
    QVERIFY(spin->isVisible());
    // Enabled with a value of 5 in 0 to 10, both arrows can step, so neither is drawn in a
    // disabled state.
    spin->setEnabled(true);
    spin->setRange(0, 10);
    spin->setValue(5);
    const QImage image = spin->grab().toImage();
    // The option describes the spin box with both arrows enabled, so the style reports where each
    // arrow is drawn.
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    // The arrows are compared with the theme's text box background rather than with pixels sampled
    // from the grab.
    const QColor box(norvale::THEME.text_box_background);
    for (const QStyle::SubControl part : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
        // Inset, so the box's own border is not taken for an arrow.
        const QRect area =
            spin->style()->subControlRect(QStyle::CC_SpinBox, &option, part, spin).adjusted(3, 2, -3, -2);
        QVERIFY(!area.isEmpty());
        // Starts at 1.0, the lowest possible ratio. Any pixel of the arrow area that differs from
        // the box raises it, so the highest-contrast pixel, which is the arrow itself, decides.
        double best = 1.0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                best = std::max(best, norvale::testing::contrast_ratio(image.pixelColor(x, y), box));
            }
        }
        // Each arrow needs 3:1 somewhere in its area, the threshold for controls rather than for
        // text.
        QVERIFY2(best >= 3.0, qPrintable(u"arrow contrast %1:1"_s.arg(best, 0, 'f', 2)));
    }
}

// Sets up a fresh environment before the application exists, then runs the test slots.
int main(int argc, char** argv) {
    // Diagnostics, settings and history go into a temporary directory, so the run starts from
    // empty state and does not use the user's files.
    QTemporaryDir home;
    qputenv("TOLVERN_DIAGNOSTICS_DIR", home.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", home.filePath(u"user_settings.json"_s).toUtf8());
    qputenv("TOLVERN_HISTORY_PATH", home.filePath(u"recent_history.json"_s).toUtf8());
    // Selects the offscreen platform before the application is constructed, so windows render
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Diagnostics are initialised before the application object is created.
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    // Every glyph pixel then has the text's own colour, so a measured contrast is the real one.
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    QApplication::setFont(font);
    TestReadability test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_readability.moc"
