/*
 * Turns a Sha256Manifest into the saved record's JSON, reads such JSON back under strict checks,
 * and saves a record through the export procedure. Reading goes through from_utf8_text:
 * PlainRecordReader first tries the writer's exact layout straight from the parser's events.
 * Anything it turns down is parsed again by rj::parse and manifest_from_dict, which word every
 * problem as a ManifestValidationError. Both readers hand back entries sorted by case-folded path.
 * Saving runs validate_manifest and the reader's entry and byte limits, so a record too big to
 * read back is refused, and export errors come out as ManifestIOError.
 */
#include "integrity/manifest_format.h"

#include "integrity/export_write.h"
#include "integrity/record_json.h"
#include "rules/path_helpers.h"
#include "support/text.h"

#include <limits>
#include <string_view>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

namespace rj = record_json;

// The five root keys every record must have. not_recorded is added only for the unknown-key test,
// so it stays optional.
const QStringList kTopLevelKeys = {u"files"_s, u"hash_algorithm"_s, u"manifest_version"_s, u"package_name"_s,
                                   u"total_files"_s};
// Present only in a record that does not cover the whole folder.
const QString kGapsKey = u"not_recorded"_s;
const QStringList kGapKeys = {u"reason"_s, u"relative_path"_s};
// Also the order in which missing keys of a file object are reported.
const QStringList kEntryKeys = {u"relative_path"_s, u"size_bytes"_s, u"sha256"_s};

// Used by the parser limits, load_manifest and save_manifest, so an oversized record gets the same
// message wherever it is caught.
QString size_limit_message() {
    return u"Saved record JSON exceeds maximum supported size (%1 bytes)."_s.arg(MANIFEST_MAX_JSON_BYTES);
}

[[noreturn]] void fail(const QString& message) {
    throw ManifestValidationError(message);
}

// Skips validate_manifest; callers that need the check run it first. Entries are written in the
// order they are held, while the reader sorts them. not_recorded is left out when it is empty, so
// a record without gaps has exactly the five keys PlainRecordReader accepts.
JsonValue unchecked_dict(const Sha256Manifest& manifest) {
    JsonValue files = JsonValue::array();
    files.get_ref<JsonValue::array_t&>().reserve(manifest.files.size());
    for (const ManifestEntry& entry : manifest.files) {
        JsonValue object = JsonValue::object();
        object["relative_path"] = to_json_string(entry.relative_path);
        object["sha256"] = to_json_string(entry.sha256);
        object["size_bytes"] = entry.size_bytes;
        files.push_back(std::move(object));
    }
    // Inserted in code-point order, which is the order the file format fixes.
    JsonValue root = JsonValue::object();
    root["files"] = std::move(files);
    root["hash_algorithm"] = to_json_string(manifest.hash_algorithm);
    root["manifest_version"] = manifest.manifest_version;
    if (!manifest.not_recorded.empty()) {
        JsonValue gaps = JsonValue::array();
        for (const RecordGap& gap : manifest.not_recorded) {
            JsonValue object = JsonValue::object();
            object["reason"] = to_json_string(gap.reason);
            object["relative_path"] = to_json_string(gap.relative_path);
            gaps.push_back(std::move(object));
        }
        root["not_recorded"] = std::move(gaps);
    }
    root["package_name"] = to_json_string(manifest.package_name);
    root["total_files"] = manifest.total_files;
    return root;
}

QByteArray unchecked_bytes(const Sha256Manifest& manifest) {
    return write_ordered_json(unchecked_dict(manifest), false, true);
}

