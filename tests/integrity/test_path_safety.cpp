/*
 * Checks classify_path_containment, which says whether a candidate path is equal to, inside or
 * outside a root folder. Each row gets its own tree of folders and symbolic links in a temporary
 * folder. The rows cover dot segments, letter case with full case folding, a sibling whose name
 * shares the root's start, links that lead into the root, a dangling link and paths of which
 * nothing exists. to_string and parse_containment_relation are checked as inverses on every row.
 * Relative candidates must resolve against the working directory, and a loop of links must end
 * with Outside.
 */
#include "fixtures/temp_tree.h"
#include "integrity/path_safety.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {

class PathSafetyTest : public QObject {
    Q_OBJECT

private:
    // pkg/sub, outside/, Straße/ and links: outside/to-pkg -> pkg, outside/to-sub -> pkg/sub,
    // outside/dangling.csv -> pkg/new.csv (missing), outside/relative -> ../pkg (relative target).
    static void build_tree(TempTree& tree) {
        tree.make_dir(u"pkg/sub"_s);
        tree.make_dir(u"outside"_s);
        tree.make_dir(u"Straße"_s);
        QVERIFY(QFile::link(tree.path(u"pkg"_s), tree.path(u"outside/to-pkg"_s)));
        QVERIFY(QFile::link(tree.path(u"pkg/sub"_s), tree.path(u"outside/to-sub"_s)));
        QVERIFY(QFile::link(tree.path(u"pkg/new.csv"_s), tree.path(u"outside/dangling.csv"_s)));
        // The target is stored as the relative text ../pkg, which is resolved from the link's own
        // folder; the relative-link row needs exactly this form.
        QVERIFY(::symlink("../pkg", QFile::encodeName(tree.path(u"outside/relative"_s)).constData()) == 0);
    }

private slots:
    void classify_data() {
        QTest::addColumn<QString>("candidate"); // relative to the tree
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("relation");
        QTest::newRow("the root itself") << u"pkg"_s << u"pkg"_s << u"equal"_s;
        QTest::newRow("trailing slash and dot") << u"pkg/./"_s << u"pkg"_s << u"equal"_s;
        QTest::newRow("a file in a new sub-folder") << u"pkg/out/report.csv"_s << u"pkg"_s << u"inside"_s;
        // On a case-sensitive system no PKG/Out folder exists, yet the comparison folds case and
        // so still finds the path inside pkg.
        QTest::newRow("other letter case") << u"PKG/Out/report.csv"_s << u"pkg"_s << u"inside"_s;
        // Full folding turns the one letter ß into ss, so the name STRASSE of seven letters must
        // match the root name Straße of six.
        QTest::newRow("full case folding") << u"STRASSE/report.csv"_s << u"Straße"_s << u"inside"_s;
        // Containment goes by whole segments, not by a text prefix: pkg-exports begins with pkg
        // but is a sibling.
        QTest::newRow("sibling sharing the name's start")
            << u"pkg-exports/report.csv"_s << u"pkg"_s << u"outside"_s;
        QTest::newRow("dot-dot leaves the root") << u"pkg/../report.csv"_s << u"pkg"_s << u"outside"_s;
        QTest::newRow("dot-dot stays in the root") << u"pkg/sub/../report.csv"_s << u"pkg"_s << u"inside"_s;
        // With base added, the candidate names the tree's own folder, which is the parent of pkg.
        QTest::newRow("the root's parent") << u"."_s << u"pkg"_s << u"outside"_s;
        QTest::newRow("folder link into the root")
            << u"outside/to-pkg/report.csv"_s << u"pkg"_s << u"inside"_s;
        QTest::newRow("relative link into the root")
            << u"outside/relative/x.csv"_s << u"pkg"_s << u"inside"_s;
        QTest::newRow("link to the root itself") << u"outside/to-pkg"_s << u"pkg"_s << u"equal"_s;
        // The kernel leaves the folder the link led to, so this name lands in pkg.
        QTest::newRow("dot-dot after a link") << u"outside/to-sub/../report.csv"_s << u"pkg"_s << u"inside"_s;
        // The link's target pkg/new.csv does not exist, yet the place the link points to decides
        // the answer.
        QTest::newRow("dangling link pointing in") << u"outside/dangling.csv"_s << u"pkg"_s << u"inside"_s;
        QTest::newRow("root given through a link")
            << u"pkg/report.csv"_s << u"outside/to-pkg"_s << u"inside"_s;
        // Neither path exists, so the comparison can only be made on the text of the two paths.
        QTest::newRow("nothing exists") << u"missing/a/b.csv"_s << u"missing/a"_s << u"inside"_s;
        // The missing folder cannot be entered, so its .. is taken as text and returns to outside,
        // from where to-pkg leads into pkg.
        QTest::newRow("missing detour back into the root")
            << u"outside/missing/../to-pkg/x.csv"_s << u"pkg"_s << u"inside"_s;
    }

    void classify() {
        QFETCH(QString, candidate);
        QFETCH(QString, root);
        QFETCH(QString, relation);
        TempTree tree;
        build_tree(tree);
        // Both the candidate and the root are joined to this base as text, so the dot segments and
        // trailing slashes in each row reach the classifier unchanged.
        const QString base = tree.root() + u'/';
        QCOMPARE(to_string(classify_path_containment(base + candidate, base + root)), relation);
        // The relation's name read back must give the same enum value, so to_string and
        // parse_containment_relation stay inverses.
        QCOMPARE(parse_containment_relation(relation),
                 classify_path_containment(base + candidate, base + root));
    }

    void relative_paths_use_the_working_directory() {
        TempTree tree;
        build_tree(tree);
        const QString previous = QDir::currentPath();
        // Relative candidates are now resolved from outside, so to-pkg/x.csv reaches pkg through
        // the link.
        QVERIFY(QDir::setCurrent(tree.path(u"outside"_s)));
        const auto inside = classify_path_containment(u"to-pkg/x.csv"_s, tree.path(u"pkg"_s));
        const auto outside = classify_path_containment(u"x.csv"_s, tree.path(u"pkg"_s));
        // From outside, ../pkg names pkg itself.
        const auto equal = classify_path_containment(u"../pkg"_s, tree.path(u"pkg"_s));
        // The old working directory is restored before any QCOMPARE, because a failed comparison
        // returns at once and would leave it changed for later tests.
        QDir::setCurrent(previous);
        QCOMPARE(inside, ContainmentRelation::Inside);
        QCOMPARE(outside, ContainmentRelation::Outside);
        QCOMPARE(equal, ContainmentRelation::Equal);
    }

    void link_loops_end() {
        TempTree tree;
        // a and b point at each other, so resolving a/x can never reach a real folder.
        QVERIFY(QFile::link(tree.path(u"b"_s), tree.path(u"a"_s)));
        QVERIFY(QFile::link(tree.path(u"a"_s), tree.path(u"b"_s)));
        QCOMPARE(classify_path_containment(tree.path(u"a/x"_s), tree.path(u"pkg"_s)),
                 ContainmentRelation::Outside);
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::PathSafetyTest)
#include "test_path_safety.moc"
