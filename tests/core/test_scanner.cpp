/*
 * Tests scan_folder against real temporary trees. It covers root resolution and root problems,
 * file and directory record fields, microsecond time rounding, OS error classification, the folded
 * code-point order of files, directories and issues, links, special entries, names that are not
 * UTF-8, permission failures and cancellation polling. POSIX calls create what Qt cannot:
 * symlinks, fifos, raw byte names and nanosecond times. Helpers flatten an inventory into string
 * lists so that a single QCOMPARE checks contents and order together.
 */
#include "core/scanner.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "fixtures/unprivileged_run.h"
#include "support/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Relative paths of the file records in inventory order.
QStringList file_paths(const ScanInventory& inventory) {
    QStringList paths;
    for (const FileRecord& file : inventory.files) {
        paths << file.relative_path;
    }
    return paths;
}

// Relative paths of the directory records in inventory order, the root appearing as ".".
QStringList directory_paths(const ScanInventory& inventory) {
    QStringList paths;
    for (const DirectoryRecord& directory : inventory.directories) {
        paths << directory.relative_path;
    }
    return paths;
}

// Returns a pointer into inventory.files, valid only while inventory lives; nullptr when no file
// has exactly this path.
const FileRecord* find_file(const ScanInventory& inventory, const QString& relative_path) {
    for (const FileRecord& file : inventory.files) {
        if (file.relative_path == relative_path) {
            return &file;
        }
    }
    return nullptr;
}

QString describe(const ScanIssue& issue) {
    return issue.relative_path.value_or(u"<none>"_s) + u'|' +
           (issue.reason ? to_string(*issue.reason) : u"-"_s) + u'|' +
           (issue.subcode ? to_string(*issue.subcode) : u"-"_s) + u'|' + issue.message;
}

// One line per issue, in inventory order, so comparing the lists also checks the order of the
// issues.
QStringList issue_lines(const ScanInventory& inventory) {
    QStringList lines;
    for (const ScanIssue& issue : inventory.issues) {
        // The code is always the same; show it only when it is not.
        lines << (issue.issue_code == u"SCAN_ERROR" ? QString() : issue.issue_code + u'!') + describe(issue);
    }
    return lines;
}

// Names in the order the file system lists them.
QStringList listing_order(const QString& folder) {
    QStringList names;
    // opendir and readdir give the raw order the file system returns, with no sorting; a folder
    // that cannot be opened gives an empty list.
    DIR* stream = ::opendir(QFile::encodeName(folder).constData());
    if (stream == nullptr) {
        return names;
    }
    while (const dirent* item = ::readdir(stream)) {
        const QString name = QFile::decodeName(item->d_name);
        if (name != u"." && name != u"..") {
            names << name;
        }
    }
    ::closedir(stream);
    return names;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The target is stored as given, so a relative target resolves against the link's folder; the link
// path doubles as the failure message.
void make_symlink(const QString& target, const QString& link) {
    QVERIFY2(::symlink(native(target).constData(), native(link).constData()) == 0, qPrintable(link));
}

// Sets both access and modification time to seconds plus nanos. With own_link, AT_SYMLINK_NOFOLLOW
// changes the link itself rather than what it points to.
void set_times(const QString& path, qint64 seconds, long nanos, bool own_link = false) {
    const timespec times[2] = {{static_cast<time_t>(seconds), nanos}, {static_cast<time_t>(seconds), nanos}};
    QVERIFY(::utimensat(AT_FDCWD, native(path).constData(), times, own_link ? AT_SYMLINK_NOFOLLOW : 0) == 0);
}

// Entries whose names are not UTF-8, which QTemporaryDir cannot remove; they go first.
class RawEntries {
public:
    RawEntries() = default;
    RawEntries(const RawEntries&) = delete;
    RawEntries& operator=(const RawEntries&) = delete;
    // Removes entries in reverse creation order, so files made inside a raw folder go before the
    // folder. unlink fails on a folder, which then falls back to rmdir. Declared after the
    // TempTree, an instance is destroyed while the tree still exists.
    ~RawEntries() {
        for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it) {
            if (::unlink(it->constData()) != 0) {
                ::rmdir(it->constData());
            }
        }
    }

    void make_file(const QByteArray& folder, const QByteArray& name) {
        const QByteArray path = folder + '/' + name;
        // The path is built and opened as raw bytes with no Qt encoding, so names that are not
        // valid UTF-8 can be created.
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        m_paths.push_back(path);
    }

    void make_dir(const QByteArray& path) {
        QVERIFY(::mkdir(path.constData(), 0755) == 0);
        m_paths.push_back(path);
    }

private:
    std::vector<QByteArray> m_paths;
};

