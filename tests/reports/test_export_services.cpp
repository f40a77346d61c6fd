/*
 * Tests the export services that write a saved manifest record and a PDF receipt for a scanned
 * package. Both must refuse a destination inside the audited folder, throw their own IO error
 * class and write nothing there. On success they return the destination as a canonical path with
 * native separators.
 */
#include "core/scanner.h"
#include "fixtures/temp_tree.h"
#include "integrity/manifest_format.h"
#include "reports/export_services.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {

class ExportServicesTest : public QObject {
    Q_OBJECT

private slots:
    void manifest_record_is_named_after_the_package_and_kept_out_of_it() {
        TempTree tree;
        tree.write_file(u"Delivery 7/a.txt"_s, "alpha");
        tree.write_file(u"Delivery 7/sub/b.txt"_s, "beta");
        tree.make_dir(u"records"_s);
        const QString package = tree.path(u"Delivery 7"_s);
        // The scanned inventory supplies the files the record lists.
        const ScanInventory inventory = scan_folder(package);

        // Given with a detour through the package, the destination comes back resolved.
        const QString destination = tree.path(u"Delivery 7/../records/./r.json"_s);
        // The destination reaches records/ through Delivery 7/.. and /./, and the comparison below
        // expects the canonical path.
        const ExportedManifestRecord exported = export_manifest_record(inventory, package, destination);
        QCOMPARE(exported.destination,
                 QDir::toNativeSeparators(QFileInfo(tree.path(u"records/r.json"_s)).canonicalFilePath()));
        const Sha256Manifest loaded = load_manifest(exported.destination);
        // The package name comes from the folder name, space included.
        QCOMPARE(loaded.package_name, u"Delivery 7"_s);
        QCOMPARE(exported.file_count, loaded.total_files);
        QCOMPARE(loaded.files.size(), std::size_t(2));

        // Inside the package the export must throw ManifestIOError with this message, and the
        // check after the block shows no file was created.
        try {
            export_manifest_record(inventory, package, tree.path(u"Delivery 7/sub/r.json"_s));
            QFAIL("a record inside the package was written");
        } catch (const ManifestIOError& error) {
            QCOMPARE(error.message(), u"Saved record destination cannot be inside the audited root path."_s);
        }
        QVERIFY(!tree.exists(u"Delivery 7/sub/r.json"_s));
    }

    void pdf_receipt_is_kept_out_of_the_audit_root() {
        TempTree tree;
        const QString package = tree.make_dir(u"pkg"_s);
        PdfReceiptInput input;
        input.package_root = package;
        // A minimal summary, with no files and just the root folder, is enough to build a receipt.
        input.summary.total_files_scanned = 0;
        input.summary.total_folders_scanned = 1;
        input.profile_name = u"Basic"_s;
        const PdfReceiptData receipt = build_pdf_receipt(input);
        QCOMPARE(receipt.package_display_name, u"pkg"_s);

        try {
            export_pdf_receipt_document(receipt, tree.path(u"pkg/receipt.pdf"_s), false, package);
            QFAIL("a receipt inside the audit root was written");
        } catch (const PdfReceiptIOError& error) {
            QCOMPARE(error.message(), u"PDF destination cannot be inside the audited root path."_s);
        }
        QVERIFY(!tree.exists(u"pkg/receipt.pdf"_s));

        // Outside the root the receipt is written. The returned path is canonical with native
        // separators, and the file starts with the %PDF header.
        const QString written =
            export_pdf_receipt_document(receipt, tree.path(u"receipt.pdf"_s), false, package);
        QCOMPARE(written,
                 QDir::toNativeSeparators(QFileInfo(tree.path(u"receipt.pdf"_s)).canonicalFilePath()));
        QVERIFY(tree.read_file(u"receipt.pdf"_s).startsWith("%PDF"));
    }
};

} // namespace norvale

QTEST_MAIN(norvale::ExportServicesTest)
#include "test_export_services.moc"
