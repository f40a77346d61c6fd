/*
 * Tests the reader for checksum lists in the forms that sha256sum-style tools and OpenSSL write.
 * read_checksum_list takes the list bytes, the list's file name and an optional chosen algorithm,
 * and returns a ChecksumList. The tests check its algorithm, its entries (path, digest, line) and
 * its per-form counters. A malformed list must throw ChecksumListError with a message and the
 * offending line number, or 0 when the fault is with the whole list. algorithm_from_file_name is
 * tested on its own. Another test runs the installed tools on a temporary tree and reads their
 * real output back. load_checksum_list must raise the same error for paths that cannot be read.
 */
#include "fixtures/temp_tree.h"
#include "integrity/checksum_list_format.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Lower-case hex digests of fixed lengths: 32 digits for MD5, 40 for SHA-1 and 64 for SHA-256. The
// reader tells algorithms apart by these lengths, as the "MD5 by length" row shows.
const QByteArray MD5_EMPTY = "d41d8cd98f00b204e9800998ecf8427e";
const QByteArray SHA1_EMPTY = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
const QByteArray SHA256_EMPTY = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const QByteArray SHA256_ABC = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Computed at run time rather than written out. It yields a 128-digit lower-case hex string, the
// SHA-512 length.
QByteArray sha512_empty() {
    return QCryptographicHash::hash({}, QCryptographicHash::Sha512).toHex();
}

} // namespace

class TestChecksumListFormat : public QObject {
    Q_OBJECT

private slots:
    void reads_every_form_the_tools_write_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<int>("algorithm");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("first_digest");

