/*
 * Converts a ManifestComparisonResult to a JSON record and reads such a record back, checking it
 * strictly. On the write side, each public entry point first runs validate_comparison_result. Then
 * unchecked_dict builds the object with its keys in code-point order, and unchecked_bytes renders
 * it with write_ordered_json. On the read side, load_comparison reads at most
 * COMPARISON_MAX_JSON_BYTES and comparison_from_file_content requires valid UTF-8 text.
 * from_utf8_text parses under size and depth limits, and comparison_from_dict checks the root,
 * version, status, names, totals and each list before sorting and validating. Every content
 * problem leaves through fail as ComparisonValidationError, while read and write failures become
 * ComparisonIOError.
 */
#include "integrity/comparison_record.h"

#include "integrity/export_write.h"
#include "integrity/manifest_model.h"
#include "integrity/record_json.h"
#include "rules/path_helpers.h"

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

namespace rj = record_json;

// Serves both as the allow-list for unknown keys and as the required set for missing keys, so a
// record must hold exactly these eleven top-level fields.
const QStringList kTopLevelKeys = {u"added_files"_s,      u"comparison_version"_s, u"likely_renamed_files"_s,
                                   u"modified_files"_s,   u"new_package_name"_s,   u"new_total_files"_s,
                                   u"old_package_name"_s, u"old_total_files"_s,    u"removed_files"_s,
                                   u"status"_s,           u"unchanged_files"_s};
// Required keys in the order their absence is reported.
const QStringList kFileKeys = {u"relative_path"_s, u"size_bytes"_s, u"sha256"_s};
// A modified entry carries a single relative_path, which is checked once against the old values
// and once against the new values.
const QStringList kModifiedKeys = {u"relative_path"_s, u"old_size_bytes"_s, u"new_size_bytes"_s,
                                   u"old_sha256"_s, u"new_sha256"_s};
// A renamed entry carries a single size and digest shared by both paths, so only the path differs
// between its old and new checks.
const QStringList kRenamedKeys = {u"old_relative_path"_s, u"new_relative_path"_s, u"size_bytes"_s,
                                  u"sha256"_s};

// The reader's parse limit, load_comparison's too-large branch and save_comparison's write-time
// check all share this message, so each of them reports an oversized record the same way.
QString size_limit_message() {
    return u"Comparison JSON exceeds maximum supported size (%1 bytes)."_s.arg(COMPARISON_MAX_JSON_BYTES);
}

// Every validation failure in this file goes through this throw, so a caller never receives a
// partly built result.
[[noreturn]] void fail(const QString& message) {
    throw ComparisonValidationError(message);
}

// The check_compared_* helpers return a message only when the value fails; an empty optional means
// the value passed.
void fail_if(const std::optional<QString>& problem) {
    if (problem) {
        fail(*problem);
    }
}

// ---- writing ----

JsonValue file_object(const ComparedFile& file) {
    // Keys are inserted in code-point order, the same rule unchecked_dict follows for the root
    // object.
    JsonValue object = JsonValue::object();
    object["relative_path"] = to_json_string(file.relative_path);
    object["sha256"] = to_json_string(file.sha256);
    object["size_bytes"] = file.size_bytes;
    return object;
}

JsonValue file_array(const std::vector<ComparedFile>& files) {
    JsonValue array = JsonValue::array();
    for (const ComparedFile& file : files) {
        array.push_back(file_object(file));
    }
    return array;
}

// Performs no validation of its own; comparison_to_dict, comparison_to_json_text and
// save_comparison all validate before they call it.
JsonValue unchecked_dict(const ManifestComparisonResult& result) {
    JsonValue modified = JsonValue::array();
    for (const ModifiedComparisonFile& file : result.modified_files) {
        JsonValue object = JsonValue::object();
        object["new_sha256"] = to_json_string(file.new_sha256);
        object["new_size_bytes"] = file.new_size_bytes;
        object["old_sha256"] = to_json_string(file.old_sha256);
        object["old_size_bytes"] = file.old_size_bytes;
        object["relative_path"] = to_json_string(file.relative_path);
        modified.push_back(std::move(object));
    }
    JsonValue renamed = JsonValue::array();
    for (const LikelyRenamedFile& file : result.likely_renamed_files) {
        JsonValue object = JsonValue::object();
        object["new_relative_path"] = to_json_string(file.new_relative_path);
        object["old_relative_path"] = to_json_string(file.old_relative_path);
        object["sha256"] = to_json_string(file.sha256);
        object["size_bytes"] = file.size_bytes;
        renamed.push_back(std::move(object));
    }
    // Inserted in code-point order, which is the order the file format fixes.
    JsonValue root = JsonValue::object();
    root["added_files"] = file_array(result.added_files);
    root["comparison_version"] = result.comparison_version;
    root["likely_renamed_files"] = std::move(renamed);
    root["modified_files"] = std::move(modified);
    root["new_package_name"] = to_json_string(result.new_package_name);
    root["new_total_files"] = result.new_total_files;
    root["old_package_name"] = to_json_string(result.old_package_name);
    root["old_total_files"] = result.old_total_files;
    root["removed_files"] = file_array(result.removed_files);
    root["status"] = to_json_string(to_string(result.status));
    root["unchanged_files"] = file_array(result.unchanged_files);
    return root;
}

