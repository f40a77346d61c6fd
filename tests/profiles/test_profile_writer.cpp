/*
 * Pins the exact text that profile_to_json_text writes and checks that save_profile, load_profile,
 * profile_from_json_text and the dict conversion read it back to an equal profile. full_profile
 * sets many rule kinds with non-default values, and kFullProfileText is its expected output byte
 * for byte. Smaller tests build a profile with a few rules and search the output for one block of
 * it. The last four tests work on disk: a byte order mark is dropped, a longer old file is fully
 * replaced, a directory named like a fixed temporary file survives, and a write failing under a
 * file-size limit in a forked child keeps the old file and leaves no temporary.
 */
#include "fixtures/temp_tree.h"
#include "profiles/profile_format.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Declared before the JSON fixtures: moc mis-parses their raw string literals.
class TestProfileWriter : public QObject {
    Q_OBJECT

private slots:
    void writes_exact_bytes();
    void writes_remaining_rule_shapes();
    void writes_portable_names();
    void writes_content_types();
    void escapes_control_characters_only();
    void round_trip_is_stable();
    void saved_copy_drops_byte_order_mark();
    void save_replaces_existing_file();
    void files_beside_the_profile_are_left_alone();
    void failed_write_keeps_old_file_and_leaves_no_temp();
};

using namespace norvale;

namespace {

PackageProfile full_profile() {
    PackageProfile profile;
    profile.profile_id = u"delivery-1"_s;
    // The name holds a quote, a tab, a backslash and a non-ASCII letter to exercise escaping.
    profile.name = u"Delivery \"Q1\" für\tTab\\"_s;
    profile.created_utc = u"2024-01-02T03:04:05Z"_s;
    profile.rules.required_files = RequiredPathsProfileRule{true, {u"docs\\readme.txt"_s}, false};
    // An enabled rule with an empty list is still written, as "extensions": [].
    profile.rules.allowed_extensions = ExtensionsProfileRule{true, {}, false};
    // A disabled rule is written with its values too.
    profile.rules.max_file_size = FileSizeProfileRule{false, 5};
    FilenameValidationProfileRule filename;
    filename.required_prefix = u"IMG_"_s;
    filename.prohibited_characters = {u"#"_s, u"\u0001"_s};
    filename.name_pattern_regex = u"^[a-z]+\\.pdf$"_s;
    filename.case_sensitive = true;
    profile.rules.filename_validation = filename;
    SequenceValidationProfileRule sequence;
    sequence.prefix = u"frame_"_s;
    sequence.suffix = u".png"_s;
    sequence.start = 1;
    sequence.end = 120;
    sequence.zero_padding_width = 3;
    profile.rules.sequence_validation = sequence;
    // The default duplicate rule writes enabled true with chunk_size 1048576.
    profile.rules.duplicate_content = DuplicateContentProfileRule{};
    return profile;
}

// The exact text of full_profile(): sorted keys, two-space indentation, escapes only where JSON needs them.
const char* const kFullProfileText = R"({
  "created_utc": "2024-01-02T03:04:05Z",
  "description": null,
  "modified_utc": null,
  "name": "Delivery \"Q1\" für\tTab\\",
  "profile_id": "delivery-1",
  "rules": {
    "allowed_extensions": {
      "case_sensitive": false,
      "enabled": true,
      "extensions": []
    },
    "duplicate_content": {
      "chunk_size": 1048576,
      "enabled": true
    },
    "filename_validation": {
      "case_sensitive": true,
      "enabled": true,
      "max_filename_length": null,
      "name_pattern_regex": "^[a-z]+\\.pdf$",
      "prohibited_characters": [
        "#",
        "\u0001"
      ],
      "require_version": false,
      "required_date_format": null,
      "required_prefix": "IMG_",
      "required_suffix_before_extension": null,
      "version_min_digits": 1,
      "version_prefix": null,
      "version_regex": null
    },
    "max_file_size": {
      "enabled": false,
      "size_bytes": 5
    },
    "required_files": {
      "case_sensitive": false,
      "enabled": true,
      "paths": [
        "docs\\readme.txt"
      ]
    },
    "sequence_validation": {
      "case_sensitive": false,
      "enabled": true,
      "end": 120,
      "prefix": "frame_",
      "scope_relative_dir": null,
      "start": 1,
      "suffix": ".png",
      "zero_padding_width": 3
    }
  },
  "schema_version": 1
}
)";

