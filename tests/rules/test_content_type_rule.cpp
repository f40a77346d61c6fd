/*
 * Checks the content-type rule, which compares each scanned file's leading bytes with the media
 * types configured for its extension. Real content is made in memory: PDFs with QPdfWriter, images
 * with QImage, ZIP and Word files with a hand-built archive of stored entries, and program bytes
 * from this test's own executable. Each case writes files into a temporary tree, scans it with
 * scan_folder, runs ContentTypeRule::examine on the inventory, and flattens the resulting issues
 * and gaps into lines with describe. Gaps record files that were not compared, were not regular
 * files or could not be read, and examined_count counts only compared files.
 */
#include "core/scanner.h"
#include "fixtures/temp_tree.h"
#include "fixtures/unprivileged_run.h"
#include "rules/content_type_rule.h"
#include "rules/content_type_table.h"
#include "support/media_type.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

// Needed so ContentTypeConfig can be a QTest data column.
Q_DECLARE_METATYPE(norvale::ContentTypeConfig)

namespace norvale {

namespace {

const QString OOXML_WORD = u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s;

// Copies each built-in table entry into config.types keyed by its extension; program detection
// stays off unless asked for.
ContentTypeConfig builtin_config(bool flag_executables = false) {
    ContentTypeConfig config;
    for (const BuiltinContentType& entry : builtin_content_types()) {
        config.types[entry.extension] = entry.media_types;
    }
    config.flag_executables = flag_executables;
    return config;
}

// A config holding one extension, so every other extension has no entry and is not compared.
ContentTypeConfig only(const QString& extension, const QStringList& types) {
    ContentTypeConfig config;
    config.types[extension] = types;
    return config;
}

// The writer and painter live in an inner block so their destructors finish the PDF into the
// buffer before data() is read.
QByteArray pdf_bytes() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 200, 200), Qt::darkBlue);
    }
    return buffer.data();
}

QByteArray image_bytes(const char* format) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// Bitwise CRC-32 with the reflected polynomial, starting from all ones and inverting at the end,
// as ZIP headers require. 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise,
// so the polynomial is XORed in only then, with no branch.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A ZIP archive of uncompressed entries, in the given order, as any archiver writes it.
QByteArray stored_zip(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    // Appends the lowest `bytes` bytes of value, least significant first; for example, 0x1234 with
    // 2 bytes appends 0x34 then 0x12.
    const auto le = [](QByteArray& out, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.append(static_cast<char>((value >> (8 * i)) & 0xFFu));
        }
    };
    QByteArray archive;
    QByteArray directory;
    // Each entry adds a local header, its name and its data to the archive, and a matching central
    // directory record to `directory` that points back to that header's offset.
    for (const auto& [name, data] : entries) {
        const auto offset = static_cast<quint32>(archive.size());
        const quint32 crc = crc32(data);
        const auto size = static_cast<quint32>(data.size());
        const auto name_size = static_cast<quint32>(name.size());
        le(archive, 0x04034b50u, 4);
        for (const quint32 field : {20u, 0u, 0u, 0u, 0u}) {
            le(archive, field, 2); // version, flags, stored, time, date
        }
        le(archive, crc, 4);
        // Both sizes are the data length because entries are stored, not compressed.
        le(archive, size, 4);
        le(archive, size, 4);
        le(archive, name_size, 2);
        le(archive, 0, 2);
        archive += name + data;

        le(directory, 0x02014b50u, 4);
        for (const quint32 field : {20u, 20u, 0u, 0u, 0u, 0u}) {
            le(directory, field, 2); // made by, needed, flags, stored, time, date
        }
        le(directory, crc, 4);
        le(directory, size, 4);
        le(directory, size, 4);
        le(directory, name_size, 2);
        for (int i = 0; i < 4; ++i) {
            le(directory, 0, 2); // extra, comment, disk, internal attributes
        }
        le(directory, 0, 4); // external attributes
        le(directory, offset, 4);
        directory += name;
    }
    // The central directory follows all entry data, and the closing record gives its entry count,
    // byte size and starting offset.
    const auto directory_offset = static_cast<quint32>(archive.size());
    archive += directory;
    le(archive, 0x06054b50u, 4);
    le(archive, 0, 2);
    le(archive, 0, 2);
    le(archive, static_cast<quint32>(entries.size()), 2);
    le(archive, static_cast<quint32>(entries.size()), 2);
    le(archive, static_cast<quint32>(directory.size()), 4);
    le(archive, directory_offset, 4);
    le(archive, 0, 2);
    return archive;
}

