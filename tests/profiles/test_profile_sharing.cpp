/*
 * Tests the profile sharing calls export_profile_for_sharing and import_profile_for_sharing
 * against files laid out in a temporary tree. Each test builds its inputs with test::TempTree and
 * makes one call. It then checks the returned path or result, or the exact error text caught by
 * sharing_error, and what is left on disk. kHandWritten and sample describe the same profile, so
 * comparing written bytes with profile_to_json_text(sample(...)) shows that both export and import
 * rewrite input into the canonical form rather than copying it.
 */
#include "fixtures/temp_tree.h"
#include "profiles/profile_format.h"
#include "profiles/profile_sharing.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

// Declared before the JSON fixtures: moc mis-parses their raw string literals.
class TestProfileSharing : public QObject {
    Q_OBJECT

private slots:
    void export_refusals_data();
    void export_refusals();
    void export_writes_canonical_copy();
    void export_overwrite_replaces();
    void export_reports_invalid_source();
    void import_refusals_data();
    void import_refusals();
    void import_saves_under_free_name();
    void import_conflicts_ignore_case();
    void import_skips_itself_and_broken_files();
    void import_reports_invalid_source();
};

using namespace norvale;

namespace {

// Builds the profile that kHandWritten should load as. The rule lists ".exe" while the fixture has
// "exe", so every comparison between the two relies on loading adding the dot.
PackageProfile sample(const QString& id, const QString& name = u"Shared"_s) {
    PackageProfile profile;
    profile.profile_id = id;
    profile.name = name;
    // Fields in order are enabled, the extension list and case_sensitive.
    profile.rules.forbidden_extensions = ExtensionsProfileRule{true, {u".exe"_s}, false};
    return profile;
}

// The same profile as written by hand: other key order, compact, extension without dot.
const QByteArray kHandWritten =
    R"({"rules": {"forbidden_extensions": {"extensions": ["exe"]}}, "name": "Shared", "profile_id": "Team.Delivery",)"
    R"( "schema_version": 1})";

// Returns the message of a ProfileSharingError thrown by call, or an empty string if call returns
// normally, so an expected refusal that never happens shows up as a readable mismatch. Other
// exception types are not caught and fail the test.
template <typename Call> QString sharing_error(Call call) {
    try {
        call();
    } catch (const ProfileSharingError& error) {
        return error.message();
    }
    return {};
}

// An unopenable or missing file reads as empty bytes instead of failing here.
QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestProfileSharing::export_refusals_data() {
    QTest::addColumn<QString>("source");      // relative to the tree; "" for none
    QTest::addColumn<QString>("destination"); // relative to the tree
    QTest::addColumn<QString>("message");     // with %1 for the destination's full path

    // A missing path and a folder get the same message: the source must be an existing regular
    // file.
    QTest::newRow("missing source") << u"missing.json"_s << u"out.json"_s
                                    << u"Selected profile file is invalid or missing."_s;
    QTest::newRow("folder as source")
        << u"folder"_s << u"out.json"_s << u"Selected profile file is invalid or missing."_s;
    QTest::newRow("folder as destination")
        << u"source.json"_s << u"folder"_s << u"Profile export destination '%1' is a directory."_s;
    QTest::newRow("existing destination")
        << u"source.json"_s << u"existing.json"_s
        << u"Profile export destination '%1' already exists and overwrite is disabled."_s;
}

void TestProfileSharing::export_refusals() {
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, message);
    test::TempTree tree;
    tree.write_file(u"source.json"_s, kHandWritten);
    tree.write_file(u"existing.json"_s, "keep");
    // All rows share this layout, so each row only picks names from it.
    tree.make_dir(u"folder"_s);
    QCOMPARE(sharing_error([&] { export_profile_for_sharing(tree.path(source), tree.path(destination)); }),
             message.contains(u"%1"_s) ? message.arg(tree.path(destination)) : message);
    // Whatever the row, existing.json must still hold "keep", so no refusal truncates or replaces
    // an existing file.
    QCOMPARE(read_bytes(tree.path(u"existing.json"_s)), QByteArray("keep"));
}