// Produces the bytes that save_comparison writes and that comparison_to_json_text returns as text,
// so both yield the same record.
QByteArray unchecked_bytes(const ManifestComparisonResult& result) {
    return write_ordered_json(unchecked_dict(result), false, true);
}

// ---- reading ----

// The checks of one object of a list: its kind, no unknown keys and every required key present.
void check_object_shape(const JsonValue& value, const QString& context, const QStringList& keys) {
    // The checks run in this order: kind, then unknown keys, then missing keys in the order of
    // `keys`. Only the first failure is reported; for example, a file object lacking both
    // size_bytes and sha256 reports size_bytes.
    if (!value.is_object()) {
        fail(context + u" must be an object."_s);
    }
    if (const QStringList unknown = rj::unknown_keys(value, keys); !unknown.isEmpty()) {
        fail(rj::unknown_fields_message(context, unknown));
    }
    for (const QString& key : keys) {
        if (!value.contains(to_json_string(key))) {
            fail(u"%1 missing required field '%2'."_s.arg(context, key));
        }
    }
}

// The file-value check on JSON values: kinds first, then content. The path comes back normalised.
struct FileValues {
    // The path as normalize_record_path returns it, after the written form has passed its checks.
    QString relative_path;
    qint64 size_bytes;
    QString sha256;
};

// Each check throws at the first failure, in this order: path kind and emptiness, path content,
// size kind, size range, digest kind, then digest content. `context` prefixes each message, for
// example "added_files[3]" or "modified_files[0].old".
FileValues read_file_values(const QString& context, const JsonValue& path, const JsonValue& size,
                            const JsonValue& sha256) {
    // The get_ref call runs only after is_string has succeeded, because the || short-circuits; an
    // empty path is refused before any conversion.
    if (!path.is_string() || path.get_ref<const std::string&>().empty()) {
        fail(context + u".relative_path must be a non-empty string."_s);
    }
    const QString written_path = rj::text_of(path);
    fail_if(check_compared_path(context, written_path));
    if (!size.is_number_integer()) {
        fail(context + u".size_bytes must be an integer >= 0."_s);
    }
    // The value is read as qint64 only after is_number_integer has accepted it.
    fail_if(check_compared_size(context, size.get<qint64>()));
    if (!sha256.is_string()) {
        fail(context + u".sha256 must be a lowercase 64-char hex digest."_s);
    }
    const QString digest = rj::text_of(sha256);
    fail_if(check_compared_sha256(context, digest));
    // The checks ran on the written path, but the normalised path is what the result stores; the
    // digest is kept exactly as written.
    return FileValues{normalize_record_path(written_path), size.get<qint64>(), digest};
}

// The root.at call cannot miss here, because comparison_from_dict has already refused records with
// any top-level key missing. The entry limit is checked before any element is read.
const JsonValue& array_field(const JsonValue& root, const QString& list) {
    const JsonValue& value = root.at(to_json_string(list));
    if (!value.is_array()) {
        fail(u"Field '%1' must be an array."_s.arg(list));
    }
    if (static_cast<qint64>(value.size()) > COMPARISON_MAX_LIST_ENTRIES) {
        fail(u"Field '%1' exceeds safe entry limit (%2)."_s.arg(
            list, QString::number(COMPARISON_MAX_LIST_ENTRIES)));
    }
    return value;
}

// For example, list "removed_files" with index 2 gives "removed_files[2]".
QString element_context(const QString& list, qsizetype index) {
    return u"%1[%2]"_s.arg(list, QString::number(index));
}

// Elements are checked one at a time in array order, so the first bad element stops the read, and
// its index appears in the message.
std::vector<ComparedFile> read_file_list(const JsonValue& root, const QString& list) {
    const JsonValue& array = array_field(root, list);
    std::vector<ComparedFile> files;
    files.reserve(array.size());
    qsizetype index = 0;
    for (const JsonValue& element : array) {
        const QString context = element_context(list, index++);
        check_object_shape(element, context, kFileKeys);
        FileValues values = read_file_values(context, element.at("relative_path"), element.at("size_bytes"),
                                             element.at("sha256"));
        files.push_back(
            ComparedFile{std::move(values.relative_path), values.size_bytes, std::move(values.sha256)});
    }
    return files;
}

