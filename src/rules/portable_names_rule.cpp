/*
 * Checks every scanned file and folder name against the limits of the chosen target systems and
 * reports NON_PORTABLE_NAME findings. evaluate first validates the configuration, then puts
 * folders (without the root ".") and files into one list. It runs per-name checks for refused
 * characters, reserved names, trailing dots, outer blanks, length in UTF-16 units and in UTF-8
 * bytes, path length and, when required, NFC form. A second pass groups siblings by parent and by
 * case-folded NFC name to find collisions. Each finding goes through one reporter, which keeps
 * only the configured targets among those the problem breaks on and drops the finding when none
 * remain.
 */
#include "rules/portable_names_rule.h"

#include "rules/path_helpers.h"
#include "support/text.h"

#include <QHash>

#include <map>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

using Targets = QList<PortableTarget>;

// The sets of targets that each kind of problem breaks on; a check passes one of them to the
// reporter, which intersects it with the configured targets.
const Targets WINDOWS_LIKE = {PortableTarget::Windows, PortableTarget::RemovableMedia};
const Targets CASE_INSENSITIVE = {PortableTarget::Windows, PortableTarget::MacOs,
                                  PortableTarget::RemovableMedia};
const Targets BYTE_LIMITED = {PortableTarget::MacOs, PortableTarget::Linux};

// One per-name limit, used both for UTF-16 units (Windows-like targets) and for UTF-8 bytes (macOS
// and Linux).
constexpr qsizetype MAX_COMPONENT_LENGTH = 255;

// One file or folder name as the rule sees it.
struct NamedEntry {
    // Used for the finding's path and for the path-length check, while parent and name form the
    // key for collision groups.
    QString relative_path;
    QString name;
    QString parent; // "." at the top
    bool is_folder = false;
};

QString kind_of(const NamedEntry& entry) {
    return entry.is_folder ? u"Folder"_s : u"File"_s;
}

// The characters of a name that Windows and FAT32 / exFAT refuse, each once, control characters by
// their code.
QString refused_characters(const QString& name) {
    // Characters below U+0020 count as control characters and are shown as "U+" with four
    // upper-case hex digits, so a tab shows as "U+0009". A character that occurs twice is listed
    // once, in order of first appearance.
    static const QString windows_refused = u"<>:\"|?*\\"_s;
    QStringList found;
    for (const QChar c : name) {
        const bool control = c.unicode() < 0x20;
        if (control || windows_refused.contains(c)) {
            const QString shown =
                control ? u"U+%1"_s.arg(QString::number(c.unicode(), 16).toUpper(), 4, u'0') : QString(c);
            if (!found.contains(shown)) {
                found << shown;
            }
        }
    }
    return found.join(u' ');
}

} // namespace

// Also serves as the breaks-on set for problems that affect every system, and
// parse_portable_target walks it to match ids.
const QList<PortableTarget>& portable_targets() {
    static const QList<PortableTarget> all = {PortableTarget::Windows, PortableTarget::MacOs,
                                              PortableTarget::Linux, PortableTarget::RemovableMedia};
    return all;
}

QString portable_target_id(PortableTarget target) {
    switch (target) {
    case PortableTarget::Windows:
        return u"windows"_s;
    case PortableTarget::MacOs:
        return u"macos"_s;
    case PortableTarget::Linux:
        return u"linux"_s;
    case PortableTarget::RemovableMedia:
        return u"removable_media"_s;
    }
    // Reached only for a value outside the four enumerators, which gets empty text.
    return {};
}

// Exact, case-sensitive match: "windows" is accepted, "Windows" is not.
std::optional<PortableTarget> parse_portable_target(const QString& id) {
    for (const PortableTarget target : portable_targets()) {
        if (portable_target_id(target) == id) {
            return target;
        }
    }
    return std::nullopt;
}

QString portable_target_label(PortableTarget target) {
    switch (target) {
    case PortableTarget::Windows:
        return u"Windows"_s;
    case PortableTarget::MacOs:
        return u"macOS"_s;
    case PortableTarget::Linux:
        return u"Linux"_s;
    case PortableTarget::RemovableMedia:
        return u"removable media (FAT32, exFAT)"_s;
    }
    return {};
}