// Checks run in a fixed order: object, unknown keys, missing keys in kGapKeys order, path, then
// reason. The first failure found is the one reported. Gap paths must only be non-empty strings:
// here they are neither normalised nor checked for repeats.
RecordGap read_gap(const JsonValue& value, qsizetype index) {
    const QString context = u"not_recorded[%1]"_s.arg(index);
    if (!value.is_object()) {
        fail(context + u" must be an object."_s);
    }
    if (const QStringList unknown = rj::unknown_keys(value, kGapKeys); !unknown.isEmpty()) {
        fail(rj::unknown_fields_message(context, unknown));
    }
    for (const QString& key : kGapKeys) {
        if (!value.contains(to_json_string(key))) {
            fail(u"%1 missing required field '%2'."_s.arg(context, key));
        }
    }
    const JsonValue& path = value.at("relative_path");
    if (!path.is_string() || path.get_ref<const std::string&>().empty()) {
        fail(context + u".relative_path must be a non-empty string."_s);
    }
    const JsonValue& reason = value.at("reason");
    if (!reason.is_string() || !record_gap_reasons().contains(rj::text_of(reason))) {
        fail(u"%1.reason must be one of: %2."_s.arg(context, record_gap_reasons().join(u", "_s)));
    }
    return RecordGap{rj::text_of(path), rj::text_of(reason)};
}

// `keys` is shared by all entries of one record and collects the identity keys of normalised
// paths, so two spellings with the same key clash; the message quotes the later path as it was
// written. Missing keys are looked for in kEntryKeys order, so an entry lacking both size_bytes
// and sha256 is reported as missing size_bytes.
ManifestEntry read_entry(const JsonValue& value, qsizetype index, std::unordered_set<QString>& keys) {
    const QString context = u"files[%1]"_s.arg(index);
    if (!value.is_object()) {
        fail(context + u" must be an object."_s);
    }
    if (const QStringList unknown = rj::unknown_keys(value, kEntryKeys); !unknown.isEmpty()) {
        fail(rj::unknown_fields_message(context, unknown));
    }
    for (const QString& key : kEntryKeys) {
        if (!value.contains(to_json_string(key))) {
            fail(u"%1 missing required field '%2'."_s.arg(context, key));
        }
    }
    const JsonValue& path_value = value.at("relative_path");
    if (!path_value.is_string() || path_value.get_ref<const std::string&>().empty()) {
        fail(context + u".relative_path must be a non-empty string."_s);
    }
    const QString written_path = rj::text_of(path_value);
    // A plain path passes both tests and is its own normal form.
    const bool plain = is_plain_relative_path(written_path);
    if (!plain && has_outer_whitespace(written_path)) {
        fail(u"%1.relative_path '%2' must not contain leading or trailing whitespace."_s.arg(context,
                                                                                             written_path));
    }
    // A path that fails validation is never normalised, so normalize_record_path only sees paths
    // that passed.
    if (const auto reason = plain ? std::nullopt : validate_record_path(written_path)) {
        fail(u"%1.relative_path is invalid: %2"_s.arg(context, *reason));
    }
    const QString path = plain ? written_path : normalize_record_path(written_path);
    if (!keys.insert(manifest_path_identity_key(path)).second) {
        fail(u"Duplicate saved record relative_path '%1' is not allowed."_s.arg(written_path));
    }
    const JsonValue& size_value = value.at("size_bytes");
    if (!rj::is_non_negative_integer(size_value)) {
        fail(context + u".size_bytes must be an integer >= 0."_s);
    }
    const JsonValue& digest_value = value.at("sha256");
    if (!digest_value.is_string() || !is_lowercase_sha256_hex(rj::text_of(digest_value))) {
        fail(context + u".sha256 must be a lowercase 64-char hex digest."_s);
    }
    return ManifestEntry{path, size_value.get<qint64>(), rj::text_of(digest_value)};
}

