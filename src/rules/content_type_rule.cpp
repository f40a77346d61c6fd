/*
 * Checks each scanned file's first bytes against the media types its extension is configured to
 * accept, and can also flag programs under any name. examine walks the inventory in order. It
 * validates the configuration, then skips links and files whose extension has no entry, unless
 * executables are flagged. Otherwise it reads a bounded prefix through one opener rooted at the
 * inventory root, identifies it, and records a finding, a gap, or nothing. read_prefix refuses
 * files whose kind, identity or size differ from the scan record, and evaluate returns only the
 * findings of the same pass.
 */
#include "rules/content_type_rule.h"

#include "core/file_reading.h"
#include "rules/content_type_table.h"
#include "support/media_type.h"
#include "support/text.h"

#include <QByteArray>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Progress is passed on once per this many files, and after the last.
constexpr qint64 PROGRESS_EVERY_FILES = 32;

// What was read of one file, or why nothing could be.
struct Prefix {
    // Holds at most MEDIA_TYPE_PREFIX_BYTES bytes and is empty for a zero-byte file; after a
    // failed read it may be partly filled, so callers test problem first.
    QByteArray bytes;
    // The size seen at open time, which read_prefix has checked equals the scan record's; it stays
    // 0 whenever problem is set.
    qint64 file_size = 0;
    QString problem; // set when the file could not be read as scanned
};

