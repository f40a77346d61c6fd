/*
 * Qt Test suite for ProfileEditorDialog that drives the dialog through its named child widgets and
 * checks what it writes to disk, which questions it asks, which signals it emits and what it logs.
 * EditorFixture gives each test a private temp tree and points the home, local-app-data and
 * diagnostics environment variables into it. It installs a responder that answers file, yes/no and
 * action dialogs from queued values and records every request, and it feeds queued strings to the
 * list editors' text prompt. Tests queue answers before clicking or calling save, then inspect the
 * recorded requests, signal spies, written bytes and log lines. Several checks are data-driven
 * pairs of a _data slot and a slot of the same name, some carrying a Setup callback that edits the
 * fresh fixture.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/diagnostics_testing.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "profiles/profile_format.h"
#include "profiles/rule_configs.h"
#include "rules/numbered_sequence_rule.h"
#include "rules/path_helpers.h"
#include "ui/profiles/editor/profile_editor_dialog.h"
#include "ui/scripted_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace norvale;
using norvale::test::ScopedEnv;
using norvale::test::ScriptedDialogResponder;
using norvale::test::TempTree;

namespace {

// Runs a hook while a Yes/No question is open, to change the disk under the user.
class HookedResponder final : public DialogResponder {
public:
    // Every override forwards to this responder, so its answer queues and recorded requests are
    // the ones tests fill and read through EditorFixture::dialogs.
    ScriptedDialogResponder scripted;
    // When set, it runs before the queued yes/no answer is taken. That lets a test change the file
    // system after the editor has chosen a destination but before the user confirms. Assign
    // nullptr to stop it.
    std::function<void()> during_question;

    // Apart from ask_yes_no, each override passes its arguments to scripted unchanged, so
    // behaviour matches a plain ScriptedDialogResponder.
    std::optional<QString> ask_action(QWidget* parent, const ActionDialogRequest& request) override {
        return scripted.ask_action(parent, request);
    }
    void open_action(QWidget* parent, const ActionDialogRequest& request,
                     std::function<void(std::optional<QString>)> done) override {
        scripted.open_action(parent, request, std::move(done));
    }
    void show_information(QWidget* parent, const ActionDialogRequest& request) override {
        scripted.show_information(parent, request);
    }
    // The hook runs first, then the scripted answer is returned. The editor therefore sees the
    // disk as the hook left it once the question returns.
    bool ask_yes_no(QWidget* parent, const YesNoQuestion& question) override {
        if (during_question) {
            during_question();
        }
        return scripted.ask_yes_no(parent, question);
    }
    QString choose_folder(QWidget* parent, const FileDialogRequest& request) override {
        return scripted.choose_folder(parent, request);
    }
    QString choose_open_file(QWidget* parent, const FileDialogRequest& request) override {
        return scripted.choose_open_file(parent, request);
    }
    QString choose_save_file(QWidget* parent, const FileDialogRequest& request) override {
        return scripted.choose_save_file(parent, request);
    }
};

// Members are built in declaration order, so tree exists before the constructor body uses it to
// fill env. They are destroyed in reverse, so editor goes first, before the responder it points to
// and the typed queue its prompt lambda reaches through this.
struct EditorFixture {
    TempTree tree;
    ScopedEnv env;
    HookedResponder responder;
    // An alias of responder.scripted, so tests queue answers and read recorded requests without
    // going through the hook wrapper.
    ScriptedDialogResponder& dialogs = responder.scripted;
    std::deque<QString> typed; // answers for the list editors' text input
    // Null until open(); each open() replaces and destroys any earlier dialog.
    std::unique_ptr<ProfileEditorDialog> editor;

    // Both home variables point into the temp tree so nothing the editor reads or writes by
    // default touches the real profile. The diagnostics directory is given as a path only; logs
    // land under it once initialize_diagnostics runs. The verbose build-log variable is unset so
    // construction_is_logged sees the per-tab events that are logged when it is absent.
    EditorFixture() {
        env.set("HOME", tree.make_dir(u"home"_s).toUtf8())
            .set("USERPROFILE", tree.make_dir(u"home"_s).toUtf8())
            .set("LOCALAPPDATA", tree.make_dir(u"local"_s).toUtf8())
            .set("TOLVERN_DIAGNOSTICS_DIR", tree.path(u"diag"_s).toUtf8())
            .set("TOLVERN_BUILD_CHANNEL", "release")
            .unset("TOLVERN_PROFILE_EDITOR_VERBOSE_BUILD_LOG");
    }

    // The responder and prompt are installed right after construction, so they are only in place
    // for calls made after open() returns.
    ProfileEditorDialog& open(ProfileEditorOptions options = {}) {
        editor = std::make_unique<ProfileEditorDialog>(std::move(options));
        editor->set_dialog_responder(&responder);
        // The prompt hands out queued strings in order and returns nullopt once the queue is
        // empty. A list's add_entry with nothing queued therefore gets no text.
        editor->set_text_prompt(
            [this](QWidget*, const QString&, const QString&, const QString&) -> std::optional<QString> {
                if (typed.empty()) {
                    return std::nullopt;
                }
                QString answer = typed.front();
                typed.pop_front();
                return answer;
            });
        return *editor;
    }

    // A missing object name ends the whole run with qFatal instead of returning null. A renamed
    // widget therefore fails at the lookup, not at a later null dereference.
    template <typename T> T* find(const QString& name) const {
        T* widget = editor->findChild<T*>(name);
        if (widget == nullptr) {
            qFatal("no widget %s", qPrintable(name));
        }
        return widget;
    }
    QLineEdit* line(const QString& name) const { return find<QLineEdit>(name); }
    QCheckBox* box(const QString& name) const { return find<QCheckBox>(name); }
    QSpinBox* spin(const QString& name) const { return find<QSpinBox>(name); }
    StringListEditor* list(const QString& name) const { return find<StringListEditor>(name); }
    // Sends a real left-button mouse click, so the button emits clicked as it would for a user.
    void click(const QString& name) const { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    // The text is queued before add_entry is called because the list editor reads its new entry
    // through the prompt installed by open(). Queuing afterwards would leave the prompt empty.
    void add_entry(const QString& list_name, const QString& text) {
        typed.push_back(text);
        list(list_name)->add_entry();
    }

    // The last message shown to the user, or empty.
    QString last_message() const {
        // Only information requests count. Yes/no and action questions are not messages here.
        return dialogs.information_requests.empty() ? QString() : dialogs.information_requests.back().body;
    }
    // A file that cannot be opened reads as an empty array, so a missing file and an empty file
    // compare equal.
    QByteArray read(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The profile with all thirteen rules written as the editor writes them, each switched off.
ProfileRules all_rules_off() {
    // Each rule is set explicitly, even when off, because the editor writes every rule. A default
    // ProfileRules would differ from its output.
    ProfileRules rules;
    rules.required_files = RequiredPathsProfileRule{false, {}, false};
    rules.required_folders = RequiredPathsProfileRule{false, {}, false};
    rules.min_total_file_count = CountProfileRule{false, 0};
    rules.max_total_file_count = CountProfileRule{false, 0};
    rules.allowed_extensions = ExtensionsProfileRule{false, {}, false};
    rules.forbidden_extensions = ExtensionsProfileRule{false, {}, false};
    rules.required_extensions = ExtensionsProfileRule{false, {}, false};
    rules.min_file_size = FileSizeProfileRule{false, 0};
    rules.max_file_size = FileSizeProfileRule{false, 0};
    rules.empty_file = EmptyFileProfileRule{false};
    // The filename and sequence rules start from their default-constructed values with only
    // enabled cleared, so their other fields must match the editor's defaults.
    FilenameValidationProfileRule filename;
    filename.enabled = false;
    rules.filename_validation = filename;
    SequenceValidationProfileRule sequence;
    sequence.enabled = false;
    rules.sequence_validation = sequence;
    // Chunk size uses the library default, matching the 1048576 the editor shows for a profile
    // without this rule.
    rules.duplicate_content = DuplicateContentProfileRule{false, DEFAULT_DUPLICATE_CHUNK_SIZE};
    return rules;
}

// Reads the diagnostics log under diag_dir/logs and drops empty lines. A missing log gives an
// empty list, so count checks see zero rather than failing to open it.
QStringList log_lines(const QString& diag_dir) {
    QFile file(diag_dir + u"/logs/selvane.log"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

using Setup = std::function<void(EditorFixture&)>;

} // namespace

// Registers the callback type so it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Setup)

class TestProfileEditor final : public QObject {
    Q_OBJECT

private slots:
    // Diagnostics are reset before and after every test, so one test's logging setup and log file
    // never carry into the next.
    void init() { reset_diagnostics_for_tests(); }
    void cleanup() { reset_diagnostics_for_tests(); }

    // The options are given positionally: no profile (create mode), no source path, a start
    // folder, a dialog id and the context badge text. The next checks show the start folder
    // seeding the save dialog and the last field becoming the badge.
    void created_profile_saves_as_the_writer_writes_it() {
        EditorFixture fx;
        ProfileEditorDialog& editor =
            fx.open({std::nullopt, {}, fx.tree.make_dir(u"start"_s), 4, u"Template"_s});
        QCOMPARE(fx.find<QLabel>(u"editorTitle"_s)->text(), u"Create profile"_s);
        QCOMPARE(fx.find<QLabel>(u"editorContextBadge"_s)->text(), u"Template"_s);
        QCOMPARE(fx.find<QLabel>(u"editorSaveStatus"_s)->text(), u"Not saved yet"_s);

        // The values exercise normalisation: the name is trimmed to "Delivery Check", the
        // description loses its trailing newline, and the filename prefix " INV- " becomes "INV-".
        // The sequence prefix " DOC-" keeps its leading space, as the expected rule below shows.
        fx.line(u"profileNameEdit"_s)->setText(u"  Delivery Check "_s);
        fx.line(u"profileIdEdit"_s)->setText(u"delivery-check"_s);
        fx.find<QPlainTextEdit>(u"profilePurposeEdit"_s)->setPlainText(u"For vendors\n"_s);
        fx.box(u"requiredFilesEnabledToggle"_s)->setChecked(true);
        fx.add_entry(u"requiredFilesList"_s, u"Docs\\Readme.txt"_s);
        fx.box(u"allowedExtensionsEnabledToggle"_s)->setChecked(true);
        // "PDF" gains a leading dot but keeps its case, giving ".PDF"; "txt" becomes ".txt".
        fx.add_entry(u"allowedExtensionsList"_s, u"PDF"_s);
        fx.add_entry(u"allowedExtensionsList"_s, u"txt"_s);
        fx.box(u"maxFileSizeEnabledToggle"_s)->setChecked(true);
        fx.spin(u"maxFileSizeSpin"_s)->setValue(5);
        fx.find<QComboBox>(u"maxFileSizeUnit"_s)->setCurrentText(u"MB"_s);
        fx.box(u"filenameEnabledToggle"_s)->setChecked(true);
        fx.line(u"filenamePrefixEdit"_s)->setText(u" INV- "_s);
        fx.spin(u"maxFilenameLengthSpin"_s)->setValue(40); // kept but not written while the toggle is off
        fx.box(u"sequenceEnabledToggle"_s)->setChecked(true);
        fx.line(u"sequencePrefixEdit"_s)->setText(u" DOC-"_s);
        fx.line(u"sequenceSuffixEdit"_s)->setText(u".pdf"_s);
        fx.spin(u"sequenceStartSpin"_s)->setValue(1);
        fx.spin(u"sequenceEndSpin"_s)->setValue(3);
        fx.spin(u"sequencePaddingSpin"_s)->setValue(3);
        QVERIFY(editor.is_dirty());

        const QString target = fx.tree.path(u"out/delivery.json"_s);
        QDir().mkpath(fx.tree.path(u"out"_s));
        // Answers are consumed in order: the save dialog returns target, then the destination
        // question is answered yes. Both must be queued before the click, since the dialogs are
        // answered synchronously.
        fx.dialogs.save_file_answers.push_back(target);
        fx.dialogs.yes_no_answers.push_back(true);
        QSignalSpy saved(&editor, &ProfileEditorDialog::profile_saved);
        QSignalSpy created(&editor, &ProfileEditorDialog::profile_created);
        fx.click(u"saveProfileButton"_s);

        // No information message means validation and the write both succeeded.
        QCOMPARE(fx.last_message(), QString());
        QCOMPARE(fx.dialogs.save_file_requests.at(0).caption, u"Save Profile As"_s);
        // The proposed start path is the start folder joined with the default file name
        // profile.json.
        QCOMPARE(fx.dialogs.save_file_requests.at(0).start, fx.tree.path(u"start/profile.json"_s));
        QCOMPARE(fx.dialogs.save_file_requests.at(0).filter, u"JSON Files (*.json);;All Files (*)"_s);
        QCOMPARE(fx.dialogs.yes_no_requests.at(0).title, u"Confirm Profile Destination"_s);
        QCOMPARE(fx.dialogs.yes_no_requests.at(0).text,
                 u"Create the profile file at:\n"_s + QDir::toNativeSeparators(target) + u"\n\nContinue?"_s);
        // The confirmation defaults to No, so pressing Enter does not create the file.
        QVERIFY(!fx.dialogs.yes_no_requests.at(0).default_yes);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), target);
        QCOMPARE(created.count(), 1);

        // The expected profile is written with the library writer and compared as text. The editor
        // must therefore produce exactly the same JSON as profile_to_json_text, including every
        // switched-off rule.
        PackageProfile expected;
        expected.profile_id = u"delivery-check"_s;
        expected.name = u"Delivery Check"_s;
        expected.description = u"For vendors"_s;
        expected.rules = all_rules_off();
        expected.rules.required_files = RequiredPathsProfileRule{true, {u"Docs\\Readme.txt"_s}, false};
        expected.rules.allowed_extensions = ExtensionsProfileRule{true, {u".PDF"_s, u".txt"_s}, false};
        // 5 MB is 5 × 1048576 = 5242880 bytes, so the unit multiplier is binary.
        expected.rules.max_file_size = FileSizeProfileRule{true, qint64{5} * 1048576};
        expected.rules.filename_validation->enabled = true;
        expected.rules.filename_validation->required_prefix = u"INV-"_s;
        // Positional fields: enabled, prefix, suffix, start 1, end 3, padding 3, then an unset
        // optional and false.
        expected.rules.sequence_validation =
            SequenceValidationProfileRule{true, u" DOC-"_s, u".pdf"_s, 1, 3, 3, std::nullopt, false};
        const QByteArray written = fx.read(target);
        QCOMPARE(QString::fromUtf8(written), profile_to_json_text(expected));

        // Edit mode now; saving again asks to replace and writes the very same bytes.
        QVERIFY(!editor.is_dirty());
        // After a successful first save the file becomes the source path, the dirty flag clears,
        // and the header switches to edit mode. The window title has no trailing asterisk once
        // clean.
        QCOMPARE(editor.source_path(), target);
        QCOMPARE(fx.find<QLabel>(u"editorTitle"_s)->text(), u"Edit profile"_s);
        QCOMPARE(fx.find<QLabel>(u"editorContextBadge"_s)->text(), u"Saved profile"_s);
        QCOMPARE(fx.find<QPushButton>(u"saveProfileButton"_s)->text(), u"Save changes"_s);
        QCOMPARE(editor.windowTitle(), u"Profile Editor"_s);

        // A second fixture with its own temp tree opens the first fixture's file by path. This
        // checks that a reload shows 5242880 bytes back as 5 MB.
        EditorFixture again;
        ProfileEditorDialog& reopened = again.open({load_profile(target), target, {}, {}, {}});
        QCOMPARE(again.spin(u"maxFileSizeSpin"_s)->value(), 5);
        QCOMPARE(again.find<QComboBox>(u"maxFileSizeUnit"_s)->currentText(), u"MB"_s);
        // Only a yes answer is queued. With a source path, save_current writes there without
        // asking for a file, so the single question is the replacement confirmation.
        again.dialogs.yes_no_answers.push_back(true);
        QSignalSpy created_again(&reopened, &ProfileEditorDialog::profile_created);
        QVERIFY(reopened.save_current());
        QCOMPARE(again.dialogs.yes_no_requests.at(0).title, u"Confirm Profile Replacement"_s);
        QCOMPARE(again.dialogs.yes_no_requests.at(0).text, u"Replace the existing profile file at:\n"_s +
                                                               QDir::toNativeSeparators(target) +
                                                               u"\n\nThis overwrites that file. Continue?"_s);
        // profile_created is emitted only for the first save of a new profile, not when replacing
        // an existing file.
        QCOMPARE(created_again.count(), 0);
        // Load then save round-trips byte for byte.
        QCOMPARE(fx.read(target), written);
    }

    // A profile with no rules loads with the editor's defaults: version minimum digits 1 and chunk
    // size 1048576. The maximum-length toggle is off and its spin disabled.
    void empty_profile_writes_every_rule_switched_off() {
        EditorFixture fx;
        PackageProfile bare;
        bare.profile_id = u"bare"_s;
        bare.name = u"Bare"_s;
        bare.created_utc = u"2026-01-02T03:04:05Z"_s;
        const QString path = fx.tree.write_file(u"bare.json"_s, profile_to_json_text(bare).toUtf8());
        ProfileEditorDialog& editor = fx.open();
        editor.load_profile_from_path(path);
        QCOMPARE(fx.spin(u"versionMinDigitsSpin"_s)->value(), 1);
        QCOMPARE(fx.spin(u"duplicateChunkSizeSpin"_s)->value(), 1048576);
        QVERIFY(!fx.box(u"maxFilenameLengthToggle"_s)->isChecked());
        QVERIFY(!fx.spin(u"maxFilenameLengthSpin"_s)->isEnabled());

        fx.dialogs.yes_no_answers.push_back(true);
        QVERIFY(editor.save_current());
        // Everything but the rules is copied from the loaded profile, so fields the editor shows
        // no control for, such as created_utc, are written back unchanged.
        PackageProfile expected = bare;
        expected.rules = all_rules_off();
        QCOMPARE(QString::fromUtf8(fx.read(path)), profile_to_json_text(expected));
    }

    // Settings no page edits yet are saved as they were loaded, never dropped.
    void content_types_survive_a_save() {
        // content_type is absent from all_rules_off and is never built by the editor. Saving must
        // carry the loaded value through while another field changes.
        EditorFixture fx;
        PackageProfile typed;
        typed.profile_id = u"typed"_s;
        typed.name = u"Typed"_s;
        ContentTypeProfileRule content;
        content.types = {{u".dng"_s, {u"image/tiff"_s}}};
        content.flag_executables = true;
        typed.rules.content_type = content;
        const QString path = fx.tree.write_file(u"typed.json"_s, profile_to_json_text(typed).toUtf8());
        ProfileEditorDialog& editor = fx.open();
        editor.load_profile_from_path(path);
        fx.line(u"profileNameEdit"_s)->setText(u"Typed deliveries"_s);

        fx.dialogs.yes_no_answers.push_back(true);
        QVERIFY(editor.save_current());
        const PackageProfile saved = load_profile(path);
        QCOMPARE(saved.name, u"Typed deliveries"_s);
        QCOMPARE(saved.rules.content_type, typed.rules.content_type);
    }

    // Each row's Setup edits a freshly opened editor. The message is the exact text expected in an
    // information dialog, or empty when the values should pass.
    void editor_messages_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("message"); // empty: the values are valid

        // Builds a Setup that replaces the required files list with the given values.
        const auto files = [](const QStringList& values) {
            return [values](EditorFixture& fx) {
                fx.list(u"requiredFilesList"_s)->set_values(values);
            };
        };
        QTest::newRow("blank name") << Setup([](EditorFixture& fx) {
            fx.line(u"profileNameEdit"_s)->setText(u"   "_s);
        }) << u"Missing profile name."_s;
        QTest::newRow("blank id") << Setup([](EditorFixture& fx) {
            fx.line(u"profileIdEdit"_s)->setText(u" "_s);
        }) << u"Profile ID is required."_s;
        // 129 characters is one over the 128 limit; the next row shows 128 is accepted.
        QTest::newRow("id of 129") << Setup([](EditorFixture& fx) {
            fx.line(u"profileIdEdit"_s)->setText(QString(129, u'a'));
        }) << u"Invalid profile ID. Use letters, numbers, dot, underscore, or hyphen; max length 128."_s;
        QTest::newRow("id of 128") << Setup([](EditorFixture& fx) {
            fx.line(u"profileIdEdit"_s)->setText(QString(128, u'a'));
        }) << QString();
        QTest::newRow("leading dot id")
            << Setup([](EditorFixture& fx) { fx.line(u"profileIdEdit"_s)->setText(u".hidden"_s); })
            << u"Invalid profile ID. Use letters, numbers, dot, underscore, or hyphen; max length 128."_s;
        QTest::newRow("blank required file")
            << Setup(files({u"a.txt"_s, u"  "_s})) << u"Required files cannot contain blank entries."_s;
        // The expected text ends with whatever validate_root_relative_path reports for the same
        // input. The row then follows that function's wording; "?" only appears if the validator
        // accepts the path.
        QTest::newRow("invalid required folder")
            << Setup([](EditorFixture& fx) { fx.list(u"requiredFoldersList"_s)->set_values({u"../up"_s}); })
            << u"Invalid required folder '../up': "_s +
                   validate_root_relative_path(u"../up"_s).value_or(u"?"_s);
        // With requiredFilesCaseToggle checked, "Docs\Readme.txt" and "docs/README.TXT", which
        // differ in separator and case, count as the same entry.
        QTest::newRow("path duplicates ignore case toggle") << Setup([files](EditorFixture& fx) {
            files({u"Docs\\Readme.txt"_s, u"docs/README.TXT"_s})(fx);
            fx.box(u"requiredFilesCaseToggle"_s)->setChecked(true);
        }) << u"Duplicate entries found in required files."_s;
        QTest::newRow("blank allowed extension")
            << Setup([](EditorFixture& fx) { fx.list(u"allowedExtensionsList"_s)->set_values({u" "_s}); })
            << u"Allowed extensions cannot contain blank entries."_s;
        QTest::newRow("extension with slash")
            << Setup([](EditorFixture& fx) { fx.list(u"forbiddenExtensionsList"_s)->set_values({u"a/b"_s}); })
            << u"Invalid extension 'a/b' in forbidden extensions."_s;
        QTest::newRow("extension of two dots")
            << Setup([](EditorFixture& fx) { fx.list(u"forbiddenExtensionsList"_s)->set_values({u".."_s}); })
            << u"Invalid extension '..' in forbidden extensions."_s;
        // "PDF" and ".pdf" are the same extension after the dot is added and case is folded. The
        // next row shows that checking requiredExtensionsCaseToggle makes them distinct.
        QTest::newRow("extension duplicates folded") << Setup([](EditorFixture& fx) {
            fx.list(u"requiredExtensionsList"_s)->set_values({u"PDF"_s, u".pdf"_s});
        }) << u"Duplicate entries found in required extensions."_s;
        QTest::newRow("extension duplicates with case toggle") << Setup([](EditorFixture& fx) {
            fx.list(u"requiredExtensionsList"_s)->set_values({u"PDF"_s, u".pdf"_s});
            fx.box(u"requiredExtensionsCaseToggle"_s)->setChecked(true);
        }) << QString();
        // The minimum is 2 KB = 2048 bytes. The maximum is 2047 in its unit left untouched, so the
        // row relies on that unit starting at B, giving 2048 > 2047 bytes. This error comes from
        // the profile model's own cross-check rather than a per-field rule.
        QTest::newRow("model cross-check")
            << Setup([](EditorFixture& fx) {
                   fx.box(u"minFileSizeEnabledToggle"_s)->setChecked(true);
                   fx.box(u"maxFileSizeEnabledToggle"_s)->setChecked(true);
                   fx.spin(u"minFileSizeSpin"_s)->setValue(2);
                   fx.find<QComboBox>(u"minFileSizeUnit"_s)->setCurrentText(u"KB"_s);
                   fx.spin(u"maxFileSizeSpin"_s)->setValue(2047);
               })
            << u"The minimum file size cannot exceed the maximum when both checks are enabled. Adjust one of "
               u"the limits or disable one check."_s;
        // A default filename rule with only require_version set gives the validator's message for
        // that combination, which the editor must prefix with the rule's key.
        FilenameValidationProfileRule version_only;
        version_only.require_version = true;
        QTest::newRow("model filename rule")
            << Setup([](EditorFixture& fx) { fx.box(u"requireVersionToggle"_s)->setChecked(true); })
            << u"rules.filename_validation is invalid: "_s +
                   validate_filename_profile_rule(version_only).value_or(u"?"_s);
    }

    // Clicking Test Profile validates the current values. On an error it shows the message, emits
    // nothing and marks the summary unavailable; otherwise it emits profile_test_requested once
    // and lists the enabled checks.
    void editor_messages() {
        QFETCH(Setup, setup);
        QFETCH(QString, message);
        EditorFixture fx;
        ProfileEditorDialog& editor = fx.open();
        setup(fx);
        fx.box(u"emptyFileEnabledToggle"_s)->toggle(); // an edit refreshes the summary
        QSignalSpy requested(&editor, &ProfileEditorDialog::profile_test_requested);
        fx.click(u"testProfileButton"_s);
        auto* summary = fx.find<QLabel>(u"enabledChecksSummary"_s);
        if (message.isEmpty()) {
            QCOMPARE(fx.last_message(), QString());
            QCOMPARE(requested.count(), 1);
            QVERIFY(summary->text().startsWith(u"Enabled checks in this profile:\n"_s));
            return;
        }
        QCOMPARE(fx.dialogs.information_requests.back().title, u"Profile Editor"_s);
        QCOMPARE(fx.last_message(), message);
        QCOMPARE(requested.count(), 0);
        QCOMPARE(summary->text(),
                 u"Checks that will run: unavailable until the current profile values are valid."_s);

        // Saving refuses before any destination question and writes nothing.
        fx.dialogs.information_requests.clear();
        // A save path is queued so that, if validation were skipped, the file would be created and
        // the exists check below would catch it.
        fx.dialogs.save_file_answers.push_back(fx.tree.path(u"never.json"_s));
        QVERIFY(!editor.save_current());
        QCOMPARE(fx.last_message(), message);
        QVERIFY(!fx.tree.exists(u"never.json"_s));
        QVERIFY(editor.is_dirty());
    }

    // Columns: bytes stored in the profile, the number and unit the spin shows, whether a clamp
    // should be logged, and the bytes a save writes back.
    void loaded_values_fit_the_controls_data() {
        QTest::addColumn<qint64>("size_bytes");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("clamped");
        QTest::addColumn<qint64>("saved");

        // Rows: 5242880 = 5 × 1048576 shows as 5 MB. 1536 is 1.5 KB, not a whole unit, so it stays
        // in B. 3221225472 = 3 × 1073741824 shows as 3 GB. Zero shows as 0 B. 3000000000 is not a
        // whole number of KB (2929687.5), stays in bytes, and is cut to 2000000000.
        QTest::newRow("5 MB") << qint64(5242880) << 5 << u"MB"_s << false << qint64(5242880);
        QTest::newRow("1536 B") << qint64(1536) << 1536 << u"B"_s << false << qint64(1536);
        QTest::newRow("3 GB") << qint64(3221225472) << 3 << u"GB"_s << false << qint64(3221225472);
        QTest::newRow("zero") << qint64(0) << 0 << u"B"_s << false << qint64(0);
        QTest::newRow("clamped bytes")
            << qint64(3000000000) << 2000000000 << u"B"_s << true << qint64(2000000000);
    }

    // Diagnostics are initialised after the fixture so the log goes to the temp tree's diag
    // folder. A clamped load still leaves the editor clean, is logged once with the field's object
    // name, and the save writes the clamped value.
    void loaded_values_fit_the_controls() {
        QFETCH(qint64, size_bytes);
        QFETCH(int, shown);
        QFETCH(QString, unit);
        QFETCH(bool, clamped);
        QFETCH(qint64, saved);

        EditorFixture fx;
        initialize_diagnostics();
        PackageProfile profile;
        profile.profile_id = u"sizes"_s;
        profile.name = u"Sizes"_s;
        profile.rules.max_file_size = FileSizeProfileRule{true, size_bytes};
        const QString path = fx.tree.path(u"sizes.json"_s);
        ProfileEditorDialog& editor = fx.open({profile, path, {}, {}, {}});
        QCOMPARE(fx.spin(u"maxFileSizeSpin"_s)->value(), shown);
        QCOMPARE(fx.find<QComboBox>(u"maxFileSizeUnit"_s)->currentText(), unit);
        QVERIFY(!editor.is_dirty());

        const QStringList clamp_lines =
            log_lines(fx.tree.path(u"diag"_s)).filter(u"profile_editor_value_clamped"_s);
        QCOMPARE(clamp_lines.size(), clamped ? 1 : 0);
        if (clamped) {
            QVERIFY(clamp_lines.at(0).contains(u"Profile value clamped to editor range"_s));
            QVERIFY(clamp_lines.at(0).contains(u"field=maxFileSizeSpin"_s));
        }

        fx.dialogs.yes_no_answers.push_back(true);
        QVERIFY(editor.save_current());
        QCOMPARE(load_profile(path).rules.max_file_size->size_bytes, saved);
    }

    // The dialog id 7 and create mode appear on each of the four construction events, each logged
    // once. The start event comes before the completion event. Per-tab build events such as the
    // list and padding setup are logged by default.
    void construction_is_logged() {
        EditorFixture fx;
        initialize_diagnostics();
        fx.open({std::nullopt, {}, {}, 7, {}});
        const QStringList lines = log_lines(fx.tree.path(u"diag"_s));
        QStringList construction;
        for (const QString& event :
             {u"profile_editor_construct_started"_s, u"profile_editor_widgets_created"_s,
              u"profile_editor_population_started"_s, u"profile_editor_population_completed"_s}) {
            const QStringList found = lines.filter(u"event="_s + event);
            QCOMPARE(found.size(), 1);
            QVERIFY(found.at(0).contains(u"dialog_id=7"_s));
            QVERIFY(found.at(0).contains(u"mode=new"_s));
            construction << found.at(0);
        }
        QVERIFY(lines.indexOf(construction.at(0)) < lines.indexOf(construction.at(3)));
        QVERIFY(!lines.filter(u"event=required_tab_files_list_created"_s).isEmpty());
        QVERIFY(!lines.filter(u"event=sequence_tab_padding_range_set"_s).isEmpty());

        // A reset is needed so the next initialize_diagnostics reads the environment afresh.
        reset_diagnostics_for_tests();
        EditorFixture quiet;
        // Set after the fixture is constructed, because the constructor unsets this variable. "
        // OFF " with spaces and capitals still suppresses every event containing "_tab_", while
        // the main construction events stay.
        quiet.env.set("TOLVERN_PROFILE_EDITOR_VERBOSE_BUILD_LOG", " OFF ");
        initialize_diagnostics();
        quiet.open();
        const QStringList quiet_lines = log_lines(quiet.tree.path(u"diag"_s));
        QVERIFY(!quiet_lines.filter(u"event=profile_editor_widgets_created"_s).isEmpty());
        QVERIFY(quiet_lines.filter(u"_tab_"_s).isEmpty());
    }

    // Columns: the action chosen in the unsaved-changes question (nullopt when the question is
    // closed), the save dialog's answer relative to the tree, and whether the editor closes.
    void closing_with_unsaved_changes_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("save_path"); // answer of the save dialog; empty = cancelled
        QTest::addColumn<bool>("closes");

        QTest::newRow("cancel") << std::optional<QString>() << QString() << false;
        QTest::newRow("discard") << std::optional<QString>(u"discard"_s) << QString() << true;
        QTest::newRow("save then cancel the file dialog")
            << std::optional<QString>(u"save"_s) << QString() << false;
        QTest::newRow("save") << std::optional<QString>(u"save"_s) << u"kept.json"_s << true;
    }

    // Each row makes the editor dirty, then presses Cancel. That always raises exactly one
    // Save/Discard/Cancel question and then closes, stays open, or saves first depending on the
    // answers.
    void closing_with_unsaved_changes() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, save_path);
        QFETCH(bool, closes);

        EditorFixture fx;
        ProfileEditorDialog& editor = fx.open();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(!editor.is_dirty());
        fx.line(u"profileNameEdit"_s)->setText(u"Changed"_s);
        QVERIFY(editor.is_dirty());
        QCOMPARE(editor.windowTitle(), u"Profile Editor *"_s);
        QCOMPARE(fx.find<QLabel>(u"editorSaveStatus"_s)->text(), u"Unsaved changes"_s);

        // For the save rows both the file path and the destination confirmation are queued. With
        // an empty path the save dialog gets no answer and is treated as cancelled, so the editor
        // stays open.
        fx.dialogs.action_answers.push_back(answer);
        if (!save_path.isEmpty()) {
            fx.dialogs.save_file_answers.push_back(fx.tree.path(save_path));
            fx.dialogs.yes_no_answers.push_back(true);
        }
        QSignalSpy rejected(&editor, &QDialog::rejected);
        fx.click(u"cancelEditingButton"_s);

        QCOMPARE(fx.dialogs.action_requests.size(), std::size_t(1));
        const ActionDialogRequest& question = fx.dialogs.action_requests.front();
        QCOMPARE(question.title, u"Unsaved Profile Changes"_s);
        QCOMPARE(question.body, u"This profile has unsaved changes. Save before closing?"_s);
        QCOMPARE(question.actions.at(0).label, u"Save"_s);
        QCOMPARE(question.actions.at(1).label, u"Discard"_s);
        QCOMPARE(question.close_label, u"Cancel"_s);
        QCOMPARE(editor.isVisible(), !closes);
        QCOMPARE(rejected.count(), closes ? 1 : 0);
        // The editor is clean afterwards only when Save was chosen and a path was given. Discard
        // closes without clearing the flag.
        QCOMPARE(editor.is_dirty(), answer != u"save"_s || save_path.isEmpty());
        QCOMPARE(fx.tree.exists(u"kept.json"_s), !save_path.isEmpty());

        if (!closes) {
            // A clean editor closes without asking, also from the title bar.
            editor.load_profile(PackageProfile{1, u"x"_s, u"X"_s, {}, {}, {}, {}});
            QVERIFY(editor.close());
            QCOMPARE(fx.dialogs.action_requests.size(), std::size_t(1));
        }
    }

    // Three ways a destination is refused: the user declines replacing a file, the file appears
    // while the question is open, or the chosen path is a folder. In each case nothing is written
    // and the editor stays dirty.
    void confirmation_guards_the_destination() {
        EditorFixture fx;
        const QString existing = fx.tree.write_file(u"existing.json"_s, "old");
        ProfileEditorDialog& editor = fx.open();
        fx.line(u"profileNameEdit"_s)->setText(u"Changed"_s);

        // No to the replacement: nothing written, still dirty.
        fx.dialogs.save_file_answers.push_back(existing);
        fx.dialogs.yes_no_answers.push_back(false);
        QVERIFY(!editor.save_as_current());
        QCOMPARE(fx.dialogs.yes_no_requests.back().title, u"Confirm Profile Replacement"_s);
        QCOMPARE(fx.read(existing), QByteArray("old"));
        QVERIFY(editor.is_dirty());

        // Another program creates the file while the question is open.
        const QString racing = fx.tree.path(u"racing.json"_s);
        // The hook creates racing.json after the editor judged it absent but before the yes
        // arrives. The editor must notice the change and leave the other program's content in
        // place.
        fx.responder.during_question = [&] {
            fx.tree.write_file(u"racing.json"_s, "theirs");
        };
        fx.dialogs.save_file_answers.push_back(racing);
        fx.dialogs.yes_no_answers.push_back(true);
        QVERIFY(!editor.save_as_current());
        QCOMPARE(fx.last_message(),
                 u"The destination changed during confirmation. Review the destination and save again."_s);
        QCOMPARE(fx.read(racing), QByteArray("theirs"));
        fx.responder.during_question = nullptr;

        // A folder is never a destination.
        fx.dialogs.save_file_answers.push_back(fx.tree.make_dir(u"folder.json"_s));
        QVERIFY(!editor.save_as_current());
        QCOMPARE(fx.last_message(), u"Choose a file path. The selected profile destination is a folder."_s);
        QVERIFY(editor.is_dirty());
        // No save ever succeeded, so the editor still has no source path.
        QCOMPARE(editor.source_path(), QString());
    }

    // The parent folder does not exist, so the write fails after confirmation. The editor reports
    // it, emits no profile_saved, keeps the changes and gains no source path.
    void failed_write_keeps_the_editor_dirty() {
        EditorFixture fx;
        ProfileEditorDialog& editor = fx.open();
        fx.line(u"profileNameEdit"_s)->setText(u"Changed"_s);
        const QString target = fx.tree.path(u"missing-folder/p.json"_s);
        fx.dialogs.save_file_answers.push_back(target);
        fx.dialogs.yes_no_answers.push_back(true);
        QSignalSpy saved(&editor, &ProfileEditorDialog::profile_saved);
        QVERIFY(!editor.save_as_current());
        QVERIFY(fx.last_message().startsWith(u"Unable to save profile '"_s));
        QCOMPARE(saved.count(), 0);
        QVERIFY(editor.is_dirty());
        QCOMPARE(editor.source_path(), QString());
    }

    // The status label is hidden until the first test request. It then moves through three states:
    // requested, completed, and stale after the next edit. A failed result replaces it with the
    // no-result text.
    void test_status_follows_edits() {
        EditorFixture fx;
        ProfileEditorDialog& editor = fx.open();
        auto* status = fx.find<QLabel>(u"editorTestStatus"_s);
        QVERIFY(status->isHidden());
        QSignalSpy requested(&editor, &ProfileEditorDialog::profile_test_requested);
        fx.click(u"testProfileButton"_s);
        QCOMPARE(requested.count(), 1);
        // A new editor's default profile id is "new-profile".
        QCOMPARE(requested.at(0).at(0).value<PackageProfile>().profile_id, u"new-profile"_s);
        QCOMPARE(status->text(),
                 u"Test Profile uses the current unsaved values. It does not save the profile."_s);
        QVERIFY(!status->isHidden());

        editor.record_profile_test_result(true);
        QCOMPARE(status->text(),
                 u"Test Profile completed for these values. Nothing was saved. A later edit makes "
                 u"this result stale."_s);
        fx.box(u"emptyFileEnabledToggle"_s)->setChecked(true);
        const QString stale =
            u"Profile values changed after Test Profile completed. The earlier result is stale; "
            u"run Test Profile again."_s;
        QCOMPARE(status->text(), stale);
        // Further edits keep the stale text; only a new recorded result changes it.
        fx.box(u"duplicatesEnabledToggle"_s)->setChecked(true);
        QCOMPARE(status->text(), stale);

        editor.record_profile_test_result(false);
        QCOMPARE(status->text(), u"No completed Test Profile result is available. Nothing was saved."_s);
    }

    // A stored maximum of 0 still counts as a limit, so the toggle loads checked. Unchecking it
    // disables the spin and sends no maximum, while the spin keeps 64. Checking it again sends 64.
    void max_filename_length_toggle_controls_the_written_value() {
        EditorFixture fx;
        PackageProfile profile;
        profile.profile_id = u"len"_s;
        profile.name = u"Len"_s;
        FilenameValidationProfileRule filename;
        filename.max_filename_length = 0;
        profile.rules.filename_validation = filename;
        ProfileEditorDialog& editor = fx.open({profile, {}, {}, {}, {}});
        QVERIFY(fx.box(u"maxFilenameLengthToggle"_s)->isChecked()); // 0 is a limit too
        fx.spin(u"maxFilenameLengthSpin"_s)->setValue(64);
        fx.box(u"maxFilenameLengthToggle"_s)->setChecked(false);
        QVERIFY(!fx.spin(u"maxFilenameLengthSpin"_s)->isEnabled());

        QSignalSpy requested(&editor, &ProfileEditorDialog::profile_test_requested);
        editor.findChild<QPushButton*>(u"testProfileButton"_s)->click();
        QCOMPARE(requested.at(0).at(0).value<PackageProfile>().rules.filename_validation->max_filename_length,
                 std::optional<qint64>());
        fx.box(u"maxFilenameLengthToggle"_s)->setChecked(true);
        editor.findChild<QPushButton*>(u"testProfileButton"_s)->click();
        QCOMPARE(requested.at(1).at(0).value<PackageProfile>().rules.filename_validation->max_filename_length,
                 std::optional<qint64>(64));
    }

    // Padding 0 means no zero-padding, while 3 turns 1 into 001. Ranges of three and six numbers
    // are listed in full. The range 1 to 10 shows the first three, an ellipsis, then the last. The
    // reversed row expects the reason validate_sequence_rule_config gives for start 7 and end 5.
    void sequence_preview_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");

        QTest::newRow("short range") << u"p-"_s << u".x"_s << 5 << 7 << 0 << u"p-5.x\np-6.x\np-7.x"_s;
        QTest::newRow("long range") << u"DOC-"_s << u".pdf"_s << 1 << 10 << 3
                                    << u"DOC-001.pdf\nDOC-002.pdf\nDOC-003.pdf\n...\nDOC-010.pdf"_s;
        QTest::newRow("six numbers") << QString() << QString() << 1 << 6 << 2 << u"01\n02\n03\n04\n05\n06"_s;
        SequenceRuleConfig reversed;
        reversed.start = 7;
        reversed.end = 5;
        const std::optional<QString> reason = validate_sequence_rule_config(reversed);
        QTest::newRow("reversed") << QString() << QString() << 7 << 5 << 0
                                  << (reason ? u"Preview unavailable: "_s + *reason
                                             : u"Preview unavailable."_s);
    }

    void sequence_preview() {
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, digits);
        QFETCH(QString, expected);

        EditorFixture fx;
        fx.open();
        fx.line(u"sequencePrefixEdit"_s)->setText(prefix);
        fx.line(u"sequenceSuffixEdit"_s)->setText(suffix);
        fx.spin(u"sequenceEndSpin"_s)->setValue(last);
        fx.spin(u"sequenceStartSpin"_s)->setValue(first);
        fx.spin(u"sequencePaddingSpin"_s)->setValue(digits);
        QCOMPARE(fx.find<QLabel>(u"sequencePreview"_s)->text(), expected);
    }

    // Slugging lowercases and turns spaces and brackets into single hyphens. Non-ASCII letters act
    // as separators, so "-Ünïcode Name-" gives "n-code-name". Dots and underscores inside are kept
    // but trimmed from the ends. 130 characters are cut to 128. A name with only non-ASCII letters
    // gives an empty id.
    void generate_id_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::newRow("words") << u"Quarterly Report (Final)"_s << u"quarterly-report-final"_s;
        QTest::newRow("accents and ends") << u"  -Ünïcode Name- "_s << u"n-code-name"_s;
        QTest::newRow("keeps dots inside") << u"__v1.2_release.."_s << u"v1.2_release"_s;
        QTest::newRow("cut to 128") << QString(130, u'b') << QString(128, u'b');
        QTest::newRow("nothing usable") << u"  ÜÜ  "_s << QString();
    }

    // The free function and the button must agree. When the slug is empty the button leaves the
    // current id "new-profile" and explains why.
    void generate_id() {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QCOMPARE(slugify_profile_name(name), id);

        EditorFixture fx;
        fx.open();
        fx.line(u"profileNameEdit"_s)->setText(name);
        fx.click(u"generateIdButton"_s);
        if (id.isEmpty()) {
            QCOMPARE(fx.line(u"profileIdEdit"_s)->text(), u"new-profile"_s);
            QCOMPARE(fx.dialogs.information_requests.back().title, u"Cannot Generate ID"_s);
            QCOMPARE(fx.last_message(), u"Enter a profile name before generating an ID."_s);
        } else {
            QCOMPARE(fx.line(u"profileIdEdit"_s)->text(), id);
        }
    }

    // The helper text summarises only the selected category's settings. Row 3 is the file size
    // page and row 6 the identical and empty files page.
    void section_summary_follows_the_category() {
        EditorFixture fx;
        ProfileEditorDialog& editor = fx.open();
        auto* categories = fx.find<QListWidget>(u"ruleCategories"_s);
        auto* summary = fx.find<QLabel>(u"helperText"_s);
        auto* header = fx.find<QPushButton>(u"categorySectionToggle"_s);
        QCOMPARE(summary->text(), u"Configured: Files: Off; folders: Off"_s);

        fx.box(u"requiredFilesEnabledToggle"_s)->setChecked(true);
        fx.box(u"requiredFoldersEnabledToggle"_s)->setChecked(true);
        fx.add_entry(u"requiredFoldersList"_s, u"Docs"_s);
        QCOMPARE(summary->text(),
                 u"Configured: Files: On; no files configured; folders: 1 required folder(s)"_s);

        categories->setCurrentRow(3);
        QCOMPARE(header->text(), u"File sizes"_s);
        fx.box(u"maxFileSizeEnabledToggle"_s)->setChecked(true);
        fx.spin(u"maxFileSizeSpin"_s)->setValue(5);
        fx.find<QComboBox>(u"maxFileSizeUnit"_s)->setCurrentText(u"MB"_s);
        QCOMPARE(summary->text(), u"Configured: maximum 5 MB"_s);
        // The summary keeps the unit the user chose, even where a larger one would divide the size.
        fx.box(u"minFileSizeEnabledToggle"_s)->setChecked(true);
        fx.spin(u"minFileSizeSpin"_s)->setValue(1024);
        fx.find<QComboBox>(u"minFileSizeUnit"_s)->setCurrentText(u"KB"_s);
        fx.spin(u"maxFileSizeSpin"_s)->setValue(0);
        // Sizes are echoed in the unit chosen: 1024 KB stays "1024 KB" rather than 1 MB, and 0
        // stays "0 MB".
        QCOMPARE(summary->text(), u"Configured: minimum 1024 KB; maximum 0 MB"_s);

        // Empty files are asked about where identical files are.
        categories->setCurrentRow(6);
        QCOMPARE(header->text(), u"Identical and empty files"_s);
        fx.box(u"duplicatesEnabledToggle"_s)->setChecked(true);
        // The default chunk size 1048576 is shown with digit grouping.
        QCOMPARE(summary->text(), u"Configured: Reads in 1,048,576-byte chunks"_s);
        QCOMPARE(fx.box(u"emptyFileEnabledToggle"_s)->parentWidget()->objectName(),
                 u"duplicateContentPage"_s);
        fx.box(u"emptyFileEnabledToggle"_s)->setChecked(true);
        QCOMPARE(summary->text(), u"Configured: Reads in 1,048,576-byte chunks; empty-file detection"_s);

        // Turning guidance off hides both the summary and the category help.
        editor.set_show_guidance(false);
        QVERIFY(summary->isHidden());
        QVERIFY(fx.find<QLabel>(u"categoryHelpText"_s)->isHidden());
    }

    // The default size and the smallest size the editor is checked at.
    void every_page_fits_without_sideways_scrolling_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QSize(1000, 740);
        QTest::newRow("minimum") << QSize(680, 480);
    }

    // At each size the category names must show whole, and no rule page may need horizontal
    // scrolling. Every page must also be tall enough for its content, no taller than its natural
    // height, and fully reachable in the scroll area.
    void every_page_fits_without_sideways_scrolling() {
        QFETCH(QSize, size);
        EditorFixture fx;
        ProfileEditorDialog& editor = fx.open();
        editor.resize(size);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto* categories = fx.find<QListWidget>(u"ruleCategories"_s);
        auto* scroll = fx.find<QScrollArea>(u"ruleContentScroll"_s);
        // Every category name shows whole, even in the bold of the selected entry: where the list draws it,
        // it is as wide as it is when nothing bounds it.
        for (int row = 0; row < categories->count(); ++row) {
            // The option copies a selected, bold item so the widest rendering is measured. The
            // text rect with the list viewport's width is compared against one with 100000 pixels
            // of room; any clipping makes the first narrower.
            QStyleOptionViewItem option;
            option.initFrom(categories);
            option.state |= QStyle::State_Selected;
            option.features = QStyleOptionViewItem::HasDisplay;
            option.font = categories->font();
            option.font.setWeight(QFont::Bold);
            option.text = categories->item(row)->text();
            option.rect = categories->visualItemRect(categories->item(row));
            option.rect.setWidth(categories->viewport()->width());
            const QRect shown =
                categories->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, categories);
            option.rect.setWidth(100000);
            const QRect whole =
                categories->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, categories);
            QVERIFY2(shown.width() >= whole.width(), qPrintable(option.text));
        }
        // Every tool button is checked, so checkable disclosure sections are open and pages are
        // measured at their tallest.
        for (auto* disclosure : editor.findChildren<QToolButton*>()) {
            disclosure->setChecked(true);
        }
        for (int row = 0; row < categories->count(); ++row) {
            categories->setCurrentRow(row);
            // The wait and event processing let the stacked page and scroll area finish their
            // layout before measuring.
            QTest::qWait(1);
            QCoreApplication::processEvents();
            QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), qPrintable(categories->item(row)->text()));
            // The area reaches exactly the end of the page: its last control can be scrolled into view.
            QWidget* page = editor.findChild<QStackedWidget*>(u"rulePageStack"_s)->currentWidget();
            QVERIFY(page->height() >= page->minimumSizeHint().height());
            // Sized by its own content, not stretched to the tallest page.
            const int natural = std::max({page->heightForWidth(page->width()), page->sizeHint().height(),
                                          page->minimumSizeHint().height()});
            QVERIFY2(
                page->height() <= natural,
                qPrintable(
                    u"%1: %2 > %3"_s.arg(categories->item(row)->text()).arg(page->height()).arg(natural)));
            QWidget* host = scroll->widget();
            // The page's bottom edge in the host widget's coordinates, i.e. where the scrollable
            // content must at least reach.
            const int content_end = page->mapTo(host, QPoint(0, page->height())).y();
            QVERIFY(host->height() >= content_end);
            // The slack check applies only when the host is taller than the viewport and so
            // scrolls. A shorter host may stretch to fill the viewport.
            if (host->height() > scroll->viewport()->height()) {
                // ... and no further than the page's end, with the host's bottom margin and spacing.
                const int slack = host->layout()->contentsMargins().bottom() + host->layout()->spacing();
                QVERIFY2(host->height() - content_end <= slack, qPrintable(categories->item(row)->text()));
            }
        }
    }
};

// QTEST_MAIN supplies main with a QApplication, which the widget tests need. The moc include is
// required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestProfileEditor)
#include "test_profile_editor.moc"