// Reads a record that is exactly in the form the writer produces (the five fields, each file an
// object of its three fields, plain paths, valid digests, in order) straight from the parser's
// events, without building the document. Anything else, valid or not, gives up: the full reader then
// takes over and words whatever is wrong, so this never decides a message.
class PlainRecordReader final : public nlohmann::json_sax<JsonValue> {
public:
    // Any kind of value the writer never produces gives up at once: null, booleans, negative
    // integers (which nlohmann reports through number_integer), floats and binary.
    bool null() override { return false; }
    bool boolean(bool) override { return false; }
    bool number_integer(number_integer_t) override { return false; }
    bool number_unsigned(number_unsigned_t value) override {
        // Numbers beyond qint64 give up before the cast below can wrap; the full reader then
        // reports the field.
        if (value > static_cast<number_unsigned_t>(std::numeric_limits<qint64>::max())) {
            return false;
        }
        const auto number = static_cast<qint64>(value);
        switch (m_field) {
        case Field::ManifestVersion:
            // A different version gives up rather than failing, so the unsupported-version message
            // comes from manifest_from_dict.
            return number == MANIFEST_VERSION && take_root_value();
        case Field::TotalFiles:
            // Taken as written; whether it matches the entry count is tested in read_plain_record
            // after parsing.
            m_manifest.total_files = number;
            return take_root_value();
        case Field::SizeBytes:
            m_entry.size_bytes = number;
            return take_entry_value();
        default:
            return false;
        }
    }
    bool number_float(number_float_t, const string_t&) override { return false; }
    bool string(string_t& value) override {
        switch (m_field) {
        case Field::HashAlgorithm:
            // Only this exact text passes; any other algorithm name goes to the full reader.
            return value == "SHA-256" && take_root_value();
        case Field::PackageName:
            m_manifest.package_name = from_json_string(value);
            return take_root_value();
        case Field::RelativePath:
            // Path and digest are stored as written; their form is not tested during parsing but
            // in read_plain_record afterwards.
            m_entry.relative_path = from_json_string(value);
            return take_entry_value();
        case Field::Sha256:
            m_entry.sha256 = from_json_string(value);
            return take_entry_value();
        default:
            return false;
        }
    }
    bool binary(binary_t&) override { return false; }
    // Only two kinds of object are accepted: the root, from Start, and a file object inside the
    // files array, which starts a fresh entry with no fields seen. An object anywhere else, such
    // as the value of a root key, gives up.
    bool start_object(std::size_t) override {
        if (m_level == Level::Start) {
            m_level = Level::Root;
            return true;
        }
        if (m_level == Level::Files) {
            m_level = Level::Entry;
            m_entry = ManifestEntry{};
            m_entry_fields = 0;
            return true;
        }
        return false;
    }
    bool key(string_t& name) override {
        // not_recorded is not listed, so a record with gaps always goes to the full reader, as
        // does any unknown key.
        static const std::pair<std::string_view, Field> kFields[] = {
            {"files", Field::Files},
            {"hash_algorithm", Field::HashAlgorithm},
            {"manifest_version", Field::ManifestVersion},
            {"package_name", Field::PackageName},
            {"total_files", Field::TotalFiles},
            {"relative_path", Field::RelativePath},
            {"sha256", Field::Sha256},
            {"size_bytes", Field::SizeBytes},
        };
        for (const auto& [text, field] : kFields) {
            if (name == text) {
                const bool at_root = static_cast<int>(field) < static_cast<int>(Field::RelativePath);
                const unsigned bit = 1u << static_cast<unsigned>(field);
                unsigned& seen = at_root ? m_root_fields : m_entry_fields;
                // A key at the wrong level (an entry key at the root, or the other way round) or
                // seen twice in the same object gives up.
                if ((at_root && m_level != Level::Root) || (!at_root && m_level != Level::Entry) ||
                    (seen & bit)) {
                    return false;
                }
                seen |= bit;
                m_field = field;
                return true;
            }
        }
        return false;
    }
    bool end_object() override {
        if (m_level == Level::Entry) {
            // All three entry fields must have been given before the entry is moved into the
            // record.
            if (m_entry_fields != kAllEntryFields) {
                return false;
            }
            m_manifest.files.push_back(std::move(m_entry));
            m_level = Level::Files;
            return true;
        }
        // The root closes only once all five fields were seen; Done is what complete() tests.
        if (m_level == Level::Root && m_root_fields == kAllRootFields) {
            m_level = Level::Done;
            return true;
        }
        return false;
    }
    // An array is allowed only as the value of files, so a nested or misplaced array gives up.
    bool start_array(std::size_t) override {
        if (m_level != Level::Root || m_field != Field::Files) {
            return false;
        }
        m_level = Level::Files;
        return true;
    }
    bool end_array() override {
        if (m_level != Level::Files) {
            return false;
        }
        m_level = Level::Root;
        m_field = Field::None;
        return true;
    }
    // Syntax errors give up quietly; the full reader's rj::parse words them.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    bool complete() const { return m_level == Level::Done; }
    Sha256Manifest take() { return std::move(m_manifest); }

private:
    enum class Level { Start, Root, Files, Entry, Done };
    enum class Field {
        Files,
        HashAlgorithm,
        ManifestVersion,
        PackageName,
        TotalFiles,
        RelativePath,
        Sha256,
        SizeBytes,
        None,
    };
    // Bit i stands for the Field with enum value i. Files to TotalFiles are 0 to 4, giving 0x01 to
    // 0x10 and together 0x1f. RelativePath to SizeBytes are 5 to 7, giving 0x20 to 0x80 and
    // together 0xe0.
    static constexpr unsigned kAllRootFields = 0x1f;
    static constexpr unsigned kAllEntryFields = 0xe0;