// A minimal Word package of three parts, with [Content_Types].xml written first.
QByteArray docx_bytes() {
    return stored_zip({
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8"?><Relationships/>)"},
        {"word/document.xml", R"(<?xml version="1.0" encoding="UTF-8"?><w:document/>)"},
    });
}

QByteArray zip_bytes() {
    return stored_zip({{"notes.txt", "Delivered as agreed.\n"}});
}

QByteArray html_bytes() {
    return "<!DOCTYPE html>\n<html><head><title>Invoice</title></head><body><p>Total: 12</p></body></html>\n";
}

// Takes the first MEDIA_TYPE_PREFIX_BYTES of the running test executable as real program content;
// it is empty if the file cannot be opened, which flags_programs_under_any_name checks.
QByteArray program_bytes() {
    QFile self(QCoreApplication::applicationFilePath());
    return self.open(QIODevice::ReadOnly) ? self.read(MEDIA_TYPE_PREFIX_BYTES) : QByteArray();
}

// Issues come first as "CODE | path | title | explanation", with "-" for a missing path, then gaps
// as "KIND | path | explanation". An outcome with neither yields an empty string, which equals the
// QString() expected in passing rows.
QString describe(const ContentTypeOutcome& outcome) {
    QStringList lines;
    for (const AuditIssue& issue : outcome.issues) {
        lines << u"%1 | %2 | %3 | %4"_s.arg(to_string(issue.issue_code), issue.relative_path.value_or(u"-"_s),
                                            issue.title, issue.explanation);
    }
    for (const ContentTypeGap& gap : outcome.gaps) {
        // The label is chosen by gap.kind's integer value used as an index into this list.
        static const QStringList kinds = {u"NOT EXAMINED"_s, u"NOT REGULAR"_s, u"NOT READ"_s};
        lines << u"%1 | %2 | %3"_s.arg(kinds.at(static_cast<int>(gap.kind)), gap.relative_path,
                                       gap.explanation);
    }
    return lines.join(u'\n');
}

} // namespace

class TestContentTypeRule : public QObject {
    Q_OBJECT

private slots:
    // Matching content expects no lines; mismatched, zero-filled or empty content expects one
    // issue, and an unknown or missing extension expects one gap.
    void compares_content_with_extension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<ContentTypeConfig>("config");
        QTest::addColumn<QString>("expected");
        const ContentTypeConfig builtin = builtin_config();
        const QString pdf_claim = u"The name ends in .pdf (PDF document: application/pdf)"_s;