// An unopenable or missing file reads as empty bytes, which never equals the expected text.
QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestProfileWriter::writes_exact_bytes() {
    QCOMPARE(profile_to_json_text(full_profile()).toUtf8(), QByteArray(kFullProfileText));

    // An unset optional field is written as null, a profile with no rules as "rules": {}, and the
    // text ends with a newline after the closing brace.
    PackageProfile minimal;
    minimal.profile_id = u"p"_s;
    minimal.name = u"n"_s;
    minimal.description = u"d"_s;
    QCOMPARE(profile_to_json_text(minimal).toUtf8(), QByteArray(R"({
  "created_utc": null,
  "description": "d",
  "modified_utc": null,
  "name": "n",
  "profile_id": "p",
  "rules": {},
  "schema_version": 1
}
)"));
}

void TestProfileWriter::writes_remaining_rule_shapes() {
    PackageProfile profile;
    profile.profile_id = u"p"_s;
    profile.name = u"n"_s;
    profile.rules.required_folders = RequiredPathsProfileRule{false, {u"a"_s, u"b"_s}, true};
    profile.rules.min_total_file_count = CountProfileRule{true, 0};
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold, so any detour through
    // floating point would change it.
    profile.rules.max_total_file_count = CountProfileRule{true, 9007199254740993};
    profile.rules.forbidden_extensions = ExtensionsProfileRule{true, {u".EXE"_s}, true};
    profile.rules.required_extensions = ExtensionsProfileRule{true, {u".pdf"_s}, false};
    profile.rules.min_file_size = FileSizeProfileRule{true, 1};
    profile.rules.empty_file = EmptyFileProfileRule{false};
    const QString text = profile_to_json_text(profile);
    // Rule blocks appear in key order, and this run ends the rules object, so nothing is written
    // after required_folders.
    QVERIFY(text.contains(uR"(    "empty_file": {
      "enabled": false
    },
    "forbidden_extensions": {
      "case_sensitive": true,
      "enabled": true,
      "extensions": [
        ".EXE"
      ]
    },
    "max_total_file_count": {
      "enabled": true,
      "value": 9007199254740993
    },
    "min_file_size": {
      "enabled": true,
      "size_bytes": 1
    },
    "min_total_file_count": {
      "enabled": true,
      "value": 0
    },
    "required_extensions": {
      "case_sensitive": false,
      "enabled": true,
      "extensions": [
        ".pdf"
      ]
    },
    "required_folders": {
      "case_sensitive": true,
      "enabled": false,
      "paths": [
        "a",
        "b"
      ]
    }
  },)"_s));
    // Large integers survive exactly (no detour through floating point).
    QCOMPARE(profile_from_json_text(text), profile);
}

// Written whole, with "all" for every target, and read back to the same settings; "enabled" alone
// reads as every target with the defaults.
void TestProfileWriter::writes_portable_names() {
    PackageProfile profile;
    profile.profile_id = u"p"_s;
    profile.name = u"n"_s;
    // The default rule writes enabled true, max_path_length 260, require_nfc false and targets
    // "all".
    profile.rules.portable_names = PortableNamesProfileRule{};
    QString text = profile_to_json_text(profile);
    QVERIFY2(text.contains(uR"(    "portable_names": {
      "enabled": true,
      "max_path_length": 260,
      "require_nfc": false,
      "targets": "all"
    })"_s),
             qPrintable(text));
    QCOMPARE(profile_from_json_text(text), profile);
    // replace edits text in place. Dropping the two keys must read back the same defaults.
    QCOMPARE(profile_from_json_text(text.replace(uR"("max_path_length": 260,
      "require_nfc": false,
      "targets": "all")"_s,
                                                 uR"("targets": "all")"_s)),
             profile);

    // An explicit target list is written as an array in the given order instead of "all".
    profile.rules.portable_names->targets = {u"windows"_s, u"removable_media"_s};
    profile.rules.portable_names->require_nfc = true;
    profile.rules.portable_names->max_path_length = 200;
    text = profile_to_json_text(profile);
    QVERIFY2(text.contains(u"\"targets\": [\n        \"windows\",\n        \"removable_media\"\n      ]"_s),
             qPrintable(text));
    QCOMPARE(profile_from_json_text(text), profile);
}

