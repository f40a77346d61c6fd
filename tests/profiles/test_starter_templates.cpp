/*
 * Tests how starter profile templates are loaded from a folder's starter_templates.json index and
 * copied into a user profile library. Most tests build a temporary TemplateFolder and write an
 * index assembled from entry, with and without. They then call load_starter_templates_from or
 * find_starter_template_in on that folder, and compare the result or the message captured by
 * error_of. The copy tests check which file names the library copy receives, through
 * free_json_file_name and safe_file_stem. One test points the home directory into a temporary tree
 * through environment variables, to reach the default library location.
 */
#include "diagnostics/resources.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "profiles/profile_file_names.h"
#include "profiles/profile_format.h"
#include "profiles/profile_labels.h"
#include "profiles/starter_templates.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

// Declared before the JSON fixtures: moc mis-parses their raw string literals.
class TestStarterTemplates : public QObject {
    Q_OBJECT

private slots:
    void shipped_templates_load();
    void index_messages_data();
    void index_messages();
    void index_problems_outside_the_json();
    void profile_file_errors_propagate();
    void entries_are_trimmed_and_extra_keys_ignored();
    void find_is_exact_and_reloads();
    void copies_get_free_names_and_cleared_times();
    void copy_names_come_from_base_name_or_profile_id_data();
    void copy_names_come_from_base_name_or_profile_id();
    void copy_refused_when_no_name_is_free();
    void copy_into_user_profile_library();
    void safe_file_stems_data();
    void safe_file_stems();
};

using namespace norvale;

namespace {

using Json = nlohmann::ordered_json;

// Serialises a profile with fixed created and modified times and one rule. The copy tests use the
// times to confirm that a copy clears them, and compare these bytes to show the template file is
// unchanged.
QByteArray profile_bytes(const QString& id, const QString& name) {
    PackageProfile profile;
    profile.profile_id = id;
    profile.name = name;
    profile.created_utc = u"2023-05-06T07:08:09Z"_s;
    profile.modified_utc = u"2023-05-06T07:08:10Z"_s;
    profile.rules.empty_file = EmptyFileProfileRule{};
    return profile_to_json_text(profile).toUtf8();
}

// Builds one index entry with every required field. The three list fields get one-element lists,
// and profile_file is a name relative to the templates folder.
Json entry(const char* id, const char* name, const char* file) {
    return Json{{"template_id", id},       {"name", name},
                {"description", "d"},      {"intended_use", "u"},
                {"what_it_checks", {"c"}}, {"does_not_check", {"n"}},
                {"notes", {"o"}},          {"profile_file", file}};
}

// Wraps the entries as {"templates": [...]} and pretty-prints the result. The entries need not be
// objects, so malformed entries can be written as well.
QByteArray index_of(const std::vector<Json>& entries) {
    Json index = Json::object();
    index["templates"] = Json(entries);
    return QByteArray::fromStdString(index.dump(2));
}

// with and without take the entry by value and return a changed copy, so one base entry can be
// varied per row.
Json with(Json item, const char* key, const Json& value) {
    item[key] = value;
    return item;
}

Json without(Json item, const char* key) {
    item.erase(key);
    return item;
}

// A templates folder holding three valid profiles, one broken one and one in a subfolder; a profile
// also lies beside the folder.
struct TemplateFolder {
    // tree owns the temporary files. dir is the templates folder path that make_dir returns, and
    // the tests pass it as the folder to load.
    test::TempTree tree;
    QString dir;

    TemplateFolder() {
        dir = tree.make_dir(u"templates"_s);
        tree.write_file(u"templates/a.json"_s, profile_bytes(u"alpha"_s, u"Alpha"_s));
        tree.write_file(u"templates/b.json"_s, profile_bytes(u"beta"_s, u"Beta"_s));
        // gamma's profile is named ALPHA, differing from alpha's name only in case, for the
        // duplicate-name row.
        tree.write_file(u"templates/c.json"_s, profile_bytes(u"gamma"_s, u"ALPHA"_s));
        // This file parses as JSON, but its empty_file rule is an array, so it fails profile
        // validation rather than parsing.
        tree.write_file(
            u"templates/bad.json"_s,
            R"({"schema_version": 1, "profile_id": "x", "name": "Bad", "rules": {"empty_file": []}})");
        // sub/a.json and outside.json are valid profiles placed where index paths must not reach.
        tree.write_file(u"templates/sub/a.json"_s, profile_bytes(u"alpha"_s, u"Alpha"_s));
        tree.write_file(u"outside.json"_s, profile_bytes(u"alpha"_s, u"Alpha"_s));
    }