        QTest::newRow("PDF") << u"report.pdf"_s << pdf_bytes() << builtin << QString();
        QTest::newRow("PNG") << u"photo.png"_s << image_bytes("PNG") << builtin << QString();
        QTest::newRow("JPEG, extension in capitals")
            << u"photo.JPEG"_s << image_bytes("JPEG") << builtin << QString();
        QTest::newRow("DOCX") << u"letter.docx"_s << docx_bytes() << builtin << QString();
        QTest::newRow("ZIP") << u"bundle.zip"_s << zip_bytes() << builtin << QString();
        // An empty .txt passes while an empty .pdf fails, so emptiness is judged per format.
        QTest::newRow("empty text") << u"notes.txt"_s << QByteArray() << builtin << QString();
        QTest::newRow("PNG renamed .pdf")
            << u"scan.pdf"_s << image_bytes("PNG") << builtin
            << u"CONTENT_TYPE_MISMATCH | scan.pdf | Content does not match the extension | "_s + pdf_claim +
                   u", but the content is a PNG image (image/png)."_s;
        QTest::newRow("HTML page saved as .pdf")
            << u"invoice.pdf"_s << html_bytes() << builtin
            << u"CONTENT_TYPE_MISMATCH | invoice.pdf | Content does not match the extension | "_s +
                   pdf_claim + u", but the content is an HTML page (text/html)."_s;
        QTest::newRow("PDF renamed .docx")
            << u"letter.docx"_s << pdf_bytes() << builtin
            << u"CONTENT_TYPE_MISMATCH | letter.docx | Content does not match the extension | The name ends in "_s
               u".docx (Word document: %1 or application/zip), but the content is a PDF document "_s
               u"(application/pdf)."_s.arg(OOXML_WORD);
        // All 4096 bytes are zero; the message prints the count as "4,096".
        QTest::newRow("zero-filled JPEG")
            << u"blank.jpg"_s << QByteArray(4096, '\0') << builtin
            << u"CONTENT_TYPE_MISMATCH | blank.jpg | File holds only zero bytes | The name ends in .jpg (JPEG "_s
               u"image: image/jpeg), but all 4,096 bytes of the file are zero, which no such file holds."_s;
        QTest::newRow("empty PDF")
            << u"empty.pdf"_s << QByteArray() << builtin
            << u"CONTENT_TYPE_MISMATCH | empty.pdf | File is empty | The name ends in .pdf (PDF document: "_s
               u"application/pdf), a format that cannot be empty, but the file holds no bytes."_s;
        QTest::newRow("unknown extension")
            << u"model.xyz"_s << QByteArray("solid cube\n") << builtin
            << u"NOT EXAMINED | model.xyz | No media types are set for '.xyz' files, so the content was not "_s
               u"compared."_s;
        QTest::newRow("no extension")
            << u"README"_s << QByteArray("Read me.\n") << builtin
            << u"NOT EXAMINED | README | The file has no extension to compare its "_s
               u"content with."_s;

