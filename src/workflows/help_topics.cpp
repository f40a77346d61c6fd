/*
 * Holds the built-in help topics and turns lists of topic ids into plain help text. make_topics
 * builds the table once during static initialisation into HELP_TOPICS, keyed by id, and
 * REQUIRED_HELP_TOPIC_IDS is derived from that table. The per-page id lists name which topics each
 * page shows. build_help_text looks each id up through get_help_topic, which throws for an unknown
 * id, and joins each topic's sections into one text.
 */
#include "workflows/help_topics.h"

#include "support/text.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

std::map<QString, HelpTopic> make_topics() {
    // Each entry gives, in order, an id, a label, what the topic is, why it matters, what to do
    // next, and an optional technical note. The note is shown only when technical notes are
    // requested.
    const std::vector<HelpTopic> topics = {
        {u"check.profile"_s, u"Profile"_s, u"A profile is your reusable checklist for folder checks."_s,
         u"It defines which rules Norvale runs."_s,
         u"Pick the profile that matches your workflow, then review enabled rules."_s, std::nullopt},
        {u"check.starter_template"_s, u"Starter Template"_s,
         u"Starter templates are starting points, not final standards."_s,
         u"They help you begin quickly without forcing assumptions for every customer."_s,
         u"Review and customize the template before relying on PASS for sign-off."_s, std::nullopt},
        {u"check.pass"_s, u"PASS"_s,
         u"PASS means the package met the checks enabled in the selected profile."_s,
         u"A profile can leave some requirements disabled or unspecified."_s,
         u"Confirm the enabled checks match your real delivery requirements."_s, std::nullopt},
        {u"check.warn"_s, u"WARN"_s, u"WARN means the package finished checks but has review items."_s,
         u"Warnings may still impact handoff quality or consistency."_s,
         u"Review warning details and decide whether to fix before handoff, archive, or reuse."_s,
         std::nullopt},
        {u"check.fail"_s, u"FAIL"_s, u"FAIL means one or more enabled requirements were not met."_s,
         u"These findings block readiness for the selected profile."_s,
         u"Fix failed items and rerun the check."_s, std::nullopt},
        {u"check.required_paths"_s, u"Required files and folders"_s,
         u"Rules that require specific files or folders to be present."_s,
         u"Missing required items can break delivery completeness."_s,
         u"Add missing items or adjust the profile if requirements changed."_s, std::nullopt},
        {u"check.file_type_rules"_s, u"File type rules"_s,
         u"Rules that allow, forbid, or require specific file extensions."_s,
         u"They help prevent unsupported or accidental file types in deliveries."_s,
         u"Update the allowed/forbidden/required extension lists for your workflow."_s, std::nullopt},
        {u"check.empty_file"_s, u"Empty file"_s, u"An empty file has zero bytes."_s,
         u"Empty files can indicate incomplete exports or missing content."_s,
         u"Replace the empty file with the intended content or remove it if accidental."_s, std::nullopt},
        {u"check.duplicate_content"_s, u"Duplicate content"_s,
         u"Different paths with identical file content."_s,
         u"Unexpected duplicates can bloat packages or hide mistaken copies."_s,
         u"Review duplicates and keep only the intended files."_s,
         u"Each file with duplicate content has its own finding, whose Actual value is \"SHA-256\" "
         u"followed by the content's fingerprint; the findings with the same Actual value (in the issues "
         u"CSV, the rows with the same actual column) make up the whole group. A group of more than 10 "
         u"files names its first 5 in each finding and counts the rest."_s},
        {u"check.content_type"_s, u"Content types"_s,
         u"A check that each file's content agrees with its extension, told from the file's first bytes."_s,
         u"A file saved under the wrong extension, an empty or zero-filled export, or a program under a "
         u"harmless name does not open as the recipient expects."_s,
         u"Replace the file with the intended content or correct its name; add the media types of your own "
         u"formats to the profile."_s,
         u"Content is identified from at most the first 64 KiB of each file. Files whose extension has no "
         u"media types are listed as excluded in the coverage account; a file that cannot be read fails the "
         u"check and leaves the coverage incomplete."_s},
        {u"check.filename_validation"_s, u"Filename validation"_s,
         u"Rules that check naming conventions such as prefixes, versions, dates, or patterns."_s,
         u"Consistent filenames reduce confusion and handoff errors."_s,
         u"Align profile naming rules with your delivery naming standard."_s, std::nullopt},
        {u"check.sequence_validation"_s, u"Sequence validation"_s,
         u"Checks for missing items in a numbered filename sequence."_s,
         u"Sequence gaps may indicate missing deliverables."_s,
         u"Confirm expected range settings and restore missing files when needed."_s, std::nullopt},
        {u"verify.manifest"_s, u"Saved Record"_s,
         u"A saved record stores the folder's file list and digital fingerprints."_s,
         u"It lets you check later whether file contents changed."_s,
         u"Select the record created when this folder was previously checked."_s, std::nullopt},
        {u"verify.sha256"_s, u"Digital Fingerprint (SHA-256)"_s,
         u"Norvale uses SHA-256 to create a unique digital fingerprint for each file."_s,
         u"If file contents change, the fingerprint normally changes too."_s,
         u"Use saved-record checks to detect content changes over time."_s,
         u"SHA-256 helps detect byte changes but does not by itself prove trust, safety, or authorship."_s},
        {u"verify.exact_match"_s, u"Exact Match"_s, u"All files and hashes match the saved record."_s,
         u"The verified folder content matches that reference record."_s,
         u"Proceed if this is the expected folder state."_s, std::nullopt},
        {u"verify.mismatch"_s, u"Mismatch"_s,
         u"One or more files differ from the saved record or file lists do not match."_s,
         u"Content may have changed, files may be missing, or extra files may be present."_s,
         u"Review missing, unexpected, and modified items before release."_s, std::nullopt},
        {u"compare.baseline"_s, u"Earlier Version"_s,
         u"The earlier saved record used as your reference point."_s,
         u"All differences are calculated relative to this earlier record."_s,
         u"Choose the earlier saved record."_s, std::nullopt},
        {u"compare.current"_s, u"Newer Version"_s, u"The newer saved record you want to evaluate."_s,
         u"It shows what changed since the earlier record."_s, u"Choose the newer saved record."_s,
         std::nullopt},
        {u"compare.added"_s, u"Added"_s, u"Files present in the newer package but not in the baseline."_s,
         u"New additions may be intentional deliverables or accidental extras."_s,
         u"Confirm each added file belongs in this release."_s, std::nullopt},
        {u"compare.removed"_s, u"Removed"_s,
         u"Files present in the baseline but missing in the newer package."_s,
         u"Unexpected removals can break downstream workflows."_s,
         u"Confirm removals were intentional or restore missing files."_s, std::nullopt},
        {u"compare.modified"_s, u"Modified"_s,
         u"Files that exist in both versions but whose content changed."_s,
         u"Changed content can be required updates or unintended edits."_s,
         u"Review modified files and verify they match intended changes."_s, std::nullopt},
        {u"compare.likely_renamed"_s, u"Likely Renamed"_s,
         u"Possible rename or move - matching recorded content."_s,
         u"That can indicate a rename or move, but it is not proof of a specific file event."_s,
         u"Review both paths and confirm manually when certainty is required."_s,
         u"This is a content-based candidate, not guaranteed rename/move proof."_s},
        {u"compare.unchanged"_s, u"Unchanged"_s,
         u"Files that match exactly between earlier and newer versions."_s,
         u"It confirms those files are stable across versions."_s,
         u"Focus review effort on changed categories first."_s, std::nullopt},
        {u"proof.receipt"_s, u"Package Readiness Receipt"_s,
         u"A plain-language record of check results for a specific package and profile."_s,
         u"It documents what was evaluated and the observed outcome."_s,
         u"Share the receipt with project stakeholders who need delivery evidence."_s, std::nullopt},
        {u"proof.confirms"_s, u"What the receipt confirms"_s,
         u"It confirms results for the enabled checks in the named profile at that time."_s,
         u"It provides bounded, objective evidence of what Norvale actually evaluated."_s,
         u"Use it alongside your delivery checklist and approval process."_s, std::nullopt},
        {u"proof.does_not_confirm"_s, u"What the receipt does not confirm"_s,
         u"It does not certify requirements that were not configured in the profile."_s,
         u"This avoids false confidence about checks that were never run."_s,
         u"Enable and configure missing requirements before relying on PASS for those areas."_s,
         std::nullopt},
    };
    // emplace keeps the first topic for a repeated id, so a later entry with the same id is
    // dropped without notice.
    std::map<QString, HelpTopic> by_id;
    for (const HelpTopic& topic : topics) {
        by_id.emplace(topic.topic_id, topic);
    }
    return by_id;
}