// True when every file's folded path is >= the previous one's, by code point.
bool files_in_folded_order(const ScanInventory& inventory) {
    for (std::size_t i = 1; i < inventory.files.size(); ++i) {
        if (compare_code_points(fold_case(inventory.files[i - 1].relative_path),
                                fold_case(inventory.files[i].relative_path)) > 0) {
            return false;
        }
    }
    return true;
}

} // namespace

class ScannerTest : public QObject {
    Q_OBJECT

private slots:
    // An empty root yields exactly one directory record: the root itself, as ".", with "." as its
    // own parent. root_path and absolute_path are the canonical path.
    void empty_root_yields_only_its_folder() {
        TempTree tree;
        const ScanInventory inventory = scan_folder(tree.root());
        const QString root = QFileInfo(tree.root()).canonicalFilePath();
        QCOMPARE(inventory.root_path, root);
        QVERIFY(inventory.files.empty());
        QVERIFY(inventory.issues.empty());
        QCOMPARE(inventory.directories.size(), std::size_t{1});
        const DirectoryRecord& record = inventory.directories.front();
        QCOMPARE(record.relative_path, u"."_s);
        QCOMPARE(record.parent_relative_dir, u"."_s);
        QCOMPARE(record.absolute_path, root);
        QCOMPARE(record.dirname, QFileInfo(root).fileName());
        QVERIFY(!record.is_hidden);
    }