        // The profile's own entries: a narrower list for a known extension, a family for a new one.
        const ContentTypeConfig word_only = only(u".docx"_s, {OOXML_WORD});
        QTest::newRow("profile refuses a plain ZIP as .docx")
            << u"letter.docx"_s << zip_bytes() << word_only
            << u"CONTENT_TYPE_MISMATCH | letter.docx | Content does not match the extension | The name ends in "_s
               u".docx (expected %1), but the content is a ZIP archive (application/zip)."_s.arg(OOXML_WORD);
        QTest::newRow("profile family accepts a member")
            << u"frame.img"_s << image_bytes("JPEG") << only(u".img"_s, {u"image/*"_s}) << QString();
        QTest::newRow("profile family refuses another family")
            << u"frame.img"_s << pdf_bytes() << only(u".img"_s, {u"image/*"_s})
            << u"CONTENT_TYPE_MISMATCH | frame.img | Content does not match the extension | The name ends in "_s
               u".img (expected image/*), but the content is a PDF document (application/pdf)."_s;
    }

    void compares_content_with_extension() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(ContentTypeConfig, config);
        QFETCH(QString, expected);
        TempTree tree;
        tree.write_file(name, content);
        // The inventory comes from a real scan, so paths are relative to the tree root.
        const ContentTypeOutcome outcome = ContentTypeRule(config).examine(scan_folder(tree.root()));
        QCOMPARE(describe(outcome), expected);
        // Rows whose expected text starts with "NOT " are gaps and count as not examined; every
        // other row, passes included, counts one examined file.
        QCOMPARE(outcome.examined_count, expected.startsWith(u"NOT "_s) ? 0 : 1);
    }

    void flags_programs_under_any_name_data() {
        QTest::addColumn<bool>("flag_executables");
        QTest::addColumn<QStringList>("expected");
        // tool.pdf is a mismatch as a PDF in either row; with the flag, both copies are also
        // programs. tool has no extension and stays a gap either way, and report.pdf yields
        // nothing.
        QTest::newRow("flagged") << true
                                 << QStringList{u"CONTENT_TYPE_MISMATCH tool.pdf"_s,
                                                u"EXECUTABLE_CONTENT tool"_s,
                                                u"EXECUTABLE_CONTENT tool.pdf"_s, u"NOT EXAMINED tool"_s};
        QTest::newRow("not asked for")
            << false << QStringList{u"CONTENT_TYPE_MISMATCH tool.pdf"_s, u"NOT EXAMINED tool"_s};
    }

    void flags_programs_under_any_name() {
        QFETCH(bool, flag_executables);
        QFETCH(QStringList, expected);
        const QByteArray program = program_bytes();
        QVERIFY(!program.isEmpty());
        TempTree tree;
        tree.write_file(u"tool.pdf"_s, program);
        tree.write_file(u"tool"_s, program);
        tree.write_file(u"report.pdf"_s, pdf_bytes());
        const ContentTypeOutcome outcome =
            ContentTypeRule(builtin_config(flag_executables)).examine(scan_folder(tree.root()));
        QStringList found;
        for (const AuditIssue& issue : outcome.issues) {
            found << to_string(issue.issue_code) + u' ' + issue.relative_path.value_or(QString());
            // Every program finding must carry the title "File is a program".
            QVERIFY2(issue.issue_code != IssueCode::EXECUTABLE_CONTENT ||
                         issue.title == u"File is a program"_s,
                     qPrintable(issue.title));
        }
        for (const ContentTypeGap& gap : outcome.gaps) {
            QCOMPARE(gap.kind, ContentTypeGapKind::UnknownExtension);
            found << u"NOT EXAMINED "_s + gap.relative_path;
            // Looked at for programs, but never compared with an extension: still not examined.
            QCOMPARE(gap.explanation.contains(u"programs only"_s), flag_executables);
        }
        // Sorted so the comparison does not depend on the order the rule reports in.
        found.sort();
        QCOMPARE(found, expected);
    }

    // What could not be read is a gap and a failure, never a pass; a link is never followed.
    void unread_files_are_gaps_not_passes() {
        // locked.pdf gets mode 0 and link.pdf is a link to a valid PNG elsewhere in the tree. The
        // scan runs first; examine then runs unprivileged so the mode really denies reading, after
        // the rest of the tree is opened to everyone.
        TempTree tree;
        tree.write_file(u"locked.pdf"_s, pdf_bytes());
        const QString target = tree.write_file(u"elsewhere/real.png"_s, image_bytes("PNG"));
        QVERIFY(QFile::link(target, tree.path(u"link.pdf"_s)));
        test::open_tree_to_everyone(tree.root());
        test::set_mode(tree.path(u"locked.pdf"_s), 0);
        const ScanInventory inventory = scan_folder(tree.root());
        const auto outcome = test::run_unprivileged(
            [&inventory] { return describe(ContentTypeRule(builtin_config()).examine(inventory)).toUtf8(); });
        QVERIFY2(outcome.ok, qPrintable(outcome.failure));
        const QString unreadable =
            u"The file could not be opened to read its first bytes: Permission denied"_s;
        // locked.pdf gives both a SCAN_ERROR issue and a NOT READ gap, the link gives only a NOT
        // REGULAR gap, and elsewhere/real.png passes, so it adds no line.
        QCOMPARE(QString::fromUtf8(outcome.output).split(u'\n'),
                 (QStringList{
                     u"SCAN_ERROR | locked.pdf | File content could not be read | "_s + unreadable,
                     u"NOT REGULAR | link.pdf | A link or special entry is not opened, so its content was "_s
                     u"not identified."_s,
                     u"NOT READ | locked.pdf | "_s + unreadable}));
    }

    // Both files are PNGs named .pdf, so each would be a mismatch if examined.
    void stops_when_cancelled() {
        TempTree tree;
        tree.write_file(u"a.pdf"_s, image_bytes("PNG"));
        tree.write_file(u"b.pdf"_s, image_bytes("PNG"));
        int asked = 0;
        // The callback answers false on its first call and true from its second; the test expects
        // this to let a.pdf be examined and stop before b.pdf.
        const ContentTypeOutcome outcome =
            ContentTypeRule(builtin_config()).examine(scan_folder(tree.root()), [&asked] {
                return ++asked > 1;
            });
        QVERIFY(outcome.cancelled);
        QCOMPARE(outcome.issues.size(), std::size_t(1));
        QCOMPARE(outcome.issues.front().relative_path, u"a.pdf"_s);
    }
};

} // namespace norvale

QTEST_MAIN(norvale::TestContentTypeRule)
#include "test_content_type_rule.moc"
