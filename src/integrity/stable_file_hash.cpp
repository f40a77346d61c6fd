#include "integrity/stable_file_hash.h"

#include "core/directory_listing.h"
#include "integrity/manifest_model.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// File-system times are kept to the microsecond; a difference of one is rounding, not a change.
bool times_differ(UtcMicros a, UtcMicros b) {
    const UtcMicros drift = a - b;
    return drift > 1 || drift < -1;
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
                                         ? u"Manifest generation cancelled."_s
                                         : u"Manifest verification cancelled."_s);
    }

    detail::EntryMetadata current_metadata(const QString& failure_text) const {
        detail::OsError error;
        const auto metadata = detail::read_path_metadata(m_file.absolute_path, true, error);
        if (!metadata) {
            fail(failure_text, error.description);
        }
        return *metadata;
    }

    void compare_with_scan(const detail::EntryMetadata& current) const {
        if (times_differ(current.modified_at_utc, m_file.modified_at_utc)) {
            fail(u"File '%1' changed after scan; manifest %2 aborted."_s);
        }
        if (current.size_bytes != m_file.size_bytes) {
            fail(u"File '%1' size changed after scan; manifest %2 aborted."_s);
        }
    }

private:
    QString operation() const {
        return m_purpose == StableHashPurpose::ManifestGeneration ? u"generation"_s : u"verification"_s;
    }

    const FileRecord& m_file;
    StableHashPurpose m_purpose;
};

// The operating system's words for a failed read.
QString error_description(const FileSystemError& error) {
    return error.os_error() != 0 ? os_error_text(error.os_error()) : error.message();
}

} // namespace

QString hash_scanned_file_stably(const FileRecord& file, qint64 chunk_size, const CancelCheck& cancel_check,
                                 HashingPathStats* path_stats, StableHashPurpose purpose) {
    const StableHash check(file, purpose);
    // The before and after states come from the open file itself: one look-up by path per file,
    // and the state checked is that of the very file whose bytes are digested.
    bool opened = false;
    detail::EntryMetadata before;
    const auto on_state = [&](bool digested, const std::optional<OpenFileState>& state,
                              const QString& error) {
        if (!digested) {
            opened = true;
            if (!state) {
                check.fail(u"Unable to access '%1' during manifest %2: %3"_s, error);
            }
            before.size_bytes = state->size_bytes;
            before.modified_at_utc = state->modified_at_utc;
            check.compare_with_scan(before);
            return;
        }
        if (!state) {
            check.fail(u"Unable to re-check '%1' during manifest %2: %3"_s, error);
        }
        detail::EntryMetadata after;
        after.size_bytes = state->size_bytes;
        after.modified_at_utc = state->modified_at_utc;
        check.compare_with_scan(after);
        if (after.size_bytes != before.size_bytes ||
            times_differ(after.modified_at_utc, before.modified_at_utc)) {
            check.fail(u"File '%1' changed during manifest %2."_s);
        }
    };

    try {
        return hash_file_sha256(file.absolute_path, chunk_size, cancel_check, file.size_bytes, path_stats,
                                on_state);
    } catch (const HashingCancelledError&) {
        check.cancelled();
    } catch (const FileSystemError& error) {
        if (!opened) {
            // Could not even be opened: a file that has gone or changed is reported as such, as it
            // would be had it been looked at before opening.
            const detail::EntryMetadata current =
                check.current_metadata(u"Unable to access '%1' during manifest %2: %3"_s);
            check.compare_with_scan(current);
        }
        check.fail(u"Unable to read '%1' during manifest %2: %3"_s, error_description(error));
    }
}

} // namespace norvale
