/*
 * Tests validate_check_request on a fixture tree holding a package folder with one file, a profile
 * file, a named pipe and a symlink to the folder. Refusal rows pin which of four messages wins
 * when several problems exist: blank fields are reported before missing paths, and the folder
 * before the profile. An accepted request keeps its paths, trimmed of surrounding whitespace.
 */
#include "fixtures/temp_tree.h"
#include "workflows/check_request.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace norvale {

class TestCheckRequest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refusals_data();
    void refusals();
    void accepted_request_holds_trimmed_paths();

private:
    // All rows read this one tree, built once in initTestCase.
    test::TempTree m_tree;
};

void TestCheckRequest::initTestCase() {
    m_tree.write_file(u"pkg/a.txt"_s, "a");
    m_tree.write_file(u"profile.json"_s, "{}");
    // mkfifo is POSIX; the pipe lets the profile check show that an existing path which is not a
    // plain file is refused.
    QVERIFY(::mkfifo(QFile::encodeName(m_tree.path(u"pipe"_s)).constData(), 0600) == 0);
    // The accepted test passes this link to pkg as its folder, so a folder symlink must be
    // accepted.
    QVERIFY(QFile::link(m_tree.path(u"pkg"_s), m_tree.path(u"pkg-link"_s)));
}

void TestCheckRequest::refusals_data() {
    // Paths are relative to the fixture tree; "-" leaves the field as given (blank or empty).
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("message");
    const QString select_folder = u"Select a folder before running a check."_s;
    const QString select_profile = u"Select a Norvale profile file before running a check."_s;
    const QString bad_folder = u"Selected folder is invalid or missing."_s;
    const QString bad_profile = u"Selected profile file is invalid or missing."_s;
    // After the dash is stripped the folder is three spaces, and the blank folder wins even though
    // the profile is empty too.
    QTest::newRow("blank folder before empty profile") << u"-   "_s << u"-"_s << select_folder;
    QTest::newRow("blank folder before missing profile") << u"-\t"_s << u"nothing.json"_s << select_folder;
    // A blank profile is reported before the folder's existence is looked at.
    QTest::newRow("blank profile before missing folder") << u"gone"_s << u"- "_s << select_profile;
    QTest::newRow("folder missing") << u"gone"_s << u"profile.json"_s << bad_folder;
    QTest::newRow("folder is a file") << u"pkg/a.txt"_s << u"profile.json"_s << bad_folder;
    QTest::newRow("folder tested before profile") << u"gone"_s << u"gone.json"_s << bad_folder;
    QTest::newRow("profile missing") << u"pkg"_s << u"gone.json"_s << bad_profile;
    QTest::newRow("profile is a folder") << u"pkg"_s << u"pkg"_s << bad_profile;
    QTest::newRow("profile is a pipe") << u"pkg"_s << u"pipe"_s << bad_profile;
}

void TestCheckRequest::refusals() {
    QFETCH(QString, folder);
    QFETCH(QString, profile);
    QFETCH(QString, message);
    const auto field = [this](const QString& text) {
        // A leading dash is dropped and the rest is passed raw, so the dash-and-tab row passes a
        // lone tab; any other text becomes a path inside the tree.
        return text.startsWith(u'-') ? text.mid(1) : m_tree.path(text);
    };
    const CheckRequestValidation validation = validate_check_request(field(folder), field(profile));
    QVERIFY(!validation.request);
    QCOMPARE(validation.message, std::optional<QString>(message));
}

void TestCheckRequest::accepted_request_holds_trimmed_paths() {
    const CheckRequestValidation validation = validate_check_request(
        u"  "_s + m_tree.path(u"pkg-link"_s) + u"\t"_s, m_tree.path(u"profile.json"_s) + u" "_s);
    QVERIFY(!validation.message);
    QVERIFY(validation.request);
    // The link path comes back as given, not resolved to pkg.
    QCOMPARE(validation.request->package_path, m_tree.path(u"pkg-link"_s));
    QCOMPARE(validation.request->profile_path, m_tree.path(u"profile.json"_s));
}

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestCheckRequest)
#include "test_check_request.moc"