    // The constructor writes no index. Each test writes its own, and a second call overwrites the
    // first.
    void write_index(const QByteArray& bytes) {
        tree.write_file(u"templates/starter_templates.json"_s, bytes);
    }
};

// Runs call and returns the message of a thrown Error, or an empty string when nothing is thrown.
template <typename Call> QString error_of(Call call) {
    try {
        call();
    } catch (const Error& error) {
        return error.message();
    }
    return {};
}

// Gives an empty array when the file cannot be opened.
QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Loads the templates shipped with the program. There must be at least four. Each profile file
// lies directly in the templates folder, is byte-identical to profile_to_json_text's output, has
// no creation time, yields a non-empty checklist, and is found again by its id.
void TestStarterTemplates::shipped_templates_load() {
    const std::vector<StarterProfileTemplate> templates = load_starter_templates();
    QVERIFY(templates.size() >= 4);
    for (const StarterProfileTemplate& item : templates) {
        QVERIFY2(QFileInfo(item.profile_path).isFile(), qPrintable(item.profile_path));
        QCOMPARE(QFileInfo(item.profile_path).absolutePath(), QDir(starter_templates_dir()).canonicalPath());
        // Shipped files are in the writer's exact form, so a copy differs only where it must.
        QCOMPARE(read_bytes(item.profile_path), profile_to_json_text(item.profile).toUtf8());
        QCOMPARE(item.profile.created_utc, std::nullopt);
        QVERIFY(!profile_rules_checklist(item.profile.rules).isEmpty());
        QCOMPARE(find_starter_template(item.template_id).profile, item.profile);
    }
}

// Each row pairs an index with the exact error expected, or with a prefix ending in ': ' where the
// parser's wording follows. Together the rows fix the order of checks: root shape, the templates
// array, each entry's fields in turn, the profile path, the loaded profile against its entry, and
// finally uniqueness.
void TestStarterTemplates::index_messages_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QString>("message");

    const Json alpha = entry("alpha", "Alpha", "a.json");
    const Json beta = entry("beta", "Beta", "b.json");
    const QString text_field = u"Starter template field '%1' must be a non-empty string."_s;
    const QString list_field = u"Starter template field '%1' must be a non-empty string list."_s;
    const QString invalid_path = u"Starter template 'alpha' references an invalid profile path."_s;

