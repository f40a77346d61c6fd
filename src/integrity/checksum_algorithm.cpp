/*
 * Keeps one static table that gives each checksum algorithm its display name, command-line name,
 * digest hex length and accepted tag spellings. Every lookup walks that table in its fixed order,
 * MD5 first, and takes the first match. An algorithm can be detected from a typed name, a tag, a
 * list's file name or a digest's length. Only SHA-256 and SHA-512 count as resisting tampering;
 * the other two get a warning sentence instead.
 */
#include "integrity/checksum_algorithm.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

struct AlgorithmNames {
    ChecksumAlgorithm algorithm;
    QString display;
    QString option;
    int hex_length;
    QStringList tags;
};

// Built once on first use. The hex lengths 32, 40, 64 and 128 are all distinct, so a digest length
// picks at most one entry.
const QList<AlgorithmNames>& names() {
    static const QList<AlgorithmNames> table = {
        {ChecksumAlgorithm::Md5, u"MD5"_s, u"md5"_s, 32, {u"MD5"_s}},
        {ChecksumAlgorithm::Sha1, u"SHA-1"_s, u"sha1"_s, 40, {u"SHA1"_s, u"SHA-1"_s}},
        {ChecksumAlgorithm::Sha256,
         u"SHA-256"_s,
         u"sha256"_s,
         64,
         {u"SHA256"_s, u"SHA-256"_s, u"SHA2-256"_s}},
        {ChecksumAlgorithm::Sha512,
         u"SHA-512"_s,
         u"sha512"_s,
         128,
         {u"SHA512"_s, u"SHA-512"_s, u"SHA2-512"_s}},
    };
    return table;
}

const AlgorithmNames& names_of(ChecksumAlgorithm algorithm) {
    for (const AlgorithmNames& entry : names()) {
        if (entry.algorithm == algorithm) {
            return entry;
        }
    }
    // Reached only for a value with no table entry, which then gets the MD5 entry's names and
    // length rather than an error.
    return names().front();
}

} // namespace

const QList<ChecksumAlgorithm>& checksum_algorithms() {
    static const QList<ChecksumAlgorithm> all = {ChecksumAlgorithm::Md5, ChecksumAlgorithm::Sha1,
                                                 ChecksumAlgorithm::Sha256, ChecksumAlgorithm::Sha512};
    return all;
}

QString algorithm_display_name(ChecksumAlgorithm algorithm) {
    return names_of(algorithm).display;
}

QString algorithm_option_name(ChecksumAlgorithm algorithm) {
    return names_of(algorithm).option;
}

int digest_hex_length(ChecksumAlgorithm algorithm) {
    return names_of(algorithm).hex_length;
}

bool resists_tampering(ChecksumAlgorithm algorithm) {
    return algorithm == ChecksumAlgorithm::Sha256 || algorithm == ChecksumAlgorithm::Sha512;
}

std::optional<QString> tampering_note(ChecksumAlgorithm algorithm) {
    if (resists_tampering(algorithm)) {
        return std::nullopt;
    }
    // Both %1 markers take the display name, e.g. "SHA-1 detects ... the same SHA-1 digest".
    return u"%1 detects accidental change (a damaged or incomplete copy) but not deliberate tampering: "
           u"anyone can make a changed file with the same %1 digest. Use SHA-256 or SHA-512 where "
           u"tampering matters."_s.arg(algorithm_display_name(algorithm));
}

std::optional<ChecksumAlgorithm> parse_algorithm_name(const QString& text) {
    for (const AlgorithmNames& entry : names()) {
        // Either spelling matches with case ignored, so "SHA256", "sha-256" and "Sha-512" all
        // parse.
        if (text.compare(entry.option, Qt::CaseInsensitive) == 0 ||
            text.compare(entry.display, Qt::CaseInsensitive) == 0) {
            return entry.algorithm;
        }
    }
    return std::nullopt;
}

std::optional<ChecksumAlgorithm> algorithm_from_tag(const QString& tag) {
    for (const AlgorithmNames& entry : names()) {
        // Unlike names, tags match with case kept: "SHA256" is a tag, but "sha256" is not.
        if (entry.tags.contains(tag)) {
            return entry.algorithm;
        }
    }
    return std::nullopt;
}

std::optional<ChecksumAlgorithm> algorithm_from_file_name(const QString& file_name) {
    // Only the last path component, lowercased, is tested, so "/dl/SHA256SUMS" is checked as
    // "sha256sums".
    const QString name = QFileInfo(file_name).fileName().toLower();
    for (const AlgorithmNames& entry : names()) {
        const QString& option = entry.option;
        // "x.sha256", "SHA256SUMS", "sha256sum.txt", "x.sha256sum"
        if (name.endsWith(u'.' + option) || name.endsWith(u'.' + option + u"sum"_s) ||
            name == option + u"sums"_s || name.startsWith(option + u"sum"_s)) {
            return entry.algorithm;
        }
    }
    return std::nullopt;
}

std::optional<ChecksumAlgorithm> algorithm_from_digest_length(qsizetype hex_digits) {
    for (const AlgorithmNames& entry : names()) {
        // Matched exactly: a 63-digit digest gives nullopt, not the nearest algorithm.
        if (entry.hex_length == hex_digits) {
            return entry.algorithm;
        }
    }
    return std::nullopt;
}

} // namespace norvale
