// Feeds arbitrary bytes to the preference file readers. The guidance reader may refuse them only with a
// UserSettingsError; the support address reader never fails. A file that was accepted must save both
// guidance choices with every other key kept, and read back what was saved.
#include "workflows/user_settings.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Names the broken promise by its line before stopping, so a finding reads at a glance.
void require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "requirement at %s:%d does not hold\n", __FILE__, line);
        std::abort();
    }
}

// What a mail link needs of an address: one "@" with text on both sides and nothing that would end
// the address there (blanks, "?", "&", "#", "%").
bool usable_in_mail_link(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || at == address.size() - 1 || address.indexOf(u'@', at + 1) >= 0) {
        return false;
    }
    return std::none_of(address.begin(), address.end(),
                        [](QChar c) { return u" \t\n\v\f\r?&#%"_s.contains(c); });
}

void check_saved(const norvale::JsonValue& settings, bool enabled) {
    const QByteArray written = norvale::user_settings_to_bytes(settings, enabled);
    // Written with ASCII escapes only.
    require(std::all_of(written.begin(), written.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    const norvale::JsonValue again = norvale::user_settings_from_bytes(written);
    require(norvale::show_guidance_text_of(again) == enabled);
    require(norvale::user_settings_to_bytes(again, enabled) == written);

    // Every other key keeps its value and its place.
    norvale::JsonValue others = again;
    others.erase("show_guidance_text");
    norvale::JsonValue before = settings;
    before.erase("show_guidance_text");
    require(others == before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A larger file is refused before it is parsed.
    if (size > static_cast<std::size_t>(norvale::USER_SETTINGS_MAX_BYTES)) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const norvale::StoredSupportEmail email = norvale::support_email_from_bytes(bytes);
    require(!(email.address && email.rejected));
    if (email.address) {
        require(*email.address == email.address->trimmed() && usable_in_mail_link(*email.address));
    }

    norvale::JsonValue settings;
    try {
        settings = norvale::user_settings_from_bytes(bytes);
    } catch (const norvale::UserSettingsError&) {
        return 0;
    }
    require(settings.is_object());
    (void)norvale::show_guidance_text_of(settings);
    check_saved(settings, true);
    check_saved(settings, false);
    return 0;
}