    QTest::newRow("root array") << QByteArray("[]") << u"Starter template index root must be an object."_s;
    const QString no_templates = u"Starter template index must contain a non-empty 'templates' array."_s;
    QTest::newRow("templates missing") << QByteArray(R"({"template": []})") << no_templates;
    QTest::newRow("templates object") << QByteArray(R"({"templates": {}})") << no_templates;
    QTest::newRow("templates empty") << QByteArray(R"({"templates": []})") << no_templates;
    QTest::newRow("entry not an object")
        << index_of({alpha, 5}) << u"Starter template index entry 1 is not an object."_s;
    QTest::newRow("id missing") << index_of({without(alpha, "template_id")})
                                << text_field.arg(u"template_id"_s);
    QTest::newRow("id number") << index_of({with(alpha, "template_id", 5)})
                               << text_field.arg(u"template_id"_s);
    // name is missing and template_id is blank, and the id error is reported, because template_id
    // is checked first.
    QTest::newRow("fields read in order")
        << index_of({with(without(alpha, "name"), "template_id", " ")}) << text_field.arg(u"template_id"_s);
    QTest::newRow("name blank") << index_of({with(alpha, "name", " \t")}) << text_field.arg(u"name"_s);
    QTest::newRow("description null")
        << index_of({with(alpha, "description", nullptr)}) << text_field.arg(u"description"_s);
    QTest::newRow("intended use missing")
        << index_of({without(alpha, "intended_use")}) << text_field.arg(u"intended_use"_s);
    QTest::newRow("checks empty") << index_of({with(alpha, "what_it_checks", Json::array())})
                                  << list_field.arg(u"what_it_checks"_s);
    QTest::newRow("does not check text")
        << index_of({with(alpha, "does_not_check", "x")}) << list_field.arg(u"does_not_check"_s);
    QTest::newRow("notes missing") << index_of({without(alpha, "notes")}) << list_field.arg(u"notes"_s);
    // A list with a blank item gets a different message from a list that is empty or not a list.
    QTest::newRow("blank note") << index_of({with(alpha, "notes", {"ok", "  "})})
                                << u"Starter template field 'notes' contains an invalid value."_s;
    QTest::newRow("numeric check") << index_of({with(alpha, "what_it_checks", {1})})
                                   << u"Starter template field 'what_it_checks' contains an invalid value."_s;
    QTest::newRow("profile file missing")
        << index_of({without(alpha, "profile_file")}) << text_field.arg(u"profile_file"_s);
    QTest::newRow("profile file blank")
        << index_of({with(alpha, "profile_file", " ")}) << text_field.arg(u"profile_file"_s);
    // The profile file must name a file directly inside the templates folder. Parent references,
    // subfolders, the folder itself and absolute paths elsewhere all get the same message.
    QTest::newRow("parent folder") << index_of({with(alpha, "profile_file", "../outside.json")})
                                   << invalid_path;
    QTest::newRow("subfolder") << index_of({with(alpha, "profile_file", "sub/a.json")}) << invalid_path;
    QTest::newRow("the folder itself") << index_of({with(alpha, "profile_file", ".")}) << invalid_path;
    QTest::newRow("absolute path outside")
        << index_of({with(alpha, "profile_file", "/etc/passwd")}) << invalid_path;
    // The entry's name must equal the loaded profile's name exactly: 'alpha' does not match
    // 'Alpha'.
    QTest::newRow("name differs from the profile's")
        << index_of({with(alpha, "name", "alpha")})
        << u"Starter template 'alpha' metadata name does not match profile name 'Alpha'."_s;
    // Uniqueness of ids and of names ignores case, and the error quotes the later entry's value.
    QTest::newRow("ids differing in case") << index_of({alpha, with(beta, "template_id", "ALPHA")})
                                           << u"Duplicate starter template ID 'ALPHA'."_s;
    QTest::newRow("names differing only in case are the same name")
        << index_of({alpha, entry("gamma", "ALPHA", "c.json")})
        << u"Duplicate starter template name 'ALPHA'."_s;
    QTest::newRow("every entry loads before uniqueness is judged")
        << index_of({alpha, with(beta, "template_id", "Alpha"), entry("c", "Bad", "bad.json")})
        << u"rules.empty_file must be an object."_s;
    // A leading byte-order mark, as the row names it, is reported as malformed JSON.
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + index_of({alpha})
                                     << u"Starter template index JSON is malformed: "_s;
    QTest::newRow("syntax error") << QByteArray(R"({"templates": [)")
                                  << u"Starter template index JSON is malformed: "_s;
}

void TestStarterTemplates::index_messages() {
    QFETCH(QByteArray, index);
    QFETCH(QString, message);
    // Each row gets a fresh folder, so earlier index files do not carry over.
    TemplateFolder folder;
    folder.write_index(index);
    const QString actual = error_of([&folder] { load_starter_templates_from(folder.dir); });
    // A message ending in ': ' marks a prefix row. The size check requires more than five
    // characters past the prefix, so an empty parser reason fails.
    if (message.endsWith(u": "_s)) {
        // The parser's own wording follows the prefix.
        QVERIFY2(actual.startsWith(message) && actual.size() > message.size() + 5, qPrintable(actual));
    } else {
        QCOMPARE(actual, message);
    }
}

// A missing index is reported with its full path. A folder that does not exist is reported the
// same way. A directory sitting where the index should be cannot be read, which gives the read
// error with the path and a reason after the colon.
void TestStarterTemplates::index_problems_outside_the_json() {
    TemplateFolder folder;
    const QString index_path = QDir(folder.dir).filePath(u"starter_templates.json"_s);
    QCOMPARE(error_of([&folder] { load_starter_templates_from(folder.dir); }),
             u"Starter template index is missing: "_s + index_path);
    QCOMPARE(error_of([&folder] { load_starter_templates_from(folder.dir + u"/nowhere"_s); }),
             u"Starter template index is missing: "_s + folder.dir + u"/nowhere/starter_templates.json"_s);
    folder.tree.make_dir(u"templates/starter_templates.json"_s);
    const QString unreadable = error_of([&folder] { load_starter_templates_from(folder.dir); });
    QVERIFY2(unreadable.startsWith(u"Unable to read starter template index '"_s + index_path + u"': "_s),
             qPrintable(unreadable));
}