// Copies the map's keys and reorders them with stable_sort_by_folded_text, rather than keeping the
// map's own key order.
QStringList sorted_topic_ids(const std::map<QString, HelpTopic>& topics) {
    std::vector<QString> ids;
    for (const auto& entry : topics) {
        ids.push_back(entry.first);
    }
    // The key projection returns each id itself, so the ids are ordered by their own text.
    stable_sort_by_folded_text(ids, [](const QString& id) -> const QString& { return id; });
    return QStringList(ids.begin(), ids.end());
}

} // namespace

// Defined above REQUIRED_HELP_TOPIC_IDS in this file, so it is initialised first. That list reads
// this table during its own initialisation, so the two definitions must stay in this order.
const std::map<QString, HelpTopic> HELP_TOPICS = make_topics();

// Holds every id in the table, one per topic, in the order sorted_topic_ids gives.
const QStringList REQUIRED_HELP_TOPIC_IDS = sorted_topic_ids(HELP_TOPICS);

// Every id in these page lists must exist in HELP_TOPICS, or build_help_text throws when the list
// is passed to it.
const QStringList CHECK_PAGE_HELP_TOPIC_IDS = {
    u"check.profile"_s,         u"check.starter_template"_s,    u"check.required_paths"_s,
    u"check.file_type_rules"_s, u"check.empty_file"_s,          u"check.duplicate_content"_s,
    u"check.content_type"_s,    u"check.filename_validation"_s, u"check.sequence_validation"_s,
};
const QStringList CHECK_RESULT_HELP_TOPIC_IDS = {u"check.pass"_s, u"check.warn"_s, u"check.fail"_s};
const QStringList CHECK_RECEIPT_HELP_TOPIC_IDS = {u"proof.receipt"_s, u"proof.confirms"_s,
                                                  u"proof.does_not_confirm"_s};