    void root_problems_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message_prefix");
        QTest::newRow("missing") << u"missing"_s << u"ROOT_UNAVAILABLE"_s << u"Scan root does not exist: "_s;
        QTest::newRow("dangling link")
            << u"dangling"_s << u"ROOT_UNAVAILABLE"_s << u"Scan root does not exist: "_s;
        QTest::newRow("file") << u"file"_s << u"ROOT_TYPE_UNCONFIRMED"_s
                              << u"Scan root is not a directory: "_s;
        QTest::newRow("link to file")
            << u"file link"_s << u"ROOT_TYPE_UNCONFIRMED"_s << u"Scan root is not a directory: "_s;
    }

    // The expected root_path depends on the case. A missing root reports the path as given. A
    // dangling link reports the link's target. A file, or a link to a file, reports the file. The
    // single issue has "." as its path and no subcode.
    void root_problems() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(QString, message_prefix);
        TempTree tree;
        const QString base = QFileInfo(tree.root()).canonicalFilePath();
        QString root = base + u"/absent/deeper"_s;
        QString expected_root = root;
        if (kind == u"dangling") {
            root = base + u"/dangling"_s;
            make_symlink(base + u"/nowhere"_s, root);
            expected_root = base + u"/nowhere"_s;
        } else if (kind == u"file") {
            root = tree.write_file(u"plain.txt"_s, "x");
            expected_root = base + u"/plain.txt"_s;
        } else if (kind == u"file link") {
            tree.write_file(u"plain.txt"_s, "x");
            root = base + u"/to-plain"_s;
            make_symlink(base + u"/plain.txt"_s, root);
            expected_root = base + u"/plain.txt"_s;
        }

        const ScanInventory inventory = scan_folder(root);
        QVERIFY(inventory.files.empty());
        QVERIFY(inventory.directories.empty());
        QCOMPARE(inventory.root_path, expected_root);
        QCOMPARE(issue_lines(inventory),
                 QStringList{u".|"_s + reason + u"|-|"_s + message_prefix + expected_root});
    }

    // The two links point at each other and never resolve, and the scanner reports that as a
    // missing root.
    void looping_root_link_is_unavailable() {
        TempTree tree;
        make_symlink(tree.path(u"loop-b"_s), tree.path(u"loop-a"_s));
        make_symlink(tree.path(u"loop-a"_s), tree.path(u"loop-b"_s));
        const ScanInventory inventory = scan_folder(tree.path(u"loop-a"_s));
        QCOMPARE(inventory.issues.size(), std::size_t{1});
        QCOMPARE(inventory.issues.front().reason, std::optional(ScanIssueReason::ROOT_UNAVAILABLE));
        QVERIFY(inventory.issues.front().message.startsWith(u"Scan root does not exist: "_s));
    }

    // A root given through the alias with a trailing "/./" is still reported as the canonical
    // folder, and file absolute paths are built on it.
    void root_path_is_resolved() {
        TempTree tree;
        tree.write_file(u"pkg/a.txt"_s, "a");
        const QString real_root = QFileInfo(tree.path(u"pkg"_s)).canonicalFilePath();
        make_symlink(real_root, tree.path(u"alias"_s));

        const ScanInventory through_link = scan_folder(tree.path(u"alias"_s) + u"/./"_s);
        QCOMPARE(through_link.root_path, real_root);
        QCOMPARE(through_link.files.at(0).absolute_path, real_root + u"/a.txt"_s);

        // A leading "~" stands for the home folder.
        test::ScopedEnv env;
        env.set("HOME", native(QFileInfo(tree.root()).canonicalFilePath()));
        const ScanInventory from_home = scan_folder(u"~/pkg"_s);
        QCOMPARE(from_home.root_path, real_root);
        QCOMPARE(file_paths(from_home), QStringList{u"a.txt"_s});

        // A relative root is taken from the current folder.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(tree.root()));
        const ScanInventory relative = scan_folder(u"pkg"_s);
        // The working folder is restored before comparing, since a failed QCOMPARE returns at once
        // and would leave it changed for later tests.
        QDir::setCurrent(previous);
        QCOMPARE(relative.root_path, real_root);
    }

    // The extension is the last suffix including its dot. A name whose only dot is its first
    // character, or whose dot is last, has none; ..env yields .env. is_hidden reflects only the
    // file's own name, so a file inside .git is not hidden. Files at the top have "." as their
    // parent.
    void file_record_fields_data() {
        QTest::addColumn<QString>("relative_path");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("nested") << u"Deliverables/report.pdf"_s << u"report.pdf"_s << u".pdf"_s
                                << u"Deliverables"_s << false;
        QTest::newRow("last suffix") << u"archive.tar.gz"_s << u"archive.tar.gz"_s << u".gz"_s << u"."_s
                                     << false;
        QTest::newRow("dot file") << u".env"_s << u".env"_s << QString() << u"."_s << true;
        QTest::newRow("trailing dot") << u"notes."_s << u"notes."_s << QString() << u"."_s << false;
        QTest::newRow("no dot") << u"a/b/README"_s << u"README"_s << QString() << u"a/b"_s << false;
        QTest::newRow("two leading dots") << u"..env"_s << u"..env"_s << u".env"_s << u"."_s << true;
        QTest::newRow("inside hidden folder")
            << u".git/config.txt"_s << u"config.txt"_s << u".txt"_s << u".git"_s << false;
        QTest::newRow("newline in name")
            << u"x/line\nbreak.TXT"_s << u"line\nbreak.TXT"_s << u".TXT"_s << u"x"_s << false;
        QTest::newRow("non-ASCII") << u"Ärger/Straße.Dat"_s << u"Straße.Dat"_s << u".Dat"_s << u"Ärger"_s
                                   << false;
    }

    void file_record_fields() {
        QFETCH(QString, relative_path);
        QFETCH(QString, filename);
        QFETCH(QString, extension);
        QFETCH(QString, parent);
        QFETCH(bool, hidden);
        TempTree tree;
        const QByteArray content = "twelve bytes";
        tree.write_file(relative_path, content);
        // 1700000000 s plus 250000000 ns is 1700000000250000 µs, the value checked below.
        set_times(tree.path(relative_path), 1700000000, 250000000);

        const ScanInventory inventory = scan_folder(tree.root());
        QVERIFY(inventory.issues.empty());
        QCOMPARE(inventory.files.size(), std::size_t{1});
        const FileRecord& file = inventory.files.front();
        QCOMPARE(file.relative_path, relative_path);
        QCOMPARE(file.filename, filename);
        QCOMPARE(file.extension, extension);
        QCOMPARE(file.parent_relative_dir, parent);
        QCOMPARE(file.is_hidden, hidden);
        QCOMPARE(file.absolute_path, inventory.root_path + u'/' + relative_path);
        QVERIFY(QFileInfo::exists(file.absolute_path));
        QCOMPARE(file.size_bytes, qint64(content.size()));
        QCOMPARE(file.modified_at_utc, Q_INT64_C(1700000000250000));
        QVERIFY(file.is_regular_file);
    }

    void directory_record_fields() {
        TempTree tree;
        tree.make_dir(u".pkg/a/.git/objects"_s);
        tree.make_dir(u".pkg/b"_s);
        const ScanInventory inventory = scan_folder(tree.path(u".pkg"_s));
        QCOMPARE(directory_paths(inventory),
                 (QStringList{u"."_s, u"a"_s, u"a/.git"_s, u"a/.git/objects"_s, u"b"_s}));
        const auto& dirs = inventory.directories;
        QCOMPARE(dirs[0].dirname, u".pkg"_s);
        QVERIFY(dirs[0].is_hidden); // the root's own name counts
        QCOMPARE(dirs[2].dirname, u".git"_s);
        QCOMPARE(dirs[2].parent_relative_dir, u"a"_s);
        QVERIFY(dirs[2].is_hidden);
        QCOMPARE(dirs[3].dirname, u"objects"_s);
        QCOMPARE(dirs[3].parent_relative_dir, u"a/.git"_s);
        QVERIFY(!dirs[3].is_hidden);
        QCOMPARE(dirs[1].parent_relative_dir, u"."_s);
        QCOMPARE(dirs[3].absolute_path, inventory.root_path + u"/a/.git/objects"_s);
    }

    // Nanoseconds become microseconds rounding half to even. 123456500 ns is 123456.5 µs and gives
    // 123456; 123457500 ns gives 123458. 999999700 ns rounds to 1000000 µs, carrying a whole
    // second.
    void modification_time_is_rounded_to_microseconds_data() {
        QTest::addColumn<long>("nanos");
        QTest::addColumn<qint64>("expected");
        const qint64 base = Q_INT64_C(1600000000000000);
        QTest::newRow("exact") << 123456000L << base + 123456;
        QTest::newRow("round up") << 123456789L << base + 123457;
        QTest::newRow("round down") << 123456499L << base + 123456;
        QTest::newRow("tie to even, down") << 123456500L << base + 123456;
        QTest::newRow("tie to even, up") << 123457500L << base + 123458;
        QTest::newRow("carry into the next second") << 999999700L << base + 1000000;
    }

    void modification_time_is_rounded_to_microseconds() {
        QFETCH(long, nanos);
        QFETCH(qint64, expected);
        TempTree tree;
        tree.write_file(u"f.bin"_s, "x");
        set_times(tree.path(u"f.bin"_s), 1600000000, nanos);
        struct stat st {};
        QVERIFY(::stat(native(tree.path(u"f.bin"_s)).constData(), &st) == 0);
        // Some file systems keep coarser times; when stat reads back a different value the test is
        // skipped rather than failed.
        if (st.st_mtim.tv_nsec != nanos) {
            QSKIP("the file system here does not keep nanosecond times");
        }
        QCOMPARE(scan_folder(tree.root()).files.at(0).modified_at_utc, expected);
    }

    // Seconds as a double become whole microseconds; negative times scale the same way, -1.25 s
    // giving -1250000.
    void utc_from_timestamp_rounds_to_microseconds_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("epoch") << 0.0 << Q_INT64_C(0);
        QTest::newRow("half second") << 1.5 << Q_INT64_C(1500000);
        QTest::newRow("recent, microseconds") << 1700000000.123456 << Q_INT64_C(1700000000123456);
        QTest::newRow("before the epoch") << -1.25 << Q_INT64_C(-1250000);
    }

    void utc_from_timestamp_rounds_to_microseconds() {
        QFETCH(double, seconds);
        QFETCH(qint64, expected);
        QCOMPARE(utc_from_timestamp(seconds), expected);
    }

    // The C errno and the Windows code are passed separately, 0 meaning absent. The listed codes
    // map to the named subcodes, and ENOENT alone gives the generic OS_ERROR. ENOENT with Windows
    // code 5 gives ACCESS_DENIED, so an access code in either place wins. Neither present gives
    // UNKNOWN.
    void classify_os_error_subcode_data() {
        QTest::addColumn<int>("c_errno");  // 0: absent
        QTest::addColumn<int>("win_code"); // 0: absent
        QTest::addColumn<QString>("expected");
        QTest::newRow("EACCES") << EACCES << 0 << u"ACCESS_DENIED"_s;
        QTest::newRow("EPERM") << EPERM << 0 << u"ACCESS_DENIED"_s;
        QTest::newRow("win 5") << 0 << 5 << u"ACCESS_DENIED"_s;
        QTest::newRow("EINVAL") << EINVAL << 0 << u"INVALID_PATH"_s;
        QTest::newRow("win 123") << 0 << 123 << u"INVALID_PATH"_s;
        QTest::newRow("win 161") << 0 << 161 << u"INVALID_PATH"_s;
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 0 << u"PATH_TOO_LONG"_s;
        QTest::newRow("win 206") << 0 << 206 << u"PATH_TOO_LONG"_s;
        QTest::newRow("ENOENT") << ENOENT << 0 << u"OS_ERROR"_s;
        QTest::newRow("win 2") << 0 << 2 << u"OS_ERROR"_s;
        QTest::newRow("access wins over a later rule") << ENOENT << 5 << u"ACCESS_DENIED"_s;
        QTest::newRow("none") << 0 << 0 << u"UNKNOWN"_s;
    }

    void classify_os_error_subcode() {
        QFETCH(int, c_errno);
        QFETCH(int, win_code);
        QFETCH(QString, expected);
        const auto subcode =
            norvale::classify_os_error_subcode(c_errno ? std::optional<int>(c_errno) : std::nullopt,
                                               win_code ? std::optional<long>(win_code) : std::nullopt);
        QCOMPARE(to_string(subcode), expected);
    }

    // Every listed reason survives to_string then parse. Subcodes parse exactly, so lowercase text
    // gives nullopt, as does an empty reason.
    void enumerations_round_trip() {
        for (const auto reason :
             {ScanIssueReason::ROOT_UNAVAILABLE, ScanIssueReason::ROOT_TYPE_UNCONFIRMED,
              ScanIssueReason::ROOT_NOT_FOUND, ScanIssueReason::ROOT_NOT_DIRECTORY,
              ScanIssueReason::DIRECTORY_ENUMERATION_FAILED, ScanIssueReason::FILE_METADATA_READ_FAILED,
              ScanIssueReason::DIRECTORY_LINK_REPARSE_SKIPPED, ScanIssueReason::SCANNER_ERROR_GENERIC}) {
            QCOMPARE(parse_scan_issue_reason(to_string(reason)), std::optional(reason));
        }
        QCOMPARE(to_string(ScanIssueReason::DIRECTORY_LINK_REPARSE_SKIPPED),
                 u"DIRECTORY_LINK_REPARSE_SKIPPED"_s);
        QCOMPARE(parse_scan_issue_subcode(u"PATH_TOO_LONG"_s),
                 std::optional(ScanIssueSubcode::PATH_TOO_LONG));
        QCOMPARE(parse_scan_issue_subcode(u"path_too_long"_s), std::nullopt);
        QCOMPARE(parse_scan_issue_reason(u""_s), std::nullopt);
    }

    // Files sort by the folded full path as one string compared by code point, not folder by
    // folder. ' ' (0x20), '-' (0x2D) and '.' (0x2E) are below '/' (0x2F) and digits (from 0x30)
    // are above it, so a-b.txt lands before a/b.txt. Full folding turns Straße into strasse, below
    // strast. U+E000 precedes U+1F600, although UTF-16 units would put the surrogate first.
    void files_sort_by_folded_path_data() {
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("hyphen precedes slash")
            << QStringList{u"a/b.txt"_s, u"a-b.txt"_s} << QStringList{u"a-b.txt"_s, u"a/b.txt"_s};
        QTest::newRow("space and dot precede slash, digits follow")
            << QStringList{u"a/x"_s, u"a0"_s, u"a.x"_s, u"a x"_s}
            << QStringList{u"a x"_s, u"a.x"_s, u"a/x"_s, u"a0"_s};
        QTest::newRow("name and folder of one stem") << QStringList{u"ab/c.txt"_s, u"ab.txt"_s, u"Ab-x/d"_s}
                                                     << QStringList{u"Ab-x/d"_s, u"ab.txt"_s, u"ab/c.txt"_s};
        QTest::newRow("case is folded")
            << QStringList{u"B.txt"_s, u"a.txt"_s, u"C/x"_s} << QStringList{u"a.txt"_s, u"B.txt"_s, u"C/x"_s};
        QTest::newRow("full case folding")
            << QStringList{u"strast.txt"_s, u"Straße.txt"_s} << QStringList{u"Straße.txt"_s, u"strast.txt"_s};
        QTest::newRow("code points above U+FFFF") << QStringList{u"\U0001F600.txt"_s, u"\uE000.txt"_s}
                                                  << QStringList{u"\uE000.txt"_s, u"\U0001F600.txt"_s};
    }

    void files_sort_by_folded_path() {
        QFETCH(QStringList, created);
        QFETCH(QStringList, expected);
        TempTree tree;
        for (const QString& path : created) {
            tree.write_file(path, "x");
        }
        const ScanInventory inventory = scan_folder(tree.root());
        QCOMPARE(file_paths(inventory), expected);
    }

    // A.txt and a.TXT fold alike, so the scan keeps them in readdir order, which the test reads at
    // run time instead of assuming; b.txt follows both.
    void names_folding_alike_keep_listing_order() {
        TempTree tree;
        for (const QString& name : {u"b.txt"_s, u"A.txt"_s, u"a.TXT"_s}) {
            tree.write_file(name, "x");
        }
        QStringList alike = listing_order(tree.root());
        alike.removeAll(u"b.txt"_s);
        QCOMPARE(file_paths(scan_folder(tree.root())), alike + QStringList{u"b.txt"_s});
    }

    // Dir and dir fold alike, so their files mix into one folded sequence: dir-x.txt first because
    // '-' is below '/', then a.txt and b.txt. The two c.txt files tie and follow the folders'
    // listing order. Directory records also follow that listing order after ".".
    void sibling_folders_folding_alike_interleave() {
        TempTree tree;
        for (const QString& path :
             {u"Dir/b.txt"_s, u"Dir/c.txt"_s, u"dir/a.txt"_s, u"dir/c.txt"_s, u"dir-x.txt"_s}) {
            tree.write_file(path, "x");
        }
        const QStringList folders = listing_order(tree.root()).filter(QRegularExpression(u"^[Dd]ir$"_s));
        const ScanInventory inventory = scan_folder(tree.root());
        QCOMPARE(file_paths(inventory), (QStringList{u"dir-x.txt"_s, u"dir/a.txt"_s, u"Dir/b.txt"_s,
                                                     folders[0] + u"/c.txt"_s, folders[1] + u"/c.txt"_s}));
        QCOMPARE(directory_paths(inventory), QStringList{u"."_s} + folders);
    }

    void mixed_tree_is_in_folded_order_data() {
        QTest::addColumn<QStringList>("stems");
        QTest::newRow("distinct foldings")
            << QStringList{u"a"_s, u"A-b"_s,        u"a.b"_s,    u"a b"_s, u"a!"_s, u"ǅ"_s,
                           u"z"_s, u"\U00010400"_s, u"\uFF21"_s, u"ß"_s,   u"st"_s};
        QTest::newRow("coinciding foldings")
            << QStringList{u"Straße"_s, u"STRASSE"_s, u"strasse-x"_s, u"ǅ"_s, u"ǆ"_s, u"Ǆ"_s, u"a"_s};
    }

    // Each stem is used as a folder holding x/<stem> files and beside it as folder#file. '#'
    // (0x23) is below '/', so a stem's sibling files must come before its folder's contents. The
    // count check, stems squared times two, shows no file was dropped or merged.
    void mixed_tree_is_in_folded_order() {
        QFETCH(QStringList, stems);
        TempTree tree;
        for (const QString& folder : stems) {
            for (const QString& file : stems) {
                tree.write_file(folder + u"/x/"_s + file, "x");
                tree.write_file(folder + u"#"_s + file, "x");
            }
        }
        const ScanInventory inventory = scan_folder(tree.root());
        QVERIFY(inventory.issues.empty());
        QCOMPARE(inventory.files.size(), std::size_t(stems.size() * stems.size() * 2));
        QVERIFY(files_in_folded_order(inventory));
    }

    // Folder links are skipped wherever they point, including outside the root and at their own
    // folder. A link to a file, a dangling link and a link to itself become file records.
    void links_data() {
        QTest::addColumn<QString>("target"); // relative to the link's folder
        QTest::addColumn<bool>("skipped_as_folder_link");
        QTest::newRow("folder inside the root") << u"real"_s << true;
        QTest::newRow("folder outside the root") << u"../outside"_s << true;
        QTest::newRow("its own parent") << u"."_s << true;
        QTest::newRow("file") << u"real/data.bin"_s << false;
        QTest::newRow("dangling") << u"missing.txt"_s << false;
        QTest::newRow("loop to itself") << u"link"_s << false;
    }

    void links() {
        QFETCH(QString, target);
        QFETCH(bool, skipped_as_folder_link);
        TempTree tree;
        tree.write_file(u"pkg/real/data.bin"_s, "data");
        tree.write_file(u"outside/secret.txt"_s, "secret");
        const QString link = tree.path(u"pkg/link"_s);
        make_symlink(target, link);
        // Sets the link's own time; 1000 ns is 1 µs, hence the final 1 expected below.
        set_times(link, 1500000000, 1000, true);

        const ScanInventory inventory = scan_folder(tree.path(u"pkg"_s));
        // A skipped folder link gives one issue and no record, and nothing behind it is read, so
        // outside/secret.txt and a second copy of data.bin never appear.
        if (skipped_as_folder_link) {
            QCOMPARE(
                issue_lines(inventory),
                QStringList{u"link|DIRECTORY_LINK_REPARSE_SKIPPED|-|Skipping directory link/reparse point to "
                            u"prevent recursion or scan escape from audit root"_s});
            QCOMPARE(directory_paths(inventory), (QStringList{u"."_s, u"real"_s}));
            QCOMPARE(file_paths(inventory), QStringList{u"real/data.bin"_s});
            return;
        }
        QVERIFY(inventory.issues.empty());
        const FileRecord* record = find_file(inventory, u"link"_s);
        QVERIFY(record != nullptr);
        QVERIFY(!record->is_regular_file);
        // A non-regular link record reports the link's own size, which is the byte length of the
        // target text it stores.
        QCOMPARE(record->size_bytes, qint64(target.toUtf8().size())); // the link's own size
        QCOMPARE(record->modified_at_utc, Q_INT64_C(1500000000000001));
    }

    void special_entries_are_not_regular() {
        TempTree tree;
        // mkfifo makes a named pipe, which is listed as a file record but not a regular file.
        QVERIFY(::mkfifo(native(tree.path(u"pipe"_s)).constData(), 0644) == 0);
        const ScanInventory inventory = scan_folder(tree.root());
        QCOMPARE(file_paths(inventory), QStringList{u"pipe"_s});
        QVERIFY(!inventory.files.front().is_regular_file);
    }

    // U+FEFF is valid in a name: kept at its start, not taken for a byte-order mark.
    void a_name_may_start_with_zero_width_no_break_space() {
        TempTree tree;
        RawEntries raw;
        // The plain a.txt sorts first because 'a' is below U+FEFF. The last eight bytes of the
        // encoded absolute path equal the raw name, so the mark survives in absolute_path as well.
        raw.make_file(native(tree.root()), QByteArray("\xEF\xBB\xBF"
                                                      "a.txt"));
        raw.make_file(native(tree.root()), QByteArray("a.txt"));
        const ScanInventory inventory = scan_folder(tree.root());
        QVERIFY(inventory.issues.empty());
        QCOMPARE(file_paths(inventory), (QStringList{u"a.txt"_s, u"\uFEFFa.txt"_s}));
        QCOMPARE(QFile::encodeName(inventory.files.back().absolute_path).right(8), QByteArray("\xEF\xBB\xBF"
                                                                                              "a.txt"));
    }

    void names_that_are_not_utf8_are_reported() {
        TempTree tree;
        tree.write_file(u"ok.txt"_s, "fine");
        RawEntries raw;
        raw.make_file(native(tree.root()), QByteArray("bad\xff.txt"));
        const QByteArray bad_folder = native(tree.root()) + "/dir\xfe";
        raw.make_dir(bad_folder);
        raw.make_file(bad_folder, "inner.txt");

        const ScanInventory inventory = scan_folder(tree.root());
        QCOMPARE(file_paths(inventory), QStringList{u"ok.txt"_s});
        QCOMPARE(directory_paths(inventory), QStringList{u"."_s});
        const QString prefix =
            u"|FILE_METADATA_READ_FAILED|INVALID_PATH|Unable to read file metadata: File name is "
            u"not valid UTF-8 and cannot be represented as text: "_s;
        QCOMPARE(issue_lines(inventory), (QStringList{u"bad\uFFFD.txt"_s + prefix + u"bad\\uFFFD.txt"_s,
                                                      u"dir\uFFFD"_s + prefix + u"dir\\uFFFD"_s}));
    }

    void access_problems_become_issues() {
        TempTree tree;
        tree.write_file(u"pkg/open/ok.txt"_s, "ok");
        tree.write_file(u"pkg/locked/secret.txt"_s, "secret");
        tree.write_file(u"pkg/blind/f.txt"_s, "f");
        tree.make_dir(u"pkg/blind/sub"_s);
        // locked, with mode 0, cannot be listed. blind, with mode 0644, lacks the search bit, so
        // its names can be listed but its entries cannot be examined. open_tree_to_everyone lets
        // the unprivileged run reach the rest.
        test::open_tree_to_everyone(tree.root());
        test::set_mode(tree.path(u"pkg/locked"_s), 0);
        test::set_mode(tree.path(u"pkg/blind"_s), 0644); // listable, but its entries cannot be examined

        const QString root = tree.path(u"pkg"_s);
        // Permission bits do not stop a privileged user, so the scan runs through
        // test::run_unprivileged and returns its results as UTF-8 text.
        const auto outcome = test::run_unprivileged([&root] {
            const ScanInventory inventory = scan_folder(root);
            QStringList lines;
            for (const auto& directory : inventory.directories) {
                lines << u"D "_s + directory.relative_path;
            }
            for (const auto& file : inventory.files) {
                lines << u"F "_s + file.relative_path;
            }
            for (const auto& issue : inventory.issues) {
                lines << u"I "_s + describe(issue);
            }
            return lines.join(u'\n').toUtf8();
        });
        // Modes are restored before the outcome is checked, so a failing check, which returns
        // early, still leaves a tree that can be removed.
        test::set_mode(tree.path(u"pkg/locked"_s), 0755);
        test::set_mode(tree.path(u"pkg/blind"_s), 0755);
        QVERIFY2(outcome.ok, qPrintable(outcome.failure));

        const QString denied = u"Permission denied"_s;
        // The closure prints records before issues. Within each group the order is folded path
        // order, and blind/sub still gets a directory record even though listing it fails.
        QCOMPARE(
            QString::fromUtf8(outcome.output).split(u'\n'),
            (QStringList{
                u"D ."_s,
                u"D blind"_s,
                u"D blind/sub"_s,
                u"D locked"_s,
                u"D open"_s,
                u"F open/ok.txt"_s,
                u"I blind/f.txt|FILE_METADATA_READ_FAILED|ACCESS_DENIED|Unable to read file metadata: "_s +
                    denied,
                u"I blind/sub|DIRECTORY_ENUMERATION_FAILED|ACCESS_DENIED|Unable to access directory: "_s +
                    denied,
                u"I locked|DIRECTORY_ENUMERATION_FAILED|ACCESS_DENIED|Unable to access directory: "_s +
                    denied,
            }));
    }

    void issues_sort_by_path_then_reason() {
        TempTree tree;
        tree.make_dir(u"pkg/real"_s);
        make_symlink(u"real"_s, tree.path(u"pkg/B-link"_s));
        make_symlink(u"real"_s, tree.path(u"pkg/a-link"_s));
        RawEntries raw;
        raw.make_file(native(tree.path(u"pkg"_s)), QByteArray("b\xff"));
        const ScanInventory inventory = scan_folder(tree.path(u"pkg"_s));
        QStringList paths;
        for (const ScanIssue& issue : inventory.issues) {
            paths << issue.relative_path.value_or(QString());
        }
        QCOMPARE(paths, (QStringList{u"a-link"_s, u"B-link"_s, u"b\uFFFD"_s}));
    }

    // A callback that never cancels must be called 1 + 2 × 4 folders + 7 entries + 1 = 17 times.
    // Then, for every stop position from 1 to 17, a callback returning true on exactly that call
    // must make scan_folder throw ScanCancelledError. calls equal to stop_at shows that no poll
    // happens after cancellation.
    void cancellation_is_polled_at_each_step() {
        TempTree tree;
        tree.write_file(u"a/one.txt"_s, "1");
        tree.write_file(u"a/two.txt"_s, "2");
        tree.write_file(u"b/c/three.txt"_s, "3");
        tree.write_file(u"top.txt"_s, "t");
        // Folders: root, a, b, b/c. Entries: a, b, top.txt, one.txt, two.txt, c, three.txt.
        const int expected_polls = 1 + 2 * 4 + 7 + 1;
        int polls = 0;
        const ScanInventory inventory = scan_folder(tree.root(), [&polls] {
            ++polls;
            return false;
        });
        QCOMPARE(polls, expected_polls);
        QCOMPARE(inventory.files.size(), std::size_t{4});

        for (int stop_at = 1; stop_at <= expected_polls; ++stop_at) {
            int calls = 0;
            try {
                scan_folder(tree.root(), [&calls, stop_at] { return ++calls == stop_at; });
                QFAIL(qPrintable(u"no cancellation at poll %1"_s.arg(stop_at)));
            } catch (const ScanCancelledError& error) {
                QCOMPARE(error.message(), u"Folder scanning cancelled."_s);
                QCOMPARE(calls, stop_at);
            }
        }
    }
};

} // namespace norvale

// QTEST_GUILESS_MAIN creates a QCoreApplication for these tests, where QTEST_APPLESS_MAIN creates
// none.
QTEST_GUILESS_MAIN(norvale::ScannerTest)
#include "test_scanner.moc"
