/*
 * Checks whether bytes are strict UTF-8 in one forward pass. Runs of eight ASCII bytes are skipped
 * at once; any other byte is read as a lead byte, and the continuation bytes it needs are tested
 * against ranges. The check stops with false at the first bad or cut-off sequence.
 */
#include "support/utf8.h"

#include <QtGlobal>

#include <cstring>

namespace norvale {

bool is_valid_utf8_strict(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    // The bounds test comes first, so a sequence cut off at the end of the data fails without
    // reading past it. The default range is 0x80..0xBF.
    const auto continuation = [&](qsizetype at, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return at < size && data[at] >= low && data[at] <= high;
    };
    qsizetype i = 0;
    while (i < size) {
        // Eight ASCII bytes at a time: records and names are mostly ASCII.
        quint64 word = 0;
        // memcpy avoids an unaligned read. The mask tests the high bit of all eight bytes
        // together.
        if (i + 8 <= size && (std::memcpy(&word, data + i, 8), (word & 0x8080808080808080ULL) == 0)) {
            i += 8;
            continue;
        }
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The ranges of the second byte rule out overlong forms, surrogates and values past U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (!continuation(i + 1)) {
                return false;
            }
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // E0 must be followed by A0 or higher, which rejects overlong forms such as E0 80 80.
            // ED is capped at 9F, which rejects surrogates such as ED A0 80.
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            if (!continuation(i + 1, low, high) || !continuation(i + 2)) {
                return false;
            }
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // F0 must be followed by 90 or higher, which rejects overlong four-byte forms. F4 is
            // capped at 8F, which keeps the value at or below U+10FFFF.
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
            if (!continuation(i + 1, low, high) || !continuation(i + 2) || !continuation(i + 3)) {
                return false;
            }
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace norvale