        // The algorithm travels through the test table as an int and is compared the same way
        // after a static_cast.
        const auto sha256 = static_cast<int>(ChecksumAlgorithm::Sha256);
        // Two spaces mark text mode and " *" marks binary mode. The asterisk is not part of the
        // path, so "sub/b.bin" is read.
        QTest::newRow("text and binary modes")
            << SHA256_EMPTY + "  a.txt\n" + SHA256_ABC + " *sub/b.bin\n"
            << u"x.txt"_s << sha256 << QStringList{u"a.txt"_s, u"sub/b.bin"_s}
            << QString::fromLatin1(SHA256_EMPTY);
        // A single space separates the digest from the name here, and the name itself holds a
        // space. The CR before the LF is dropped. The upper-case digest comes back lower-case,
        // since the expected first digest is the lower-case constant.
        QTest::newRow("reversed form, upper case, CR LF")
            << SHA256_ABC.toUpper() + " a b.txt\r\n"
            << u"x"_s << sha256 << QStringList{u"a b.txt"_s} << QString::fromLatin1(SHA256_ABC);
        // A '#' line, an empty line and a whitespace-only line are all skipped. A leading "./" is
        // removed and "//" collapses to one slash, so "./sub//c" is read as "sub/c".
        QTest::newRow("comments, blank lines, ./ and //")
            << "# made by hand\n\n" + SHA256_EMPTY + "  ./sub//c\n  \n"
            << u"x"_s << sha256 << QStringList{u"sub/c"_s} << QString::fromLatin1(SHA256_EMPTY);
        // A leading backslash marks a line whose name is escaped. "\\\\" gives one backslash,
        // "\\n" a line feed and "\\r" a carriage return.
        QTest::newRow("escaped names")
            << "\\" + SHA256_EMPTY + "  a\\\\b\\nc\\rd\n"
            << u"x"_s << sha256 << QStringList{u"a\\b\nc\rd"_s} << QString::fromLatin1(SHA256_EMPTY);
        // Tagged form "ALG (name) = digest". A parenthesis inside the name is kept. The escaped
        // second line shows that a backslash may prefix a tagged line too.
        QTest::newRow("tagged, with a parenthesis in the name")
            << "SHA256 (a (1).txt) = " + SHA256_EMPTY + "\n\\SHA256 (x\\ny) = " + SHA256_ABC + "\n"
            << u"x"_s << sha256 << QStringList{u"a (1).txt"_s, u"x\ny"_s}
            << QString::fromLatin1(SHA256_EMPTY);
        // OpenSSL writes the tag as "SHA2-256" with no space before the parenthesis and none
        // before "=".
        QTest::newRow("OpenSSL's tagged form")
            << "SHA2-256(a)= " + SHA256_EMPTY + "\n"
            << u"x"_s << sha256 << QStringList{u"a"_s} << QString::fromLatin1(SHA256_EMPTY);
        // The 32-digit digest decides MD5, and the ".md5" name agrees with it.
        QTest::newRow("MD5 by length") << MD5_EMPTY + "  a\n"
                                       << u"list.md5"_s << static_cast<int>(ChecksumAlgorithm::Md5)
                                       << QStringList{u"a"_s} << QString::fromLatin1(MD5_EMPTY);
        QTest::newRow("SHA-1 tagged") << "SHA1 (a) = " + SHA1_EMPTY + "\n"
                                      << u"SHA1SUMS"_s << static_cast<int>(ChecksumAlgorithm::Sha1)
                                      << QStringList{u"a"_s} << QString::fromLatin1(SHA1_EMPTY);
        // The second line names the same file after "./" is removed and has the same digest, so
        // only one entry results.
        QTest::newRow("SHA-512, repeated line kept once")
            << sha512_empty() + "  a\n" + sha512_empty() + "  ./a\n"
            << u"sha512sum.txt"_s << static_cast<int>(ChecksumAlgorithm::Sha512) << QStringList{u"a"_s}
            << QString::fromLatin1(sha512_empty());
    }

    // Only the first entry's digest is compared; all paths are compared in order.
    void reads_every_form_the_tools_write() {
        QFETCH(QByteArray, text);
        QFETCH(QString, file_name);
        QFETCH(int, algorithm);
        QFETCH(QStringList, paths);
        QFETCH(QString, first_digest);
        const ChecksumList list = read_checksum_list(text, file_name);
        QCOMPARE(static_cast<int>(list.algorithm), algorithm);
        QStringList read;
        for (const ChecksumListEntry& entry : list.entries) {
            read << entry.relative_path;
        }
        QCOMPARE(read, paths);
        // front() assumes at least one entry; every data row lists at least one path.
        QCOMPARE(list.entries.front().digest, first_digest);
    }

    void counts_what_a_bag_would_warn_about() {
        const ChecksumList list = read_checksum_list(
            SHA256_EMPTY + " *a\n" + SHA256_EMPTY + "  ./a\nSHA256 (b) = " + SHA256_ABC + "\n", u"x"_s);
        QCOMPARE(list.binary_mode_lines, 1);
        QCOMPARE(list.repeated_lines, 1);
        QCOMPARE(list.tagged_lines, 1);
        QCOMPARE(list.entries.back().line, 3);
    }

    // Each row gives list text, the list's file name, an optional algorithm name (empty means
    // none), the expected line (0 for a fault with the whole list) and a fragment the message must
    // contain.
    void refuses_bad_lists_naming_the_line_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");

        const QByteArray ok = SHA256_EMPTY + "  a\n";
        QTest::newRow("not a checksum line") << ok + "hello\n"
                                             << u"x"_s << QString() << 2 << u"is not a checksum line"_s;
        QTest::newRow("digest not hex") << ok + "zz" + SHA256_EMPTY.mid(2) + "  b\n"
                                        << u"x"_s << QString() << 2 << u"not hexadecimal"_s;
        // "abcd" has 4 hex digits, a length no supported algorithm has, and the message states
        // that count.
        QTest::newRow("odd digest length") << ok + "abcd  b\n"
                                           << u"x"_s << QString() << 2 << u"4 hex digits"_s;
        // The first valid line fixes the algorithm. A later line of another digest length is
        // refused, and the message cites the line that set it.
        QTest::newRow("mixed algorithms")
            << ok + MD5_EMPTY + "  b\n"
            << u"x"_s << QString() << 2 << u"but line 1 holds a SHA-256 digest"_s;
        QTest::newRow("tag disagrees with digest")
            << "MD5 (a) = " + SHA256_EMPTY + "\n"
            << u"x"_s << QString() << 1 << u"tagged MD5 but holds a SHA-256 digest"_s;
        QTest::newRow("unknown tag") << "BLAKE2b (a) = " + SHA256_EMPTY + "\n"
                                     << u"x"_s << QString() << 1 << u"'BLAKE2b'"_s;
        // "sub/../../etc/passwd" resolves above the list's folder. One ".." alone would stay
        // inside it.
        QTest::newRow("parent folder") << ok + SHA256_EMPTY + "  sub/../../etc/passwd\n"
                                       << u"x"_s << QString() << 2 << u"leaves the folder"_s;
        QTest::newRow("absolute") << ok + SHA256_EMPTY + "  /etc/passwd\n"
                                  << u"x"_s << QString() << 2 << u"absolute path"_s;
        // A drive-letter path is refused whatever platform runs the test.
        QTest::newRow("drive letter") << ok + SHA256_EMPTY + "  C:/x\n"
                                      << u"x"_s << QString() << 2 << u"on a drive"_s;
        // A bare "-" is refused as a name, since to the tools it means standard input.
        QTest::newRow("standard input") << SHA256_EMPTY + "  -\n"
                                        << u"x"_s << QString() << 1 << u"standard input"_s;
        // "./" normalises to an empty path, that is, the folder itself.
        QTest::newRow("the folder itself") << SHA256_EMPTY + "  ./\n"
                                           << u"x"_s << QString() << 1 << u"folder itself"_s;
        // "\\t" is not among the accepted escapes, so an escaped line using it is refused.
        QTest::newRow("unknown escape") << "\\" + SHA256_EMPTY + "  a\\tb\n"
                                        << u"x"_s << QString() << 1 << u"backslash"_s;
        // The same path after normalisation with a different digest is an error. The same path
        // with the same digest is only counted as repeated.
        QTest::newRow("same path, other digest")
            << ok + SHA256_ABC + "  ./a\n"
            << u"x"_s << QString() << 2 << u"different digest (first on line 1)"_s;
        // The lone 0xE9 byte is not valid UTF-8, and the message names the line that holds it.
        QTest::newRow("not UTF-8") << ok + SHA256_EMPTY + "  caf\xe9\n"
                                   << u"x"_s << QString() << 2 << u"UTF-8"_s;
        // Comments and blank lines alone leave no entries. This is a fault with the whole list, so
        // the line is 0.
        QTest::newRow("nothing listed")
            << QByteArray("# only a comment\n\n") << u"x"_s << QString() << 0 << u"names no files"_s;
        // The ".md5" name and the 64-digit digests disagree. With no algorithm chosen the reader
        // refuses, and names both candidates in the lower-case form the choice takes.
        QTest::newRow("name says otherwise")
            << ok << u"list.md5"_s << QString() << 0
            << u"ambiguous: its name says MD5, but its digests are SHA-256. Choose the algorithm: md5 or sha256."_s;
        // A chosen algorithm is not applied over digests of another length; it must match them.
        QTest::newRow("choice says otherwise")
            << ok << u"x"_s << u"sha512"_s << 0 << u"holds SHA-256 digests, not SHA-512"_s;
    }

    // An empty "chosen" means no choice; otherwise the name goes through parse_algorithm_name. For
    // line-specific faults the message must also begin "Line N ".
    void refuses_bad_lists_naming_the_line() {
        QFETCH(QByteArray, text);
        QFETCH(QString, file_name);
        QFETCH(QString, chosen);
        QFETCH(int, line);
        QFETCH(QString, message);
        const std::optional<ChecksumAlgorithm> algorithm =
            chosen.isEmpty() ? std::nullopt : parse_algorithm_name(chosen);
        try {
            read_checksum_list(text, file_name, algorithm);
            QFAIL("the list was accepted");
        } catch (const ChecksumListError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            QCOMPARE(error.line(), line);
            if (line > 0) {
                QVERIFY2(error.message().startsWith(u"Line %1 "_s.arg(line)), qPrintable(error.message()));
            }
        }
    }

    // The same list that "name says otherwise" refuses is accepted once SHA-256 is chosen
    // explicitly, so the choice outranks the file-name hint.
    void a_choice_settles_an_ambiguous_name() {
        const ChecksumList list =
            read_checksum_list(SHA256_EMPTY + "  a\n", u"list.md5"_s, ChecksumAlgorithm::Sha256);
        QCOMPARE(list.algorithm, ChecksumAlgorithm::Sha256);
    }

    void algorithm_names_data() {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<int>("expected"); // -1: the name says nothing
        // The name after the last path separator is what counts; the folder "/in" plays no part.
        QTest::newRow("extension") << u"/in/delivery.sha512"_s << static_cast<int>(ChecksumAlgorithm::Sha512);
        QTest::newRow("SUMS file") << u"MD5SUMS"_s << static_cast<int>(ChecksumAlgorithm::Md5);
        QTest::newRow("sum.txt") << u"sha1sum.txt"_s << static_cast<int>(ChecksumAlgorithm::Sha1);
        QTest::newRow("sum extension") << u"x.sha256sum"_s << static_cast<int>(ChecksumAlgorithm::Sha256);
        QTest::newRow("silent") << u"checksums.txt"_s << -1;
        // ".sha2" is refused even though it begins "sha256" and "sha512", so the match is on whole
        // names.
        QTest::newRow("not a prefix of another") << u"x.sha2"_s << -1;
    }

    void algorithm_names() {
        QFETCH(QString, file_name);
        QFETCH(int, expected);
        const auto found = algorithm_from_file_name(file_name);
        QCOMPARE(found ? static_cast<int>(*found) : -1, expected);
    }

    // Lists made by the real tools, over names that need their escaped form, read back to the
    // files and digests they describe.
    void reads_lists_the_checksum_tools_make_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        // The hash enum is stored as an int so the test can compute its own expected digests with
        // QCryptographicHash.
        QTest::addColumn<int>("hash");
        QTest::newRow("sha256sum") << u"sha256sum"_s << QStringList{}
                                   << static_cast<int>(QCryptographicHash::Sha256);
        QTest::newRow("md5sum binary")
            << u"md5sum"_s << QStringList{u"-b"_s} << static_cast<int>(QCryptographicHash::Md5);
        QTest::newRow("sha512sum tagged")
            << u"sha512sum"_s << QStringList{u"--tag"_s} << static_cast<int>(QCryptographicHash::Sha512);
        QTest::newRow("sha1sum") << u"sha1sum"_s << QStringList{}
                                 << static_cast<int>(QCryptographicHash::Sha1);
    }

    void reads_lists_the_checksum_tools_make() {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(int, hash);
        // Rows for tools not on the PATH are skipped, not failed.
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            QSKIP("the tool is not installed");
        }
        TempTree tree;
        // "sub/-" checks that only a bare "-" counts as standard input. The accented name checks
        // UTF-8 handling of the tool's output.
        const QStringList names = {u"plain.txt"_s, u"back\\slash"_s, u"line\nfeed"_s,
                                   u" space "_s,   u"sub/-"_s,       u"caf\u00e9 (1).pdf"_s};
        QHash<QString, QByteArray> expected;
        for (const QString& name : names) {
            // Each file holds its own name plus a newline, so every digest differs and each entry
            // can be matched to one name.
            const QByteArray content = name.toUtf8() + "\n";
            tree.write_file(name, content);
            expected.insert(
                name,
                QCryptographicHash::hash(content, static_cast<QCryptographicHash::Algorithm>(hash)).toHex());
        }
        QProcess process;
        // Running in the tree root makes the tool print paths relative to it, as the reader
        // expects.
        process.setWorkingDirectory(tree.root());
        process.start(tool, arguments + names);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        // The name "list" gives no hint, so the algorithm must come from the digest lengths alone,
        // including the 128-digit SHA-512 ones.
        const ChecksumList list = read_checksum_list(process.readAllStandardOutput(), u"list"_s);
        QCOMPARE(static_cast<qsizetype>(list.entries.size()), names.size());
        for (const ChecksumListEntry& entry : list.entries) {
            QVERIFY2(expected.contains(entry.relative_path), qPrintable(entry.relative_path));
            QCOMPARE(entry.digest.toLatin1(), expected.value(entry.relative_path));
        }
    }

    // Both a missing file and an existing directory must fail as list errors, not as some other
    // exception.
    void unreadable_file_is_a_list_error() {
        TempTree tree;
        QVERIFY_THROWS_EXCEPTION(ChecksumListError, load_checksum_list(tree.path(u"missing.sha256"_s)));
        QVERIFY_THROWS_EXCEPTION(ChecksumListError, load_checksum_list(tree.make_dir(u"folder"_s)));
    }
};

} // namespace norvale

QTEST_MAIN(norvale::TestChecksumListFormat)
#include "test_checksum_list_format.moc"
