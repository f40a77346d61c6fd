/*
 * Qt Test cases for write_export and ExportBatch, run against TempTree scratch folders that hold a
 * pkg folder and an out folder. The data-driven refusal cases compare the thrown ExportWriteError
 * kind and message, then confirm that the payload builder never ran and that the folder listings
 * did not change. Other cases write each write variant, stage two files in a batch under
 * ExportBatch::Scope before committing it, and check that failures leave no stray file behind.
 * Each test that uses a tree creates its own TempTree.
 */
#include "fixtures/temp_tree.h"
#include "integrity/export_write.h"

#include <QDir>
#include <QtTest>

#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Builds a request for the SavedRecord exporter, so every expected message starts with "Saved
// record". protected_paths defaults to an empty list, so only the checks on the destination itself
// apply.
ExportRequest record_request(const QString& destination, bool overwrite,
                             std::vector<QString> protected_paths = {}) {
    ExportRequest request;
    request.destination = destination;
    request.overwrite = overwrite;
    request.protected_paths = std::move(protected_paths);
    request.variant = export_write_variant(Exporter::SavedRecord);
    request.messages = export_messages(Exporter::SavedRecord);
    return request;
}

// Lists hidden and system entries as well, sorted by name, so a leftover temporary or hidden file
// from a write would make the listing comparisons fail.
QStringList entries_of(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class ExportWriteTest : public QObject {
    Q_OBJECT

private slots:
    void refused_destinations_touch_nothing_data() {
        QTest::addColumn<QString>("destination"); // relative to the tree
        QTest::addColumn<QStringList>("protected_paths");
        QTest::addColumn<bool>("overwrite");
        // Stored as int and compared with int(error.kind()) in the test body.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message"); // {path}: the destination as given
        QTest::newRow("the protected folder")
            << u"pkg"_s << QStringList{u"pkg"_s} << true << int(ExportFailureKind::EqualsProtectedPath)
            << u"Saved record destination cannot be the audited root path."_s;
        QTest::newRow("inside it") << u"pkg/record.json"_s << QStringList{u"pkg"_s} << false
                                   << int(ExportFailureKind::InsideProtectedPath)
                                   << u"Saved record destination cannot be inside the audited root path."_s;
        // The destination equals one protected path and lies inside the other. This row and the
        // next show that the first listed path that matches decides the kind.
        QTest::newRow("first protected path decides")
            << u"pkg/sub"_s << QStringList{u"pkg/sub"_s, u"pkg"_s} << false
            << int(ExportFailureKind::EqualsProtectedPath)
            << u"Saved record destination cannot be the audited root path."_s;
        QTest::newRow("first protected path decides, reversed")
            << u"pkg/sub"_s << QStringList{u"pkg"_s, u"pkg/sub"_s} << false
            << int(ExportFailureKind::InsideProtectedPath)
            << u"Saved record destination cannot be inside the audited root path."_s;
        // out is a real folder in the tree built below; it is refused even though overwrite is
        // true.
        QTest::newRow("a folder, even with overwrite")
            << u"out"_s << QStringList{u"pkg"_s} << true << int(ExportFailureKind::DestinationIsDirectory)
            << u"Saved record destination '{path}' is a directory."_s;
        QTest::newRow("an existing file")
            << u"out/existing.json"_s << QStringList{} << false << int(ExportFailureKind::DestinationExists)
            << u"Saved record destination '{path}' already exists and overwrite is disabled."_s;
        // Replacing a link, pipe or device would destroy it instead of writing to it.
        const QString not_regular =
            u"Saved record destination '{path}' is not a regular file (it is a link, device, "
            u"pipe or socket); choose another name."_s;
        // The target out/gone is never created, so the refusal comes from the link itself rather
        // than from anything it points to.
        QTest::newRow("a dangling link") << u"out/dangling.json"_s << QStringList{} << false
                                         << int(ExportFailureKind::DestinationNotRegularFile) << not_regular;
        // The link points at existing.json; the final check that existing.json still reads "old"
        // proves it was not written through.
        QTest::newRow("a link to a file, even with overwrite")
            << u"out/link.json"_s << QStringList{} << true
            << int(ExportFailureKind::DestinationNotRegularFile) << not_regular;
        QTest::newRow("a pipe, even with overwrite")
            << u"out/pipe.json"_s << QStringList{} << true
            << int(ExportFailureKind::DestinationNotRegularFile) << not_regular;
    }

    void refused_destinations_touch_nothing() {
        QFETCH(QString, destination);
        QFETCH(QStringList, protected_paths);
        QFETCH(bool, overwrite);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Every row gets the same fixture: pkg/sub/data.txt, out/existing.json, a dangling link, a
        // link to a file and a FIFO, all inside out.
        TempTree tree;
        tree.write_file(u"pkg/sub/data.txt"_s, "data");
        tree.write_file(u"out/existing.json"_s, "old");
        QVERIFY(QFile::link(tree.path(u"out/gone"_s), tree.path(u"out/dangling.json"_s)));
        QVERIFY(QFile::link(tree.path(u"out/existing.json"_s), tree.path(u"out/link.json"_s)));
        // mkfifo returns 0 on success; the 0644 mode is irrelevant because the pipe is never
        // opened.
        QCOMPARE(::mkfifo(QFile::encodeName(tree.path(u"out/pipe.json"_s)).constData(), 0644), 0);
        // These snapshots are taken after all fixtures exist, so any entry added or removed by the
        // refused call shows up as a difference.
        const QStringList pkg_before = entries_of(tree.path(u"pkg"_s));
        const QStringList out_before = entries_of(tree.path(u"out"_s));

        // write_export receives absolute protected paths, resolved against the tree just like the
        // destination.
        std::vector<QString> protected_absolute;
        for (const QString& path : protected_paths) {
            protected_absolute.push_back(tree.path(path));
        }
        const QString target = tree.path(destination);
        // Set only if the payload builder runs; every refusal must happen before the payload is
        // built.
        bool built = false;
        try {
            write_export(record_request(target, overwrite, protected_absolute), [&built] {
                built = true;
                return QByteArray("payload");
            });
            QFAIL("not refused");
        } catch (const ExportWriteError& error) {
            QCOMPARE(int(error.kind()), kind);
            // The expected text has {path} replaced by the absolute target, so the message quotes
            // the destination exactly as it was passed in.
            QCOMPARE(error.message(), QString(message).replace(u"{path}"_s, target));
        }
        QVERIFY(!built);
        QCOMPARE(entries_of(tree.path(u"pkg"_s)), pkg_before);
        QCOMPARE(entries_of(tree.path(u"out"_s)), out_before);
        QCOMPARE(tree.read_file(u"out/existing.json"_s), QByteArray("old"));
    }

    // A destination made only of spaces counts as blank. The message comes from the PdfReceipt
    // exporter's messages, not from SavedRecord.
    void blank_destination_is_refused_where_the_exporter_says_so() {
        ExportRequest request;
        request.destination = u"   "_s;
        request.variant = export_write_variant(Exporter::PdfReceipt);
        request.messages = export_messages(Exporter::PdfReceipt);
        QVERIFY_THROWS_EXCEPTION(ExportWriteError, write_export(request, [] { return QByteArray("x"); }));
        // The first call only asserts the exception type; this second call catches it to inspect
        // the kind and the message.
        try {
            write_export(request, [] { return QByteArray("x"); });
        } catch (const ExportWriteError& error) {
            QCOMPARE(error.kind(), ExportFailureKind::BlankDestination);
            QCOMPARE(error.message(), u"PDF destination path must be a non-blank path."_s);
        }
    }

    // Each of the five variants gets two rows, one writing a new file and one replacing an
    // existing file.
    void writes_and_replaces_in_one_step_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("existing");
        for (const auto variant :
             {ExportWriteVariant::RecordText, ExportWriteVariant::ExactText, ExportWriteVariant::RawBytes,
              ExportWriteVariant::CheckHtml, ExportWriteVariant::ComparisonHtml}) {
            QTest::addRow("variant %d, new file", int(variant)) << int(variant) << false;
            QTest::addRow("variant %d, replacing", int(variant)) << int(variant) << true;
        }
    }

    void writes_and_replaces_in_one_step() {
        QFETCH(int, variant);
        QFETCH(bool, existing);
        TempTree tree;
        if (existing) {
            // The old content is longer than the payload, so a write that did not truncate would
            // leave a tail and fail the comparison on the content.
            tree.write_file(u"out/report.txt"_s, "an older report, longer than the new one");
        }
        // Files of the user's beside the destination are never touched, whatever their names.
        tree.write_file(u"out/report.txt.tmp"_s, "the user's own");
        // overwrite follows existing, so the new-file rows run with overwrite switched off.
        ExportRequest request =
            record_request(tree.path(u"out/report.txt"_s), existing, {tree.path(u"pkg"_s)});
        request.variant = static_cast<ExportWriteVariant>(variant);
        const QByteArray payload = "line one\nline two\n";
        write_export(request, [&payload] { return payload; });
        QCOMPARE(tree.read_file(u"out/report.txt"_s), payload);
        QCOMPARE(tree.read_file(u"out/report.txt.tmp"_s), QByteArray("the user's own"));
        // Exactly two entries remain, so no temporary file is left next to the destination.
        QCOMPARE(entries_of(tree.path(u"out"_s)), (QStringList{u"report.txt"_s, u"report.txt.tmp"_s}));
    }

    // The outputs of one run take their places together or not at all; a move that fails part-way
    // names exactly what was written.
    void a_batch_is_one_unit() {
        TempTree tree;
        tree.write_file(u"out/first.json"_s, "old first");
        tree.write_file(u"out/second.json"_s, "old second");
        // Both writes happen while a Scope on the batch is alive. The checks after the dropped
        // batch show that such writes are only staged, not placed. Each builder returns its own
        // file name as the content, which shows which staged write ended up in which file.
        const auto stage_both = [&](ExportBatch& batch) {
            const ExportBatch::Scope staging(batch);
            for (const QString& name : {u"first.json"_s, u"second.json"_s}) {
                write_export(record_request(tree.path(u"out/"_s + name), true),
                             [&name] { return name.toUtf8(); });
            }
        };
        {
            // This batch is destroyed without commit, so the old contents must survive and no
            // staged file may remain in out.
            ExportBatch dropped;
            stage_both(dropped);
        }
        QCOMPARE(tree.read_file(u"out/first.json"_s), QByteArray("old first"));
        QCOMPARE(tree.read_file(u"out/second.json"_s), QByteArray("old second"));
        QCOMPARE(entries_of(tree.path(u"out"_s)), (QStringList{u"first.json"_s, u"second.json"_s}));

        ExportBatch batch;
        stage_both(batch);
        // Between staging and the move, a link takes the second one's place.
        QVERIFY(QFile::remove(tree.path(u"out/second.json"_s)));
        QVERIFY(QFile::link(tree.path(u"out/first.json"_s), tree.path(u"out/second.json"_s)));
        QVERIFY_THROWS_EXCEPTION(ExportWriteError, batch.commit());
        // Only first.json was placed before the failure, so commit moves staged files in staging
        // order and records each one it completes.
        QCOMPARE(batch.committed(), std::vector<QString>{tree.path(u"out/first.json"_s)});
        QCOMPARE(tree.read_file(u"out/first.json"_s), QByteArray("first.json"));
        // The link is left in place rather than replaced by the staged content.
        QVERIFY(QFileInfo(tree.path(u"out/second.json"_s)).isSymLink());
        QCOMPARE(entries_of(tree.path(u"out"_s)), (QStringList{u"first.json"_s, u"second.json"_s}));
    }

    // Even with overwrite, a device stays what it is (as root, a replacement would have succeeded).
    void a_device_is_never_replaced() {
        // /dev/null is a character device. overwrite is set to true so that only the regular-file
        // check can refuse it.
        const QString device = u"/dev/null"_s;
        ExportRequest request = record_request(device, true);
        QVERIFY_THROWS_EXCEPTION(ExportWriteError, write_export(request, [] { return QByteArray("x"); }));
        struct stat st {};
        // stat follows links and confirms the path is still a character device after the refused
        // call.
        QCOMPARE(::stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
    }

    void write_failure_leaves_no_file() {
        TempTree tree;
        // Placeholders inside the destination are not filled again.
        const QString destination = tree.path(u"missing-folder/{error}.json"_s);
        try {
            write_export(record_request(destination, false), [] { return QByteArray("x"); });
            QFAIL("no failure");
        } catch (const ExportWriteError& error) {
            QCOMPARE(error.kind(), ExportFailureKind::WriteFailed);
            QCOMPARE(error.message(),
                     u"Unable to write saved record '%1': %2"_s.arg(destination, os_error_text(ENOENT)));
        }
        // Even the missing folder stays absent; the tree root ends empty.
        QCOMPARE(entries_of(tree.root()), QStringList{});
    }

    void a_file_appearing_meanwhile_is_not_replaced() {
        TempTree tree;
        const QString destination = tree.path(u"report.json"_s);
        try {
            // The builder creates report.json after the destination checks have passed. With
            // overwrite off, the write then fails with EEXIST instead of replacing the file.
            write_export(record_request(destination, false), [&tree] {
                tree.write_file(u"report.json"_s, "written by someone else");
                return QByteArray("ours");
            });
            QFAIL("replaced a file nobody agreed to replace");
        } catch (const ExportWriteError& error) {
            QCOMPARE(error.kind(), ExportFailureKind::WriteFailed);
            QCOMPARE(error.message(),
                     u"Unable to write saved record '%1': %2"_s.arg(destination, os_error_text(EEXIST)));
        }
        QCOMPARE(tree.read_file(u"report.json"_s), QByteArray("written by someone else"));
        QCOMPARE(entries_of(tree.root()), QStringList{u"report.json"_s});
    }

    void payload_errors_propagate_before_anything_is_written() {
        TempTree tree;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 write_export(record_request(tree.path(u"r.json"_s), false),
                                              []() -> QByteArray { throw std::runtime_error("payload"); }));
        QCOMPARE(entries_of(tree.root()), QStringList{});
    }
};

} // namespace norvale

// Runs the tests without a GUI application object; the moc include that follows provides the
// Q_OBJECT code for this class, which is declared in this file.
QTEST_GUILESS_MAIN(norvale::ExportWriteTest)
#include "test_export_write.moc"
