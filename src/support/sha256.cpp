/*
 * Computes SHA-256 digests through an OpenSSL EVP context, kept in a private State that each
 * Sha256 owns. The context is initialised on construction and again after every finish_hex, so one
 * object can hash several inputs in turn: update feeds bytes and finish_hex turns the digest into
 * lower-case hex.
 */
#include "support/sha256.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

namespace norvale {

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;

    State()
        : context(EVP_MD_CTX_new()) {
        if (context == nullptr) {
            throw std::bad_alloc();
        }
        reset();
    }
    ~State() { EVP_MD_CTX_free(context); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void reset() {
        if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
            throw std::runtime_error("SHA-256 initialisation failed");
        }
    }
};

Sha256::Sha256()
    : m_state(std::make_unique<State>()) {}

Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
    // Empty input returns before OpenSSL sees it, so a null pointer with size zero does nothing.
    if (size == 0) {
        return;
    }
    if (EVP_DigestUpdate(m_state->context, data, size) != 1) {
        throw std::runtime_error("SHA-256 update failed");
    }
}

QString Sha256::finish_hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_state->context, digest, &length) != 1) {
        throw std::runtime_error("SHA-256 finalisation failed");
    }
    m_state->reset();
    // For SHA-256 `length` is 32, which gives 64 hex digits.
    const QByteArray raw(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length));
    return QString::fromLatin1(raw.toHex());
}

QString Sha256::hex_of(const QByteArray& data) {
    Sha256 hash;
    hash.update(data);
    return hash.finish_hex();
}

} // namespace norvale
