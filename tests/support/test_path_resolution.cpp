#include "support/path_resolution.h"

#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

class TestPathResolution : public QObject {
    Q_OBJECT

private slots:
    // The copies this replaced disagreed on "~//x" (one read it as "/x") and on where HOME was read.
    void expands_only_a_leading_home() {
        test::ScopedEnv env;
        env.set("HOME", "/home/someone");
        const struct {
            QString input;
            QString expected;
        } cases[] = {
            {u"~"_s, u"/home/someone"_s},
            {u"~/a/b"_s, u"/home/someone/a/b"_s},
            {u"~//a"_s, u"/home/someone//a"_s},
            {u"~\\a"_s, u"/home/someone\\a"_s},
            {u"~a"_s, u"~a"_s},
            {u"a/~"_s, u"a/~"_s},
            {u" ~/a"_s, u" ~/a"_s},
        };
        for (const auto& c : cases) {
            QCOMPARE(expand_home(c.input), c.expected);
        }
    }

    // The copies this replaced collapsed ".." by text after a link, kept a dangling link unresolved,
    // or resolved only paths that exist; one rule now holds for existing and missing paths alike.
    void resolves_links_before_parent_steps() {
        test::TempTree tree;
        tree.make_dir(u"real/inner"_s);
        tree.write_file(u"real/file.txt"_s);
        tree.make_dir(u"side"_s);
        QVERIFY(QFile::link(tree.path(u"real/inner"_s), tree.path(u"side/link"_s)));
        QVERIFY(QFile::link(tree.path(u"real/not-yet"_s), tree.path(u"side/dangling"_s)));
        const QString root = QFileInfo(tree.root()).canonicalFilePath();
        const struct {
            QString input;
            QString expected;
        } cases[] = {
            {u"side/link/../file.txt"_s, u"real/file.txt"_s},
            {u"side/link/../missing/x"_s, u"real/missing/x"_s},
            {u"side/missing/../link"_s, u"real/inner"_s},
            {u"side/dangling"_s, u"real/not-yet"_s},
            {u"./real//inner/./"_s, u"real/inner"_s},
            {u"real/inner/../../side"_s, u"side"_s},
        };
        for (const auto& c : cases) {
            QCOMPARE(resolved_absolute_path(tree.root() + u'/' + c.input), root + u'/' + c.expected);
        }
        QCOMPARE(resolved_path_components(tree.path(u"side/link"_s)).mid(1).join(u'/'),
                 root.mid(1) + u"/real/inner"_s);
    }

    void resolves_a_typed_path_from_home() {
        test::TempTree tree;
        tree.make_dir(u"docs"_s);
        test::ScopedEnv env;
        env.set("HOME", QFile::encodeName(tree.root()));
        QCOMPARE(resolved_user_path(u"~/docs/../docs"_s),
                 QFileInfo(tree.path(u"docs"_s)).canonicalFilePath());
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestPathResolution)
#include "test_path_resolution.moc"
