/*
 * Holds the one table of rule kinds that ties each finding id to its display names on every
 * surface and to a test of whether a profile has that kind turned on. rule_kinds builds the table
 * once and returns it by reference; find_rule_kind looks a kind up by id in it. Each row's
 * is_enabled is an instance of the local enabled template bound to one ProfileRules member, so the
 * table row, not the id text, decides which setting a kind reads: "required_extension_present"
 * reads required_extensions and "missing_sequence" reads sequence_validation.
 */
#include "profiles/rule_kinds.h"

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// A pointer-to-member template parameter yields one plain function per setting, which fits the
// function-pointer field of RuleKind; for example enabled<&ProfileRules::empty_file> reads
// rules.empty_file and is true only when it is present and its enabled flag is set.
template <auto Setting> bool enabled(const ProfileRules& rules) {
    const auto& setting = rules.*Setting;
    return setting && setting->enabled;
}

} // namespace

const std::vector<RuleKind>& rule_kinds() {
    // A function-local static is built on the first call and lives for the rest of the program, so
    // references and pointers into it stay valid; row order here is the order lists of enabled
    // checks show.
    static const std::vector<RuleKind> kinds{
        {u"required_files"_s, u"Required files"_s, u"Required files"_s, u"Required files"_s,
         u"Required files"_s, u"Required files"_s, &enabled<&ProfileRules::required_files>},
        {u"required_folders"_s, u"Required folders"_s, u"Required folders"_s, u"Required folders"_s,
         u"Required folders"_s, u"Required folders"_s, &enabled<&ProfileRules::required_folders>},
        {u"min_total_file_count"_s, u"Minimum file count"_s, u"Minimum file count"_s,
         u"File-count requirements"_s, u"Minimum file count"_s, u"Minimum file count"_s,
         &enabled<&ProfileRules::min_total_file_count>},
        {u"max_total_file_count"_s, u"Maximum file count"_s, u"Maximum file count"_s,
         u"File-count requirements"_s, u"Maximum file count"_s, u"Maximum file count"_s,
         &enabled<&ProfileRules::max_total_file_count>},
        {u"allowed_extensions"_s, u"Allowed extensions"_s, u"Allowed extensions"_s, u"Allowed file types"_s,
         u"Allowed extensions"_s, u"Allowed extensions"_s, &enabled<&ProfileRules::allowed_extensions>},
        {u"forbidden_extensions"_s, u"Blocked extensions"_s, u"Forbidden extensions"_s,
         u"Forbidden file types"_s, u"Forbidden extensions"_s, u"Forbidden extensions"_s,
         &enabled<&ProfileRules::forbidden_extensions>},
        {u"required_extension_present"_s, u"Required extensions"_s, u"Required extensions"_s,
         u"Required file types"_s, u"Required extensions"_s, u"Required extensions"_s,
         &enabled<&ProfileRules::required_extensions>},
        {u"min_file_size"_s, u"Minimum file size"_s, u"Minimum file size"_s,
         u"Minimum file-size requirement"_s, u"Minimum file size"_s, u"Minimum file size"_s,
         &enabled<&ProfileRules::min_file_size>},
        {u"max_file_size"_s, u"Maximum file size"_s, u"Maximum file size"_s,
         u"Maximum file-size requirement"_s, u"Maximum file size"_s, u"Maximum file size"_s,
         &enabled<&ProfileRules::max_file_size>},
        {u"empty_file"_s, u"Empty-file check"_s, u"Empty-file detection"_s, u"Empty-file detection"_s,
         u"Empty file"_s, u"Empty-file detection"_s, &enabled<&ProfileRules::empty_file>},
        {u"filename_validation"_s, u"Filename rules"_s, u"Filename validation"_s, u"Filename validation"_s,
         u"Filename validation"_s, u"Filename validation"_s, &enabled<&ProfileRules::filename_validation>},
        {u"missing_sequence"_s, u"Numbered sequence"_s, u"Numbered sequence validation"_s,
         u"Numbered-sequence validation"_s, u"Numbered sequence"_s, u"Sequence validation"_s,
         &enabled<&ProfileRules::sequence_validation>},
        {u"duplicate_content"_s, u"Duplicate-content check"_s, u"Duplicate-content detection"_s,
         u"Exact duplicate-content detection"_s, u"Duplicate content"_s, u"Duplicate-content detection"_s,
         &enabled<&ProfileRules::duplicate_content>},
        {u"portable_names"_s, u"Portable names"_s, u"Portable names"_s, u"Names portable to other systems"_s,
         u"Portable names"_s, u"Portable names"_s, &enabled<&ProfileRules::portable_names>},
        {u"content_type"_s, u"Content types"_s, u"Content types"_s, u"Content agrees with the extension"_s,
         u"Content types"_s, u"Content types"_s, &enabled<&ProfileRules::content_type>},
    };
    return kinds;
}

// A linear, case-sensitive scan of the table: "Empty_File" finds nothing although "empty_file" is
// a row.
const RuleKind* find_rule_kind(const QString& rule_id) {
    for (const RuleKind& kind : rule_kinds()) {
        if (kind.rule_id == rule_id) {
            return &kind;
        }
    }
    // Null for any id not in the table, including an empty id.
    return nullptr;
}

} // namespace norvale
