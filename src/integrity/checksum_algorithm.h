#pragma once

#include "support/digest.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace norvale {

// The names and detection of the digests a checksum list may hold (ChecksumAlgorithm, in
// support/digest.h, where they are computed).

// Every algorithm, weakest first.
const QList<ChecksumAlgorithm>& checksum_algorithms();

// "MD5", "SHA-1", "SHA-256", "SHA-512": the names the window and the reports show.
QString algorithm_display_name(ChecksumAlgorithm algorithm);

// "md5", "sha1", "sha256", "sha512": the command line's names.
QString algorithm_option_name(ChecksumAlgorithm algorithm);

// Hex digits in one digest.
int digest_hex_length(ChecksumAlgorithm algorithm);

// False for MD5 and SHA-1.
bool resists_tampering(ChecksumAlgorithm algorithm);

// For MD5 and SHA-1, the plain sentence every report and the command line give with a result: they
// detect accidental change but not deliberate tampering. Absent for SHA-256 and SHA-512.
std::optional<QString> tampering_note(ChecksumAlgorithm algorithm);

// The command line's name, case ignored; "sha-256" and the display names are taken as well.
std::optional<ChecksumAlgorithm> parse_algorithm_name(const QString& text);

// A tag of the tagged form: "MD5", "SHA1", "SHA256", "SHA512", as the checksum tools write them,
// and the spellings OpenSSL uses ("SHA2-256", "SHA-256").
std::optional<ChecksumAlgorithm> algorithm_from_tag(const QString& tag);

// What a list's file name says: "x.md5", "x.sha256", "SHA512SUMS", "sha1sum.txt". Absent when the
// name says nothing.
std::optional<ChecksumAlgorithm> algorithm_from_file_name(const QString& file_name);

// The only supported algorithm whose digest has this many hex digits.
std::optional<ChecksumAlgorithm> algorithm_from_digest_length(qsizetype hex_digits);

} // namespace norvale
