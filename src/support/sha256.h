#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace norvale {

// Incremental SHA-256 over OpenSSL's EVP interface (uses the CPU's SHA extensions when present).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t size);
    void update(const QByteArray& data) { update(data.constData(), static_cast<std::size_t>(data.size())); }

    // Finishes the digest: 64 lower-case hexadecimal digits. The object is reset afterwards.
    QString finish_hex();

    static QString hex_of(const QByteArray& data);

private:
    struct State;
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

// The one read loop behind every file digest: feeds each block `read` gives to `digest` until a read
// gives nothing. `before_chunk`, when set, runs before every `chunk_size` bytes and once more before
// the read that finds the end; it stops the loop by throwing. `progress` is told the bytes read as
// the loop goes. The bytes digested, or -1 as soon as a read fails.
qint64 digest_reads(Sha256& digest, char* buffer, qint64 buffer_size, const ReadBlock& read,
                    qint64 chunk_size = std::numeric_limits<qint64>::max(),
                    const std::function<void()>& before_chunk = {}, const ReadProgress& progress = {});

// The digest of a whole file, or absent with `error` (when given) set to the reason it could not be
// opened or read.
std::optional<QString> sha256_of_file(const QString& path, QString* error = nullptr);

} // namespace norvale
