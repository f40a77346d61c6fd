/*
 * Computes MD5, SHA-1, SHA-256 or SHA-512 hex digests through OpenSSL. Each Digest owns an EVP
 * context whose set-up is deferred to the first non-empty update or to finish_hex, after which it
 * is ready to start over. digest_reads pulls bytes from a caller-supplied read function chunk by
 * chunk into a Digest, running an optional hook before each chunk and reporting progress;
 * sha256_of_file drives it over a QFile.
 */
#include "support/digest.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <stdexcept>

namespace norvale {

namespace {

// Fetched once per algorithm: named by its legacy handle, a digest is looked up again on every
// initialisation, which costs more than digesting a small file.
const EVP_MD* fetched_method([[maybe_unused]] const char* name, const EVP_MD* (*legacy)()) {
#if OPENSSL_VERSION_MAJOR >= 3
    // With OpenSSL 3 the explicitly fetched method is kept in the static table below for the life
    // of the process; when the fetch finds nothing, the legacy handle is used.
    if (EVP_MD* const fetched = EVP_MD_fetch(nullptr, name, nullptr)) {
        return fetched;
    }
#endif
    return legacy();
}

// Indexed by ChecksumAlgorithm.
const EVP_MD* method_of(ChecksumAlgorithm algorithm) {
    static const std::array<const EVP_MD*, 4> methods = {
        fetched_method("MD5", EVP_md5), fetched_method("SHA1", EVP_sha1),
        fetched_method("SHA256", EVP_sha256), fetched_method("SHA512", EVP_sha512)};
    // at() throws std::out_of_range for a value beyond the fourth entry.
    return methods.at(static_cast<std::size_t>(algorithm));
}

} // namespace

struct Digest::State {
    EVP_MD_CTX* context = nullptr;
    const EVP_MD* method = nullptr;
    bool started = false; // initialised on first use, so a finished digest costs no set-up

    explicit State(ChecksumAlgorithm algorithm)
        : context(EVP_MD_CTX_new())
        , method(method_of(algorithm)) {
        if (context == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~State() { EVP_MD_CTX_free(context); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void start() {
        if (started) {
            return;
        }
        if (EVP_DigestInit_ex(context, method, nullptr) != 1) {
            throw std::runtime_error("digest initialisation failed");
        }
        started = true;
    }
};

Digest::Digest(ChecksumAlgorithm algorithm)
    : m_algorithm(algorithm)
    , m_state(std::make_unique<State>(algorithm)) {}

Digest::~Digest() = default;

// Zero-length updates return before start(), so they neither initialise the context nor change the
// result.
void Digest::update(const void* data, std::size_t size) {
    if (size == 0) {
        return;
    }
    m_state->start();
    if (EVP_DigestUpdate(m_state->context, data, size) != 1) {
        throw std::runtime_error("digest update failed");
    }
}

QString Digest::finish_hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // start() runs first so that empty input still yields the digest of zero bytes; started is
    // cleared so the next update re-initialises the context for a new message.
    m_state->start();
    m_state->started = false;
    if (EVP_DigestFinal_ex(m_state->context, digest, &length) != 1) {
        throw std::runtime_error("digest finalisation failed");
    }
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    QString text(static_cast<qsizetype>(length) * 2, Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < length; ++i) {
        // The high nibble comes first: byte 0xA5 becomes "a5", so a 32-byte SHA-256 result gives
        // 64 characters.
        out[2 * i] = QChar(kHex[digest[i] >> 4]);
        out[2 * i + 1] = QChar(kHex[digest[i] & 15]);
    }
    return text;
}

QString Digest::hex_of(const QByteArray& data, ChecksumAlgorithm algorithm) {
    Digest hash(algorithm);
    hash.update(data);
    return hash.finish_hex();
}

qint64 digest_reads(Digest& digest, char* buffer, qint64 buffer_size, const ReadBlock& read,
                    qint64 chunk_size, const std::function<void()>& before_chunk,
                    const ReadProgress& progress) {
    qint64 total = 0;
    // A step below 1 is raised to 1; without a report callback next_report is the largest qint64,
    // so it never fires. With step 1000 and reads of 600, the totals 600, 1200, 1800 and 2400
    // report at 1200 and 2400 only.
    const qint64 step = std::max<qint64>(progress.step, 1);
    qint64 next_report = progress.report ? step : std::numeric_limits<qint64>::max();
    for (;;) {
        if (before_chunk) {
            before_chunk();
        }
        // One chunk, read through the buffer in pieces; only a chunk that finds no bytes at all
        // ends the loop, so a short last chunk is followed by one more test and an empty read.
        qint64 remaining = chunk_size;
        while (remaining > 0) {
            const qint64 count = read(buffer, std::min(remaining, buffer_size));
            if (count < 0) {
                return -1;
            }
            if (count == 0) {
                if (!before_chunk) {
                    return total; // nothing runs between chunks, so the end needs no second look
                }
                break;
            }
            digest.update(buffer, static_cast<std::size_t>(count));
            remaining -= count;
            total += count;
            if (total >= next_report) {
                next_report = total + step;
                progress.report(total);
            }
        }
        // A chunk that found no bytes ends the digest; a chunk_size of 0 or less also lands here
        // at once and returns 0.
        if (remaining == chunk_size) {
            return total;
        }
    }
}

std::optional<QString> sha256_of_file(const QString& path, QString* error) {
    QFile file(path);
    const auto fail = [&]() -> std::optional<QString> {
        if (error) {
            *error = file.errorString();
        }
        return std::nullopt;
    };
    if (!file.open(QIODevice::ReadOnly)) {
        return fail();
    }
    // The 1 MiB buffer bounds each read; a read error gives -1, and the QFile's error text is
    // passed back through `error`.
    constexpr qint64 kBlockBytes = qint64{1} << 20;
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    Digest digest(ChecksumAlgorithm::Sha256);
    const auto read = [&file](char* data, qint64 size) {
        return file.read(data, size);
    };
    if (digest_reads(digest, block.data(), kBlockBytes, read) < 0) {
        return fail();
    }
    return digest.finish_hex();
}

} // namespace norvale
