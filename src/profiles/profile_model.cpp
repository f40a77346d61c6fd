/*
 * Checks profile ids by hand against the pattern's character rules, and holds the fixed list of
 * rule keys.
 */
#include "profiles/profile_model.h"

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

bool is_ascii_alnum(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace

// Mirrors PROFILE_ID_PATTERN: the first unit is an ASCII letter or digit, the others are also '.',
// '_' or '-', and there are 1 to 128 units. Every accepted unit is ASCII, so size() counts
// characters.
bool is_valid_profile_id(const QString& profile_id) {
    if (profile_id.isEmpty() || profile_id.size() > 128 || !is_ascii_alnum(profile_id.front().unicode())) {
        return false;
    }
    for (const QChar c : profile_id) {
        const char16_t unit = c.unicode();
        if (!is_ascii_alnum(unit) && unit != u'.' && unit != u'_' && unit != u'-') {
            return false;
        }
    }
    return true;
}

// A function-local static, built once on first call; callers get a reference to the same list each
// time.
const QStringList& profile_rule_keys() {
    static const QStringList keys{
        u"required_files"_s,       u"required_folders"_s,    u"min_total_file_count"_s,
        u"max_total_file_count"_s, u"allowed_extensions"_s,  u"forbidden_extensions"_s,
        u"required_extensions"_s,  u"min_file_size"_s,       u"max_file_size"_s,
        u"empty_file"_s,           u"filename_validation"_s, u"sequence_validation"_s,
        u"duplicate_content"_s,    u"portable_names"_s,      u"content_type"_s,
    };
    return keys;
}

} // namespace norvale
