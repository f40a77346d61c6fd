// Feeds arbitrary bytes to the reader of the diagnostics files (recent_events.json and the logs), which
// reads them back only to put them, redacted, into a diagnostic bundle. It never fails. Ill-formed UTF-8
// is left out without disturbing the text around it, and the redacted text has nothing left to redact.
#include "diagnostics/diagnostic_bundle.h"
#include "diagnostics/redaction.h"
#include "support/text.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Names the broken promise by its line before stopping, so a finding reads at a glance.
void require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "requirement at %s:%d does not hold\n", __FILE__, line);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QString decoded = norvale::decode_utf8_dropping_invalid(bytes);
    require(decoded.isValidUtf16());
    if (const std::optional<QString> strict = norvale::decode_utf8_strict(bytes)) {
        require(decoded == *strict);
    }

    const QByteArray entry = norvale::diagnostics_file_bundle_bytes(bytes);
    const std::optional<QString> text = norvale::decode_utf8_strict(entry);
    require(text.has_value());
    require(norvale::redact_text(*text) == *text);
    return 0;
}