// Written whole with the profile's own entries only (the built-in table is the program's, not the
// profile's); "enabled" alone reads as the built-in table; extensions and media types are read in
// their normal form.
void TestProfileWriter::writes_content_types() {
    PackageProfile profile;
    profile.profile_id = u"p"_s;
    profile.name = u"n"_s;
    // The default rule writes builtin_types true, flag_executables false and an empty types map.
    profile.rules.content_type = ContentTypeProfileRule{};
    QString text = profile_to_json_text(profile);
    QVERIFY2(text.contains(uR"(    "content_type": {
      "builtin_types": true,
      "enabled": true,
      "flag_executables": false,
      "types": {}
    })"_s),
             qPrintable(text));
    QCOMPARE(profile_from_json_text(text), profile);
    // replace also changes text itself, so enabled_only and text hold the same string here.
    const QString enabled_only = text.replace(uR"("builtin_types": true,
      "enabled": true,
      "flag_executables": false,
      "types": {})"_s,
                                              uR"("enabled": true)"_s);
    QCOMPARE(profile_from_json_text(enabled_only), profile);

    profile.rules.content_type->types = {{u".dng"_s, {u"image/x-adobe-dng"_s, u"image/tiff"_s}},
                                         {u".img"_s, {u"image/*"_s}}};
    profile.rules.content_type->builtin_types = false;
    profile.rules.content_type->flag_executables = true;
    text = profile_to_json_text(profile);
    // Not a raw string: moc takes the "/*" inside one for the start of a comment.
    QVERIFY2(text.contains(u"\"types\": {\n        \".dng\": [\n          \"image/x-adobe-dng\",\n"
                           u"          \"image/tiff\"\n        ],\n        \".img\": [\n          "
                           u"\"image/*\"\n        ]\n      }"_s),
             qPrintable(text));
    QCOMPARE(profile_from_json_text(text), profile);
    // Edits the written text so that "DNG" must read back as ".dng" and "Image/TIFF" as
    // "image/tiff" for the profiles to stay equal.
    QCOMPARE(profile_from_json_text(
                 text.replace(u"\".dng\""_s, u"\"DNG\""_s).replace(u"image/tiff"_s, u"Image/TIFF"_s)),
             profile);
}

void TestProfileWriter::escapes_control_characters_only() {
    PackageProfile profile;
    profile.profile_id = u"p"_s;
    // Mixes control characters with DEL, an accented letter, an emoji and U+2028, which are all
    // outside the escaped range.
    profile.name = u"\b\f\n\r\u001f\u007f é 😀 \u2028"_s;
    const QByteArray text = profile_to_json_text(profile).toUtf8();
    QVERIFY2(text.contains(QByteArray(R"("name": "\b\f\n\r\u001f)") +
                           "\x7f \xC3\xA9 \xF0\x9F\x98\x80 \xE2\x80\xA8\""),
             text.constData());
}

