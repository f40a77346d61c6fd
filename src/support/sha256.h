#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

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

} // namespace norvale