const QStringList VERIFY_PAGE_HELP_TOPIC_IDS = {u"verify.manifest"_s, u"verify.sha256"_s,
                                                u"verify.exact_match"_s, u"verify.mismatch"_s};
const QStringList COMPARE_PAGE_HELP_TOPIC_IDS = {
    u"compare.baseline"_s, u"compare.current"_s,        u"compare.added"_s,     u"compare.removed"_s,
    u"compare.modified"_s, u"compare.likely_renamed"_s, u"compare.unchanged"_s,
};
// Both ids also appear in the Check page list; a topic may belong to several lists.
const QStringList PROFILES_PAGE_HELP_TOPIC_IDS = {u"check.profile"_s, u"check.starter_template"_s};

// Returns a reference into the static table, which stays valid for the life of the program.
const HelpTopic& get_help_topic(const QString& topic_id) {
    const auto found = HELP_TOPICS.find(topic_id);
    if (found == HELP_TOPICS.end()) {
        throw UnknownHelpTopicError(u"Unknown help topic: %1"_s.arg(topic_id));
    }
    return found->second;
}

// Builds the text in the order of topic_ids. An unknown id throws from get_help_topic, so no
// partial text is returned.
QString build_help_text(const QStringList& topic_ids, bool include_technical_notes) {
    QStringList lines;
    for (const QString& topic_id : topic_ids) {
        const HelpTopic& topic = get_help_topic(topic_id);
        // Each topic gives its label line followed by three prefixed lines: what it is, why it
        // matters and what to do next.
        lines << topic.label << u"What is this? "_s + topic.what_is_it
              << u"Why it matters: "_s + topic.why_it_matters
              << u"What to do next: "_s + topic.what_to_do_next;
        // The technical note line is added only when it is requested and the topic has a note.
        if (include_technical_notes && topic.technical_note) {
            lines << u"Technical note: "_s + *topic.technical_note;
        }
        // A blank line separates topics. trimmed() then drops the final one, and an empty id list
        // gives an empty string.
        lines << QString();
    }
    return lines.join(u'\n').trimmed();
}

} // namespace norvale