void TestProfileWriter::round_trip_is_stable() {
    test::TempTree tree;
    const QString first = tree.path(u"first.json"_s);
    const QString second = tree.path(u"second.json"_s);
    const PackageProfile original = full_profile();
    save_profile(original, first);
    const PackageProfile loaded = load_profile(first);
    // Loading the saved file must give back every field, including the rules left at their
    // defaults.
    QCOMPARE(loaded, original);
    save_profile(loaded, second);
    // Saving a loaded copy reproduces the first file exactly, so the text is stable after one
    // round trip.
    QCOMPARE(read_bytes(second), read_bytes(first));
    QCOMPARE(read_bytes(first), QByteArray(kFullProfileText));
    // The dict form must round-trip as well as the text form.
    QCOMPARE(profile_from_dict(profile_to_dict(original)), original);
}

void TestProfileWriter::saved_copy_drops_byte_order_mark() {
    test::TempTree tree;
    // The three leading bytes are the UTF-8 byte order mark.
    const QString source = tree.write_file(u"bom.json"_s, "\xEF\xBB\xBF" + QByteArray(kFullProfileText));
    const QString copy = tree.path(u"copy.json"_s);
    save_profile(load_profile(source), copy);
    // The re-saved copy starts with '{' and carries no byte order mark.
    QCOMPARE(read_bytes(copy), QByteArray(kFullProfileText));
}

void TestProfileWriter::save_replaces_existing_file() {
    test::TempTree tree;
    // The old contents exceed 4096 bytes, far longer than the new text, so a save that failed to
    // truncate would leave a tail behind.
    const QString path = tree.write_file(u"p.json"_s, "old contents that are longer than the new ones " +
                                                          QByteArray(4096, 'x'));
    save_profile(full_profile(), path);
    QCOMPARE(read_bytes(path), QByteArray(kFullProfileText));
    // Hidden entries are listed too, so a leftover dot-named temporary would also make this fail.
    QCOMPARE(QDir(tree.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"p.json"_s});
}

void TestProfileWriter::files_beside_the_profile_are_left_alone() {
    test::TempTree tree;
    const QString path = tree.write_file(u"p.json"_s, "previous");
    // p.json.tmp is a directory, so save must write through some other temporary name and must not
    // remove it.
    tree.write_file(u"p.json.tmp/blocker"_s, "the user's own"); // a name a fixed temporary file would take
    save_profile(full_profile(), path);
    QCOMPARE(read_bytes(path), QByteArray(kFullProfileText));
    QCOMPARE(tree.read_file(u"p.json.tmp/blocker"_s), QByteArray("the user's own"));
}

void TestProfileWriter::failed_write_keeps_old_file_and_leaves_no_temp() {
    test::TempTree tree;
    const QString path = tree.write_file(u"p.json"_s, "previous");
    // A file-size limit makes the write of the temporary file fail, even for root. The child reports
    // through its exit code: 0 for the expected error, 1 for success, 2 for anything else.
    const pid_t child = fork();
    // fork returns -1 on failure, and no child exists then.
    QVERIFY(child >= 0);
    if (child == 0) {
        // With SIGXFSZ ignored, writing past the limit fails with an error instead of killing the
        // child, so save_profile can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // Both soft and hard limits are 16 bytes, far below the length of kFullProfileText.
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Stays 2 if an exception of another type escapes save_profile.
        int code = 2;
        try {
            save_profile(full_profile(), path);
            code = 1;
        } catch (const ProfileIOError& error) {
            code = error.message().startsWith(u"Unable to save profile '"_s + path + u"': "_s) ? 0 : 2;
        } catch (...) {
        }
        // _exit ends the child at once, without running exit handlers or the test framework's
        // shutdown in the copied process.
        _exit(code);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // WIFEXITED is false if the child was killed by a signal instead of calling _exit.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // The failed save must leave the previous contents in place.
    QCOMPARE(read_bytes(path), QByteArray("previous"));
    // The failure must also clean up any target + ".tmp" file.
    QVERIFY(!QFileInfo::exists(path + u".tmp"_s));
}

// The test class is declared in this .cpp, so the generated .moc must be included here.
QTEST_GUILESS_MAIN(TestProfileWriter)
#include "test_profile_writer.moc"