    bool take_root_value() {
        m_field = Field::None;
        return m_level == Level::Root;
    }
    bool take_entry_value() {
        m_field = Field::None;
        return m_level == Level::Entry;
    }

    Level m_level = Level::Start;
    Field m_field = Field::None;
    unsigned m_root_fields = 0;
    unsigned m_entry_fields = 0;
    ManifestEntry m_entry;
    Sha256Manifest m_manifest;
};

// The record when it is plain (see PlainRecordReader) and passes every check of the full reader;
// absent otherwise.
std::optional<Sha256Manifest> read_plain_record(const QByteArray& utf8) {
    // Oversized text and text with a leading byte-order mark give up, so that the full reader
    // applies its size message and its handling of the mark.
    if (utf8.size() > MANIFEST_MAX_JSON_BYTES || utf8.startsWith("\xEF\xBB\xBF")) {
        return std::nullopt;
    }
    PlainRecordReader reader;
    const std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    // sax_parse stops as soon as a handler returns false. complete() also requires that the root
    // object was closed with all its fields.
    if (!JsonValue::sax_parse(text.begin(), text.end(), &reader) || !reader.complete()) {
        return std::nullopt;
    }
    Sha256Manifest manifest = reader.take();
    // These are the full reader's package-name and entry-limit rules, plus the rule that
    // total_files equals the entry count. A record failing any of them is left to the full reader
    // to word.
    if (manifest.package_name.trimmed().isEmpty() ||
        static_cast<qint64>(manifest.files.size()) > MANIFEST_MAX_FILE_ENTRIES ||
        manifest.total_files != static_cast<qint64>(manifest.files.size())) {
        return std::nullopt;
    }
    // The writer saves the entries in record order, so the sort is nearly always skipped.
    if (!is_sorted_by_folded_text(manifest.files, &ManifestEntry::relative_path)) {
        stable_sort_by_folded_text(manifest.files, &ManifestEntry::relative_path);
    }
    // Also turns down repeated paths, which the full reader names.
    if (!has_plain_ordered_entries(manifest)) {
        return std::nullopt;
    }
    return manifest;
}

Sha256Manifest from_utf8_text(const QByteArray& utf8) {
    // A record the fast path turns down is parsed again from the start by the full reader below.
    if (std::optional<Sha256Manifest> plain = read_plain_record(utf8)) {
        return std::move(*plain);
    }
    // Size and depth limits with their messages for rj::parse, which returns either the parsed
    // value or the message of the first failure.
    const rj::Limits limits{
        MANIFEST_MAX_JSON_BYTES, MANIFEST_MAX_JSON_DEPTH, size_limit_message(),
        u"Saved record JSON exceeds maximum nesting depth (%1)."_s.arg(MANIFEST_MAX_JSON_DEPTH)};
    auto parsed = rj::parse(utf8, limits);
    if (const QString* message = std::get_if<QString>(&parsed)) {
        fail(*message);
    }
    return manifest_from_dict(std::get<JsonValue>(parsed));
}

} // namespace

