// Feeds arbitrary bytes to the profile reader. Anything but a ProfileValidationError is a crash,
// and a profile that was accepted must write and read back unchanged, byte for byte.
#include "profiles/profile_format.h"
#include "profiles/rule_compiler.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    norvale::PackageProfile profile;
    try {
        profile = norvale::profile_from_json_bytes(bytes);
    } catch (const norvale::ProfileValidationError&) {
        return 0;
    }
    const QString text = norvale::profile_to_json_text(profile);
    const norvale::PackageProfile again = norvale::profile_from_json_text(text);
    if (!(again == profile) || norvale::profile_to_json_text(again) != text) {
        std::abort();
    }
    // Every accepted profile compiles into rules without throwing.
    (void)norvale::build_rules_from_profile(profile);
    return 0;
}