// Opens the file beneath the pinned root and checks that it is still the regular file the scan
// recorded before reading anything. Every failure returns at once with problem set.
Prefix read_prefix(detail::BeneathOpener& opener, const FileRecord& file) {
    Prefix prefix;
    detail::OsError error;
    std::optional<detail::OpenedFile> opened = opener.open(file.relative_path, error);
    if (!opened) {
        prefix.problem = u"The file could not be opened to read its first bytes: "_s + error.description;
        return prefix;
    }
    const auto state = opened->state(error);
    if (!state) {
        prefix.problem = u"The file could not be examined: "_s + error.description;
        return prefix;
    }
    // A non-regular entry counts as replaced. Identity is compared only when both the opened file
    // and the scan record carry a nonzero file id; if either is 0, only the kind is checked. The
    // device id is compared only together with the file id.
    if (state->kind != detail::EntryKind::Regular ||
        (state->file_id != 0 && file.file_id != 0 &&
         (state->file_id != file.file_id || state->device_id != file.device_id))) {
        prefix.problem = u"The file was replaced after the scan, so its content was not identified."_s;
        return prefix;
    }
    // The exact size must match, so a file that grew or shrank since the scan is reported rather
    // than read.
    if (state->size_bytes != file.size_bytes) {
        prefix.problem = u"The file changed size after the scan, so its content was not identified."_s;
        return prefix;
    }
    // Reads no more than the prefix identification needs. A file of 0 bytes makes wanted 0, skips
    // the loop and succeeds with empty bytes.
    const qint64 wanted = std::min(state->size_bytes, MEDIA_TYPE_PREFIX_BYTES);
    prefix.bytes.resize(wanted);
    qint64 done = 0;
    // read may return fewer bytes than asked, hence the loop. A return of 0 means end of file and
    // ends the loop early, which the check below turns into a problem.
    while (done < wanted) {
        const qint64 got = opened->read(prefix.bytes.data() + done, wanted - done, error);
        if (got < 0) {
            prefix.problem = u"The file's first bytes could not be read: "_s + error.description;
            return prefix;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    // A file truncated between the size check and the read ends with done below wanted.
    if (done != wanted) {
        prefix.problem = u"The file became shorter while it was read, so its content was not identified."_s;
        return prefix;
    }
    prefix.file_size = state->size_bytes;
    return prefix;
}

// False for an empty array, so a zero-byte file is never reported as all zeros; that case has its
// own message.
bool all_zero(const QByteArray& bytes) {
    return !bytes.isEmpty() && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

// "a PNG image (image/png)", or the media type alone when it has no plain name.
QString content_text(const QString& media_type) {
    // media_type_label lower-cases its input, so a label is found whatever the case of the
    // identified type.
    const auto label = media_type_label(media_type);
    return label ? u"%1 (%2)"_s.arg(*label, media_type) : media_type;
}

// The accepted media types as a reader takes them: "text/* or application/json", with "no content"
// for the empty-content type rather than its technical name.
QString accepted_text(const QStringList& accepted) {
    QStringList shown;
    for (const QString& type : accepted) {
        shown << (type == EMPTY_CONTENT_MEDIA_TYPE ? u"no content"_s : type);
    }
    return shown.join(u" or "_s);
}

// What the extension stands for: "PDF document: application/pdf", or the types a profile gave.
QString claim_text(const QString& extension, const QStringList& accepted) {
    const BuiltinContentType* builtin = builtin_content_type(extension);
    if (builtin != nullptr && builtin->media_types == accepted) {
        return builtin->label + u": "_s + accepted_text(accepted);
    }
    return u"expected "_s + accepted_text(accepted);
}

} // namespace

// Checks entries in the map's key order and returns only the first problem. An extension needs at
// least two characters, a leading '.', and must already be in folded case: ".pdf" passes, while
// ".PDF", "pdf" and "." fail. Each entry needs at least one type, and every type must pass
// is_media_type_pattern, which rejects upper case.
std::optional<QString> validate_content_type_config(const ContentTypeConfig& config) {
    for (const auto& [extension, accepted] : config.types) {
        if (extension.size() < 2 || !extension.startsWith(u'.') || extension != fold_case(extension)) {
            return u"content_type.types has an invalid extension '%1'."_s.arg(extension);
        }
        if (accepted.isEmpty()) {
            return u"content_type.types gives no media type for '%1'."_s.arg(extension);
        }
        for (const QString& type : accepted) {
            if (!is_media_type_pattern(type)) {
                return u"content_type.types has '%1' for '%2', which is not a media type such as "
                       u"\"image/png\" or \"image/*\"."_s.arg(type, extension);
            }
        }
    }
    return std::nullopt;
}

ContentTypeRule::ContentTypeRule(ContentTypeConfig config)
    : m_config(std::move(config)) {}

QString ContentTypeRule::rule_id() const {
    return CONTENT_TYPE_RULE_ID;
}

// Runs a full examine with no cancellation or progress callback and drops the gaps, count and
// cancelled flag.
std::vector<AuditIssue> ContentTypeRule::evaluate(const ScanInventory& inventory) const {
    return examine(inventory).issues;
}

ContentTypeOutcome ContentTypeRule::examine(const ScanInventory& inventory, const CancelCheck& cancel_check,
                                            const ContentTypeProgress& progress) const {
    ContentTypeOutcome outcome;
    // Validated on every call, because the constructor takes the config as given. An invalid one
    // yields a single profile error issue, no gaps and no examined files.
    if (const auto problem = validate_content_type_config(m_config)) {
        outcome.issues.push_back(profile_error_issue(rule_id(), *problem));
        return outcome;
    }
    // Every finding is a FAIL tied to one file and to this rule.
    const auto finding = [&](IssueCode code, const FileRecord& file, const QString& title,
                             const QString& explanation, const QString& expected, const QString& actual) {
        outcome.issues.push_back(AuditIssue{
            .issue_code = code,
            .severity = Severity::FAIL,
            .relative_path = file.relative_path,
            .title = title,
            .explanation = explanation,
            .expected = expected,
            .actual = actual,
            .rule_id = rule_id(),
        });
    };
    const auto gap = [&](const FileRecord& file, ContentTypeGapKind kind, const QString& explanation) {
        outcome.gaps.push_back({file.relative_path, kind, explanation});
    };
    // A file that could not be read cannot be vouched for: it fails the check, as an unreadable file
    // does for the scan and the duplicate search, besides leaving the coverage incomplete.
    const auto not_read = [&](const FileRecord& file, const QString& explanation) {
        gap(file, ContentTypeGapKind::NotRead, explanation);
        finding(IssueCode::SCAN_ERROR, file, u"File content could not be read"_s, explanation,
                u"Readable file content"_s, u"Not read"_s);
    };

    // The total and done count every inventory entry, including those that end as gaps.
    const auto total = static_cast<qint64>(inventory.files.size());
    qint64 done = 0;
    // Reports when forced or when done is a multiple of PROGRESS_EVERY_FILES. With 70 files the
    // calls carry 0, 32, 64 and 70; a run cancelled after 10 files ends with a forced report of 10
    // of 70.
    const auto report_progress = [&](bool force) {
        if (progress && (force || done % PROGRESS_EVERY_FILES == 0)) {
            progress(done, total);
        }
    };
    report_progress(true);

    // One opener serves the whole pass, so every file is opened relative to the same pinned root.
    detail::BeneathOpener opener(std::make_shared<const detail::PinnedRoot>(inventory.root_path));
    for (const FileRecord& file : inventory.files) {
        // Checked before done is incremented, so the final report after cancelling counts only
        // files actually handled.
        if (cancel_check && cancel_check()) {
            outcome.cancelled = true;
            break;
        }
        ++done;
        // Config keys are in folded case, as validation requires, so the file's extension is
        // folded the same way before the lookup.
        const QString extension = fold_case(file.extension);
        const auto known = m_config.types.find(extension);
        const bool typed = known != m_config.types.end();
        // Links and special entries become gaps before anything is opened, even when executables
        // are flagged.
        if (!file.is_regular_file) {
            gap(file, ContentTypeGapKind::NotRegularFile,
                u"A link or special entry is not opened, so its content was not identified."_s);
            report_progress(false);
            continue;
        }
        // Without an extension entry and without executable flagging there is nothing to compare,
        // so the file is left unread.
        if (!typed && !m_config.flag_executables) {
            gap(file, ContentTypeGapKind::UnknownExtension,
                file.extension.isEmpty()
                    ? u"The file has no extension to compare its content with."_s
                    : u"No media types are set for '%1' files, so the content was not compared."_s.arg(
                          file.extension));
            report_progress(false);
            continue;
        }

        // From here the file is either typed, or untyped with executable flagging on; both cases
        // need its first bytes.
        const Prefix prefix = read_prefix(opener, file);
        if (!prefix.problem.isEmpty()) {
            not_read(file, prefix.problem);
            report_progress(false);
            continue;
        }
        // A failed identification is handled like an unreadable file: a NotRead gap plus a
        // SCAN_ERROR finding.
        const MediaTypeResult identified = identify_media_type(prefix.bytes);
        if (!identified.media_type) {
            not_read(file, u"The file's content could not be identified: "_s + identified.error);
            report_progress(false);
            continue;
        }
        // Counted before the executable and extension checks, so it includes files looked at for
        // programs only and files that end with a mismatch.
        ++outcome.examined_count;
        const QString& media_type = *identified.media_type;

        // Independent of the extension check, so a typed file can get both an EXECUTABLE_CONTENT
        // and a CONTENT_TYPE_MISMATCH finding.
        if (m_config.flag_executables && is_executable_media_type(media_type)) {
            finding(IssueCode::EXECUTABLE_CONTENT, file, u"File is a program"_s,
                    u"The content is %1; this profile does not allow programs under any name."_s.arg(
                        content_text(media_type)),
                    u"No programs"_s, media_type);
        }
        // An untyped file gets here only with flag_executables on. It still gets a gap, since its
        // extension was never compared.
        if (!typed) {
            gap(file, ContentTypeGapKind::UnknownExtension,
                file.extension.isEmpty()
                    ? u"The file has no extension to compare its content with; it was looked at for "
                      u"programs only."_s
                    : u"No media types are set for '%1' files; the file was looked at for programs only."_s
                          .arg(file.extension));
            report_progress(false);
            continue;
        }
        const QStringList& accepted = known->second;
        // A file whose identified type is accepted produces neither finding nor gap.
        if (media_type_accepted(media_type, accepted)) {
            report_progress(false);
            continue;
        }
        const QString claim = claim_text(extension, accepted);
        const QString expected = accepted_text(accepted);
        // A zero-byte file whose identified type the extension does not accept gets a message
        // about emptiness rather than about the identified type.
        if (prefix.file_size == 0) {
            finding(IssueCode::CONTENT_TYPE_MISMATCH, file, u"File is empty"_s,
                    u"The name ends in %1 (%2), a format that cannot be empty, but the file holds no bytes."_s
                        .arg(file.extension, claim),
                    expected, u"0 bytes"_s);
        } else if (all_zero(prefix.bytes) && !media_type_accepted(UNIDENTIFIED_MEDIA_TYPE, accepted)) {
            // The zero test saw only the prefix. When the file is no longer than the prefix, that
            // prefix is the whole file; otherwise only its start is known to be zero.
            const bool whole = prefix.file_size <= MEDIA_TYPE_PREFIX_BYTES;
            const QString zeros =
                whole ? u"all %1 bytes of the file are zero"_s.arg(format_thousands(prefix.file_size))
                      : u"its first %1 bytes are all zero"_s.arg(format_thousands(prefix.bytes.size()));
            finding(IssueCode::CONTENT_TYPE_MISMATCH, file, u"File holds only zero bytes"_s,
                    u"The name ends in %1 (%2), but %3, which no such file holds."_s.arg(file.extension,
                                                                                         claim, zeros),
                    expected, whole ? u"Only zero bytes"_s : u"Zero bytes at the start"_s);
        } else {
            // Reached for any other unaccepted type, including an all-zero prefix when the
            // accepted list takes unidentified binary data.
            finding(IssueCode::CONTENT_TYPE_MISMATCH, file, u"Content does not match the extension"_s,
                    u"The name ends in %1 (%2), but the content is %3."_s.arg(file.extension, claim,
                                                                              content_text(media_type)),
                    expected, media_type);
        }
        report_progress(false);
    }
    report_progress(true);
    // Findings were added in inventory order, with the executable finding before the mismatch for
    // each file. Sorting puts them in the shared audit order, while gaps stay in inventory order.
    sort_audit_issues(outcome.issues);
    return outcome;
}

} // namespace norvale
