#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace norvale {

// The digests Norvale computes: SHA-256 for its own records, any of them for a checksum list. MD5 and
// SHA-1 still reveal accidental change, but anyone can now make a changed file with the same digest,
// so they prove nothing against tampering. Their names and detection are in
// integrity/checksum_algorithm.
enum class ChecksumAlgorithm { Md5, Sha1, Sha256, Sha512 };

// An incremental digest over OpenSSL's EVP interface (uses the CPU's SHA extensions when present).
// The algorithm is chosen once, when it is made; SHA-256 unless told otherwise.
class Digest {
public:
    explicit Digest(ChecksumAlgorithm algorithm = ChecksumAlgorithm::Sha256);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    ChecksumAlgorithm algorithm() const noexcept { return m_algorithm; }

    void update(const void* data, std::size_t size);
    void update(const QByteArray& data) { update(data.constData(), static_cast<std::size_t>(data.size())); }

    // Finishes the digest: lower-case hexadecimal digits (32 for MD5, 40 for SHA-1, 64 for SHA-256,
    // 128 for SHA-512). The object is reset afterwards.
    QString finish_hex();

    static QString hex_of(const QByteArray& data, ChecksumAlgorithm algorithm = ChecksumAlgorithm::Sha256);

private:
    struct State;
    ChecksumAlgorithm m_algorithm;
    std::unique_ptr<State> m_state;
};

// Reads into `buffer` of `buffer_size` bytes: the count read, 0 at the end, negative on failure.
using ReadBlock = std::function<qint64(char* buffer, qint64 buffer_size)>;

// Told how many bytes of the file were digested so far, from inside the read loop, so that progress
// moves within a large file. Called at most once per `step` bytes, never for the last partial step:
// the caller counts a finished file itself. Whatever it does costs the loop nothing between calls.
struct ReadProgress {
    static constexpr qint64 DEFAULT_STEP = qint64{4} << 20;

    std::function<void(qint64 bytes_so_far)> report; // unset: no progress
    qint64 step = DEFAULT_STEP;
};

// The one read loop behind every file digest, whatever its algorithm: feeds each block `read` gives to
// `digest` until a read
// gives nothing. `before_chunk`, when set, runs before every `chunk_size` bytes and once more before
// the read that finds the end; it stops the loop by throwing. `progress` is told the bytes read as
// the loop goes. The bytes digested, or -1 as soon as a read fails.
qint64 digest_reads(Digest& digest, char* buffer, qint64 buffer_size, const ReadBlock& read,
                    qint64 chunk_size = std::numeric_limits<qint64>::max(),
                    const std::function<void()>& before_chunk = {}, const ReadProgress& progress = {});

// The SHA-256 digest of a whole file, or absent with `error` (when given) set to the reason it could not be
// opened or read.
std::optional<QString> sha256_of_file(const QString& path, QString* error = nullptr);

} // namespace norvale