// For working out sizes: it skips validate_manifest, so it also accepts records that saving would
// refuse.
QByteArray manifest_json_bytes_unchecked(const Sha256Manifest& manifest) {
    return unchecked_bytes(manifest);
}

JsonValue manifest_to_dict(const Sha256Manifest& manifest) {
    validate_manifest(manifest);
    return unchecked_dict(manifest);
}

QString manifest_to_json_text(const Sha256Manifest& manifest) {
    validate_manifest(manifest);
    return QString::fromUtf8(unchecked_bytes(manifest));
}

// Checks run in a fixed order, and the first problem found is the one reported: root shape,
// unknown keys, missing keys, version, algorithm, package name, total_files, the files array and
// its limit, each entry, the gaps, and last validate_manifest on the assembled and sorted record.
Sha256Manifest manifest_from_dict(const JsonValue& value) {
    if (!value.is_object()) {
        fail(u"Saved record JSON root must be an object."_s);
    }
    if (const QStringList unknown = rj::unknown_keys(value, kTopLevelKeys + QStringList{kGapsKey});
        !unknown.isEmpty()) {
        fail(rj::unknown_fields_message(u"saved record"_s, unknown));
    }
    if (const QStringList missing = rj::missing_keys(value, kTopLevelKeys); !missing.isEmpty()) {
        fail(rj::missing_fields_message(missing));
    }

    const JsonValue& version = value.at("manifest_version");
    if (!version.is_number_integer()) {
        fail(u"Field 'manifest_version' must be an integer."_s);
    }
    if (version.get<qint64>() != MANIFEST_VERSION) {
        fail(u"Unsupported manifest_version %1; supported version is %2."_s.arg(
            rj::display_value(version), QString::number(MANIFEST_VERSION)));
    }
    const JsonValue& algorithm = value.at("hash_algorithm");
    if (!algorithm.is_string() || rj::text_of(algorithm) != MANIFEST_HASH_ALGORITHM) {
        fail(u"Unsupported hash_algorithm '%1'; supported value is '%2'."_s.arg(rj::display_value(algorithm),
                                                                                MANIFEST_HASH_ALGORITHM));
    }
    const JsonValue& package_name = value.at("package_name");
    if (!package_name.is_string() || rj::text_of(package_name).trimmed().isEmpty()) {
        fail(u"Field 'package_name' must be a non-blank string."_s);
    }
    const JsonValue& total_files = value.at("total_files");
    if (!rj::is_non_negative_integer(total_files)) {
        fail(u"Field 'total_files' must be an integer >= 0."_s);
    }
    const JsonValue& files = value.at("files");
    if (!files.is_array()) {
        fail(u"Field 'files' must be an array."_s);
    }
    // The limit is tested on the array length before any entry is read, so an oversized list costs
    // no work per entry.
    if (static_cast<qint64>(files.size()) > MANIFEST_MAX_FILE_ENTRIES) {
        fail(u"Saved record files entry count exceeds safe limit (%1)."_s.arg(MANIFEST_MAX_FILE_ENTRIES));
    }

    Sha256Manifest manifest;
    manifest.package_name = rj::text_of(package_name);
    manifest.total_files = total_files.get<qint64>();
    manifest.files.reserve(files.size());
    std::unordered_set<QString> keys;
    keys.reserve(files.size());
    qsizetype index = 0;
    for (const JsonValue& element : files) {
        manifest.files.push_back(read_entry(element, index++, keys));
    }
    // The sort is stable, so entries that compare equal keep their written order relative to each
    // other; repeated identity keys were already refused by read_entry.
    stable_sort_by_folded_text(manifest.files, &ManifestEntry::relative_path);
    // not_recorded is optional; when present it gets the same tests as files: array shape, entry
    // limit and stable sort.
    if (value.contains(to_json_string(kGapsKey))) {
        const JsonValue& gaps = value.at(to_json_string(kGapsKey));
        if (!gaps.is_array()) {
            fail(u"Field 'not_recorded' must be an array."_s);
        }
        if (static_cast<qint64>(gaps.size()) > MANIFEST_MAX_FILE_ENTRIES) {
            fail(u"Saved record not_recorded entry count exceeds safe limit (%1)."_s.arg(
                MANIFEST_MAX_FILE_ENTRIES));
        }
        qsizetype gap_index = 0;
        for (const JsonValue& element : gaps) {
            manifest.not_recorded.push_back(read_gap(element, gap_index++));
        }
        stable_sort_by_folded_text(manifest.not_recorded, &RecordGap::relative_path);
    }
    validate_manifest(manifest);
    return manifest;
}