void TestProfileSharing::export_writes_canonical_copy() {
    test::TempTree tree;
    const QString source = tree.write_file(u"source.json"_s, kHandWritten);
    // A relative destination comes back absolute.
    const QString previous = QDir::currentPath();
    // The relative "shared.json" resolves against the current directory, so it is moved into the
    // tree and restored before the comparisons, which return early on failure.
    QVERIFY(QDir::setCurrent(tree.root()));
    const QString result = export_profile_for_sharing(source, u"shared.json"_s);
    QVERIFY(QDir::setCurrent(previous));
    // The returned path is absolute even though a relative one was passed.
    QCOMPARE(result, QDir(tree.root()).absoluteFilePath(u"shared.json"_s));
    // The file holds the canonical text of sample, not kHandWritten's bytes: key order,
    // indentation and the dotted extension all differ.
    QCOMPARE(read_bytes(tree.path(u"shared.json"_s)),
             profile_to_json_text(sample(u"Team.Delivery"_s)).toUtf8());
}

void TestProfileSharing::export_overwrite_replaces() {
    test::TempTree tree;
    const QString source = tree.write_file(u"source.json"_s, kHandWritten);
    const QString target = tree.write_file(u"existing.json"_s, "old");
    // The third argument allows overwriting, and the call returns the destination path.
    QCOMPARE(export_profile_for_sharing(source, target, true), target);
    QCOMPARE(load_profile(target), sample(u"Team.Delivery"_s));
    // Replacing goes through no leftover target + ".tmp" file.
    QVERIFY(!QFileInfo::exists(target + u".tmp"_s));
}

void TestProfileSharing::export_reports_invalid_source() {
    test::TempTree tree;
    const QString source = tree.write_file(u"source.json"_s, R"({"schema_version": 2})");
    const QString target = tree.path(u"out.json"_s);
    // The loader's own reason is passed through after the "Profile export failed: " prefix.
    QCOMPARE(sharing_error([&] { export_profile_for_sharing(source, target); }),
             u"Profile export failed: Unsupported future schema_version 2; supported version is 1."_s);
    // A source that fails to load produces no destination file.
    QVERIFY(!QFileInfo::exists(target));

    // A destination folder that does not exist is a save failure, reported the same way.
    const QString valid = tree.write_file(u"valid.json"_s, kHandWritten);
    // Export does not create missing parent folders.
    const QString nowhere = tree.path(u"missing/out.json"_s);
    const QString message = sharing_error([&] { export_profile_for_sharing(valid, nowhere); });
    // Only the prefix is checked because the system's reason after ": " varies.
    QVERIFY2(message.startsWith(u"Profile export failed: Unable to save profile '"_s + nowhere + u"': "_s),
             qPrintable(message));
}

void TestProfileSharing::import_refusals_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("message_start");

    QTest::newRow("missing source") << u"missing.json"_s << u"library"_s
                                    << u"Selected import file is invalid or missing."_s;
    QTest::newRow("folder as source")
        << u"library"_s << u"library"_s << u"Selected import file is invalid or missing."_s;
    // "blocker" is a regular file, so it cannot serve or be made into the library folder, nor hold
    // one below it.
    QTest::newRow("library is a file")
        << u"source.json"_s << u"blocker"_s << u"Unable to prepare destination profile folder: "_s;
    QTest::newRow("library below a file")
        << u"source.json"_s << u"blocker/library"_s << u"Unable to prepare destination profile folder: "_s;
}

void TestProfileSharing::import_refusals() {
    QFETCH(QString, source);
    QFETCH(QString, library);
    QFETCH(QString, message_start);
    test::TempTree tree;
    tree.write_file(u"source.json"_s, kHandWritten);
    tree.write_file(u"blocker"_s, "file");
    tree.make_dir(u"library"_s);
    const QString message =
        sharing_error([&] { import_profile_for_sharing(tree.path(source), tree.path(library)); });
    // Rows whose expected text ends in '.' are whole messages and must match exactly. The others
    // are prefixes such as "...folder: " and must be followed by a reason.
    QVERIFY2(
        message.startsWith(message_start) &&
            (message_start.endsWith(u'.') ? message == message_start : message.size() > message_start.size()),
        qPrintable(message));
}