// A broken profile's validation message reaches the caller unchanged as a ProfileValidationError.
// A missing profile file surfaces as a ProfileIOError.
void TestStarterTemplates::profile_file_errors_propagate() {
    TemplateFolder folder;
    folder.write_index(index_of({entry("x", "Bad", "bad.json")}));
    QVERIFY_THROWS_EXCEPTION(ProfileValidationError, load_starter_templates_from(folder.dir));
    QCOMPARE(error_of([&folder] { load_starter_templates_from(folder.dir); }),
             u"rules.empty_file must be an object."_s);

    folder.write_index(index_of({entry("x", "Gone", "gone.json")}));
    QVERIFY_THROWS_EXCEPTION(ProfileIOError, load_starter_templates_from(folder.dir));
}

// Text fields and list items are trimmed, unknown keys in both the entry and the index are
// ignored, and profile_path is stored in canonical form.
void TestStarterTemplates::entries_are_trimmed_and_extra_keys_ignored() {
    TemplateFolder folder;
    Json alpha = entry(" alpha ", " Alpha\t", "a.json");
    alpha["what_it_checks"] = {" one ", "two"};
    alpha["unknown"] = true;
    Json index = Json::object();
    index["version"] = 7;
    index["templates"] = Json::array({alpha});
    folder.write_index(QByteArray::fromStdString(index.dump()));
    const auto templates = load_starter_templates_from(folder.dir);
    QCOMPARE(templates.size(), std::size_t(1));
    QCOMPARE(templates[0].template_id, u"alpha"_s);
    QCOMPARE(templates[0].name, u"Alpha"_s);
    QCOMPARE(templates[0].what_it_checks, (QStringList{u"one"_s, u"two"_s}));
    QCOMPARE(templates[0].profile.profile_id, u"alpha"_s);
    QCOMPARE(templates[0].profile_path, QDir(folder.dir).canonicalPath() + u"/a.json"_s);
}

// Lookup by id is case-sensitive, and the index is read again on every call. After the index is
// rewritten, beta is found and alpha fails with a ProfileValidationError.
void TestStarterTemplates::find_is_exact_and_reloads() {
    TemplateFolder folder;
    folder.write_index(index_of({entry("alpha", "Alpha", "a.json")}));
    QCOMPARE(find_starter_template_in(folder.dir, u"alpha"_s).name, u"Alpha"_s);
    QCOMPARE(error_of([&folder] { find_starter_template_in(folder.dir, u"ALPHA"_s); }),
             u"Unknown starter template ID 'ALPHA'."_s);

    folder.write_index(index_of({entry("beta", "Beta", "b.json")}));
    QCOMPARE(find_starter_template_in(folder.dir, u"beta"_s).profile.profile_id, u"beta"_s);
    QVERIFY_THROWS_EXCEPTION(ProfileValidationError, find_starter_template_in(folder.dir, u"alpha"_s));
}

// Three copies of one template get alpha.json, alpha-2.json and alpha-3.json. Each copy keeps the
// profile id and rules and has both times cleared.
void TestStarterTemplates::copies_get_free_names_and_cleared_times() {
    TemplateFolder folder;
    folder.write_index(index_of({entry("alpha", "Alpha", "a.json")}));
    const QString library = folder.tree.path(u"library"_s);
    QDir().mkpath(library);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const QString path = create_profile_from_template_in(folder.dir, library, u"alpha"_s);
        names.append(QFileInfo(path).fileName());
        const PackageProfile copy = load_profile(path);
        QCOMPARE(copy.profile_id, u"alpha"_s);
        QCOMPARE(copy.created_utc, std::nullopt);
        QCOMPARE(copy.modified_utc, std::nullopt);
        QCOMPARE(copy.rules, find_starter_template_in(folder.dir, u"alpha"_s).profile.rules);
    }
    QCOMPARE(names, (QStringList{u"alpha.json"_s, u"alpha-2.json"_s, u"alpha-3.json"_s}));
    // The template itself is untouched.
    QCOMPARE(read_bytes(folder.tree.path(u"templates/a.json"_s)), profile_bytes(u"alpha"_s, u"Alpha"_s));
}

// With no base name, or only blanks, the profile id names the file. Otherwise safe_file_stem
// applies: '  My Profile (v2)  ' is trimmed, the inner space and ' (' become '-' and '--', and the
// trailing ')' is dropped. '«»' leaves nothing, so the fallback 'starter-profile' is used rather
// than the id.
void TestStarterTemplates::copy_names_come_from_base_name_or_profile_id_data() {
    QTest::addColumn<std::optional<QString>>("base_name");
    QTest::addColumn<QString>("file_name");
    QTest::newRow("no base name") << std::optional<QString>() << u"alpha.json"_s;
    QTest::newRow("blank base name") << std::optional<QString>(u"  "_s) << u"alpha.json"_s;
    QTest::newRow("words and a version")
        << std::optional<QString>(u"  My Profile (v2)  "_s) << u"My-Profile--v2.json"_s;
    QTest::newRow("nothing usable") << std::optional<QString>(u"«»"_s) << u"starter-profile.json"_s;
}

