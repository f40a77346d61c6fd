/*
 * Identifies content from its leading bytes with libmagic. Each thread lazily builds its own
 * handle on first call and keeps it until the thread ends. A thread whose handle failed to open or
 * load keeps returning that same error and never retries.
 */
#include "support/media_type.h"

#include <magic.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

struct MagicCloser {
    // Lets unique_ptr close the libmagic handle when the thread's ThreadMagic is destroyed.
    void operator()(magic_set* handle) const { magic_close(handle); }
};

// One handle per thread, or why there is none.
struct ThreadMagic {
    std::unique_ptr<magic_set, MagicCloser> handle;
    QString error;

    ThreadMagic() {
        // Compressed content is not opened: a file is what its own first bytes say.
        handle.reset(magic_open(MAGIC_MIME_TYPE | MAGIC_NO_CHECK_COMPRESS));
        if (!handle) {
            error = u"The content identification library could not start."_s;
            return;
        }
        // A null database path makes libmagic load its default database.
        if (magic_load(handle.get(), nullptr) != 0) {
            const char* reason = magic_error(handle.get());
            error = u"The content identification database could not be loaded: %1"_s.arg(
                reason != nullptr ? QString::fromUtf8(reason) : u"no reason given"_s);
            // Dropping the handle makes identify_media_type report `error` on every later call
            // from this thread.
            handle.reset();
        }
    }
};

} // namespace

MediaTypeResult identify_media_type(QByteArrayView prefix) {
    // thread_local: constructed on this thread's first call, destroyed at thread exit.
    thread_local ThreadMagic magic;
    if (!magic.handle) {
        return {std::nullopt, magic.error};
    }
    const char* type =
        magic_buffer(magic.handle.get(), prefix.data(), static_cast<std::size_t>(prefix.size()));
    if (type == nullptr) {
        const char* reason = magic_error(magic.handle.get());
        return {std::nullopt, reason != nullptr ? QString::fromUtf8(reason) : u"no reason given"_s};
    }
    return {QString::fromUtf8(type), {}};
}

} // namespace norvale