void TestProfileSharing::import_saves_under_free_name() {
    test::TempTree tree;
    // The source file's own name plays no part; the destination is named after profile_id.
    const QString source = tree.write_file(u"incoming/any name.json"_s, kHandWritten);
    // write_file on the next line creates documents/Profiles and its parents, so the library
    // already exists.
    const QString library = tree.path(u"documents/Profiles"_s); // created with its parents
    // The name is taken even though the file is no valid profile, so import moves on to the
    // suffixed name Team.Delivery-2.json.
    tree.write_file(u"documents/Profiles/Team.Delivery.json"_s, "not a profile, but the name is taken");

    const ImportedProfileResult result = import_profile_for_sharing(source, library);
    QCOMPARE(result.destination_path, QDir(library).absoluteFilePath(u"Team.Delivery-2.json"_s));
    QCOMPARE(result.profile_id, u"Team.Delivery"_s);
    QCOMPARE(result.profile_name, u"Shared"_s);
    QCOMPARE(read_bytes(result.destination_path), profile_to_json_text(sample(u"Team.Delivery"_s)).toUtf8());
    // Import leaves the source file byte for byte as it was.
    QCOMPARE(read_bytes(source), kHandWritten);
}

void TestProfileSharing::import_conflicts_ignore_case() {
    test::TempTree tree;
    const QString library = tree.make_dir(u"library"_s);
    // The existing file has an upper-case .JSON extension and a lower-case id. The refusal below
    // shows both the extension check and the profile_id comparison ignore case.
    save_profile(sample(u"team.delivery"_s, u"Existing"_s), tree.path(u"library/existing.JSON"_s));
    const QString source = tree.write_file(u"incoming.json"_s, kHandWritten);
    QCOMPARE(
        sharing_error([&] { import_profile_for_sharing(source, library); }),
        u"Profile import failed: another profile with the same profile_id already exists in your profile "
        u"library."_s);
    // The refused import writes nothing into the library.
    QCOMPARE(QDir(library).entryList(QDir::Files), QStringList{u"existing.JSON"_s});
}

void TestProfileSharing::import_skips_itself_and_broken_files() {
    test::TempTree tree;
    const QString library = tree.make_dir(u"library"_s);
    // The source itself sits in the library, so its own id must not count as a conflict.
    const QString inside = tree.write_file(u"library/Team.Delivery.json"_s, kHandWritten);
    // Broken JSON in the library is skipped rather than failing the import.
    tree.write_file(u"library/broken.json"_s, "{");
    tree.write_file(u"library/notes.txt"_s, kHandWritten); // not a .json file
    // A folder named like a profile is no profile, and files below it are not in the library.
    tree.make_dir(u"library/sub.json"_s);
    // A profile with the same id below a subfolder does not conflict, because only files directly
    // in the library count.
    save_profile(sample(u"Team.Delivery"_s), tree.path(u"library/sub.json/inner.json"_s));

    const ImportedProfileResult result =
        import_profile_for_sharing(tree.path(u"library/./Team.Delivery.json"_s), library);
    // Team.Delivery.json is occupied by the source, so the copy takes the -2 suffix.
    QCOMPARE(QFileInfo(result.destination_path).fileName(), u"Team.Delivery-2.json"_s);
    QCOMPARE(read_bytes(inside), kHandWritten);
}

void TestProfileSharing::import_reports_invalid_source() {
    test::TempTree tree;
    const QString library = tree.make_dir(u"library"_s);
    const QString source = tree.write_file(
        u"bad.json"_s,
        R"({"schema_version": 1, "profile_id": "p", "name": "n", "rules": {"min_file_size": {}}})");
    QCOMPARE(sharing_error([&] { import_profile_for_sharing(source, library); }),
             u"Profile import failed: rules.min_file_size.size_bytes must be an integer."_s);
    // A rejected source leaves the library empty.
    QVERIFY(QDir(library).isEmpty());
}

// The test class is declared in this .cpp, so the generated .moc must be included here.
QTEST_GUILESS_MAIN(TestProfileSharing)
#include "test_profile_sharing.moc"
