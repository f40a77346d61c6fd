#include "integrity/stable_file_hash.h"

#include "integrity/manifest_model.h"

#include <cerrno>
#include <optional>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// File-system times are kept to the microsecond; a difference of one is rounding, not a change.
bool times_differ(UtcMicros a, UtcMicros b) {
    const UtcMicros drift = a - b;
    return drift > 1 || drift < -1;
}

// Identity fields are compared only where the platform gives them (0 otherwise).
bool identity_differs(const detail::EntryMetadata& a, quint64 device_id, quint64 file_id) {
    return a.file_id != 0 && file_id != 0 && (a.file_id != file_id || a.device_id != device_id);
}

class StableHash {
public:
    StableHash(const FileRecord& file, StableHashPurpose purpose)
        : m_file(file)
        , m_purpose(purpose) {}

    // `text` names the path as %1, the operation as %2 and the error, when given, as %3.
    [[noreturn]] void fail(const QString& text, const std::optional<QString>& error = std::nullopt) const {
        const QString message = error ? text.arg(m_file.relative_path, operation(), *error)
                                      : text.arg(m_file.relative_path, operation());
        if (m_purpose == StableHashPurpose::ManifestGeneration) {
            throw ManifestGenerationError(message);
        }
        throw ManifestVerificationError(message);
    }

    [[noreturn]] void cancelled() const {
        throw ManifestCancelledError(m_purpose == StableHashPurpose::ManifestGeneration
                                         ? u"Saved record creation cancelled."_s
                                         : u"Verification cancelled."_s);
    }

    // The open file must be the regular file the scan saw, unchanged.
    void compare_with_scan(const detail::EntryMetadata& current) const {
        if (current.kind == detail::EntryKind::Directory) {
            fail(u"Unable to read '%1' during %2: %3"_s, os_error_text(EISDIR));
        }
        if (current.kind != detail::EntryKind::Regular || current.reparse_point ||
            identity_differs(current, m_file.device_id, m_file.file_id)) {
            fail(u"File '%1' changed after scan; %2 aborted."_s);
        }
        if (times_differ(current.modified_at_utc, m_file.modified_at_utc)) {
            fail(u"File '%1' changed after scan; %2 aborted."_s);
        }
        if (current.size_bytes != m_file.size_bytes) {
            fail(u"File '%1' size changed after scan; %2 aborted."_s);
        }
        // Catches an edit whose modification time was put back.
        if (m_file.changed_at_utc != 0 && current.changed_at_utc != 0 &&
            times_differ(current.changed_at_utc, m_file.changed_at_utc)) {
            fail(u"File '%1' changed after scan; %2 aborted."_s);
        }
    }

    // Between opening and the end of the read nothing about the file may move.
    void compare_before_after(const detail::EntryMetadata& before, const detail::EntryMetadata& after) const {
        if (after.size_bytes != before.size_bytes ||
            times_differ(after.modified_at_utc, before.modified_at_utc) ||
            times_differ(after.changed_at_utc, before.changed_at_utc)) {
            fail(u"File '%1' changed during %2."_s);
        }
    }

    // The path must still name the file that was read: a file renamed over it meanwhile is another.
    void compare_path(const detail::EntryMetadata& path_state, const detail::EntryMetadata& read) const {
        if (path_state.kind != detail::EntryKind::Regular ||
            identity_differs(path_state, read.device_id, read.file_id)) {
            fail(u"File '%1' changed during %2."_s);
        }
    }

private:
    QString operation() const {
        return m_purpose == StableHashPurpose::ManifestGeneration ? u"saved record creation"_s
                                                                  : u"verification"_s;
    }

    const FileRecord& m_file;
    StableHashPurpose m_purpose;
};

// The operating system's words for a failed read.
QString error_description(const FileSystemError& error) {
    return error.os_error() != 0 ? os_error_text(error.os_error()) : error.message();
}

} // namespace

QString hash_scanned_file_stably(detail::BeneathOpener& opener, const FileRecord& file, qint64 chunk_size,
                                 const CancelCheck& cancel_check, HashingPathStats* path_stats,
                                 StableHashPurpose purpose, const ByteProgress& on_bytes,
                                 ChecksumAlgorithm algorithm) {
    const StableHash check(file, purpose);
    if (cancel_check && cancel_check()) {
        check.cancelled();
    }
    detail::OsError error;
    std::optional<detail::OpenedFile> opened = opener.open(file.relative_path, error);
    if (!opened) {
        check.fail(detail::read_refused(error) ? u"Unable to read '%1' during %2: %3"_s
                                               : u"Unable to access '%1' during %2: %3"_s,
                   error.description);
    }
    const std::optional<detail::EntryMetadata> before = opened->state(error);
    if (!before) {
        check.fail(u"Unable to access '%1' during %2: %3"_s, error.description);
    }
    check.compare_with_scan(*before);

    FileDigest digest;
    try {
        digest = digest_open_file(*opened, algorithm, chunk_size, cancel_check,
                                  file.size_bytes <= SMALL_FILE_HASH_THRESHOLD, path_stats, on_bytes);
    } catch (const HashingCancelledError&) {
        check.cancelled();
    } catch (const FileSystemError& read_error) {
        check.fail(u"Unable to read '%1' during %2: %3"_s, error_description(read_error));
    }

    const std::optional<detail::EntryMetadata> after = opened->state(error);
    if (!after) {
        check.fail(u"Unable to re-check '%1' during %2: %3"_s, error.description);
    }
    // `before` matched the scan, so an unchanged `after` does too.
    check.compare_before_after(*before, *after);
    // The whole file was read, whatever size it claims: more or fewer bytes than scanned is a change.
    if (digest.bytes_read != file.size_bytes) {
        check.fail(u"File '%1' size changed after scan; %2 aborted."_s);
    }
    const std::optional<detail::EntryMetadata> path_state = opener.last_path_state(error);
    if (!path_state) {
        check.fail(u"Unable to re-check '%1' during %2: %3"_s, error.description);
    }
    check.compare_path(*path_state, *after);
    return digest.hex;
}

} // namespace norvale
