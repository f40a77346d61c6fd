#pragma once

#include "integrity/checksum_algorithm.h"
#include "support/error.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace norvale {

// One file a checksum list names.
struct ChecksumListEntry {
    QString relative_path; // "/"-separated, with "." segments and doubled slashes taken out
    QString digest;        // lowercase hex
    int line = 0;          // where the list names it, from 1
};

// What a checksum list says, in the order it says it.
struct ChecksumList {
    ChecksumAlgorithm algorithm = ChecksumAlgorithm::Sha256;
    std::vector<ChecksumListEntry> entries; // a path named twice with the same digest appears once
    int tagged_lines = 0;                   // "SHA256 (path) = digest"
    int binary_mode_lines = 0;              // "digest *path"
    int repeated_lines = 0;                 // a path named again with the same digest
};

// A list that cannot be used; the message names the line when one is to blame.
class ChecksumListError : public Error {
public:
    ChecksumListError(QString message, int line = 0);
    int line() const noexcept { return m_line; }
    QString type_name() const override { return QStringLiteral("ChecksumListError"); }

private:
    int m_line;
};

// The largest list read, so a mistaken or endless file is refused rather than read whole.
inline constexpr qint64 CHECKSUM_LIST_MAX_BYTES = 512LL * 1024 * 1024;

// Reads the forms the checksum tools write: "digest  path", "digest *path", "digest path" (the
// reversed BSD form), "TAG (path) = digest", each optionally escaped ("\" first, then "\\", "\n",
// "\r" in the path), with "#" comment lines and blank lines passed over. The algorithm comes from
// `chosen` when given, else from the tags or the digests' length; a file name that says otherwise
// makes the list ambiguous and it is refused, naming the choices. Paths that leave the folder
// (absolute, a drive, "..") and a path named twice with different digests are refused.
ChecksumList read_checksum_list(const QByteArray& bytes, const QString& file_name,
                                std::optional<ChecksumAlgorithm> chosen = std::nullopt);

// The same on a file; a file that cannot be read is a ChecksumListError too.
ChecksumList load_checksum_list(const QString& path, std::optional<ChecksumAlgorithm> chosen = std::nullopt);

} // namespace norvale