std::optional<QString> validate_portable_names_config(const PortableNamesConfig& config) {
    if (config.targets.isEmpty()) {
        return u"portable_names.targets must name at least one target system."_s;
    }
    // Both ends are inclusive: 1 and 32767 pass, 0 fails.
    if (config.max_path_length < 1 || config.max_path_length > 32767) {
        return u"portable_names.max_path_length must be between 1 and 32767."_s;
    }
    return std::nullopt;
}

PortableNamesRule::PortableNamesRule(PortableNamesConfig config)
    : m_config(std::move(config)) {}

QString PortableNamesRule::rule_id() const {
    return u"portable_names"_s;
}

std::vector<AuditIssue> PortableNamesRule::evaluate(const ScanInventory& inventory) const {
    // An unusable configuration turns the whole result into a single profile error, with no name
    // findings beside it.
    if (const auto problem = validate_portable_names_config(m_config)) {
        return {profile_error_issue(rule_id(), *problem)};
    }
    std::vector<NamedEntry> entries;
    entries.reserve(inventory.files.size() + inventory.directories.size());
    for (const DirectoryRecord& folder : inventory.directories) {
        // The root "." has no name of its own and is skipped; every file is kept.
        if (folder.relative_path != u"."_s) {
            entries.push_back({folder.relative_path, folder.dirname, folder.parent_relative_dir, true});
        }
    }
    for (const FileRecord& file : inventory.files) {
        entries.push_back({file.relative_path, file.filename, file.parent_relative_dir, false});
    }

    std::vector<AuditIssue> issues;
    // The chosen targets among those a problem breaks on; nothing is reported when none is chosen.
    const auto chosen = [this](const Targets& breaks_on) {
        Targets hit;
        for (const PortableTarget target : m_config.targets) {
            if (breaks_on.contains(target)) {
                hit << target;
            }
        }
        return hit;
    };
    // Appends to issues through the reference capture; the expected text is the same for every
    // problem, and the explanation gets the affected systems' labels.
    const auto report = [&](const QString& path, const Targets& breaks_on, Severity severity,
                            const QString& title, const QString& explanation, const QString& actual) {
        const Targets hit = chosen(breaks_on);
        if (hit.isEmpty()) {
            return;
        }
        QStringList labels;
        for (const PortableTarget target : hit) {
            labels << portable_target_label(target);
        }
        issues.push_back(AuditIssue{
            .issue_code = IssueCode::NON_PORTABLE_NAME,
            .severity = severity,
            .relative_path = path,
            .title = title,
            .explanation = explanation + u" Breaks on: "_s + labels.join(u", "_s) + u"."_s,
            .expected = u"A name every chosen system accepts"_s,
            .actual = actual,
            .rule_id = rule_id(),
        });
    };

    for (const NamedEntry& entry : entries) {
        const QString& name = entry.name;
        // The initializer builds the character list once, for both the test and the message.
        if (const QString refused = refused_characters(name); !refused.isEmpty()) {
            report(entry.relative_path, WINDOWS_LIKE, Severity::FAIL,
                   u"Name holds characters Windows refuses"_s,
                   u"%1 '%2' holds %3, which Windows and FAT32 / exFAT drives do not allow in names."_s.arg(
                       kind_of(entry), name, refused),
                   u"Characters: "_s + refused);
        }
        // Uses the same test as for paths: "aux.txt" and "AUX" are caught, because only the
        // case-folded text before the first dot is compared.
        if (is_windows_reserved_name(name)) {
            report(
                entry.relative_path, WINDOWS_LIKE, Severity::FAIL, u"Name is reserved on Windows"_s,
                u"%1 '%2' uses a device name Windows reserves in every folder; it cannot be created there."_s
                    .arg(kind_of(entry), name),
                u"Name: "_s + name);
        }
        if (name.endsWith(u'.')) {
            report(entry.relative_path, WINDOWS_LIKE, Severity::FAIL, u"Name ends with a dot"_s,
                   u"%1 '%2' ends with a dot, which Windows drops, so the name changes on the way."_s.arg(
                       kind_of(entry), name),
                   u"Name: "_s + name);
        }
        // The emptiness test comes first because front() and back() need at least one character.
        // This problem breaks on every target but is only a warning.
        if (!name.isEmpty() && (name.front().isSpace() || name.back().isSpace())) {
            report(
                entry.relative_path, portable_targets(), Severity::WARN,
                u"Name begins or ends with a blank"_s,
                u"%1 '%2' begins or ends with a blank: Windows drops a trailing one, and many programs trim "
                u"them, so the name may not be found again."_s.arg(kind_of(entry), name),
                u"Name: '%1'"_s.arg(name));
        }
        // size() counts UTF-16 units, while the byte check below counts UTF-8. A name of 150
        // accented Latin letters is 150 units but 300 bytes, so it passes here and fails only for
        // macOS and Linux.
        if (name.size() > MAX_COMPONENT_LENGTH) {
            report(
                entry.relative_path, WINDOWS_LIKE, Severity::FAIL, u"Name is too long"_s,
                u"%1 name is %2 UTF-16 units long; Windows and FAT32 / exFAT allow %3."_s.arg(kind_of(entry))
                    .arg(name.size())
                    .arg(MAX_COMPONENT_LENGTH),
                u"Length: %1 UTF-16 units"_s.arg(name.size()));
        }
        if (const qsizetype bytes = name.toUtf8().size(); bytes > MAX_COMPONENT_LENGTH) {
            report(entry.relative_path, BYTE_LIMITED, Severity::FAIL, u"Name is too long in bytes"_s,
                   u"%1 name is %2 bytes long in UTF-8; Linux and macOS allow %3."_s.arg(kind_of(entry))
                       .arg(bytes)
                       .arg(MAX_COMPONENT_LENGTH),
                   u"Length: %1 bytes"_s.arg(bytes));
        }
        // Measures the root-relative path, not the full path on disk, and names only Windows.
        if (entry.relative_path.size() > m_config.max_path_length) {
            report(
                entry.relative_path, {PortableTarget::Windows}, Severity::FAIL, u"Path is too long"_s,
                u"The path is %1 characters long; older Windows programs cannot open paths longer than %2."_s
                    .arg(entry.relative_path.size())
                    .arg(m_config.max_path_length),
                u"Length: %1 characters"_s.arg(entry.relative_path.size()));
        }
        // Thanks to the short-circuit, to_nfc is computed only when require_nfc is set.
        if (m_config.require_nfc && to_nfc(name) != name) {
            report(
                entry.relative_path, portable_targets(), Severity::WARN,
                u"Name is not in composed form (NFC)"_s,
                u"%1 '%2' writes its accents as separate marks (as macOS does); systems that keep names in "
                u"composed form see a different name that looks the same."_s.arg(kind_of(entry), name),
                u"Name: "_s + name);
        }
    }

    // Siblings whose names meet once case and accents are taken as the target takes them. Members
    // under different exact parents meet only because their folders do, which is reported there.
    std::map<std::pair<QString, QString>, std::vector<const NamedEntry*>> groups;
    // Key: parent plus fold_case(to_nfc(name)). "Readme" and "README" under the same parent share
    // a key, as do the composed and decomposed spellings of an accented name. std::map walks the
    // groups in key order, so the findings come out ordered by parent, then by folded name.
    for (const NamedEntry& entry : entries) {
        groups[{entry.parent, fold_case(to_nfc(entry.name))}].push_back(&entry);
    }
    for (const auto& [key, members] : groups) {
        if (members.size() < 2) {
            continue;
        }
        bool differ_in_case = false;
        QStringList paths;
        for (const NamedEntry* member : members) {
            paths << member->relative_path;
            // Once any member's NFC name differs from the first member's, the group differs by
            // letter case. Otherwise all names are equal after NFC and differ only in how accents
            // are composed, which is reported for macOS only.
            differ_in_case = differ_in_case || to_nfc(member->name) != to_nfc(members.front()->name);
        }
        // Sorting by code point makes the finding's path, the first in this order, independent of
        // scan order.
        std::sort(paths.begin(), paths.end(), less_code_points);
        const QString listed = paths.join(u", "_s);
        if (differ_in_case) {
            report(
                paths.front(), CASE_INSENSITIVE, Severity::FAIL, u"Names differ only by letter case"_s,
                u"%1 names differ only by letter case: %2. Systems that ignore case keep only one of them."_s
                    .arg(QString::number(paths.size()), listed),
                listed);
        } else {
            report(
                paths.front(), {PortableTarget::MacOs}, Severity::FAIL,
                u"Names differ only in how accents are written"_s,
                u"%1 names look the same but write their accents differently (composed and decomposed): %2. "
                u"macOS takes them for one name, and on other systems they are two files that look alike."_s
                    .arg(QString::number(paths.size()), listed),
                listed);
        }
    }
    return issues;
}

} // namespace norvale