void TestStarterTemplates::copy_names_come_from_base_name_or_profile_id() {
    QFETCH(std::optional<QString>, base_name);
    QFETCH(QString, file_name);
    TemplateFolder folder;
    folder.write_index(index_of({entry("alpha", "Alpha", "a.json")}));
    const QString library = folder.tree.make_dir(u"library"_s);
    const QString path = create_profile_from_template_in(folder.dir, library, u"alpha"_s, base_name);
    QCOMPARE(path, QDir(library).filePath(file_name));
}

void TestStarterTemplates::copy_refused_when_no_name_is_free() {
    TemplateFolder folder;
    folder.write_index(index_of({entry("alpha", "Alpha", "a.json")}));
    const QString library = folder.tree.make_dir(u"library"_s);
    // alpha.json is taken by a folder and alpha-2 to alpha-9999 by files. With every candidate
    // name in use, free_json_file_name returns nullopt and the copy fails. A different stem is
    // still free.
    folder.tree.make_dir(u"library/alpha.json"_s); // a folder takes a name as well as a file
    for (int n = 2; n <= 9999; ++n) {
        QFile(QDir(library).filePath(u"alpha-%1.json"_s.arg(n))).open(QIODevice::WriteOnly);
    }
    QCOMPARE(free_json_file_name(library, u"alpha"_s), std::nullopt);
    QCOMPARE(error_of([&] { create_profile_from_template_in(folder.dir, library, u"alpha"_s); }),
             u"Unable to allocate a unique user profile filename for starter template copy."_s);
    QCOMPARE(free_json_file_name(library, u"other"_s), u"other.json"_s);
}

// USERPROFILE and LOCALAPPDATA are pointed into a temporary home, so the default library resolves
// to a Profiles folder under Documents there. 'First copy' becomes First-copy.json.
void TestStarterTemplates::copy_into_user_profile_library() {
    test::TempTree home;
    test::ScopedEnv env;
    env.set("USERPROFILE", home.root().toUtf8()).set("LOCALAPPDATA", home.path(u"local"_s).toUtf8());
    const std::vector<StarterProfileTemplate> templates = load_starter_templates();
    const QString path = create_user_profile_from_template(templates.front().template_id, u"First copy"_s);
    QCOMPARE(path, home.path(u"Documents/Selvane/Profiles/First-copy.json"_s));
    QCOMPARE(load_profile(path).profile_id, templates.front().profile.profile_id);
}

// Each blank becomes its own hyphen, while a run of other characters becomes a single hyphen,
// which turns 'Café Straße' into 'Caf--Stra-e'. Edge '.', '_' and '-' are trimmed. The result is
// cut to 96 characters after trimming and is not trimmed again, so '--', 95 a's and '-bc' end in
// '-'. An empty result falls back to the given stem.
void TestStarterTemplates::safe_file_stems_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stem");
    QTest::newRow("plain") << u"client-delivery"_s << u"client-delivery"_s;
    QTest::newRow("each blank a hyphen") << u"a  b\tc"_s << u"a--b-c"_s;
    QTest::newRow("runs of other characters") << u"a&*%b/\\c"_s << u"a-b-c"_s;
    QTest::newRow("non-ASCII letters") << u"Café Straße"_s << u"Caf--Stra-e"_s;
    QTest::newRow("edges trimmed") << u"._-x_y-._"_s << u"x_y"_s;
    QTest::newRow("cut at 96 characters") << QString(100, u'a') << QString(96, u'a');
    QTest::newRow("cut after trimming")
        << u"--"_s + QString(95, u'a') + u"-bc"_s << QString(95, u'a') + u"-"_s;
    QTest::newRow("nothing left") << u" (!) "_s << u"fallback"_s;
    QTest::newRow("empty") << QString() << u"fallback"_s;
}

void TestStarterTemplates::safe_file_stems() {
    QFETCH(QString, text);
    QFETCH(QString, stem);
    QCOMPARE(safe_file_stem(text, u"fallback"_s), stem);
}

QTEST_GUILESS_MAIN(TestStarterTemplates)
#include "test_starter_templates.moc"
