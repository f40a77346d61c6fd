/*
 * Checks that when staged outputs are only partly moved into place, the PartlyWrittenError that
 * commit_outputs throws names just the outputs already written. Two records are staged in an
 * ExportBatch, a link then takes the second destination, and the commit must fail after moving
 * only the first.
 */
#include "cli/cli_outputs.h"
#include "fixtures/temp_tree.h"
#include "support/path_resolution.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace norvale;
using norvale::test::TempTree;

// What a run reports when its outputs could be moved into place only in part.
class TestCliOutputs : public QObject {
    Q_OBJECT

private slots:
    void a_partial_commit_names_what_was_written() {
        TempTree tree;
        std::vector<cli::PlannedOutput> outputs;
        for (const QString& name : {u"first.json"_s, u"second.json"_s}) {
            outputs.push_back(
                {u"--record"_s, u"record"_s, u"Saved record"_s, tree.path(name), Exporter::SavedRecord, {}});
        }
        ExportBatch batch;
        {
            // While this Scope lives, each write_export call is staged in the batch;
            // commit_outputs later moves the staged files into place.
            const ExportBatch::Scope staging(batch);
            for (const cli::PlannedOutput& output : outputs) {
                ExportRequest request;
                request.destination = output.path;
                request.overwrite = true;
                request.variant = export_write_variant(output.exporter);
                request.messages = export_messages(output.exporter);
                write_export(request, [] { return QByteArray("{}"); });
            }
        }
        // Between staging and the move, a link takes the second one's place, so only the first is moved.
        tree.write_file(u"target.json"_s, "kept");
        // The link is made after staging, so the commit meets it at the second destination.
        QVERIFY(QFile::link(tree.path(u"target.json"_s), tree.path(u"second.json"_s)));
        try {
            cli::commit_outputs(batch, outputs);
            QFAIL("the second output replaced a link");
        } catch (const cli::PartlyWrittenError& error) {
            // Each written output is reported as label, colon, resolved absolute path and newline.
            const QString line =
                u"Saved record: "_s + resolved_absolute_path(tree.path(u"first.json"_s)) + u"\n"_s;
            QVERIFY2(error.message().endsWith(u"Written before the failure:\n"_s + line),
                     qPrintable(error.message()));
            // Only first.json was moved, so the summary is exactly that one line.
            QCOMPARE(error.written().summary_lines(), line);
        }
    }
};

QTEST_GUILESS_MAIN(TestCliOutputs)
#include "test_cli_outputs.moc"