Sha256Manifest manifest_from_json_text(const QString& text) {
    return from_utf8_text(text.toUtf8());
}

Sha256Manifest manifest_from_file_content(const QByteArray& content, const QString& path) {
    // Only this UTF-8 failure names the file's path; messages from the parsing that follows do
    // not.
    const std::optional<QByteArray> text = rj::normalized_utf8_text(content);
    if (!text) {
        fail(u"Saved record '%1' is not valid UTF-8 text."_s.arg(path));
    }
    return from_utf8_text(*text);
}

Sha256Manifest load_manifest(const QString& path) {
    // A read failure is tested before too_large and becomes a ManifestIOError. A file over the
    // limit gets the same ManifestValidationError as oversized text.
    const rj::FileBytes file = rj::read_file_bytes(path, MANIFEST_MAX_JSON_BYTES);
    if (!file.error.isEmpty()) {
        throw ManifestIOError(u"Unable to read saved record '%1': %2"_s.arg(path, file.error));
    }
    if (file.too_large) {
        fail(size_limit_message());
    }
    return manifest_from_file_content(file.bytes, path);
}

namespace {

ExportRequest manifest_export_request(const QString& destination, bool overwrite,
                                      const std::optional<QString>& audit_root) {
    ExportRequest request;
    request.destination = destination;
    request.overwrite = overwrite;
    // The audit root, when given, is the only protected path handed to the exporter.
    if (audit_root) {
        request.protected_paths.push_back(*audit_root);
    }
    request.variant = export_write_variant(Exporter::SavedRecord);
    request.messages = export_messages(Exporter::SavedRecord);
    return request;
}

} // namespace

void check_manifest_destination(const QString& destination, bool overwrite,
                                const std::optional<QString>& audit_root) {
    // Only ExportWriteError is translated, and its message is kept as it is.
    try {
        check_export_destination_writable(manifest_export_request(destination, overwrite, audit_root));
    } catch (const ExportWriteError& error) {
        throw ManifestIOError(error.message());
    }
}

void save_manifest(const Sha256Manifest& manifest, const QString& destination, bool overwrite,
                   const std::optional<QString>& audit_root) {
    validate_manifest(manifest);
    // A record the reader would refuse is never written: it could not be verified against.
    if (static_cast<qint64>(manifest.files.size()) > MANIFEST_MAX_FILE_ENTRIES) {
        fail(u"Saved record files entry count exceeds safe limit (%1)."_s.arg(MANIFEST_MAX_FILE_ENTRIES));
    }
    const ExportRequest request = manifest_export_request(destination, overwrite, audit_root);
    try {
        // The bytes are made inside the write callback and tested against the byte limit there,
        // with the same message the reader gives for oversized text.
        write_export(request, [&manifest] {
            QByteArray bytes = unchecked_bytes(manifest);
            if (bytes.size() > MANIFEST_MAX_JSON_BYTES) {
                fail(size_limit_message());
            }
            return bytes;
        });
    } catch (const ExportWriteError& error) {
        throw ManifestIOError(error.message());
    }
}

} // namespace norvale