std::vector<ModifiedComparisonFile> read_modified_list(const JsonValue& root, const QString& list) {
    const JsonValue& array = array_field(root, list);
    std::vector<ModifiedComparisonFile> files;
    files.reserve(array.size());
    qsizetype index = 0;
    for (const JsonValue& element : array) {
        const QString context = element_context(list, index++);
        check_object_shape(element, context, kModifiedKeys);
        // The shared path goes through both checks, so a bad path is reported with the ".old"
        // context first.
        const JsonValue& path = element.at("relative_path");
        const FileValues old_values = read_file_values(
            context + u".old"_s, path, element.at("old_size_bytes"), element.at("old_sha256"));
        const FileValues new_values = read_file_values(
            context + u".new"_s, path, element.at("new_size_bytes"), element.at("new_sha256"));
        // Size and digest must not both match; a difference in either one is enough. For example,
        // size 10 on both sides with differing digests is accepted.
        if (old_values.size_bytes == new_values.size_bytes && old_values.sha256 == new_values.sha256) {
            fail(context + u" must represent a changed file; old and new values are identical."_s);
        }
        // The old and new checks normalise the same written path, so taking it from old_values
        // loses nothing.
        files.push_back(ModifiedComparisonFile{old_values.relative_path, old_values.size_bytes,
                                               new_values.size_bytes, old_values.sha256, new_values.sha256});
    }
    return files;
}

std::vector<LikelyRenamedFile> read_renamed_list(const JsonValue& root, const QString& list) {
    const JsonValue& array = array_field(root, list);
    std::vector<LikelyRenamedFile> files;
    files.reserve(array.size());
    qsizetype index = 0;
    for (const JsonValue& element : array) {
        const QString context = element_context(list, index++);
        check_object_shape(element, context, kRenamedKeys);
        const JsonValue& size = element.at("size_bytes");
        const JsonValue& sha256 = element.at("sha256");
        // The shared size and digest are checked again in the second call; that call adds only the
        // check of new_relative_path.
        const FileValues old_values =
            read_file_values(context + u".old"_s, element.at("old_relative_path"), size, sha256);
        const FileValues new_values =
            read_file_values(context + u".new"_s, element.at("new_relative_path"), size, sha256);
        // Paths are compared by their identity key, not as text, so two spellings that map to the
        // same key are refused as a rename.
        if (manifest_path_identity_key(old_values.relative_path) ==
            manifest_path_identity_key(new_values.relative_path)) {
            fail(context + u" old/new paths must differ under current path identity policy."_s);
        }
        files.push_back(LikelyRenamedFile{old_values.relative_path, new_values.relative_path,
                                          old_values.size_bytes, old_values.sha256});
    }
    return files;
}

ManifestComparisonResult from_utf8_text(const QByteArray& utf8) {
    // Packs the byte and depth limits with their messages so that the parser can report either
    // limit itself.
    const rj::Limits limits{
        COMPARISON_MAX_JSON_BYTES, COMPARISON_MAX_JSON_DEPTH, size_limit_message(),
        u"Comparison JSON exceeds maximum nesting depth (%1)."_s.arg(COMPARISON_MAX_JSON_DEPTH)};
    auto parsed = rj::parse(utf8, limits);
    // The parser returns either an error message or a value; a message is rethrown as a validation
    // error.
    if (const QString* message = std::get_if<QString>(&parsed)) {
        fail(*message);
    }
    return comparison_from_dict(std::get<JsonValue>(parsed));
}

} // namespace

// An invalid result throws here and no JSON is built.
JsonValue comparison_to_dict(const ManifestComparisonResult& result) {
    validate_comparison_result(result);
    return unchecked_dict(result);
}

QString comparison_to_json_text(const ManifestComparisonResult& result) {
    validate_comparison_result(result);
    return QString::fromUtf8(unchecked_bytes(result));
}

ManifestComparisonResult comparison_from_dict(const JsonValue& value) {
    // The checks run in order: root kind, unknown keys, missing keys, version, status, names,
    // totals, then the lists. Only the first failure is reported.
    if (!value.is_object()) {
        fail(u"Comparison JSON root must be an object."_s);
    }
    if (const QStringList unknown = rj::unknown_keys(value, kTopLevelKeys); !unknown.isEmpty()) {
        fail(rj::unknown_fields_message(u"comparison"_s, unknown));
    }
    if (const QStringList missing = rj::missing_keys(value, kTopLevelKeys); !missing.isEmpty()) {
        fail(rj::missing_fields_message(missing));
    }
    const JsonValue& version = value.at("comparison_version");
    // The version must pass the integer kind check before it is compared, so a non-integer version
    // gets the kind message rather than the unsupported-version message.
    if (!version.is_number_integer()) {
        fail(u"Field 'comparison_version' must be an integer."_s);
    }
    if (version.get<qint64>() != COMPARISON_VERSION) {
        fail(u"Unsupported comparison_version %1; supported version is %2."_s.arg(
            rj::display_value(version), QString::number(COMPARISON_VERSION)));
    }
    const JsonValue& status_value = value.at("status");
    // A status that is not a string becomes nullopt, so it receives the same message as an
    // unrecognised string.
    const std::optional<ComparisonStatus> status =
        status_value.is_string() ? parse_comparison_status(rj::text_of(status_value)) : std::nullopt;
    if (!status) {
        fail(u"Field 'status' must be IDENTICAL or CHANGED."_s);
    }

    ManifestComparisonResult result;
    result.status = *status;
    // Each pair holds a key and a pointer to the result field it fills. A name that is blank after
    // trimming is refused, but the stored name keeps its surrounding whitespace.
    for (const auto& [key, target] : {std::pair{u"old_package_name"_s, &result.old_package_name},
                                      std::pair{u"new_package_name"_s, &result.new_package_name}}) {
        const JsonValue& name = value.at(to_json_string(key));
        if (!name.is_string() || rj::text_of(name).trimmed().isEmpty()) {
            fail(u"Field '%1' must be a non-blank string."_s.arg(key));
        }
        *target = rj::text_of(name);
    }
    for (const auto& [key, target] : {std::pair{u"old_total_files"_s, &result.old_total_files},
                                      std::pair{u"new_total_files"_s, &result.new_total_files}}) {
        const JsonValue& total = value.at(to_json_string(key));
        if (!rj::is_non_negative_integer(total)) {
            fail(u"Field '%1' must be an integer >= 0."_s.arg(key));
        }
        *target = total.get<qint64>();
    }
    // The lists are read in this fixed order, so an error in added_files is reported before any
    // error in a later list.
    result.added_files = read_file_list(value, u"added_files"_s);
    result.removed_files = read_file_list(value, u"removed_files"_s);
    result.unchanged_files = read_file_list(value, u"unchanged_files"_s);
    result.modified_files = read_modified_list(value, u"modified_files"_s);
    result.likely_renamed_files = read_renamed_list(value, u"likely_renamed_files"_s);

    // The lists are sorted before the final check, so the order of entries in the input does not
    // decide the order in the returned result.
    sort_comparison_lists(result);
    validate_comparison_result(result);
    return result;
}

ManifestComparisonResult comparison_from_json_text(const QString& text) {
    // The text is converted straight to UTF-8 and skips the UTF-8 normalisation that
    // comparison_from_file_content applies.
    return from_utf8_text(text.toUtf8());
}

ManifestComparisonResult comparison_from_file_content(const QByteArray& content, const QString& path) {
    // An empty optional means the bytes were not valid UTF-8; `path` appears only in the message.
    const std::optional<QByteArray> text = rj::normalized_utf8_text(content);
    if (!text) {
        fail(u"Comparison '%1' is not valid UTF-8 text."_s.arg(path));
    }
    return from_utf8_text(*text);
}

ManifestComparisonResult load_comparison(const QString& path) {
    // A read error becomes ComparisonIOError, whereas a file over the limit is treated as invalid
    // content and raises ComparisonValidationError.
    const rj::FileBytes file = rj::read_file_bytes(path, COMPARISON_MAX_JSON_BYTES);
    if (!file.error.isEmpty()) {
        throw ComparisonIOError(u"Unable to read comparison '%1': %2"_s.arg(path, file.error));
    }
    if (file.too_large) {
        fail(size_limit_message());
    }
    return comparison_from_file_content(file.bytes, path);
}

void save_comparison(const ManifestComparisonResult& result, const QString& destination, bool overwrite,
                     const std::vector<QString>& protected_roots) {
    // Validates before any export step runs, so write_export never receives an invalid result.
    validate_comparison_result(result);
    ExportRequest request;
    request.destination = destination;
    request.overwrite = overwrite;
    request.protected_paths = protected_roots;
    request.variant = export_write_variant(Exporter::ComparisonRecord);
    request.messages = export_messages(Exporter::ComparisonRecord);
    try {
        // A fail thrown inside this callback is a ComparisonValidationError, not an
        // ExportWriteError, so it passes through the catch below unchanged.
        write_export(request, [&result] {
            QByteArray bytes = unchecked_bytes(result);
            // A record the reader would refuse is never written.
            if (bytes.size() > COMPARISON_MAX_JSON_BYTES) {
                fail(size_limit_message());
            }
            return bytes;
        });
    } catch (const ExportWriteError& error) {
        throw ComparisonIOError(error.message());
    }
}

} // namespace norvale
